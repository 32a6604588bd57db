#!/usr/bin/env bash
# Brush dab speed in one command: builds brush_bench (Release, in
# build-bench/) with the peer library (libmypaint, its development package
# installed when missing), runs it, and prints dabs per second of the
# engine beside the peer's, the peer once with OMP_NUM_THREADS=1 and once
# with its default threads, and the ratios; then brush_stroke_bench: a
# 2,000-dab stroke of a 100-px round brush fed as 4-px LineTo steps through
# the painter into a 4000 x 3000 tiled image beside the peer's
# mypaint_brush_stroke_to painting as many dabs of that size, the tracing
# alone, and the delay from a LineTo to its dab with points fed every 4 ms.
#
#   bash bench/brush_vs_mypaint.sh          (VL_JOBS caps build jobs)
set -euo pipefail

ROOT="$(cd "$(dirname "$0")/.." && pwd)"
BUILD="${VL_BENCH_BUILD_DIR:-$ROOT/build-bench}"
REPS="${VL_BENCH_REPETITIONS:-3}"

if ! pkg-config --exists libmypaint; then
  echo "Installing libmypaint-dev..."
  if [ "$(id -u)" -eq 0 ]; then
    DEBIAN_FRONTEND=noninteractive apt-get install -y libmypaint-dev >/dev/null
  else
    sudo DEBIAN_FRONTEND=noninteractive apt-get install -y libmypaint-dev >/dev/null
  fi
fi

source "$ROOT/bench/bench_build.sh"
vl_bench_build brush_bench
# The peer is found when the tree is configured: configure again in case it
# was installed after the tree was made.
cmake "$BUILD" >/dev/null
cmake --build "$BUILD" -j "${VL_JOBS:-3}" --target brush_bench brush_stroke_bench >/dev/null

WORK="$(mktemp -d "${TMPDIR:-/tmp}/velmora-bench-XXXXXX")"
trap 'rm -rf "$WORK"' EXIT

echo "Running brush_bench, the engine and the peer on its default threads ($REPS repetitions)..."
"$BUILD/bin/brush_bench" --benchmark_repetitions="$REPS" --benchmark_report_aggregates_only=true \
  --benchmark_out="$WORK/all.json" --benchmark_out_format=json >/dev/null 2>&1
echo "Running the peer with OMP_NUM_THREADS=1..."
OMP_NUM_THREADS=1 "$BUILD/bin/brush_bench" --benchmark_filter='^Peer' --benchmark_repetitions="$REPS" \
  --benchmark_report_aggregates_only=true --benchmark_out="$WORK/single.json" --benchmark_out_format=json >/dev/null 2>&1

python3 - "$WORK/all.json" "$WORK/single.json" <<'PY'
import json, sys

def load(path):
    out = {}
    for b in json.load(open(path))["benchmarks"]:
        # The medians of repeated runs, or the one run.
        if b.get("run_type") == "aggregate" and b.get("aggregate_name") != "median":
            continue
        name = b["run_name"].replace("/real_time", "")
        out[name] = b
    return out

everything, single = load(sys.argv[1]), load(sys.argv[2])
print(f"{'case':42} {'ours dabs/s':>12} {'allocs/dab':>10} {'peer 1 thread':>14} {'peer all':>10} {'ours/peer1':>10} {'ours/peerN':>10}")
for name, ours in everything.items():
    if not name.startswith("Ours"):
        continue
    peer_name = "Peer" + name[4:]
    p1 = single.get(peer_name, {}).get("dabs/s")
    pn = everything.get(peer_name, {}).get("dabs/s")
    o = ours["dabs/s"]
    fmt = lambda v: f"{v:10.0f}" if v else "         -"
    ratio = lambda a, b: f"{a / b:10.2f}" if b else "         -"
    print(f"{name:42} {o:12.0f} {ours.get('allocs/dab', 0):10.3f} {fmt(p1):>14} {fmt(pn)} {ratio(o, p1)} {ratio(o, pn)}")
huge = everything.get("OursHuge")
if huge:
    print(f"one 2,500 px dab: {huge['real_time']:.2f} ms")
PY

echo "Running brush_stroke_bench, strokes through the painter beside the peer's ($REPS repetitions)..."
"$BUILD/bin/brush_stroke_bench" --benchmark_repetitions="$REPS" --benchmark_report_aggregates_only=true 2>/dev/null |
  grep -E 'median|^Benchmark|^-'
