#!/usr/bin/env bash
# Opening and saving 24-megapixel (6000 x 4000) photographs as PNG, JPEG and
# TIFF through the general reader and writer, beside `vips copy` and the
# image library's `convert` on the same files with the same settings: PNG at
# zlib level 6 with adaptive row filters (what the writer and convert do;
# vips filters nothing unless asked), JPEG at quality 90 with 4:4:4 chroma
# (what all three do at 90) and Huffman tables not optimised (the options'
# default; convert optimises unless told), TIFF with LZW and the writer's
# associated alpha (convert writes unassociated alpha unless told). Each tool
# opens the file and saves it once, as a process of its own, and the best of
# the repetitions gives the seconds and the peak memory. bitmap_bench then times opening (into a
# new document) and saving apart.
#
#   bash bench/bitmaps_vs_vips.sh            (VL_JOBS caps build jobs)
#
# Needs libvips-tools and imagemagick (the set-up script installs both).
set -euo pipefail

ROOT="$(cd "$(dirname "$0")/.." && pwd)"
BUILD="${VL_BENCH_BUILD_DIR:-$ROOT/build-bench}"
REPS="${VL_BENCH_REPETITIONS:-3}"

command -v vips >/dev/null || { echo "vips is missing (Debian package libvips-tools)" >&2; exit 1; }
CONVERT=""
for candidate in "$(command -v convert || true)" /usr/bin/convert; do
  if [ -n "$candidate" ] && "$candidate" -version 2>/dev/null | grep -q ImageMagick; then CONVERT="$candidate"; break; fi
done
[ -n "$CONVERT" ] || { echo "the image library's convert is missing (Debian package imagemagick)" >&2; exit 1; }

source "$ROOT/bench/bench_build.sh"
vl_bench_build bitmap_bench codecs

WORK="$(mktemp -d "${TMPDIR:-/tmp}/velmora-bench-XXXXXX")"
trap 'rm -rf "$WORK"' EXIT
"$BUILD/bin/bitmap_bench" --make "$WORK"

# Runs a command REPS times; prints the best seconds, the processor seconds
# (user and system) and the peak memory (MB) of that run.
best() {
  local best_s="" best_c="" best_m=""
  for _ in $(seq "$REPS"); do
    /usr/bin/time -f "%e %U %S %M" -o "$WORK/time" "$@" >/dev/null 2>&1
    read -r s u k m < "$WORK/time"
    if [ -z "$best_s" ] || [ "$(echo "$s < $best_s" | bc -l)" = 1 ]; then
      best_s="$s"; best_c="$(echo "$u + $k" | bc -l)"; best_m="$m"
    fi
  done
  echo "$best_s $best_c $((best_m / 1024))"
}

printf "\nOpen and save once, 6000 x 4000, best of %s\n" "$REPS"
printf "%-6s %-8s %9s %9s %9s %9s\n" format tool seconds "cpu s" "peak MB" "file MB"
for format in png jpg tif; do
  case $format in
    png) vips_out="$WORK/vips.png[compression=6,filter=all]"; im_args=(-define png:compression-level=6) ;;
    jpg) vips_out="$WORK/vips.jpg[Q=90]"; im_args=(-quality 90 -define jpeg:optimize-coding=false) ;;
    tif) vips_out="$WORK/vips.tif[compression=lzw]"; im_args=(-compress LZW -define tiff:alpha=associated) ;;
  esac
  for tool in velmora vips convert; do
    case $tool in
      velmora) command=("$BUILD/bin/bitmap_bench" --convert "$WORK/photo.$format" "$WORK/velmora.$format") ;;
      vips) command=(vips copy "$WORK/photo.$format" "$vips_out") ;;
      convert) command=("$CONVERT" "$WORK/photo.$format" "${im_args[@]}" "$WORK/convert.$format") ;;
    esac
    read -r s c m <<<"$(best "${command[@]}")"
    printf "%-6s %-8s %9s %9.2f %9s %9.1f\n" "$format" "$tool" "$s" "$c" "$m" \
      "$(echo "$(stat -c %s "$WORK/$tool.$format") / 1000000" | bc -l)"
  done
done

echo
"$BUILD/bin/bitmap_bench" --benchmark_repetitions="$REPS" --benchmark_report_aggregates_only=true 2>/dev/null |
  grep -E "_(min|mean)|Benchmark" || true
