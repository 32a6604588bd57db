#!/usr/bin/env bash
# The ruler's Straighten speed in one command: builds straighten_bench in the
# release tree and runs it; the program times Straighten of a ten-layer
# 6000 x 4000 document by 3.5 degrees (smooth) to the pushed step and OpenCV's
# warpAffine of the same layers into the same canvas, with as many threads
# each (VL_BENCH_THREADS, default 4).
#
#   bash bench/straighten_vs_opencv.sh        (VL_JOBS caps build jobs)
#
# Needs about 2 GB of memory.
set -euo pipefail

ROOT="$(cd "$(dirname "$0")/.." && pwd)"
BUILD="${VL_BENCH_BUILD_DIR:-$ROOT/build-bench}"
REPS="${VL_BENCH_REPETITIONS:-5}"

source "$ROOT/bench/bench_build.sh"
vl_bench_build straighten_bench
"$BUILD/bin/straighten_bench" --benchmark_repetitions="$REPS" --benchmark_report_aggregates_only=true
