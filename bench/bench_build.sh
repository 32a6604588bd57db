# Sourced by the comparison scripts: builds their targets in the release tree
# of benchmarks ($BUILD, made on first use beside the sources in $ROOT).
#   vl_bench_build TARGET...          (VL_JOBS caps build jobs)
# Every script configures the shared tree the same way, and a tree that some
# other configuration left (another build type, tests on) is configured back
# before anything is built, so every figure measures the same build.
VL_BENCH_CONFIGURATION=(-DCMAKE_BUILD_TYPE=Release -DVL_BUILD_BENCH=ON -DVL_BUILD_TESTS=OFF)

# Whether the tree's cache holds every setting of VL_BENCH_CONFIGURATION.
vl_bench_configured() {
  local cache="$BUILD/CMakeCache.txt" setting name value
  [ -f "$BUILD/build.ninja" ] && [ -f "$cache" ] || return 1
  for setting in "${VL_BENCH_CONFIGURATION[@]}"; do
    setting="${setting#-D}"
    name="${setting%%=*}"
    value="${setting#*=}"
    grep -qE "^${name}:[A-Z]+=${value}\$" "$cache" || return 1
  done
}

vl_bench_build() {
  if ! vl_bench_configured; then
    cmake -S "$ROOT" -B "$BUILD" -G Ninja "${VL_BENCH_CONFIGURATION[@]}" \
      -DCMAKE_CXX_COMPILER_LAUNCHER=ccache >/dev/null
  fi
  cmake --build "$BUILD" -j "${VL_JOBS:-3}" --target "$@" >/dev/null
}
