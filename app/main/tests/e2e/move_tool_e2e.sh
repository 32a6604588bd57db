#!/usr/bin/env bash
# The move tool in the real program under a virtual X server: a layered file
# opened, V, a drag of the chosen layer with the mouse (one history row),
# Right pressed five times (one row each), Ctrl+Z twice (two nudges back),
# then four more (the file as it was, compared through a saved layered file).
# Pictures of each place go to the gallery folder.
#   move_tool_e2e.sh BUILD_DIR HELPER [GALLERY_DIR]
set -uo pipefail

source "$(dirname "$0")/e2e_support.sh"

HELPER="$2"
e2e_folders "$1" "${3:-$1/gallery/move-tool}"

fresh_user "$home" Dark
"$HELPER" write "$WORK/layers.velx" || { echo "FAIL: the sample could not be written"; exit 1; }

open_document "$WORK/layers.velx" "the file"

moves() { log_of $home | grep -c 'Move tool: .* moved by' ; }

save_as "$WORK/before.velx"
focus "$win"
main_window_place
x=$((X + WIDTH / 2 - 60))
y=$((Y + HEIGHT / 2))
xdotool mousemove "$x" "$y"
sleep 0.3
xdotool key v
sleep 0.3
# A click where the drag begins: the window takes the pointer after the
# dialog (a click moves nothing and records nothing).
xdotool click 1
sleep 1
xdotool mousedown 1
for step in 1 2 3 4 5 6; do
  xdotool mousemove $((x + step * 8)) $((y - step * 4))
  sleep 0.1
done
xdotool mouseup 1
wait_for "[ \$(moves) -ge 1 ]" 20 || fail "the drag recorded no move"
sleep 2
shoot move-tool-dragged
for i in 1 2 3 4 5; do
  xdotool key Right
  sleep 0.3
done
wait_for "[ \$(moves) -ge 6 ]" 20 || fail "five Rights recorded $(( $(moves) - 1 )) nudges"
log_of $home | grep 'Move tool: .* moved by' | tail -1 | grep -q 'moved by 1, 0 pixels' || fail "a nudge moved by other than one pixel"
sleep 2
shoot move-tool-nudged
xdotool key ctrl+z
sleep 0.3
xdotool key ctrl+z
sleep 2
shoot move-tool-two-undone
for i in 1 2 3 4; do
  xdotool key ctrl+z
  sleep 0.3
done
sleep 1
shoot move-tool-all-undone
save_as "$WORK/after.velx"
[ "$("$HELPER" compare "$WORK/before.velx" "$WORK/after.velx")" = "equal" ] || fail "Ctrl+Z did not give the layers back"

end_program $pid

[ $failures -eq 0 ] || { log_of $home > "${VL_E2E_LOG:-/dev/null}"; log_of $home | tail -25; }
report "move tool"
