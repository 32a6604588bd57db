#!/usr/bin/env bash
# Print preparation in one command: builds print_bench, runs it on a
# 6000 x 4000 ten-layer document whose profile (the free AdobeRGB-compatible
# one) differs from the working one (sRGB), times `vips icc_transform`
# between the same two profiles on the same composed pixels in the same run
# (its load and save, measured with `vips copy`, subtracted), with equal
# thread counts, and prints the ratio.
#
#   bash bench/print_vs_vips.sh            (VL_JOBS caps build jobs)
#
# Needs libvips-tools, icc-profiles-free and about 1 GB in the temporary folder.
set -euo pipefail

ROOT="$(cd "$(dirname "$0")/.." && pwd)"
BUILD="${VL_BENCH_BUILD_DIR:-$ROOT/build-bench}"
REPS="${VL_BENCH_REPETITIONS:-3}"
SOURCE_ICC="${VL_PRINT_SOURCE_ICC:-/usr/share/color/icc/compatibleWithAdobeRGB1998.icc}"
TARGET_ICC="${VL_PRINT_TARGET_ICC:-/usr/share/color/icc/sRGB.icc}"
export VL_PRINT_SOURCE_ICC="$SOURCE_ICC" VL_PRINT_TARGET_ICC="$TARGET_ICC"
THREADS="$(nproc)"
export VIPS_CONCURRENCY="$THREADS"

command -v vips >/dev/null || { echo "vips is missing (Debian package libvips-tools)" >&2; exit 1; }
for icc in "$SOURCE_ICC" "$TARGET_ICC"; do
  [ -f "$icc" ] || { echo "$icc is missing (Debian package icc-profiles-free)" >&2; exit 1; }
done

source "$ROOT/bench/bench_build.sh"
vl_bench_build print_bench

WORK="$(mktemp -d "${TMPDIR:-/tmp}/velmora-bench-XXXXXX")"
trap 'rm -rf "$WORK"' EXIT

echo "Writing the composed pixels..."
"$BUILD/bin/print_bench" --write-pixels "$WORK/composed.rgba"
vips rawload "$WORK/composed.rgba" "$WORK/raw.v" 6000 4000 4
vips copy "$WORK/raw.v" "$WORK/in.v" --interpretation srgb
rm -f "$WORK/composed.rgba" "$WORK/raw.v"

echo "Running print_bench ($REPS repetitions, $THREADS threads)..."
"$BUILD/bin/print_bench" --benchmark_repetitions="$REPS" --benchmark_format=json \
  --benchmark_out="$WORK/ours.json" --benchmark_out_format=json >/dev/null

best_of() {
  local best="" start end t
  for r in $(seq "$REPS"); do
    start=$(date +%s.%N)
    "$@" >/dev/null
    end=$(date +%s.%N)
    t=$(echo "($end - $start) * 1000" | bc -l)
    if [ -z "$best" ] || [ "$(echo "$t < $best" | bc -l)" = 1 ]; then best="$t"; fi
    rm -f "$WORK/out.v"
  done
  echo "$best"
}
echo "Timing vips (best of $REPS)..."
VIPS_ALL=$(best_of vips icc_transform "$WORK/in.v" "$WORK/out.v" "$TARGET_ICC" --input-profile "$SOURCE_ICC" \
  --intent perceptual)
VIPS_LOAD=$(best_of vips copy "$WORK/in.v" "$WORK/out.v")

python3 - "$WORK/ours.json" "$VIPS_ALL" "$VIPS_LOAD" "$THREADS" <<'PY'
import json, sys
runs = json.load(open(sys.argv[1]))["benchmarks"]
best = {}
for b in runs:
    if b.get("run_type") != "iteration":
        continue
    name = b["run_name"].replace("/real_time", "")
    best[name] = min(best.get(name, 1e18), b["real_time"])
vips_all, vips_load, threads = float(sys.argv[2]), float(sys.argv[3]), sys.argv[4]
vips = max(vips_all - vips_load, 1e-3)
ours = best["BM_PrintPreparation"]
print()
print(f"6000 x 4000, ten layers, AdobeRGB-compatible to sRGB, {threads} threads, best of the repetitions (ms)")
print(f"print preparation (copy, convert, QImage): {ours:8.1f}")
print(f"conversion alone:                         {best['BM_TransformOnly']:8.1f}")
print(f"vips icc_transform (load {vips_load:.1f} subtracted): {vips:8.1f}")
print(f"ours / vips: {ours / vips:.2f} (target 1.2 or less)")
PY
