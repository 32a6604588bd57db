#!/usr/bin/env bash
# The undo history of a large document in one command: builds history_bench,
# runs it (60 steps of a 6000 x 4000 layer: what the history holds before and
# after its worker wrote the steps out, the bytes on disk, undo all and redo
# all), then gives the very same payload bytes to the lz4 command-line tool
# at the same acceleration in the same run and prints both side by side.
#
#   bash bench/history_vs_lz4.sh            (VL_JOBS caps build jobs)
#
# Needs the lz4 tool, about 1.5 GB in the temporary folder (the history's
# files) and 3.5 GB for the tool's input and output, kept in memory
# (/dev/shm) when that is there so that neither side waits for a disk.
set -euo pipefail

ROOT="$(cd "$(dirname "$0")/.." && pwd)"
BUILD="${VL_BENCH_BUILD_DIR:-$ROOT/build-bench}"
REPS="${VL_BENCH_REPETITIONS:-3}"

command -v lz4 >/dev/null || { echo "lz4 is missing (Debian package lz4)" >&2; exit 1; }

source "$ROOT/bench/bench_build.sh"
vl_bench_build history_bench

WORK="$(mktemp -d "${TMPDIR:-/tmp}/velmora-bench-XXXXXX")"
PEER_ROOT="${VL_BENCH_PEER_DIR:-/dev/shm}"
[ -d "$PEER_ROOT" ] && [ -w "$PEER_ROOT" ] || PEER_ROOT="$WORK"
PEER="$(mktemp -d "$PEER_ROOT/velmora-lz4-XXXXXX")"
trap 'rm -rf "$WORK" "$PEER"' EXIT
export TMPDIR="$WORK"

echo "Running history_bench..."
"$BUILD/bin/history_bench" --benchmark_repetitions="$REPS" --benchmark_format=json \
  --benchmark_out="$WORK/ours.json" --benchmark_out_format=json >/dev/null 2>&1

echo "Timing lz4 on the same payload bytes (best of $REPS)..."
"$BUILD/bin/history_bench" --write-raw "$PEER/payload.raw" >/dev/null 2>&1
best_c=""
best_d=""
for r in $(seq "$REPS"); do
  start=$(date +%s.%N)
  lz4 -q -f --fast=100 "$PEER/payload.raw" "$PEER/payload.lz4"
  mid=$(date +%s.%N)
  lz4 -q -d -c "$PEER/payload.lz4" >/dev/null
  end=$(date +%s.%N)
  c=$(echo "($mid - $start) * 1000" | bc -l)
  d=$(echo "($end - $mid) * 1000" | bc -l)
  if [ -z "$best_c" ] || [ "$(echo "$c < $best_c" | bc -l)" = 1 ]; then best_c="$c"; fi
  if [ -z "$best_d" ] || [ "$(echo "$d < $best_d" | bc -l)" = 1 ]; then best_d="$d"; fi
done
raw=$(stat -c %s "$PEER/payload.raw")
packed=$(stat -c %s "$PEER/payload.lz4")

python3 - "$WORK/ours.json" "$raw" "$packed" "$best_c" "$best_d" <<'PY'
import json, sys
runs = json.load(open(sys.argv[1]))["benchmarks"]
raw, packed, comp, decomp = int(sys.argv[2]), int(sys.argv[3]), float(sys.argv[4]), float(sys.argv[5])
def best(name, key, pick=min):
    values = [b[key] for b in runs if b["run_name"].startswith(name) and b.get("run_type") == "iteration" and key in b]
    return pick(values) if values else float("nan")
ram = best("spill", "ram_MB", max)
spilled = best("spill", "spilled_MB", max)
rss_ram = best("spill", "rss_ram_MB", max)
rss_spilled = best("spill", "rss_spilled_MB", max)
disk = best("spill", "disk_MB", max)
spill = best("spill", "spill_ms")
undo = best("undo_redo_all", "undo_ms")
redo = best("undo_redo_all", "redo_ms")
mb = 1024.0 * 1024.0
print()
print("| measure | history | lz4 tool, same bytes |")
print("|---|---:|---:|")
print(f"| payload in memory (MB) | {ram:.0f} | {raw / mb:.0f} raw |")
print(f"| held after the worker (MB, images / resident) | {spilled:.1f} / {rss_spilled:.1f} | |")
print(f"| resident, payloads in memory (MB) | {rss_ram:.0f} | |")
print(f"| on disk (MB) | {disk:.0f} | {packed / mb:.0f} |")
print(f"| writing out (ms) | {spill:.0f} | {comp:.0f} (compress) |")
print(f"| undo all 60 steps (ms) | {undo:.0f} | {decomp:.0f} (decompress all) |")
print(f"| redo all 60 steps (ms) | {redo:.0f} | |")
print()
print(f"Resident memory of the written-out history: {100.0 * rss_spilled / rss_ram:.2f}% of the in-memory form (target < 10%).")
print(f"Undo all + redo all: {undo + redo:.0f} ms (target: each under 2000 ms).")
PY
