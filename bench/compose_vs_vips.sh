#!/usr/bin/env bash
# Composition speed in one command: builds compose_bench, runs it on ten
# 6000 x 4000 layers (every blend mode of the layers panel, and the plain
# memory pass over the same bytes), times `vips composite` on the very same
# layers in the same run, and prints the ratios, of the wall times and of
# the processor times per layer pixel.
#
#   bash bench/compose_vs_vips.sh            (VL_JOBS caps build jobs)
#
# Needs libvips-tools and about 2 GB in the temporary folder.
set -euo pipefail

ROOT="$(cd "$(dirname "$0")/.." && pwd)"
BUILD="${VL_BENCH_BUILD_DIR:-$ROOT/build-bench}"
REPS="${VL_BENCH_REPETITIONS:-3}"

command -v vips >/dev/null || { echo "vips is missing (Debian package libvips-tools)" >&2; exit 1; }

source "$ROOT/bench/bench_build.sh"
vl_bench_build compose_bench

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

# Our operation codes and vips's blend modes: over 2, add 12, and multiply
# to exclusion one above ours (multiply 14 ... exclusion 24).
echo "Timing vips composite (best of $REPS)..."
: >"$WORK/vips.txt"
for pair in 0:2 13:14 14:15 15:16 22:23 23:24 17:18 16:17 21:22 20:21 18:19 19:20 12:12; do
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
cpu = {}
for b in runs:
    if b.get("run_type") != "iteration":
        continue
    name = b["run_name"].replace("/real_time", "")
    best[name] = min(best.get(name, 1e18), b["real_time"])
    cpu[name] = min(cpu.get(name, 1e18), b["cpu_ns/px"])
vips = {}
for line in open(sys.argv[2]):
    code, ms = line.split()
    vips[int(code)] = float(ms)
memory = best["BM_MemoryPass"]
memoryCpu = cpu["BM_MemoryPass"]
names = {0: "normal", 13: "multiply", 14: "screen", 15: "overlay", 22: "difference", 23: "exclusion",
         17: "lighten", 16: "darken", 21: "soft light", 20: "hard light", 18: "colour dodge",
         19: "colour burn", 12: "addition"}
mpix = 6000 * 4000 * 10 / 1e6
print()
print("Ten 6000 x 4000 layers, best of the repetitions (ms; MPix/s = layer pixels per second;")
print("cpu = processor time of all threads per layer pixel, ns)")
print(f"memory pass (read ten layers, write one): {memory:8.1f} ms, cpu {memoryCpu:.3f} ns/px")
print(f"{'mode':13} {'stack ms':>9} {'MPix/s':>7} {'cpu':>6} {'by layer ms':>12} {'vips ms':>8} "
      f"{'vips/stack':>10} {'stack/mem':>10} {'cpu/mem':>8}")
for code, name in names.items():
    stack = best[f"BM_ComposeStack/{code}"]
    single = best[f"BM_ComposeLayerByLayer/{code}"]
    c = cpu[f"BM_ComposeStack/{code}"]
    v = vips[code]
    print(f"{name:13} {stack:9.1f} {mpix / stack * 1000:7.0f} {c:6.3f} {single:12.1f} {v:8.1f} "
          f"{v / stack:10.1f} {stack / memory:10.2f} {c / memoryCpu:8.2f}")
PY
