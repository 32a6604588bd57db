#!/usr/bin/env bash
# The text tool of the real program under a virtual X server, as a new user
# would try it: T, a click on the photo, a word typed and taken back with
# Ctrl+Z, a line with accented characters, Ctrl+Return, Save As in the
# layered format; the file read back holds the text layer with that text,
# and so does the file saved again after it was reopened.
#   text_tool_e2e.sh BUILD_DIR HELPER
set -uo pipefail

BUILD="$1"
HELPER="$2"
PROGRAM="$BUILD/bin/Velmora"
WORK="$(mktemp -d)"
trap 'rm -rf "$WORK"' EXIT
source "$(dirname "$0")/e2e_support.sh"

home="$WORK/user"
fresh_user "$home" Dark
convert -size 300x180 gradient:'#1060c0-#f0c040' -depth 8 "$WORK/photo.png" \
  || { echo "FAIL: the sample photo could not be written"; exit 1; }

start() {
  run_velmora "$home" "$PROGRAM" "$1" > "$WORK/out.txt" 2>&1 &
  pid=$!
  wait_for "log_of $home | grep -q 'Document \"$(basename "$1")\" is shown.'" 40 || { fail "$1 did not open"; kill -9 $pid; exit 1; }
  sleep 1
  win=$(window_of $pid)
  [ -n "$win" ] || fail "no visible window"
  xdotool windowfocus --sync "$win" 2>/dev/null
  sleep 0.3
}

stop() {
  kill -TERM $pid
  # A question about unsaved changes may stand in the way: the process is
  # ended either way.
  wait_for "ended $pid" 20 || kill -9 $pid
}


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
# one before the key is mapped back.
xdotool type --delay 150 "Café crème brûlée"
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

if [ $failures -eq 0 ]; then
  echo "text tool end to end: 1 passed, 0 failed"
  exit 0
fi
echo "text tool end to end: 0 passed, 1 failed"
exit 1
