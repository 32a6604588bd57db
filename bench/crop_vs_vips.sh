#!/usr/bin/env bash
# Auto crop speed in one command: builds crop_bench, writes a 6000 x 4000
# composite with a uniform grey border, runs Auto crop's search (mode 3: the
# border sides' average, then the brightness border at tolerance 15) and, in
# the same run, `vips find_trim` at the same threshold and background on the
# same pixels, with as many threads each (VL_BENCH_THREADS, default 4: our
# global pool and VIPS_CONCURRENCY).
# The vips figure has its load subtracted: the time of opening the same file
# and reading one pixel.
#
#   bash bench/crop_vs_vips.sh            (VL_JOBS caps build jobs)
#
# Needs libvips-tools and about 200 MB in the temporary folder.
set -euo pipefail

ROOT="$(cd "$(dirname "$0")/.." && pwd)"
BUILD="${VL_BENCH_BUILD_DIR:-$ROOT/build-bench}"
REPS="${VL_BENCH_REPETITIONS:-5}"
THREADS="${VL_BENCH_THREADS:-4}"

command -v vips >/dev/null || { echo "vips is missing (Debian package libvips-tools)" >&2; exit 1; }

source "$ROOT/bench/bench_build.sh"
vl_bench_build crop_bench

WORK="$(mktemp -d "${TMPDIR:-/tmp}/velmora-crop-bench-XXXXXX")"
trap 'rm -rf "$WORK"' EXIT

echo "Writing the composite..."
"$BUILD/bin/crop_bench" --write-image "$WORK/composite.rgba"
vips rawload "$WORK/composite.rgba" "$WORK/raw.v" 6000 4000 4
vips copy "$WORK/raw.v" "$WORK/composite.v" --interpretation srgb
rm -f "$WORK/composite.rgba" "$WORK/raw.v"

echo "Running crop_bench ($REPS repetitions, $THREADS threads)..."
VL_BENCH_THREADS="$THREADS" "$BUILD/bin/crop_bench" --benchmark_repetitions="$REPS" --benchmark_format=json \
  --benchmark_out="$WORK/ours.json" --benchmark_out_format=json >/dev/null

export VIPS_CONCURRENCY="$THREADS"
echo "Timing vips find_trim ($REPS repetitions)..."
trim=()
load=()
for _ in $(seq "$REPS"); do
  start=$(date +%s.%N)
  vips find_trim "$WORK/composite.v" --threshold 15 --background "200 200 200" >"$WORK/trim.txt"
  end=$(date +%s.%N)
  trim+=("$(echo "$end - $start" | bc -l)")
  start=$(date +%s.%N)
  vips getpoint "$WORK/composite.v" 0 0 >/dev/null
  end=$(date +%s.%N)
  load+=("$(echo "$end - $start" | bc -l)")
done

python3 - "$WORK/ours.json" "$WORK/trim.txt" "${trim[*]}" "${load[*]}" "$THREADS" <<'PY'
import json, statistics, sys
runs = [b for b in json.load(open(sys.argv[1]))["benchmarks"]
        if b.get("run_type") == "iteration" and not b.get("error_occurred")]
if not runs:
    sys.exit("crop_bench gave no result")
ours_ms = statistics.median(b["real_time"] for b in runs)
trim_s = [float(t) for t in sys.argv[3].split()]
load_s = [float(t) for t in sys.argv[4].split()]
vips_ms = (statistics.median(trim_s) - statistics.median(load_s)) * 1000
print()
print(f"Auto crop mode 3 on 6000 x 4000, tolerance 15, {sys.argv[5]} threads each")
print(f"{'':34} {'ms':>8}")
print(f"{'Auto crop search (ours)':34} {ours_ms:8.1f}")
print(f"{'vips find_trim, load subtracted':34} {vips_ms:8.1f}")
print(f"vips found: {' '.join(open(sys.argv[2]).read().split())} (left top width height)")
print(f"ours / vips: {ours_ms / vips_ms:.2f}")
PY
