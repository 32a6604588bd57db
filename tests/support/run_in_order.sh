#!/bin/sh
# run_in_order.sh PROGRAM SEED TEST...
# Runs the tests named, in the order named, in one process of a test
# program, through the program's own shuffle of exactly those tests (full
# names, so no test added later joins them). The framework shuffles every
# suite of the program, filtered out or not, so the order a seed gives
# changes whenever a suite is added: the seed named is tried first, then
# 1, 2, 3 ... until one gives the order named. Every run counts: the entry
# fails when a run fails in whatever order, and when no seed gives the order.
program=$1
first=$2
shift 2
filter=$(IFS=:; printf '%s' "$*")
named=$(printf '%s\n' "$@")
tries=0
seed=$first
while [ "$tries" -lt 200 ]; do
  out=$("$program" --gtest_filter="$filter" --gtest_shuffle --gtest_random_seed="$seed" 2>&1)
  status=$?
  ran=$(printf '%s\n' "$out" | sed -n 's/^\[ RUN      \] //p')
  if [ "$status" -ne 0 ]; then
    printf '%s\n' "$out"
    printf 'The tests failed with seed %s, in this order:\n%s\n' "$seed" "$ran" >&2
    exit "$status"
  fi
  if [ -z "$ran" ]; then
    printf '%s\n' "$out"
    printf 'None of the tests named ran.\n' >&2
    exit 1
  fi
  if [ "$ran" = "$named" ]; then
    printf '%s\n' "$out"
    printf 'Seed %s ran the tests in the order named.\n' "$seed"
    exit 0
  fi
  tries=$((tries + 1))
  seed=$tries
  [ "$seed" -eq "$first" ] && seed=$((seed + 200))
done
printf 'No seed tried ran the tests in the order named; the last order was:\n%s\n' "$ran" >&2
exit 1
