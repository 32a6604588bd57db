#!/usr/bin/env bash
# Start to window: build/bin/Velmora under a virtual X server with a fresh
# user folder and the built plug-ins, timed from the start of the process
# until its log says the window is shown, beside a minimal Qt Widgets
# program showing one frameless window, in the same run.
#   bash bench/startup_vs_minimal.sh [RUNS]
# Builds in the shared release tree of benchmarks (build-bench/, or
# VL_BENCH_BUILD_DIR) as the other comparison scripts do.
# Needs xvfb (xvfb-run).
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
BUILD="${VL_BENCH_BUILD_DIR:-$ROOT/build-bench}"
RUNS="${1:-7}"

if [ -z "${VL_BENCH_IN_XVFB:-}" ]; then
  command -v xvfb-run >/dev/null || { echo "xvfb-run is missing" >&2; exit 1; }
  source "$ROOT/bench/bench_build.sh"
  # The colour profiles are resources the start checks for: without them
  # the first start stops at the report of missing components.
  vl_bench_build Velmora minimal_window core_colorprofiles
  VL_BENCH_IN_XVFB=1 VL_BENCH_BUILD_DIR="$BUILD" exec xvfb-run -a -s "-screen 0 1600x1000x24" bash "$0" "$RUNS"
fi

WORK="$(mktemp -d)"
trap 'rm -rf "$WORK"' EXIT
now_ms() { date +%s%3N; }

# Milliseconds from the start until the file $2 holds the text $3; $1 the pid.
time_until() {
  local start="$1" file="$2" text="$3" pid="$4"
  while ! grep -q "$text" $file 2>/dev/null; do
    kill -0 "$pid" 2>/dev/null || { echo -1; return; }
    sleep 0.002
  done
  echo $(( $(now_ms) - start ))
}

median() { sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }

velmora=()
minimal=()
for run in $(seq "$RUNS"); do
  home="$WORK/home$run"
  mkdir -p "$home/data" "$home/run" "$home/tmp"
  chmod 700 "$home/run"
  start=$(now_ms)
  HOME="$home" XDG_DATA_HOME="$home/data" XDG_RUNTIME_DIR="$home/run" TMPDIR="$home/tmp" \
    "$BUILD/bin/Velmora" > "$WORK/velmora$run.out" 2>&1 &
  pid=$!
  velmora+=("$(time_until "$start" "$home/data/Velmora/Velmora/log/*.txt" 'The main window is shown.' $pid)")
  kill -TERM $pid; wait $pid 2>/dev/null || true

  start=$(now_ms)
  "$BUILD/bin/minimal_window" > "$WORK/minimal$run.out" 2>&1 &
  pid=$!
  minimal+=("$(time_until "$start" "$WORK/minimal$run.out" shown $pid)")
  wait $pid 2>/dev/null || true
done

v=$(printf '%s\n' "${velmora[@]}" | median)
m=$(printf '%s\n' "${minimal[@]}" | median)
echo "start to window, median of $RUNS runs (ms): Velmora $v, minimal Qt window $m, gap $((v - m))"
echo "Velmora runs: ${velmora[*]}"
echo "minimal runs: ${minimal[*]}"
