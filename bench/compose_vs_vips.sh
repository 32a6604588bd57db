#!/usr/bin/env bash
# Composition speed in one command: builds compose_bench, runs it on ten
# 6000 x 4000 layers (normal, multiply, screen, overlay, and the plain memory
# pass over the same bytes), times `vips composite` on the very same layers
# in the same run, and prints the ratios.
#
#   bash bench/compose_vs_vips.sh            (VL_JOBS caps build jobs)
#
# Needs libvips-tools and about 2 GB in the temporary folder.
set -euo pipefail

ROOT="$(cd "$(dirname "$0")/.." && pwd)"
BUILD="${VL_BENCH_BUILD_DIR:-$ROOT/build-bench}"
REPS="${VL_BENCH_REPETITIONS:-3}"

command -v vips >/dev/null || { echo "vips is missing (Debian package libvips-tools)" >&2; exit 1; }

if [ ! -f "$BUILD/build.ninja" ]; then
  cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVL_BUILD_BENCH=ON -DVL_BUILD_TESTS=OFF \
    -DCMAKE_CXX_COMPILER_LAUNCHER=ccache >/dev/null
fi
cmake --build "$BUILD" -j "${VL_JOBS:-3}" --target compose_bench >/dev/null

WORK="$(mktemp -d "${TMPDIR:-/tmp}/velmora-bench-XXXXXX")"
trap 'rm -rf "$WORK"' EXIT

echo "Writing the ten layers..."
"$BUILD/bin/compose_bench" --write-layers "$WORK"
LAYERS=()
for i in 0 1 2 3 4 5 6 7 8 9; do
  vips rawload "$WORK/layer$i.rgba" "$WORK/raw$i.v" 6000 4000 4
  vips copy "$WORK/raw$i.v" "$WORK/layer$i.v" --interpretation srgb
  rm -f "$WORK/layer$i.rgba" "$WORK/raw$i.v"
  LAYERS+=("$WORK/layer$i.v")
done

echo "Running compose_bench ($REPS repetitions)..."
"$BUILD/bin/compose_bench" --benchmark_repetitions="$REPS" --benchmark_format=json \
  --benchmark_out="$WORK/ours.json" --benchmark_out_format=json >/dev/null

# vips blend modes: over 2, multiply 14, screen 15, overlay 16.
echo "Timing vips composite (best of $REPS)..."
: >"$WORK/vips.txt"
for pair in 0:2 13:14 14:15 15:16; do
  code="${pair%%:*}"
  vmode="${pair##*:}"
  modes="$(printf "$vmode %.0s" 1 2 3 4 5 6 7 8 9)"
  best=""
  for r in $(seq "$REPS"); do
    start=$(date +%s.%N)
    vips composite "${LAYERS[*]}" "$WORK/out.v" "$modes"
    end=$(date +%s.%N)
    t=$(echo "($end - $start) * 1000" | bc -l)
    if [ -z "$best" ] || [ "$(echo "$t < $best" | bc -l)" = 1 ]; then best="$t"; fi
    rm -f "$WORK/out.v"
  done
  echo "$code $best" >>"$WORK/vips.txt"
done

python3 - "$WORK/ours.json" "$WORK/vips.txt" <<'PY'
import json, sys
runs = json.load(open(sys.argv[1]))["benchmarks"]
best = {}
for b in runs:
    if b.get("run_type") != "iteration":
        continue
    name = b["run_name"].replace("/real_time", "")
    best[name] = min(best.get(name, 1e18), b["real_time"])
vips = {}
for line in open(sys.argv[2]):
    code, ms = line.split()
    vips[int(code)] = float(ms)
memory = best["BM_MemoryPass"]
names = {0: "normal", 13: "multiply", 14: "screen", 15: "overlay"}
mpix = 6000 * 4000 * 10 / 1e6
print()
print("Ten 6000 x 4000 layers, best of the repetitions (ms; MPix/s = layer pixels per second)")
print(f"memory pass (read ten layers, write one): {memory:8.1f} ms")
print(f"{'mode':10} {'stack ms':>9} {'MPix/s':>8} {'layer-by-layer ms':>18} {'vips ms':>9} {'vips/stack':>11} {'stack/memory':>13}")
for code, name in names.items():
    stack = best[f"BM_ComposeStack/{code}"]
    single = best[f"BM_ComposeLayerByLayer/{code}"]
    v = vips[code]
    print(f"{name:10} {stack:9.1f} {mpix / stack * 1000:8.0f} {single:18.1f} {v:9.1f} {v / stack:11.1f} {stack / memory:13.2f}")
PY
