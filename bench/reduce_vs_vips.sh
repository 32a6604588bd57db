#!/usr/bin/env bash
# Reductions in one command: builds reduce_bench, draws a 6000 x 4000 layer
# 256 and 1500 pixels wide (a thumbnail, a shrinking transform) and times
# `vips shrink`, the box-filter reduction, on the very same pixels in the
# same run (each vips run is a process of its own that also loads the
# layer from its own format, so its times include that read).
#
#   bash bench/reduce_vs_vips.sh            (VL_JOBS caps build jobs)
#
# Needs libvips-tools.
set -euo pipefail

ROOT="$(cd "$(dirname "$0")/.." && pwd)"
BUILD="${VL_BENCH_BUILD_DIR:-$ROOT/build-bench}"
REPS="${VL_BENCH_REPETITIONS:-5}"

command -v vips >/dev/null || { echo "vips is missing (Debian package libvips-tools)" >&2; exit 1; }

source "$ROOT/bench/bench_build.sh"
vl_bench_build reduce_bench

WORK="$(mktemp -d "${TMPDIR:-/tmp}/velmora-bench-XXXXXX")"
trap 'rm -rf "$WORK"' EXIT
"$BUILD/bin/reduce_bench" --write-layer "$WORK/layer.rgba"
vips rawload "$WORK/layer.rgba" "$WORK/raw.v" 6000 4000 4
vips copy "$WORK/raw.v" "$WORK/layer.v" --interpretation srgb
rm -f "$WORK/layer.rgba" "$WORK/raw.v"

echo "reduce_bench (median of $REPS):"
"$BUILD/bin/reduce_bench" --benchmark_repetitions="$REPS" --benchmark_report_aggregates_only=true 2>/dev/null |
  grep -E "_min|_median|Benchmark" || true
for width in 256 1500; do
  factor=$(echo "6000 / $width" | bc -l)
  best=""
  for _ in $(seq "$REPS"); do
    start=$(date +%s.%N)
    vips shrink "$WORK/layer.v" "$WORK/out.v" "$factor" "$factor"
    end=$(date +%s.%N)
    t=$(echo "($end - $start) * 1000" | bc -l)
    if [ -z "$best" ] || [ "$(echo "$t < $best" | bc -l)" = 1 ]; then best="$t"; fi
    rm -f "$WORK/out.v"
  done
  printf "vips shrink to %4d wide: %7.1f ms (best of %s)\n" "$width" "$best" "$REPS"
done
