#!/usr/bin/env bash
# Measures the build budget: a cold build of the whole tree and the whole test
# suite, as a small CI machine would run them. The sources (the working tree's
# tracked and new files, as they stand) are copied into a temporary folder, so
# editing while it runs changes nothing; that copy is configured afresh, built
# without the compiler cache and tested through ctest, all on two cores.
#
#   scripts/build_budget.sh [further cmake settings, e.g. -DVL_UNITY=OFF]
#
# Prints the wall-clock minutes and the CPU minutes (user + system of every
# compiler, linker and test process) of each step, and the machine's load
# before and after. On a shared machine the wall-clock figure grows with the
# others' load; the CPU minutes are the robust figure.
#
# VL_BUDGET_CPUS: the cores to run on (a taskset list, default 0,1); the
#   build and the tests run as many jobs as it names.
# VL_BUDGET_KEEP=1: keep the temporary folder (its path is printed).
set -euo pipefail
source "$(dirname "$0")/setup.sh"
vl_install_missing "${VL_PACKAGES[@]}" util-linux time

cpus="${VL_BUDGET_CPUS:-0,1}"
jobs="$(taskset -c "$cpus" nproc)"
work="$(mktemp -d "${TMPDIR:-/tmp}/vl-budget.XXXXXX")"
if [ "${VL_BUDGET_KEEP:-0}" != 1 ]; then
  trap 'rm -rf "$work"' EXIT
fi
# As open as a clone: tests reach their sockets as another user.
chmod 755 "$work"
mkdir -p "$work/src"

# The working tree as it stands, without build trees or other ignored files.
(cd "$VL_ROOT" &&
  git ls-files -z --cached --others --exclude-standard --deduplicate |
  while IFS= read -r -d '' file; do
    if [ -f "$file" ]; then printf '%s\0' "$file"; fi
  done | tar --null -T - -cf -) | tar -C "$work/src" -xf -

export CCACHE_DISABLE=1
export QT_QPA_PLATFORM=offscreen
load() { cut -d' ' -f1-3 /proc/loadavg; }

# step NAME COMMAND...: runs the command on the chosen cores and appends
# "NAME wall user sys" (seconds) to the figures.
figures="$work/figures"
: > "$figures"
step() {
  local name="$1" times="$work/$1.time" status=0
  shift
  echo "== $name: $*"
  /usr/bin/time -f '%e %U %S' -o "$times" taskset -c "$cpus" "$@" > "$work/$name.log" 2>&1 || status=$?
  # /usr/bin/time counts every process the command waited for, so the
  # compilers under the build tool and the programs under ctest are in it.
  echo "$name $(tail -n 1 "$times")" >> "$figures"
  if [ "$status" -ne 0 ]; then
    tail -n 40 "$work/$name.log" >&2
    echo "== $name failed (log: $work/$name.log)" >&2
  fi
  return "$status"
}

load_before="$(load)"
started="$(date '+%Y-%m-%d %H:%M')"
status=0
step configure cmake -S "$work/src" -B "$work/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" || status=$?
if [ "$status" -eq 0 ]; then
  step build cmake --build "$work/build" -j "$jobs" || status=$?
fi
if [ "$status" -eq 0 ]; then
  step tests ctest --test-dir "$work/build" --output-on-failure -j "$jobs" || status=$?
fi
load_after="$(load)"

echo
echo "Build budget of $started: cores $cpus ($jobs jobs), no compiler cache"
echo "Load average (1, 5, 15 min) of the machine's $(nproc) cores: $load_before before, $load_after after"
awk '
  { wall += $2; cpu += $3 + $4
    printf "  %-10s %6.1f min wall  %6.1f CPU min (user %.1f + sys %.1f)\n", $1, $2 / 60, ($3 + $4) / 60, $3 / 60, $4 / 60 }
  END { printf "  %-10s %6.1f min wall  %6.1f CPU min\n", "total", wall / 60, cpu / 60 }
' "$figures"
if [ "$status" -ne 0 ]; then
  echo "The measurement did not complete: a step failed (above)." >&2
fi
if [ "${VL_BUDGET_KEEP:-0}" = 1 ]; then
  echo "Tree kept in $work"
fi
exit "$status"
