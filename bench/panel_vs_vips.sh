#!/usr/bin/env bash
# The layers panel's opacity drag in one command: builds layers_panel_bench,
# runs it (50 opacity values on ten 6000 x 4000 layers through the panel and
# through the document's own setter, each value composed before the next;
# binding a 300-layer document), times `vips composite` of the very same ten
# layers in the same run, and prints the figures.
#
#   bash bench/panel_vs_vips.sh            (VL_JOBS caps build jobs)
#
# Needs libvips-tools and about 2 GB in the temporary folder.
set -euo pipefail

ROOT="$(cd "$(dirname "$0")/.." && pwd)"
BUILD="${VL_BENCH_BUILD_DIR:-$ROOT/build-bench}"

command -v vips >/dev/null || { echo "vips is missing (Debian package libvips-tools)" >&2; exit 1; }

source "$ROOT/bench/bench_build.sh"
vl_bench_build layers_panel_bench

WORK="$(mktemp -d "${TMPDIR:-/tmp}/velmora-bench-XXXXXX")"
trap 'rm -rf "$WORK"' EXIT

echo "Running layers_panel_bench..."
"$BUILD/bin/layers_panel_bench" --benchmark_format=json --benchmark_out="$WORK/ours.json" \
  --benchmark_out_format=json >/dev/null

echo "Writing the ten layers..."
"$BUILD/bin/layers_panel_bench" --write-layers "$WORK"
LAYERS=()
for i in 0 1 2 3 4 5 6 7 8 9; do
  vips rawload "$WORK/layer$i.rgba" "$WORK/raw$i.v" 6000 4000 4
  vips copy "$WORK/raw$i.v" "$WORK/layer$i.v" --interpretation srgb
  rm -f "$WORK/layer$i.rgba" "$WORK/raw$i.v"
  LAYERS+=("$WORK/layer$i.v")
done
# The front-most layer at the drag's last opacity (79 %).
vips linear "${LAYERS[0]}" "$WORK/front.v" "1 1 1 0.79" "0 0 0 0"
LAYERS[0]="$WORK/front.v"
REVERSED=()
for ((i = ${#LAYERS[@]} - 1; i >= 0; i--)); do REVERSED+=("${LAYERS[$i]}"); done

start=$(date +%s.%N)
vips composite "${REVERSED[*]}" "$WORK/out.v" "2 2 2 2 2 2 2 2 2"
vips avg "$WORK/out.v" >/dev/null
end=$(date +%s.%N)

python3 - "$WORK/ours.json" "$start" "$end" <<'PY'
import json, sys
runs = {b["name"]: b["real_time"] for b in json.load(open(sys.argv[1]))["benchmarks"]}
panel = runs["BM_PanelOpacityDrag/iterations:1/real_time"]
direct = runs["BM_DirectOpacityDrag/iterations:1/real_time"]
bind = runs["BM_PanelBindLargeDocument"]
vips = (float(sys.argv[3]) - float(sys.argv[2])) * 1000
print(f"opacity drag, 50 values composed: panel {panel:.0f} ms, direct {direct:.0f} ms, ratio {panel / direct:.3f}")
print(f"per value: panel {panel / 50:.1f} ms, direct {direct / 50:.1f} ms; vips composite once: {vips:.0f} ms")
print(f"binding a 300-layer document: {bind:.1f} ms")
PY
