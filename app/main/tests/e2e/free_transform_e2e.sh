#!/usr/bin/env bash
# Free transform in the real program under a virtual X server: a PNG photo
# named on the command line, Ctrl+T (the frame and the transform bar), a drag
# of the bottom-right corner node with the mouse (the layer scaled live),
# Return (one history row), Ctrl+Z (the photo as it was, compared through a
# saved layered file). Pictures go to the gallery folder.
#   free_transform_e2e.sh BUILD_DIR HELPER [GALLERY_DIR]
set -uo pipefail

source "$(dirname "$0")/e2e_support.sh"

HELPER="$2"
e2e_folders "$1" "${3:-$1/gallery/free-transform}"

fresh_user "$home" Dark
sample_photo -size 300x180 gradient:'#1060c0-#f0c040' -fill '#c02020' -draw 'circle 150,90 150,40'

open_document "$WORK/photo.png"

save_as "$WORK/before.velx"
focus "$win"
xdotool key ctrl+t
if wait_for "log_of $home | grep -q 'Free transform begins over 300 x 180 pixels'" 10; then
  # The screen of a document window follows its composition a moment later.
  sleep 2.5
  shoot free-transform-frame
  corner=$(log_of $home | grep -o 'node 4 stands at [-0-9]*, [-0-9]*' | tail -1 | sed 's/node 4 stands at //; s/,//')
  set -- $corner
  x=$1
  y=$2
  xdotool mousemove "$x" "$y"
  sleep 0.2
  xdotool mousedown 1
  for step in 1 2 3 4 5 6; do
    xdotool mousemove $((x + step * 10)) $((y + step * 6))
    sleep 0.1
  done
  xdotool mouseup 1
  sleep 2.5
  shoot free-transform-scaled
  # Enter: the key hook may still count a Return of the Save As dialog as held.
  xdotool windowfocus --sync "$win" 2>/dev/null
  sleep 0.2
  xdotool key KP_Enter
  wait_for "log_of $home | grep -q 'Transformation applied: 3[0-9][0-9] x 2[0-9][0-9] pixels.'" 10 \
    || fail "Return applied no scaled layer: $(log_of $home | grep 'Transformation applied' | tail -1)"
  sleep 0.5
  xdotool key ctrl+z
  sleep 2.5
  shoot free-transform-undone
  save_as "$WORK/after.velx"
  [ "$("$HELPER" compare "$WORK/before.velx" "$WORK/after.velx")" = "equal" ] || fail "Ctrl+Z did not give the photo back"
else
  fail "Ctrl+T began no free transform"
fi

end_program $pid

report "free transform"
