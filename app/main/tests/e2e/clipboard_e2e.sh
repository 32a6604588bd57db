#!/usr/bin/env bash
# The clipboard of the real program under a virtual X server, as a new user
# tries it: a PNG photo, Ctrl+A and Ctrl+C (another program then reads the
# copy from the X clipboard), Ctrl+V (a new layer with the copy), Ctrl+Z
# (the new layer undone), and a picture another program put on the
# clipboard pasted with Ctrl+Shift+V as a new document.
#   clipboard_e2e.sh BUILD_DIR HELPER
set -uo pipefail

source "$(dirname "$0")/e2e_support.sh"

HELPER="$2"
e2e_folders "$1"

fresh_user "$home" Dark
sample_photo -size 300x180 gradient:'#1060c0-#f0c040'
convert -size 64x40 xc:'#20a040' -depth 8 "$WORK/other.png" \
  || { echo "FAIL: the second picture could not be written"; exit 1; }

open_document "$WORK/photo.png"
focus() { xdotool windowfocus --sync "$win" 2>/dev/null; sleep 0.3; }

save_as() {
  focus
  xdotool key ctrl+shift+s
  if wait_for "xdotool search --onlyvisible --name 'Save file'" 10; then
    xdotool windowfocus --sync "$(xdotool search --onlyvisible --name 'Save file' | tail -1)" 2>/dev/null
    sleep 0.2
    xdotool key ctrl+a
    xdotool type --delay 2 "$1"
    xdotool key Return
    wait_for "test -s '$1'" 20 || fail "Save As wrote nothing to $1"
    sleep 1
  else
    fail "no Save As dialog"
  fi
}

# Select all and copy: another program reads the selected picture.
xdotool key ctrl+a
sleep 0.5
xdotool key ctrl+c
wait_for "xclip -selection clipboard -t TARGETS -o | grep -q image/png" 10 || fail "the copy offers no image/png"
xclip -selection clipboard -t image/png -o > "$WORK/copied.png" 2>/dev/null
[ "$(identify -format '%wx%h' "$WORK/copied.png" 2>/dev/null)" = "300x180" ] \
  || fail "the copy another program reads is not the 300 x 180 picture"

# Paste: the layer holds pixels, so the copy comes in as a new layer; undo
# takes it away again.
focus
xdotool key ctrl+v
sleep 1
save_as "$WORK/pasted.velx"
if "$HELPER" layers "$WORK/pasted.velx" > "$WORK/pasted.txt"; then
  [ "$(wc -l < "$WORK/pasted.txt")" -eq 2 ] || fail "after Ctrl+V the file holds $(wc -l < "$WORK/pasted.txt") layers, not 2"
else
  fail "the pasted file does not read back"
fi
focus
xdotool key ctrl+z
sleep 0.7
save_as "$WORK/undone.velx"
if "$HELPER" layers "$WORK/undone.velx" > "$WORK/undone.txt"; then
  [ "$(wc -l < "$WORK/undone.txt")" -eq 1 ] || fail "after Ctrl+Z the file holds $(wc -l < "$WORK/undone.txt") layers, not 1"
else
  fail "the undone file does not read back"
fi

# A picture of another program: imported, and pasted as a new document.
xclip -selection clipboard -t image/png -i "$WORK/other.png"
sleep 1
focus
xdotool key ctrl+shift+v
wait_for "log_of $home | grep -q 'Document \"Untitled-1\" is shown.'" 15 \
  || fail "Ctrl+Shift+V opened no new document for the imported picture"

end_program $pid

[ $failures -eq 0 ] || cat "$WORK/out.txt" | tail -20
report "clipboard"
