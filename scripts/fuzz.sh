#!/usr/bin/env bash
# Builds the fuzz targets in build-fuzz (clang, libFuzzer, address sanitizer;
# undefined behaviour, float-to-integer overflow among it, stops a run too)
# and runs each for a bounded time over its committed seed corpus. Not part of
# the normal build or of ctest.
#   scripts/fuzz.sh [seconds per target, default 60] [target ...]
set -euo pipefail
source "$(dirname "$0")/setup.sh"
vl_install_missing "${VL_PACKAGES[@]}" clang libclang-rt-dev

SECONDS_PER_TARGET="${1:-60}"
shift || true
TARGETS=("$@")
if [ ${#TARGETS[@]} -eq 0 ]; then
  TARGETS=(velx_record_fuzz velx_file_fuzz bitmap_file_fuzz psd_file_fuzz batch_document_fuzz batch_job_fuzz
    template_file_fuzz adjustment_record_fuzz crop_presets_fuzz gradient_presets_fuzz crudolib_package_fuzz
    brush_preset_fuzz abr_file_fuzz style_presets_fuzz user_settings_fuzz pattern_file_fuzz icc_profile_fuzz
    exif_block_fuzz)
fi
FUZZ_BUILD="$VL_ROOT/build-fuzz"
# Each library keeps the seeds of its targets in fuzz/corpus/TARGET.
seeds_of() {
  local found
  found="$(find "$VL_ROOT/app" -type d -path "*/fuzz/corpus/$1" -print -quit)"
  echo "${found:-}"
}

# Configured every time, so targets added since the last run are known.
CC=clang CXX=clang++ cmake -S "$VL_ROOT" -B "$FUZZ_BUILD" -G Ninja \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVL_BUILD_TESTS=OFF -DVL_PCH=OFF -DVL_BUILD_FUZZ=ON \
    -DVL_SANITIZE=address -DCMAKE_CXX_FLAGS="-fsanitize=fuzzer-no-link,undefined -fno-sanitize-recover=undefined" \
    -DCMAKE_EXE_LINKER_FLAGS=-fsanitize=undefined -DCMAKE_SHARED_LINKER_FLAGS=-fsanitize=undefined \
    -DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache >/dev/null
status=0
for target in "${TARGETS[@]}"; do
  if ! grep -q "build bin/$target:" "$FUZZ_BUILD/build.ninja"; then
    echo "== $target: no such fuzz target" >&2
    status=1
    continue
  fi
  cmake --build "$FUZZ_BUILD" --target "$target" -j "${VL_JOBS:-$(nproc)}"
  work="$(mktemp -d)"
  echo "== $target: ${SECONDS_PER_TARGET}s"
  # New inputs go to the scratch folder; the committed seeds stay as they are.
  # A reader may allocate no more than the input could hold, so the malloc
  # limit is low and inputs are small.
  # An input that fails is kept in build-fuzz/artifacts, out of the source tree.
  mkdir -p "$FUZZ_BUILD/artifacts"
  # The brush readers take packed tips, which a small file expands many
  # times over (one RLE byte pair stands for 128 pixels): their inputs may be
  # large enough that a tip decodes to more than the readers' memory bound,
  # which they must refuse before they allocate it.
  max_len=65536
  malloc_limit=64
  case "$target" in
    abr_file_fuzz | brush_preset_fuzz) max_len=1048576 ;;
    # A pattern may be 8192 pixels a side by design: one picture of that
    # size is what its reader allows itself.
    pattern_file_fuzz) malloc_limit=320 ;;
  esac
  ASAN_OPTIONS=detect_leaks=0 "$FUZZ_BUILD/bin/$target" "$work" $(seeds_of "$target") \
    -artifact_prefix="$FUZZ_BUILD/artifacts/" \
    -max_total_time="$SECONDS_PER_TARGET" -timeout=10 -rss_limit_mb=2048 -malloc_limit_mb="$malloc_limit" \
    -max_len="$max_len" -print_final_stats=1 || status=$?
  rm -rf "$work"
done
exit $status
