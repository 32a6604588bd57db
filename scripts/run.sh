#!/usr/bin/env bash
# Installs what is missing, builds Velmora and starts it.
set -euo pipefail
source "$(dirname "$0")/setup.sh"

vl_install_missing "${VL_PACKAGES[@]}"
vl_configure_and_build

if [ -x "$VL_BUILD/bin/Velmora" ]; then
  exec "$VL_BUILD/bin/Velmora" "$@"
fi
echo "Velmora was not built in $VL_BUILD (see the build output above), so there is nothing to start." >&2
exit 1
