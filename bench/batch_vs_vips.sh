#!/usr/bin/env bash
# Batch speed in one command: builds batch_run_bench and the batch program
# (Release, in build-bench/), writes sixty photo-like 4000 x 3000 JPEGs, runs
# the batch through the manager (at most 1200 pixels on the longer side,
# JPG), once plain and once with a 4:3 crop and a transformation, and, in the same run, `vips resize` (Lanczos) on the same files one by
# one, and prints seconds and peak memory of both and the protocol's share.
#
#   bash bench/batch_vs_vips.sh            (VL_JOBS caps build jobs)
#
# Needs libvips-tools and about 300 MB in the temporary folder.
set -euo pipefail

ROOT="$(cd "$(dirname "$0")/.." && pwd)"
BUILD="${VL_BENCH_BUILD_DIR:-$ROOT/build-bench}"

command -v vips >/dev/null || { echo "vips is missing (Debian package libvips-tools)" >&2; exit 1; }

source "$ROOT/bench/bench_build.sh"
vl_bench_build batch_run_bench VelmoraBatchProcessing

WORK="$(mktemp -d "${TMPDIR:-/tmp}/velmora-batch-bench-XXXXXX")"
trap 'rm -rf "$WORK"' EXIT

echo "Writing sixty 4000 x 3000 photos..."
"$BUILD/bin/batch_run_bench" --write-photos "$WORK/photos"

echo "Running the batch through the manager..."
"$BUILD/bin/batch_run_bench" --photos "$WORK/photos" --benchmark_format=json --benchmark_out="$WORK/ours.json" \
  --benchmark_out_format=json >/dev/null

echo "Timing vips resize, file by file..."
mkdir -p "$WORK/vips"
start=$(date +%s.%N)
peak=0
for f in "$WORK"/photos/*.jpg; do
  kb=$( { /usr/bin/time -f "%M" vips resize "$f" "$WORK/vips/$(basename "$f")[Q=90]" 0.3 --kernel lanczos3 ; } 2>&1 | tail -1)
  if [ "$kb" -gt "$peak" ]; then peak="$kb"; fi
done
end=$(date +%s.%N)

python3 - "$WORK/ours.json" "$start" "$end" "$peak" <<'PY'
import json, sys
runs = {b["name"].split("/")[0]: b for b in json.load(open(sys.argv[1]))["benchmarks"] if b.get("run_type") == "iteration"}
run = runs["BM_BatchRun"]
styled = runs["BM_BatchRunTransformed"]
vips_s = float(sys.argv[3]) - float(sys.argv[2])
vips_peak = int(sys.argv[4]) / 1024
print()
print("Sixty 4000 x 3000 JPEGs to at most 1200 px, JPG quality 90")
print(f"{'':28} {'seconds':>8} {'peak MiB':>9}")
print(f"{'batch program (manager)':28} {run['seconds']:8.2f} {run['peak_MiB']:9.0f}")
print(f"{'+ 4:3 crop, transformation':28} {styled['seconds']:8.2f} {styled['peak_MiB']:9.0f}")
print(f"{'vips resize, one by one':28} {vips_s:8.2f} {vips_peak:9.0f}")
print(f"transformed / plain: {styled['seconds'] / run['seconds']:.2f} (files written {styled['files']:.0f})")
print(f"files written: {run['files']:.0f}; protocol share: {run['protocol_share_%']:.2f} %; vips / ours: {vips_s / run['seconds']:.2f}")
PY
