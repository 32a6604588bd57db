#!/usr/bin/env bash
# Builds Velmora as scripts/test.sh does and runs every test through ctest
# held to one processor, as the program runs on a machine or in a container
# given a single one: ctest and every program it starts may run on one core
# only, so each program sizes the global pool to one thread. Work on the pool
# that waits for more work queued there hangs here, and a test that counts
# on two threads running at once fails.
#
# VL_ONE_CPU_CORE: the core (one number; 0 by default). On a machine whose
#   other cores are kept for other work, name one of those the runs may use.
# VL_ONE_CPU_JOBS: test programs ctest runs at once, all on that core
#   (default 1: a program's limits are meant for a processor of its own).
# VL_JOBS: parallel build jobs (the build is not held to the core).
# Further arguments go to ctest (-R document, --repeat until-fail:3).
set -euo pipefail
source "$(dirname "$0")/setup.sh"

core="${VL_ONE_CPU_CORE:-0}"
if ! [[ "$core" =~ ^[0-9]+$ ]]; then
  echo "VL_ONE_CPU_CORE must name one core by its number, not '$core'." >&2
  exit 2
fi
jobs="${VL_ONE_CPU_JOBS:-1}"

vl_install_missing "${VL_PACKAGES[@]}"
vl_configure_and_build

export QT_QPA_PLATFORM=offscreen
cd "$VL_BUILD"
echo "Running the tests held to core $core."
taskset -c "$core" ctest --output-on-failure -j "$jobs" "$@"
