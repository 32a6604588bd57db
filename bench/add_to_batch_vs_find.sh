#!/usr/bin/env bash
# Adding a photo library to a batch input in one command: builds
# add_to_batch_bench, makes the library once (100,000 empty files in 1,000
# folders, a third of them jpg and png), runs the add-to-batch scan into the
# finished tree, then times find listing the same jpg and png files in the
# same run and prints both side by side.
#
#   bash bench/add_to_batch_vs_find.sh     (VL_JOBS caps build jobs)
#
# The library lives in memory (/dev/shm) when that is there, so neither side
# waits for a disk; each side reads it once before it is timed.
set -euo pipefail

ROOT="$(cd "$(dirname "$0")/.." && pwd)"
BUILD="${VL_BENCH_BUILD_DIR:-$ROOT/build-bench}"
REPS="${VL_BENCH_REPETITIONS:-3}"

source "$ROOT/bench/bench_build.sh"
vl_bench_build add_to_batch_bench

PEER_ROOT="${VL_BENCH_PEER_DIR:-/dev/shm}"
[ -d "$PEER_ROOT" ] && [ -w "$PEER_ROOT" ] || PEER_ROOT="${TMPDIR:-/tmp}"
TREE="$(mktemp -d "$PEER_ROOT/velmora-batch-tree-XXXXXX")"
WORK="$(mktemp -d "${TMPDIR:-/tmp}/velmora-bench-XXXXXX")"
trap 'rm -rf "$TREE" "$WORK"' EXIT

echo "Making the library..."
"$BUILD/bin/add_to_batch_bench" --make-tree "$TREE"
find "$TREE" -type f >/dev/null

echo "Running add_to_batch_bench..."
VL_BENCH_TREE="$TREE" "$BUILD/bin/add_to_batch_bench" --benchmark_repetitions="$REPS" \
  --benchmark_out="$WORK/ours.json" --benchmark_out_format=json >/dev/null 2>&1

echo "Timing find on the same tree (best of $REPS)..."
best=""
count=0
for r in $(seq "$REPS"); do
  start=$(date +%s.%N)
  count=$(find "$TREE" -type f \( -iname '*.jpg' -o -iname '*.png' \) | wc -l)
  end=$(date +%s.%N)
  t=$(echo "($end - $start) * 1000" | bc -l)
  if [ -z "$best" ] || [ "$(echo "$t < $best" | bc -l)" = 1 ]; then best="$t"; fi
done

python3 - "$WORK/ours.json" "$best" "$count" <<'PY'
import json, sys
runs = json.load(open(sys.argv[1]))["benchmarks"]
peer, count = float(sys.argv[2]), int(sys.argv[3])
ours = min(b["real_time"] for b in runs if b.get("run_type") == "iteration")
files = max(b.get("files", 0) for b in runs if b.get("run_type") == "iteration")
print()
print("| measure | add to batch | find |")
print("|---|---:|---:|")
print(f"| files found | {files:.0f} | {count} |")
print(f"| time (ms) | {ours:.0f} | {peer:.0f} |")
print()
print(f"Add to batch: {ours / peer:.2f} times find (target: within 3).")
PY
