#!/usr/bin/env bash
# Brush strokes in one command: builds brush_stroke_bench and runs, side by
# side, a 2,000-dab stroke of a 100-px round brush fed as 4-px LineTo steps
# through the painter into a 4000 x 3000 tiled image (Begin to finished),
# the peer library's mypaint_brush_stroke_to painting as many dabs of that
# size into its own 4000 x 3000 tiled surface, the tracing alone, and the
# delay from a LineTo to its point's dab with points fed every 4 ms.
#
#   bash bench/strokes_vs_mypaint.sh        (VL_JOBS caps build jobs)
#
# Needs libmypaint-dev.
set -euo pipefail

ROOT="$(cd "$(dirname "$0")/.." && pwd)"
BUILD="${VL_BENCH_BUILD_DIR:-$ROOT/build-bench}"
REPS="${VL_BENCH_REPETITIONS:-5}"

pkg-config --exists libmypaint || { echo "libmypaint is missing (Debian package libmypaint-dev)" >&2; exit 1; }

source "$ROOT/bench/bench_build.sh"
vl_bench_build brush_stroke_bench

echo "brush_stroke_bench (median of $REPS):"
"$BUILD/bin/brush_stroke_bench" --benchmark_repetitions="$REPS" --benchmark_report_aggregates_only=true 2>/dev/null |
  grep -E 'median|^Benchmark|^-'
