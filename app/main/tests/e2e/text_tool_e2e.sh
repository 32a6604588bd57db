#!/usr/bin/env bash
# The text tool of the real program under a virtual X server, as a new user
# would try it: T, a click on the photo, a word typed and taken back with
# Ctrl+Z, a line with accented characters, Ctrl+Return, Save As in the
# layered format; the file read back holds the text layer with that text,
# and so does the file saved again after it was reopened.
#   text_tool_e2e.sh BUILD_DIR HELPER
set -uo pipefail

source "$(dirname "$0")/e2e_support.sh"

HELPER="$2"
e2e_folders "$1"

fresh_user "$home" Dark
sample_photo -size 300x180 gradient:'#1060c0-#f0c040'

start() { open_document "$1" "$1"; }
stop() { end_program $pid; }

start "$WORK/photo.png"
eval "$(xdotool getwindowgeometry --shell "$win" | grep -E '^(X|Y|WIDTH|HEIGHT)=')"
xdotool key t
sleep 0.5
# The photo stands in the middle of the document area, left of the docks.
xdotool mousemove $((X + WIDTH * 2 / 5)) $((Y + HEIGHT / 2)) click 1
sleep 0.7
xdotool type --delay 30 "Wort"
sleep 0.3
for _ in 1 2 3 4; do xdotool key ctrl+z; sleep 0.1; done
sleep 0.3
# Letters outside the keyboard's map reach the program through a key the
# typing tool maps for a moment: a slow pace lets a loaded program read each
# one before the key is mapped back. The program asks the server for the new
# map when it reads the change, so one that reads late gets the map already
# restored and the letter is lost: the pace stretches with the build's time
# scale, as the pauses do.
xdotool type --delay $((150 * ${VL_E2E_TIME_SCALE:-1})) "Café crème brûlée"
sleep 1
xdotool key ctrl+Return
sleep 0.7
save_as "$WORK/text.velx"

expected="1 Café crème brûlée"
if "$HELPER" texts "$WORK/text.velx" > "$WORK/texts.txt"; then
  [ "$(cat "$WORK/texts.txt")" = "$expected" ] || fail "the saved text layer holds: $(tr '\n' '|' < "$WORK/texts.txt")"
else
  fail "the saved file does not read back"
fi
"$HELPER" layers "$WORK/text.velx" > "$WORK/layers.txt" 2>/dev/null
[ "$(sed -n 1p "$WORK/layers.txt")" = "1 0 Café cr..." ] || fail "the text layer is not named after its text: $(sed -n 1p "$WORK/layers.txt")"
stop

# Reopened and saved again, the text and its layer are the same.
start "$WORK/text.velx"
save_as "$WORK/again.velx"
[ "$("$HELPER" compare "$WORK/text.velx" "$WORK/again.velx")" = "equal" ] || fail "the reopened text layer differs"
"$HELPER" texts "$WORK/again.velx" | grep -qx "$expected" || fail "the reopened file lost the text"
stop

report "text tool"
