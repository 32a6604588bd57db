#!/usr/bin/env bash
# The adjustment engine beside its peers in one command: builds adjust_bench
# and adjust_road_bench (the Adjust menu's roads on a document: the live
# preview to the recomposed view, Ctrl+I beside cv::bitwise_not),
# runs it (the template's Run for each tone adjustment, without and with a
# selection over half the image, and OpenCV on the same pixels in the same
# program), then times `vips` and `convert` on the very same 6000 x 4000
# picture from their in-memory formats (.v, .mpc), each with the same thread
# count. Each tool's load and store (a plain copy) is measured the same way
# and subtracted, so the figures are the operations' own.
#
#   bash bench/adjust_vs_peers.sh            (VL_JOBS caps build jobs)
#
# Needs libvips-tools and imagemagick.
set -euo pipefail

ROOT="$(cd "$(dirname "$0")/.." && pwd)"
BUILD="${VL_BENCH_BUILD_DIR:-$ROOT/build-bench}"
REPS="${VL_BENCH_REPETITIONS:-3}"
THREADS="${VL_BENCH_THREADS:-$(( $(nproc) > 1 ? $(nproc) - 1 : 1 ))}"

command -v vips >/dev/null || { echo "vips is missing (Debian package libvips-tools)" >&2; exit 1; }
command -v convert >/dev/null || { echo "convert is missing (Debian package imagemagick)" >&2; exit 1; }

source "$ROOT/bench/bench_build.sh"
vl_bench_build adjust_bench adjust_road_bench

WORK="$(mktemp -d "${TMPDIR:-/tmp}/velmora-bench-XXXXXX")"
trap 'rm -rf "$WORK"' EXIT
"$BUILD/bin/adjust_bench" --write-image "$WORK/photo.bgra"
vips rawload "$WORK/photo.bgra" "$WORK/raw.v" 6000 4000 4
vips copy "$WORK/raw.v" "$WORK/photo.v" --interpretation srgb
convert -size 6000x4000 -depth 8 "bgra:$WORK/photo.bgra" "$WORK/photo.mpc"
convert -size 1x256 gradient:black-white "$WORK/clut.mpc"
vips identity "$WORK/lut.v" --bands 4
rm -f "$WORK/photo.bgra" "$WORK/raw.v"

export VIPS_CONCURRENCY="$THREADS" MAGICK_THREAD_LIMIT="$THREADS"

echo "adjust_road_bench (median of $REPS): the Adjust menu's roads on a document"
"$BUILD/bin/adjust_road_bench" --benchmark_repetitions="$REPS" --benchmark_report_aggregates_only=true 2>/dev/null |
  grep -E "_median|Benchmark" || true
echo "adjust_bench (median of $REPS, $THREADS tasks):"
"$BUILD/bin/adjust_bench" --benchmark_repetitions="$REPS" --benchmark_report_aggregates_only=true 2>/dev/null |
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

V="$WORK/photo.v"
M="$WORK/photo.mpc"
vips_base=$(best_ms vips copy "$V" "$WORK/out.v")
magick_base=$(best_ms convert "$M" "$WORK/out.mpc")
printf "load and store: vips %.1f ms, convert %.1f ms (subtracted below)\n" "$vips_base" "$magick_base"

row() {
  local name="$1" vt="$2" mt="$3"
  printf "%-22s vips %8.1f ms   convert %8.1f ms\n" "$name" "$(echo "$vt - $vips_base" | bc -l)" \
    "$(echo "$mt - $magick_base" | bc -l)"
}

row levels "$(best_ms vips maplut "$V" "$WORK/out.v" "$WORK/lut.v")" \
  "$(best_ms convert "$M" -level 8%,92% "$WORK/out.mpc")"
row curves "$(best_ms vips maplut "$V" "$WORK/out.v" "$WORK/lut.v")" \
  "$(best_ms convert "$M" "$WORK/clut.mpc" -clut "$WORK/out.mpc")"
row brightness-contrast "$(best_ms vips linear "$V" "$WORK/out.v" "1.3 1.3 1.3 1" "-20 -20 -20 0" --uchar)" \
  "$(best_ms convert "$M" -brightness-contrast 8x30 "$WORK/out.mpc")"
row gamma "$(best_ms vips gamma "$V" "$WORK/out.v" --exponent 1.8)" \
  "$(best_ms convert "$M" -gamma 1.8 "$WORK/out.mpc")"
row posterize "$(best_ms vips maplut "$V" "$WORK/out.v" "$WORK/lut.v")" \
  "$(best_ms convert "$M" -posterize 6 "$WORK/out.mpc")"
# vips: the grey and the comparison are two runs; both count.
vips_grey=$(best_ms vips colourspace "$V" "$WORK/grey.v" b-w)
vips colourspace "$V" "$WORK/grey.v" b-w
vips_cmp=$(best_ms vips relational_const "$WORK/grey.v" "$WORK/out.v" more 127)
row threshold "$(echo "$vips_grey + $vips_cmp - $vips_base" | bc -l)" \
  "$(best_ms convert "$M" -threshold 50% "$WORK/out.mpc")"
row invert "$(best_ms vips invert "$V" "$WORK/out.v")" "$(best_ms convert "$M" -negate "$WORK/out.mpc")"
row desaturate "$vips_grey" "$(best_ms convert "$M" -modulate 100,0 "$WORK/out.mpc")"
# Hue/saturation (hue +40 degrees, saturation +25 %, lightness -10 %): vips
# through LCh (there, the change, back: three runs, all counted), convert
# with -modulate (brightness, saturation, hue in its percent form).
vips colourspace "$V" "$WORK/lch.v" lch
vips_lch=$(best_ms vips colourspace "$V" "$WORK/lch.v" lch)
vips_turn=$(best_ms vips linear "$WORK/lch.v" "$WORK/turned.v" "0.9 1.25 1 1" "0 0 40 0")
vips linear "$WORK/lch.v" "$WORK/turned.v" "0.9 1.25 1 1" "0 0 40 0"
vips_back=$(best_ms vips colourspace "$WORK/turned.v" "$WORK/out.v" srgb)
row hue-saturation "$(echo "$vips_lch + $vips_turn + $vips_back - 2 * $vips_base" | bc -l)" \
  "$(best_ms convert "$M" -modulate 90,125,122 "$WORK/out.mpc")"
# Exposure (+0.7 EV): a per-band vips linear in linear light is the nearest
# (the gain alone here), convert -evaluate multiply the same gain.
row exposure "$(best_ms vips linear "$V" "$WORK/out.v" "1.62 1.62 1.62 1" "0 0 0 0" --uchar)" \
  "$(best_ms convert "$M" -evaluate multiply 1.62 "$WORK/out.mpc")"
# Colour balance: a per-band linear shift (the lightness weighting has no
# one-operation peer); convert -evaluate add per channel.
row colour-balance "$(best_ms vips linear "$V" "$WORK/out.v" "1 1 1 1" "-10 20 -5 0" --uchar)" \
  "$(best_ms convert "$M" -channel R -evaluate add 8% -channel G -evaluate subtract 4% +channel "$WORK/out.mpc")"
# Colorize at 25 %: a per-band linear mix towards the colour.
row colorize "$(best_ms vips linear "$V" "$WORK/out.v" "0.75 0.75 0.75 1" "64 52 64 0" --uchar)" \
  "$(best_ms convert "$M" -fill "rgb(255,210,255)" -colorize 25% "$WORK/out.mpc")"
# Black and white (NTSC weights): convert's Rec. 601 luma and vips b-w.
row black-and-white "$(best_ms vips colourspace "$V" "$WORK/out.v" b-w)" \
  "$(best_ms convert "$M" -grayscale Rec601Luma "$WORK/out.mpc")"
# Photo filter ("#EBB113" at 50 %): the nearest one-call colour mix.
row photo-filter "$(best_ms vips linear "$V" "$WORK/out.v" "0.5 0.5 0.5 1" "117 88 9 0" --uchar)" \
  "$(best_ms convert "$M" -fill "#EBB113" -colorize 50% "$WORK/out.mpc")"
# Tint (Average, 75 %): convert's colorize towards the white tone is the
# nearest one-call peer.
row tint "$(best_ms vips linear "$V" "$WORK/out.v" "0.25 0.25 0.25 1" "128 157 191 0" --uchar)" \
  "$(best_ms convert "$M" -fill "rgb(170,209,255)" -colorize 75% "$WORK/out.mpc")"
# White balance with the advanced correction: convert's contrast stretch at
# 0.2 % from each end; the colour enhancer's job: convert -auto-level.
row white-balance-adv "$(best_ms vips hist_norm "$V" "$WORK/out.v")" \
  "$(best_ms convert "$M" -contrast-stretch 0.2%x0.2% "$WORK/out.mpc")"
row colour-enhancer "$(best_ms vips hist_norm "$V" "$WORK/out.v")" \
  "$(best_ms convert "$M" -auto-level "$WORK/out.mpc")"
