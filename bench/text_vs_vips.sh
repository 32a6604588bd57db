#!/usr/bin/env bash
# Text rendering speed in one command: builds text_render_bench, renders a
# text layer of 2,000 and of 20,000 characters (DejaVu Sans 24 pt, wrapped
# at 1200 px, left aligned, no warp) and one character typed at the end of
# the 2,000-character text, and in the same run `vips text` with the same
# font, size (24 pt at 96 dpi, as our layers take points) and width on the
# same texts.
#
#   bash bench/text_vs_vips.sh            (VL_JOBS caps build jobs)
#
# Needs libvips-tools and the DejaVu fonts.
set -euo pipefail

ROOT="$(cd "$(dirname "$0")/.." && pwd)"
BUILD="${VL_BENCH_BUILD_DIR:-$ROOT/build-bench}"
REPS="${VL_BENCH_REPETITIONS:-5}"

command -v vips >/dev/null || { echo "vips is missing (Debian package libvips-tools)" >&2; exit 1; }

source "$ROOT/bench/bench_build.sh"
vl_bench_build text_render_bench

WORK="$(mktemp -d "${TMPDIR:-/tmp}/velmora-text-bench-XXXXXX")"
trap 'rm -rf "$WORK"' EXIT

echo "Running text_render_bench ($REPS repetitions)..."
"$BUILD/bin/text_render_bench" --benchmark_repetitions="$REPS" --benchmark_format=json \
  --benchmark_out="$WORK/ours.json" --benchmark_out_format=json >/dev/null

vips_times=()
for n in 2000 20000; do
  "$BUILD/bin/text_render_bench" --write-text "$n" "$WORK/text$n.txt"
  echo "Timing vips text on $n characters ($REPS repetitions)..."
  best=""
  for _ in $(seq "$REPS"); do
    start=$(date +%s.%N)
    vips text "$WORK/out$n.v" "$(cat "$WORK/text$n.txt")" --font "DejaVu Sans 24" --width 1200 --dpi 96
    end=$(date +%s.%N)
    t=$(echo "($end - $start) * 1000" | bc -l)
    if [ -z "$best" ] || [ "$(echo "$t < $best" | bc -l)" = 1 ]; then best="$t"; fi
  done
  vips_times+=("$best")
done

python3 - "$WORK/ours.json" "${vips_times[0]}" "${vips_times[1]}" <<'PY'
import json, statistics, sys
runs = [b for b in json.load(open(sys.argv[1]))["benchmarks"] if b.get("run_type") == "iteration"]
def median(name):
    return statistics.median(b["real_time"] for b in runs if b["name"].startswith(name))
ours2k, ours20k = median("BM_RenderText/2000"), median("BM_RenderText/20000")
typed = median("BM_TypeOneCharacter")
vips2k, vips20k = float(sys.argv[2]), float(sys.argv[3])
print()
print("| measure | ours (ms) | vips text (ms) | ours / vips |")
print("|---|---:|---:|---:|")
print(f"| 2,000 characters | {ours2k:.1f} | {vips2k:.1f} | {ours2k / vips2k:.2f} |")
print(f"| 20,000 characters | {ours20k:.1f} | {vips20k:.1f} | {ours20k / vips20k:.2f} |")
print(f"| one typed character (2,000) | {typed:.1f} | | |")
print()
print("Targets: both renders within 2 times vips; a typed character within the 2,000-character render.")
PY
