#!/usr/bin/env bash
# Saving and opening a large velx document, beside vips writing and reading
# the same ten pixel planes as PNG files at the same zlib level (1, the
# level velx writes):
# builds velx_bench, runs it, times `vips pngsave` and `vips pngload` over
# the ten planes in the same run, and prints seconds and sizes.
#
#   bash bench/velx_vs_vips.sh            (VL_JOBS caps build jobs)
#
# Needs libvips-tools and about 3 GB in the temporary folder.
set -euo pipefail

ROOT="$(cd "$(dirname "$0")/.." && pwd)"
BUILD="${VL_BENCH_BUILD_DIR:-$ROOT/build-bench}"
REPS="${VL_BENCH_REPETITIONS:-3}"

command -v vips >/dev/null || { echo "vips is missing (Debian package libvips-tools)" >&2; exit 1; }

source "$ROOT/bench/bench_build.sh"
vl_bench_build velx_bench

WORK="$(mktemp -d "${TMPDIR:-/tmp}/velmora-bench-XXXXXX")"
trap 'rm -rf "$WORK"' EXIT

echo "Writing the ten planes..."
"$BUILD/bin/velx_bench" --write-planes "$WORK"
PLANES=()
for i in 0 1 2 3 4 5 6 7 8 9; do
  vips rawload "$WORK/plane$i.rgba" "$WORK/raw$i.v" 6000 4000 4
  vips copy "$WORK/raw$i.v" "$WORK/plane$i.v" --interpretation srgb
  rm -f "$WORK/plane$i.rgba" "$WORK/raw$i.v"
  PLANES+=("$WORK/plane$i.v")
done

echo "Running velx_bench ($REPS repetitions)..."
"$BUILD/bin/velx_bench" --benchmark_repetitions="$REPS" --benchmark_format=json \
  --benchmark_out="$WORK/ours.json" --benchmark_out_format=json >/dev/null

now() { date +%s.%N; }
best_save=""
best_load=""
for r in $(seq "$REPS"); do
  start=$(now)
  for i in 0 1 2 3 4 5 6 7 8 9; do
    vips pngsave "${PLANES[$i]}" "$WORK/out$i.png" --compression 1
  done
  mid=$(now)
  for i in 0 1 2 3 4 5 6 7 8 9; do
    vips pngload "$WORK/out$i.png" "$WORK/back$i.v"
    rm -f "$WORK/back$i.v"
  done
  end=$(now)
  s=$(echo "$mid - $start" | bc -l)
  l=$(echo "$end - $mid" | bc -l)
  if [ -z "$best_save" ] || [ "$(echo "$s < $best_save" | bc -l)" = 1 ]; then best_save="$s"; fi
  if [ -z "$best_load" ] || [ "$(echo "$l < $best_load" | bc -l)" = 1 ]; then best_load="$l"; fi
done
png_bytes=$(cat "$WORK"/out*.png | wc -c)

python3 - "$WORK/ours.json" "$best_save" "$best_load" "$png_bytes" <<'PY'
import json, sys
runs = json.load(open(sys.argv[1]))["benchmarks"]
best, size = {}, 0.0
for b in runs:
    if b.get("run_type") != "iteration":
        continue
    name = b["run_name"].split("/")[0]
    best[name] = min(best.get(name, 1e18), b["real_time"] / 1000.0)
    size = max(size, b.get("file_MB", 0.0))
vips_save, vips_load, png_mb = float(sys.argv[2]), float(sys.argv[3]), int(sys.argv[4]) / 1e6
print()
print("Ten 6000 x 4000 planes (eight layers, two masks), best of the repetitions")
print(f"{'':18} {'velx s':>8} {'vips PNG s':>11} {'vips/velx':>10}")
print(f"{'save':18} {best['BM_SaveVelx']:8.2f} {vips_save:11.2f} {vips_save / best['BM_SaveVelx']:10.2f}")
print(f"{'open':18} {best['BM_OpenVelx']:8.2f} {vips_load:11.2f} {vips_load / best['BM_OpenVelx']:10.2f}")
print(f"{'size MB':18} {size:8.1f} {png_mb:11.1f} {png_mb / size:10.2f}")
print()
print("One 6000 x 4000 photograph as velx (one layer), best of the repetitions")
print(f"{'save':18} {best['BM_SaveVelxPhoto']:8.2f}")
print(f"{'open':18} {best['BM_OpenVelxPhoto']:8.2f}")
PY
