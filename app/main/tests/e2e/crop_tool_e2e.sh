#!/usr/bin/env bash
# The crop tool in the real program under a virtual X server: a PNG photo
# named on the command line, C (the crop tool), a frame dragged with the
# mouse, a drag outside it that turns it, Return (the canvas the frame's size,
# one history row), Ctrl+Z (the photo as it was, compared through a saved
# layered file). Pictures go to the gallery folder.
#   crop_tool_e2e.sh BUILD_DIR HELPER [GALLERY_DIR]
set -uo pipefail

source "$(dirname "$0")/e2e_support.sh"

HELPER="$2"
e2e_folders "$1" "${3:-$1/gallery/crop-tool}"

fresh_user "$home" Light
sample_photo -size 300x180 gradient:'#1060c0-#f0c040' -fill '#c02020' -draw 'circle 150,90 150,40'

open_document "$WORK/photo.png"

# A drag with the left button in small steps.
drag() {
  local x=$1 y=$2 dx=$3 dy=$4 step
  xdotool mousemove "$x" "$y"
  sleep 0.2
  xdotool mousedown 1
  for step in 1 2 3 4 5 6; do
    xdotool mousemove $((x + step * dx / 6)) $((y + step * dy / 6))
    sleep 0.1
  done
  xdotool mouseup 1
  sleep 0.5
}

save_as "$WORK/before.velx"
focus "$win"
main_window_place
# Somewhere on the photo, which the window shows in its middle.
x=$((X + WIDTH / 2 - 100))
y=$((Y + HEIGHT / 2 - 30))
xdotool mousemove "$x" "$y"
sleep 0.3
xdotool key c
sleep 0.5
# A click where the drag begins: the window takes the pointer (a click in
# free size lays a frame over the whole canvas, which Escape ends).
xdotool click 1
sleep 0.5
xdotool key Escape
sleep 0.5
frames() { log_of $home | grep -c 'Crop tool: a frame of' ; }
laid=$(frames)
drag "$x" "$y" 90 60
if wait_for "[ \$(frames) -gt $laid ]" 10; then
  frame=$(log_of $home | grep -o 'Crop tool: a frame of [0-9]* x [0-9]* pixels' | tail -1 | sed 's/.*of //; s/ pixels//')
  echo "the frame: $frame"
  [ "$frame" != "300 x 180" ] || fail "the drag laid the frame over the whole canvas"
  sleep 1.5
  shoot crop-tool-frame
  # Pressed right of the frame and moved up: the frame turns.
  drag $((x + 200)) $((y + 30)) 0 -40
  sleep 1.5
  shoot crop-tool-turned
  xdotool windowfocus --sync "$win" 2>/dev/null
  sleep 0.2
  xdotool key KP_Enter
  if wait_for "log_of $home | grep -q 'Crop tool: the canvas cropped to'" 10; then
    applied=$(log_of $home | grep -o 'cropped to [0-9]* x [0-9]* pixels, turned [-0-9.]* degrees' | tail -1)
    echo "applied: $applied"
    echo "$applied" | grep -q "cropped to $frame pixels" || fail "the canvas is not the frame's size: $applied"
    echo "$applied" | grep -q 'turned 0.00 degrees' && fail "the drag outside the frame did not turn it"
  else
    fail "Return applied no crop"
  fi
  sleep 2
  shoot crop-tool-applied
  xdotool key ctrl+z
  sleep 2
  shoot crop-tool-undone
  save_as "$WORK/after.velx"
  [ "$("$HELPER" compare "$WORK/before.velx" "$WORK/after.velx")" = "equal" ] || fail "Ctrl+Z did not give the photo back"
else
  fail "C and a drag laid no crop frame"
fi

end_program $pid

[ $failures -eq 0 ] || log_of $home | tail -25
report "crop tool"
