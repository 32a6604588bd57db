#!/bin/sh
# run_in_order.sh PROGRAM SEED TEST...
# Runs the tests named, in the order named, in one process of a test
# program: the program's shuffle with that seed over exactly those tests
# (full names, so no test added later joins them). An order that once made
# a test fail stays a case of its own. Fails when the program fails, and
# when the tests did not run in the order named (another version of the test
# framework may shuffle otherwise: the seed is then chosen anew).
program=$1
seed=$2
shift 2
filter=$(IFS=:; printf '%s' "$*")
out=$("$program" --gtest_filter="$filter" --gtest_shuffle --gtest_random_seed="$seed" 2>&1)
status=$?
printf '%s\n' "$out"
ran=$(printf '%s\n' "$out" | sed -n 's/^\[ RUN      \] //p')
named=$(printf '%s\n' "$@")
if [ "$ran" != "$named" ]; then
  printf 'The tests ran in this order, not in the one named:\n%s\n' "$ran" >&2
  exit 1
fi
exit "$status"
