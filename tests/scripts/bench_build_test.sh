#!/usr/bin/env bash
# The comparison scripts of bench/ share one release tree of benchmarks and
# configure it alike: the tree they are told of (VL_BENCH_BUILD_DIR), in
# Release with the benchmarks and without the tests, and a tree that another
# configuration left is configured back before anything is built. cmake and
# xvfb-run are stand-ins here that note how they were called.
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/../.." && pwd)"
WORK="$(mktemp -d)"
trap 'rm -rf "$WORK"' EXIT
mkdir -p "$WORK/bin"
cat > "$WORK/bin/cmake" <<'FAKE'
#!/usr/bin/env bash
echo "$*" >> "$VL_FAKE_LOG"
if [ "$1" != "--build" ]; then
  # A configure: the tree gets its files and the cache its settings.
  build=""
  while [ $# -gt 0 ]; do
    case "$1" in
      -B) build="$2"; shift ;;
      -D*) settings+=("${1#-D}") ;;
    esac
    shift
  done
  mkdir -p "$build"
  : > "$build/build.ninja"
  : > "$build/CMakeCache.txt"
  for setting in "${settings[@]}"; do
    echo "${setting%%=*}:STRING=${setting#*=}" >> "$build/CMakeCache.txt"
  done
fi
FAKE
printf '#!/usr/bin/env bash\necho "xvfb-run $*" >> "$VL_FAKE_LOG"\n' > "$WORK/bin/xvfb-run"
chmod +x "$WORK/bin/cmake" "$WORK/bin/xvfb-run"
export PATH="$WORK/bin:$PATH" VL_FAKE_LOG="$WORK/log"

failed=0
check() {
  if eval "$2"; then
    echo "ok: $1"
  else
    echo "FAILED: $1"
    sed 's/^/    /' "$VL_FAKE_LOG" 2>/dev/null || true
    failed=$((failed + 1))
  fi
}
configures() { grep -v '^--build' "$VL_FAKE_LOG" 2>/dev/null | grep -c -- "-B $1" || true; }
release() {
  grep -v '^--build' "$VL_FAKE_LOG" | grep -- "-B $1" | grep -q -- "-DCMAKE_BUILD_TYPE=Release" &&
    grep -v '^--build' "$VL_FAKE_LOG" | grep -- "-B $1" | grep -q -- "-DVL_BUILD_TESTS=OFF" &&
    grep -v '^--build' "$VL_FAKE_LOG" | grep -- "-B $1" | grep -q -- "-DVL_BUILD_BENCH=ON"
}

# The start benchmark configures the tree it is told of, in release.
tree="$WORK/tree"
: > "$VL_FAKE_LOG"
VL_BENCH_BUILD_DIR="$tree" bash "$ROOT/bench/startup_vs_minimal.sh" 1 >/dev/null 2>&1 || true
check "the start benchmark configures VL_BENCH_BUILD_DIR" '[ "$(configures "$tree")" = 1 ]'
check "the start benchmark configures a release tree without tests" 'release "$tree"'
check "the start benchmark builds its programs there" 'grep -q -- "--build $tree .*--target Velmora minimal_window" "$VL_FAKE_LOG"'

# A tree in the right configuration is left as it is; one that another
# configuration left is configured back.
: > "$VL_FAKE_LOG"
(ROOT="$ROOT" BUILD="$tree"; source "$ROOT/bench/bench_build.sh"; vl_bench_build compose_bench)
check "a release tree is not configured again" '[ "$(configures "$tree")" = 0 ]'
sed -i 's/^CMAKE_BUILD_TYPE:STRING=.*/CMAKE_BUILD_TYPE:STRING=RelWithDebInfo/; s/^VL_BUILD_TESTS:STRING=.*/VL_BUILD_TESTS:BOOL=ON/' \
  "$tree/CMakeCache.txt"
(ROOT="$ROOT" BUILD="$tree"; source "$ROOT/bench/bench_build.sh"; vl_bench_build compose_bench)
check "a tree of another configuration is configured back" '[ "$(configures "$tree")" = 1 ] && release "$tree"'

echo "$(( 5 - failed )) passed, $failed failed"
[ "$failed" = 0 ]
