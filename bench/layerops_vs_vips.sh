#!/usr/bin/env bash
# The layers panel's pixel operations and the duplicate layer dialog in one
# command: builds layer_pixels_bench, runs it (delete selection and Layer via
# Copy beside OpenCV, fill path beside QPainter, a group of ten 6000 x 4000
# layers duplicated into a new document and within its document beside the
# duplicate command alone), times `vips copy` of the same ten planes (.v
# files) in the same run, and prints the figures.
#
#   bash bench/layerops_vs_vips.sh            (VL_JOBS caps build jobs)
#
# Needs libvips-tools and about 2 GB in the temporary folder.
set -euo pipefail

ROOT="$(cd "$(dirname "$0")/.." && pwd)"
BUILD="${VL_BENCH_BUILD_DIR:-$ROOT/build-bench}"

command -v vips >/dev/null || { echo "vips is missing (Debian package libvips-tools)" >&2; exit 1; }

source "$ROOT/bench/bench_build.sh"
vl_bench_build layer_pixels_bench

WORK="$(mktemp -d "${TMPDIR:-/tmp}/velmora-bench-XXXXXX")"
trap 'rm -rf "$WORK"' EXIT

echo "Running layer_pixels_bench..."
"$BUILD/bin/layer_pixels_bench" --benchmark_format=json --benchmark_out="$WORK/ours.json" \
  --benchmark_out_format=json >/dev/null

echo "Writing the ten layers..."
"$BUILD/bin/layer_pixels_bench" --write-layers "$WORK"
for i in 0 1 2 3 4 5 6 7 8 9; do
  vips rawload "$WORK/layer$i.rgba" "$WORK/raw$i.v" 6000 4000 4
  vips copy "$WORK/raw$i.v" "$WORK/layer$i.v" --interpretation srgb
  rm -f "$WORK/layer$i.rgba" "$WORK/raw$i.v"
done
sync
start=$(date +%s.%N)
for i in 0 1 2 3 4 5 6 7 8 9; do
  vips copy "$WORK/layer$i.v" "$WORK/copy$i.v"
done
end=$(date +%s.%N)

python3 - "$WORK/ours.json" "$start" "$end" <<'PY'
import json, sys
runs = {b["name"].split("/")[0]: b["real_time"] for b in json.load(open(sys.argv[1]))["benchmarks"]}
vips = (float(sys.argv[3]) - float(sys.argv[2])) * 1000
def row(label, ours, peer, peer_name):
    print(f"{label}: {runs[ours]:.1f} ms, {peer_name} {peer:.1f} ms, ratio {runs[ours] / peer:.2f}")
row("delete rule (row modifier)", "BM_DeleteRuleRowModifier", runs["BM_DeleteRuleOpenCV"], "OpenCV")
row("delete rule (row modifier) vs the arithmetic alone", "BM_DeleteRuleRowModifier",
    runs["BM_DeleteRulePlanesOpenCV"], "OpenCV on prepared planes")
row("Layer via Copy rule (row modifier)", "BM_CopyRuleRowModifier", runs["BM_CopyRuleOpenCV"], "OpenCV")
row("panel delete selection", "BM_PanelDeleteSelection", runs["BM_DeleteRuleOpenCV"], "OpenCV rule")
row("panel Layer via Copy", "BM_PanelLayerViaCopy", runs["BM_CopyRuleOpenCV"], "OpenCV rule")
row("fill path (library)", "BM_FillPathLibrary", runs["BM_FillPathQPainter"], "QPainter::fillPath")
row("panel fill path", "BM_PanelFillPath", runs["BM_FillPathQPainter"], "QPainter::fillPath")
row("duplicate group to new document", "BM_DuplicateGroupToNewDocument", vips, "vips copy x10")
row("duplicate group, same document (dialog)", "BM_DuplicateGroupSameDocumentDialog",
    runs["BM_DuplicateGroupCommandAlone"], "command alone")
PY
