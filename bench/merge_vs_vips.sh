#!/usr/bin/env bash
# Merge down in one command: builds merge_bench, runs it on two 6000 x 4000
# layers, times `vips composite` (over) of the very same two images in the
# same run and prints the ratio of the wall times.
#
#   bash bench/merge_vs_vips.sh            (VL_JOBS caps build jobs)
#
# Needs libvips-tools and about 600 MB in the temporary folder.
set -euo pipefail

ROOT="$(cd "$(dirname "$0")/.." && pwd)"
BUILD="${VL_BENCH_BUILD_DIR:-$ROOT/build-bench}"
REPS="${VL_BENCH_REPETITIONS:-5}"

command -v vips >/dev/null || { echo "vips is missing (Debian package libvips-tools)" >&2; exit 1; }

source "$ROOT/bench/bench_build.sh"
vl_bench_build merge_bench

WORK="$(mktemp -d "${TMPDIR:-/tmp}/velmora-bench-XXXXXX")"
trap 'rm -rf "$WORK"' EXIT

echo "Writing the two layers..."
"$BUILD/bin/merge_bench" --write-layers "$WORK"
for name in back front; do
  vips rawload "$WORK/$name.rgba" "$WORK/raw-$name.v" 6000 4000 4
  vips copy "$WORK/raw-$name.v" "$WORK/$name.v" --interpretation srgb
  rm -f "$WORK/$name.rgba" "$WORK/raw-$name.v"
done

echo "Running merge_bench ($REPS repetitions)..."
"$BUILD/bin/merge_bench" --benchmark_repetitions="$REPS" --benchmark_format=json \
  --benchmark_out="$WORK/ours.json" --benchmark_out_format=json >/dev/null

echo "Timing vips composite over (best of $REPS)..."
best=""
for r in $(seq "$REPS"); do
  start=$(date +%s.%N)
  vips composite "$WORK/back.v $WORK/front.v" "$WORK/out.v" 2
  end=$(date +%s.%N)
  t=$(echo "($end - $start) * 1000" | bc -l)
  if [ -z "$best" ] || [ "$(echo "$t < $best" | bc -l)" = 1 ]; then best="$t"; fi
  rm -f "$WORK/out.v"
done

python3 - "$WORK/ours.json" "$best" <<'PY'
import json, sys
runs = json.load(open(sys.argv[1]))["benchmarks"]
ours = min(b["real_time"] for b in runs if b.get("run_type") == "iteration")
vips = float(sys.argv[2])
print()
print("Merge down of two 6000 x 4000 layers, best of the repetitions (ms)")
print(f"merge down {ours:8.1f}   vips composite over {vips:8.1f}   vips/ours {vips / ours:5.2f}")
PY
