#!/usr/bin/env bash
# The selection tools of the real program under a virtual X server: a photo
# of a red disc on grey named on the command line, W and Shift+W to the
# magic wand, a click on the disc (the ants show around it), Select > Color
# Range with grey sampled from the canvas and Return (the ants run around
# the background), then Ctrl+Z twice: the canvas looks as before. The
# canvas is found by the disc's colour on the screen. Pictures go to the
# gallery folder.
#   selection_tools_e2e.sh BUILD_DIR [GALLERY_DIR]
set -uo pipefail

source "$(dirname "$0")/e2e_support.sh"

e2e_folders "$1" "${2:-$1/gallery/selection-tools}"

fresh_user "$home" Medium
sample_photo -size 400x300 xc:'#808080' -fill '#d02020' -draw 'circle 200,150 200,90'

open_document "$WORK/photo.png" "the photo" 1.5

shoot() { import -window root "$1" 2>/dev/null || fail "screenshot $1"; }
# The disc's box on the screen ("W H X Y") from the pure red of a shot.
# Only the document area counts (the thumbnails of the bar and the layers
# panel are red too).
disc_box() {
  local w h x y
  read -r w h x y <<< "$(convert "$1" -crop 1100x750+130+170 +repage -fuzz 8% -fill white -opaque '#d02020' \
    -fill black +opaque white -format '%@' info: 2>/dev/null | sed 's/[x+]/ /g')"
  [ -n "${w:-}" ] && echo "$w $h $((x + 130)) $((y + 170))"
}
# Pixels that differ between two shots inside the rectangle $3 (WxH+X+Y).
differing() {
  convert "$1" -crop "$3" +repage "$WORK/a.png" && convert "$2" -crop "$3" +repage "$WORK/b.png" \
    && compare -metric AE "$WORK/a.png" "$WORK/b.png" null: 2>&1 | cut -d' ' -f1
}

xdotool key w
sleep 0.5
xdotool key shift+w
sleep 1
shoot "$WORK/before.png"
read -r dw dh dx dy <<< "$(disc_box "$WORK/before.png")"
if [ -z "${dw:-}" ] || [ "$dw" -lt 40 ]; then
  fail "the disc is not on the screen"
  kill -9 $pid
  exit 1
fi
cx=$((dx + dw / 2)); cy=$((dy + dh / 2))
# The disc's box widened by 12 pixels: its edge and some grey around it.
ring="$((dw + 24))x$((dh + 24))+$((dx - 12))+$((dy - 12))"
# Grey near the photo's left edge (a 400 x 300 photo at 100 %, the disc in
# its middle), left of where the dialog opens.
gx=$((cx - 190)); gy=$cy

xdotool mousemove $cx $cy click 1
# The wand acts one double-click interval after the click; the ants follow.
sleep 3
shoot "$WORK/wand.png"
cp "$WORK/wand.png" "$GALLERY/magic-wand-disc.png"
moved=$(differing "$WORK/before.png" "$WORK/wand.png" "$ring")
[ "${moved:-0}" -gt 200 ] || fail "no ants around the disc after the wand's click ($moved pixels changed)"
log_of $home | grep -q "Unexpected" && fail "the wand logged an error"

# The Select menu's title (the window stands at the screen's top left
# without a window manager); Color Range stands just above the last entry,
# Refine selection, which Up reaches first from the freshly opened menu,
# whatever stands above them.
xdotool windowfocus --sync "$win" 2>/dev/null
xdotool mousemove 299 43 click 1
sleep 0.8
xdotool key Up Up
sleep 0.3
xdotool key Return
if wait_for "xdotool search --onlyvisible --name 'Select color range'" 10; then
  sleep 0.5
  xdotool mousemove $gx $gy click 1
  sleep 1.5
  shoot "$GALLERY/color-range-open.png"
  xdotool key Return
  sleep 3
  xdotool search --onlyvisible --name 'Select color range' >/dev/null 2>&1 && fail "Return did not close Color Range"
  shoot "$WORK/range.png"
  cp "$WORK/range.png" "$GALLERY/color-range-background.png"
  # Now the grey is selected: the ants run along the photo's border too.
  changed=$(differing "$WORK/wand.png" "$WORK/range.png" "$ring")
  [ "${changed:-0}" -gt 0 ] || fail "the colour range changed nothing around the disc"
else
  fail "Select > Color Range did not open"
fi

xdotool windowfocus --sync "$win" 2>/dev/null
xdotool key ctrl+z
sleep 0.8
xdotool key ctrl+z
sleep 1.5
shoot "$WORK/undone.png"
left=$(differing "$WORK/before.png" "$WORK/undone.png" "$ring")
[ "${left:-1}" -lt 20 ] || fail "Ctrl+Z twice left $left pixels changed around the disc"

xdotool key ctrl+q
sleep 1
for answer in 1 2 3; do
  dialog=$(dialog_of $pid)
  [ -n "$dialog" ] || break
  xdotool windowfocus --sync "$dialog" 2>/dev/null; xdotool key Tab Return; sleep 0.5
done
wait_for "ended $pid" 20 || { fail "the program did not end"; kill -9 $pid; }

if [ $failures -ne 0 ]; then
  echo "--- program output"; tail -40 "$WORK/out.txt"
  exit 1
fi
echo "selection tools: all checks passed"
