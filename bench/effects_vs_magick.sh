#!/usr/bin/env bash
# The layer effects beside their peers in one command: builds effects_bench,
# runs it (Sign, Watermark 3 x 3 and Color Replacement through the effects'
# Process on a 6000 x 4000 layer, cv::floodFill on the same pixels in the
# same program), then times ImageMagick on the very same layer and sign from
# its in-memory format (.mpc), with the same thread count:
#   - `-gravity southeast -composite` of the 1000 x 500 sign;
#   - `convert -annotate` of the text once per cell of a 3 x 3 grid;
#   - `convert -fuzz 6% -fill ... -draw "color 0,0 floodfill"`.
# The load of the layer is measured the same way and subtracted, so the
# figures are the operations' own.
#
#   bash bench/effects_vs_magick.sh            (VL_JOBS caps build jobs)
#
# Needs imagemagick.
set -euo pipefail

ROOT="$(cd "$(dirname "$0")/.." && pwd)"
BUILD="${VL_BENCH_BUILD_DIR:-$ROOT/build-bench}"
REPS="${VL_BENCH_REPETITIONS:-3}"
THREADS="${VL_BENCH_THREADS:-$(( $(nproc) > 1 ? $(nproc) - 1 : 1 ))}"

command -v convert >/dev/null || { echo "convert is missing (Debian package imagemagick)" >&2; exit 1; }

source "$ROOT/bench/bench_build.sh"
vl_bench_build effects_bench

WORK="$(mktemp -d "${TMPDIR:-/tmp}/velmora-bench-XXXXXX")"
trap 'rm -rf "$WORK"' EXIT
"$BUILD/bin/effects_bench" --write-image "$WORK/layer.bgra"
"$BUILD/bin/effects_bench" --write-sign "$WORK/sign.png"
convert -size 6000x4000 -depth 8 "bgra:$WORK/layer.bgra" "$WORK/layer.mpc"
rm -f "$WORK/layer.bgra"

export MAGICK_THREAD_LIMIT="$THREADS"

echo "effects_bench (median of $REPS):"
"$BUILD/bin/effects_bench" --benchmark_repetitions="$REPS" --benchmark_report_aggregates_only=true 2>/dev/null |
  grep -E "_median|Benchmark" || true

# best of REPS wall milliseconds of a command
best_ms() {
  local best="" start end t
  for _ in $(seq "$REPS"); do
    start=$(date +%s.%N)
    "$@" >/dev/null 2>&1
    end=$(date +%s.%N)
    t=$(echo "($end - $start) * 1000" | bc -l)
    if [ -z "$best" ] || [ "$(echo "$t < $best" | bc -l)" = 1 ]; then best="$t"; fi
  done
  echo "$best"
}

# Each command reads the layer and writes nowhere (null:); the read alone is
# measured the same way and subtracted.
M="$WORK/layer.mpc"
base=$(best_ms convert "$M" null:)
printf "load: convert %.1f ms (subtracted below)\n" "$base"
row() {
  printf "%-28s convert %8.1f ms\n" "$1" "$(echo "$2 - $base" | bc -l)"
}

# The sign is read from its PNG file on every run, as the effect does.
row "sign (-gravity -composite)" \
  "$(best_ms convert "$M" "$WORK/sign.png" -gravity southeast -geometry +5+5 -composite null:)"
cells=()
for cy in 0 1 2; do
  for cx in 0 1 2; do
    cells+=(-annotate "30x30+$(( cx * 2000 + 700 ))+$(( cy * 1333 + 700 ))" "Velmora proof")
  done
done
row "watermark 3 x 3 (-annotate)" \
  "$(best_ms convert "$M" -fill "rgba(255,255,255,0.6)" -pointsize 54 "${cells[@]}" null:)"
row "replace colour (floodfill)" \
  "$(best_ms convert "$M" -fuzz 6% -fill "rgb(200,30,30)" -draw "color 0,0 floodfill" null:)"
