#!/usr/bin/env bash
# Opening a 6000 x 4000 PSD of 20 layers with masks (written by another
# editor's console, bench/import_psd.scm) through the PSD reader into a
# document, beside `convert file.psd null:` and that editor's console loading
# it (a third editor's console too where installed); and developing a 24 MP
# DNG (made by tests/support/make_dng.py) through the RAW reader beside the
# decoder library's own dcraw_emu with the same settings (camera white
# balance, the default interpolation and gamma, 8-bit output). Each tool runs
# as a process of its own; its start on a tiny file is subtracted, and the
# best of the repetitions counts.
#
#   bash bench/import_vs_tools.sh            (VL_JOBS caps build jobs)
#
# Uses imagemagick, gimp, libraw-bin, python3-tifffile and python3-numpy
# where installed: a missing peer's line says so and the others are still
# measured; a file that only a missing tool can make skips its section.
set -euo pipefail

ROOT="$(cd "$(dirname "$0")/.." && pwd)"
BUILD="${VL_BENCH_BUILD_DIR:-$ROOT/build-bench}"
REPS="${VL_BENCH_REPETITIONS:-3}"
CONVERT=/usr/bin/convert
have() { command -v "$1" >/dev/null; }
can_make_dng() { have /usr/bin/python3 && /usr/bin/python3 -c 'import numpy, tifffile' 2>/dev/null; }

source "$ROOT/bench/bench_build.sh"
vl_bench_build import_bench codecs

WORK="$(mktemp -d "${TMPDIR:-/tmp}/velmora-bench-XXXXXX")"
trap 'rm -rf "$WORK"' EXIT
SCM="$ROOT/bench/import_psd.scm"
gimp_batch() {
  gimp -i -d -f -b "(begin (load \"$SCM\") $1)" -b '(gimp-quit 0)' >/dev/null 2>&1
}
PSD=""
if have gimp && have "$CONVERT"; then
  gimp_batch "(vl-bench-make-psd \"$WORK/layers.psd\")"
  "$CONVERT" -size 8x8 xc:red \( -size 4x4 xc:blue -set label tiny \) -compress RLE "$WORK/tiny.psd"
  PSD=1
fi
DNG=""
if can_make_dng; then
  /usr/bin/python3 "$ROOT/tests/support/make_dng.py" "$WORK/photo.dng" 6000 4000
  /usr/bin/python3 "$ROOT/tests/support/make_dng.py" "$WORK/tiny.dng" 64 48
  DNG=1
fi

# The best seconds of REPS runs of a command.
best() {
  local best_s=""
  for _ in $(seq "$REPS"); do
    /usr/bin/time -f "%e" -o "$WORK/time" "$@" >/dev/null 2>&1 || { echo "failed: $*" >&2; return 1; }
    local s
    s="$(cat "$WORK/time")"
    if [ -z "$best_s" ] || [ "$(echo "$s < $best_s" | bc -l)" = 1 ]; then best_s="$s"; fi
  done
  echo "$best_s"
}

# Seconds of a tool on the file less its seconds on the tiny one.
net() {
  local file="$1" tiny="$2"
  shift 2
  local full start
  full="$(best "${@//FILE/$file}")"
  start="$(best "${@//FILE/$tiny}")"
  printf "%9s %9s %9.2f" "$full" "$start" "$(echo "$full - $start" | bc -l)"
}

# A peer's line: its figures, or why it has none.
peer() {
  local label="$1" tool="$2"
  shift 2
  if have "$tool"; then
    printf "  %-32s %s\n" "$label" "$("$@")"
  else
    printf "  %-32s %s\n" "$label" "(not measured: $tool is missing)"
  fi
}

printf "\n%-34s %9s %9s %9s   (best of %s)\n" "" total start net "$REPS"
printf "%-34s %s\n" "PSD 6000x4000, 20 layers, masks" ""
if [ -n "$PSD" ]; then
  printf "  %-32s %s\n" "velmora (into a document)" "$(net "$WORK/layers.psd" "$WORK/tiny.psd" "$BUILD/bin/import_bench" --open FILE)"
  # Debian's policy caps the image library at 128 megapixels and 1 GiB of disk,
  # below a file of 21 images of 24 megapixels: a policy read first lifts that.
  mkdir -p "$WORK/im"
  cat > "$WORK/im/policy.xml" <<'POLICY'
<policymap>
  <policy domain="resource" name="memory" value="16GiB"/>
  <policy domain="resource" name="map" value="16GiB"/>
  <policy domain="resource" name="area" value="4GP"/>
  <policy domain="resource" name="disk" value="16GiB"/>
  <policy domain="resource" name="width" value="64KP"/>
  <policy domain="resource" name="height" value="64KP"/>
</policymap>
POLICY
  convert_net() { MAGICK_CONFIGURE_PATH="$WORK/im" net "$@"; }
  peer "convert file.psd null:" "$CONVERT" convert_net "$WORK/layers.psd" "$WORK/tiny.psd" "$CONVERT" FILE null:
  peer "gimp console" gimp \
    net "$WORK/layers.psd" "$WORK/tiny.psd" gimp -i -d -f -b "(begin (load \"$SCM\") (vl-bench-load-psd \"FILE\"))" -b '(gimp-quit 0)'
  peer "krita --export" krita net "$WORK/layers.psd" "$WORK/tiny.psd" krita FILE --export --export-filename "$WORK/krita.png"
else
  printf "  %s\n" "(not measured: the file is made by gimp's console and convert, and one is missing)"
fi
printf "%-34s %s\n" "DNG 6000x4000, camera balance" ""
if [ -n "$DNG" ]; then
  printf "  %-32s %s\n" "velmora (developed image)" "$(net "$WORK/photo.dng" "$WORK/tiny.dng" "$BUILD/bin/import_bench" --image FILE)"
  printf "  %-32s %s\n" "velmora (into a document)" "$(net "$WORK/photo.dng" "$WORK/tiny.dng" "$BUILD/bin/import_bench" --open FILE)"
  peer "dcraw_emu -w" dcraw_emu net "$WORK/photo.dng" "$WORK/tiny.dng" dcraw_emu -w -Z - FILE
else
  printf "  %s\n" "(not measured: the file is made by python3 with numpy and tifffile, and one is missing)"
fi
