# Sourced by the comparison scripts: builds their targets in the release tree
# of benchmarks ($BUILD, made on first use beside the sources in $ROOT).
#   vl_bench_build TARGET...          (VL_JOBS caps build jobs)
vl_bench_build() {
  if [ ! -f "$BUILD/build.ninja" ]; then
    cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVL_BUILD_BENCH=ON -DVL_BUILD_TESTS=OFF \
      -DCMAKE_CXX_COMPILER_LAUNCHER=ccache >/dev/null
  fi
  cmake --build "$BUILD" -j "${VL_JOBS:-3}" --target "$@" >/dev/null
}
