#!/bin/sh
# Fails when the shared library $1 opens, directly or through its closure,
# one of the contributed image modules with the large closures.
out=$(ldd "$1") || { echo "ldd failed on $1" >&2; exit 2; }
if printf '%s\n' "$out" | grep -E 'opencv_(ximgproc|dnn|imgcodecs)'; then
  echo "$1 opens the modules above at load" >&2
  exit 1
fi
