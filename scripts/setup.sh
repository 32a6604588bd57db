#!/usr/bin/env bash
# Shared set-up of run.sh and test.sh: install what is missing, configure and
# build in build/ with Ninja and ccache. Sourced, not run.

set -euo pipefail

VL_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
VL_BUILD="${VL_BUILD_DIR:-$VL_ROOT/build}"

VL_PACKAGES=(
  build-essential cmake ninja-build ccache pkg-config
  qtbase5-dev qttools5-dev qttools5-dev-tools libqt5svg5-dev
  libopencv-dev libopencv-contrib-dev libmagick++-dev liblz4-dev zlib1g-dev
  liblcms2-dev libraw-dev icc-profiles-free qt5-image-formats-plugins libpng-dev libtiff-dev
  libgtest-dev libgmock-dev libbenchmark-dev libhwy-dev
  libmagickcore-6.q16-6-extra imagemagick libvips-tools exiv2
  python3-tifffile python3-numpy libraw-bin
  xvfb xauth
  xdg-utils xdotool xclip
  fonts-dejavu-core fonts-liberation2
  poppler-utils jq
  libssl-dev qtbase5-private-dev
)

vl_install_missing() {
  local missing=()
  local pkg
  for pkg in "$@"; do
    if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed'; then
      missing+=("$pkg")
    fi
  done
  if [ ${#missing[@]} -eq 0 ]; then
    return 0
  fi
  echo "Installing missing packages: ${missing[*]}"
  local sudo=""
  if [ "$(id -u)" -ne 0 ]; then
    sudo="sudo"
  fi
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

# Configures $VL_BUILD with Ninja and ccache when it is not configured yet;
# the arguments are further cache settings for that first configuration.
vl_configure() {
  export CCACHE_BASEDIR="$VL_ROOT"
  export CCACHE_SLOPPINESS="pch_defines,time_macros,include_file_mtime,include_file_ctime"
  export CCACHE_NOHASHDIR=1
  export CCACHE_MAXSIZE="${CCACHE_MAXSIZE:-8G}"
  if [ ! -f "$VL_BUILD/build.ninja" ]; then
    cmake -S "$VL_ROOT" -B "$VL_BUILD" -G Ninja \
      -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DCMAKE_C_COMPILER_LAUNCHER=ccache \
      -DCMAKE_CXX_COMPILER_LAUNCHER=ccache \
      "$@"
  fi
}

vl_configure_and_build() {
  vl_configure "$@"
  cmake --build "$VL_BUILD" -j "${VL_JOBS:-$(nproc)}"
}
