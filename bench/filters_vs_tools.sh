#!/usr/bin/env bash
# Filter speed in one command: builds filters_bench, runs it on a 6000 x 4000
# photo-like layer (it times OpenCV's Gaussian and box blurs on the same
# pixels in the same program), times ImageMagick's noise on the very same
# raw pixels with its load and save subtracted (the same convert without the
# noise), times vips gaussblur (integer precision, sigma 10) on a .v file of
# those pixels with its load and save subtracted (vips copy), all threads
# and one, times vips gaussblur plus vips subtract (the high pass's parts)
# the same way, and prints the ratios, with the high pass beside our own
# Gaussian and compose and refine selection beside OpenCV's morphology and
# Gaussian on the same mask.
#
#   bash bench/filters_vs_tools.sh            (VL_JOBS caps build jobs)
#
# Needs imagemagick, libvips-tools and about 600 MB in the temporary folder.
set -euo pipefail

ROOT="$(cd "$(dirname "$0")/.." && pwd)"
BUILD="${VL_BENCH_BUILD_DIR:-$ROOT/build-bench}"
REPS="${VL_BENCH_REPETITIONS:-3}"

command -v convert >/dev/null || { echo "convert is missing (Debian package imagemagick)" >&2; exit 1; }
command -v vips >/dev/null || { echo "vips is missing (Debian package libvips-tools)" >&2; exit 1; }

source "$ROOT/bench/bench_build.sh"
vl_bench_build filters_bench preview_engine_bench

WORK="$(mktemp -d "${TMPDIR:-/tmp}/velmora-bench-XXXXXX")"
trap 'rm -rf "$WORK"' EXIT

"$BUILD/bin/filters_bench" --write-layer "$WORK/layer.rgba"

echo "Running filters_bench ($REPS repetitions)..."
"$BUILD/bin/filters_bench" --benchmark_repetitions="$REPS" --benchmark_format=json \
  --benchmark_out="$WORK/ours.json" --benchmark_out_format=json >/dev/null

best_of() {
  local best=""
  for r in $(seq "$REPS"); do
    local start end t
    start=$(date +%s.%N)
    "$@"
    end=$(date +%s.%N)
    t=$(echo "($end - $start) * 1000" | bc -l)
    if [ -z "$best" ] || [ "$(echo "$t < $best" | bc -l)" = 1 ]; then best="$t"; fi
  done
  echo "$best"
}

echo "Running preview_engine_bench..."
"$BUILD/bin/preview_engine_bench" --benchmark_format=json --benchmark_out="$WORK/engine.json" \
  --benchmark_out_format=json >/dev/null

echo "Timing convert (best of $REPS)..."
IN=(-size 6000x4000 -depth 8 "rgba:$WORK/layer.rgba")
load=$(best_of convert "${IN[@]}" "rgba:$WORK/out.rgba")
noise=$(best_of convert "${IN[@]}" -attenuate 0.1 +noise Gaussian "rgba:$WORK/out.rgba")

echo "Timing vips gaussblur (best of $REPS)..."
vips rawload "$WORK/layer.rgba" "$WORK/layer.v" 6000 4000 4
vcopy=$(best_of vips copy "$WORK/layer.v" "$WORK/out.v")
vblur=$(best_of vips gaussblur "$WORK/layer.v" "$WORK/out.v" 10 --precision integer)
vcopy1=$(VIPS_CONCURRENCY=1 best_of vips copy "$WORK/layer.v" "$WORK/out.v")
vblur1=$(VIPS_CONCURRENCY=1 best_of vips gaussblur "$WORK/layer.v" "$WORK/out.v" 10 --precision integer)
echo "Timing vips gaussblur + subtract (best of $REPS)..."
vips gaussblur "$WORK/layer.v" "$WORK/blur.v" 10 --precision integer
vsub=$(best_of vips subtract "$WORK/layer.v" "$WORK/blur.v" "$WORK/out.v")

python3 - "$WORK/ours.json" "$load" "$noise" "$WORK/engine.json" "$vcopy" "$vblur" "$vcopy1" "$vblur1" "$vsub" <<'PY'
import json, sys
runs = json.load(open(sys.argv[1]))["benchmarks"]
engine = {b["run_name"].replace("/real_time", "").split("/iterations")[0]: b
          for b in json.load(open(sys.argv[4]))["benchmarks"]}
best = {}
for b in runs:
    if b.get("run_type") != "iteration":
        continue
    name = b["run_name"].replace("/real_time", "")
    best[name] = min(best.get(name, 1e18), b["real_time"])
load, noise = float(sys.argv[2]), float(sys.argv[3])
ours = best["BM_AddNoise"]
tool = noise - load
print()
print("6000 x 4000 photo-like layer, best of the repetitions (ms)")
print(f"{'filter':12} {'ours':>8} {'copy pass':>10} {'convert':>8} {'convert load+save':>18} {'convert/ours':>13}")
print(f"{'Add noise':12} {ours:8.1f} {best['BM_CopyPass']:10.1f} {tool:8.1f} {load:18.1f} {tool / ours:13.1f}")
vcopy, vblur, vcopy1, vblur1 = (float(v) for v in sys.argv[5:9])
print()
print("Blurs of the same layer, best of the repetitions (ms); vips with its load and save subtracted")
print(f"{'threads':8} {'ours tiled':>10} {'ours flat':>10} {'OpenCV':>8} {'vips':>8} {'vips/ours':>10} {'OpenCV/ours':>12}")
g_all, g_flat, g_one = best["BM_Gaussian/1/0"], best["BM_Gaussian/0/0"], best["BM_Gaussian/1/1"]
cv_all, cv_one = best["BM_CvGaussian/0"], best["BM_CvGaussian/1"]
v_all, v_one = vblur - vcopy, vblur1 - vcopy1
print(f"{'Gaussian blur, sigma 10':}")
print(f"{'all':8} {g_all:10.1f} {g_flat:10.1f} {cv_all:8.1f} {v_all:8.1f} {v_all / g_all:10.2f} {cv_all / g_all:12.2f}")
print(f"{'one':8} {g_one:10.1f} {'':>10} {cv_one:8.1f} {v_one:8.1f} {v_one / g_one:10.2f} {cv_one / g_one:12.2f}")
print(f"  (vips whole runs: {vblur:.1f} all threads, {vblur1:.1f} one; copy {vcopy:.1f} and {vcopy1:.1f})")
b_all, b_flat, b_one = best["BM_Box/1/0"], best["BM_Box/0/0"], best["BM_Box/1/1"]
cb_all, cb_one = best["BM_CvBox/0"], best["BM_CvBox/1"]
print("Box blur, radius 50")
print(f"{'all':8} {b_all:10.1f} {b_flat:10.1f} {cb_all:8.1f} {'':>8} {'':>10} {cb_all / b_all:12.2f}")
print(f"{'one':8} {b_one:10.1f} {'':>10} {cb_one:8.1f} {'':>8} {'':>10} {cb_one / b_one:12.2f}")
hp, floor = best["BM_HighPass"], best["BM_GaussianCompose"]
vsub = float(sys.argv[9])
print()
print("High pass, radius 10, Overlay (ms)")
print(f"ours {hp:.1f}; our Gaussian + one compose {floor:.1f} (ratio {hp / floor:.2f}, limit 1.3); "
      f"vips gaussblur + subtract {v_all + vsub - vcopy:.1f} (subtract alone {vsub - vcopy:.1f}, load and save out)")
rs, cvr = best["BM_RefineSelection"], best["BM_CvRefine"]
print("Refine selection, smooth 20 and feather 50, 6000 x 4000 mask (ms)")
print(f"ours {rs:.1f}; OpenCV opening + closing + Gaussian {cvr:.1f} (ratio {rs / cvr:.2f}, limit 1.5)")
bare = engine["BM_BareKernel"]["real_time"]
one = engine["BM_OneChange"]["real_time"]
burst = engine["BM_Burst"]
print()
print("Preview engine, Add noise (ms)")
print(f"bare kernel {bare:.1f}; one change to ImageReady {one:.1f} (limit 50 + 1.5 x bare = {50 + 1.5 * bare:.1f})")
print(f"burst of ten changes 20 ms apart: {burst['real_time']:.1f}, kernel runs started {burst['runs']:.1f}, "
      f"most in flight {burst['inflight']:.0f}")
PY
