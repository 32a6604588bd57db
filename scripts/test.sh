#!/usr/bin/env bash
# Installs what is missing, builds Velmora and runs every test through ctest.
set -euo pipefail
source "$(dirname "$0")/setup.sh"

vl_install_missing "${VL_PACKAGES[@]}"
vl_configure_and_build

export QT_QPA_PLATFORM=offscreen
cd "$VL_BUILD"
ctest --output-on-failure -j "${VL_JOBS:-$(nproc)}" "$@"
