#!/usr/bin/env bash
# The image style dock as a new user meets it, under a virtual X server (no
# window manager, so the window stands where the program puts it): a photo
# named on the command line, the dock's tab, a preset picked, an effect
# added, Ctrl+Z twice, Save As a New Style, Ctrl+W: no question; the photo
# again, an effect added, Ctrl+W: the question about the changed style, and
# "Return back" keeps the document; "No, don't save" and the photo's own
# "Don't save" close it, and Ctrl+Q ends the program, cleanly, with the new
# preset written when it was made. Pictures go to the gallery folder.
#   image_style_e2e.sh BUILD_DIR [GALLERY_DIR]
set -uo pipefail

source "$(dirname "$0")/e2e_support.sh"

e2e_folders "$1" "${2:-$1/gallery/image-style}"
sample_photo -size 300x180 gradient:'#1060c0-#f0c040' -fill '#c02020' -draw 'circle 150,90 150,40'

fresh_user "$home" Medium

start() { run_velmora "$home" "$PROGRAM" "$WORK/photo.png"; }

# Places inside the window (at 53, 33 on a 1600 x 1000 screen, the move
# tool's option bar shown): the dock's tab, its first two tiles, its
# add-effect button, Save As a New Style.
click() { xdotool mousemove "$1" "$2" click 1; sleep 0.7; }
STYLE_TAB="1505 916"
SECOND_TILE="1344 355"
ADD_EFFECT="1493 431"
SAVE_AS_NEW="1455 885"

# Adds the first effect the dialog offers.
add_effect() {
  click $ADD_EFFECT
  if wait_for "dialog_of $pid | grep -q ." 10; then
    focus "$(dialog_of $pid)"
    xdotool key Return
    wait_for "! dialog_of $pid | grep -q ." 5 || fail "the Add effect dialog stayed"
  else
    fail "no Add effect dialog"
  fi
}

start > "$WORK/first.out" 2>&1 &
pid=$!
if ! wait_for "log_of $home | grep -q 'Document \"photo.png\" is shown.'" 30; then
  fail "the photo did not open"; kill -9 $pid; exit 1
fi
sleep 1
win=$(window_of $pid)
focus "$win"
click $STYLE_TAB
shoot "image-style-dock"
click $SECOND_TILE
add_effect
sleep 0.5
shoot "image-style-effect-added"
focus "$win"
xdotool key ctrl+z
sleep 0.3
xdotool key ctrl+z
sleep 0.3
# Save As a New Style under the name the dialog proposes.
save_as_new() {
  click $SAVE_AS_NEW
  if wait_for "dialog_of $pid | grep -q ." 10; then
    focus "$(dialog_of $pid)"
    xdotool key Return
    wait_for "! dialog_of $pid | grep -q ." 5 || fail "the New preset dialog stayed"
  else
    fail "Save As a New Style asked for no name"
  fi
}
save_as_new
# The new preset is in the user's store at once, before any exit: the
# store's files are written when it is made (a fresh user has none before).
presets() { ls "$home"/data/Velmora/Velmora/Styles/*.ini 2>/dev/null | wc -l; }
wait_for "[ \$(presets) -ge 1 ]" 5 || fail "the new preset was not written when it was made"
# The saved style asks nothing; only the photo's own question comes (the
# style edits changed the document), and "Don't save" closes it at once.
focus "$win"
xdotool key ctrl+w
pixel_width=0
if wait_for "dialog_of $pid | grep -q ." 10; then
  box=$(dialog_of $pid)
  eval "$(xdotool getwindowgeometry --shell "$box" | grep -E '^(X|Y|WIDTH|HEIGHT)=')"
  pixel_width=$WIDTH
  shoot "image-style-closing-saved-style"
  # "Don't save": the middle of the three buttons.
  xdotool mousemove $((X + WIDTH / 2)) $((Y + HEIGHT - 28)) click 1
fi
wait_for "log_of $home | grep -q 'The start page is shown.'" 10 \
  || fail "closing after Save As a New Style asked more than the photo's own question"

# Ctrl+O again: a changed style is asked about, and Return back keeps it.
# Ctrl+O with the photo's name; the photo is then shown for the $1th time.
reopen() {
  focus "$win"
  xdotool key ctrl+o
  if wait_for "dialog_of $pid | grep -q ." 10; then
    focus "$(dialog_of $pid)"
    xdotool type --delay 2 "$WORK/photo.png"
    xdotool key Return
  fi
  wait_for "[ \$(log_of $home | grep -c 'Document \"photo.png\" is shown.') -ge $1 ]" 20 || fail "the photo did not open again ($1)"
}
reopen 2
sleep 1
focus "$win"
click $STYLE_TAB
click $SECOND_TILE
add_effect
focus "$win"
xdotool key ctrl+w
if wait_for "dialog_of $pid | grep -q ." 10; then
  sleep 0.5
  shoot "image-style-changed-question"
  box=$(dialog_of $pid)
  eval "$(xdotool getwindowgeometry --shell "$box" | grep -E '^(X|Y|WIDTH|HEIGHT)=')"
  [ "$WIDTH" != "$pixel_width" ] || fail "the first question on closing a changed style is the photo's own"
  focus "$box"
  xdotool key Escape
  sleep 1
  dialog_of $pid | grep -q . && fail "going back asked on"
  [ "$(log_of $home | grep -c 'The start page is shown.')" -eq 1 ] || fail "going back closed the document"
else
  fail "closing a changed style asked nothing"
fi

# "No, don't save", then the photo's "Don't save": the document closes, and
# Ctrl+Q ends the program.
answer_middle() {
  local box X Y WIDTH HEIGHT
  wait_for "dialog_of $pid | grep -q ." 10 || { fail "$1 did not come"; return; }
  box=$(dialog_of $pid)
  eval "$(xdotool getwindowgeometry --shell "$box" | grep -E '^(X|Y|WIDTH|HEIGHT)=')"
  xdotool mousemove $((X + WIDTH / 2)) $((Y + HEIGHT - 28)) click 1
  sleep 0.7
}
focus "$win"
xdotool key ctrl+w
answer_middle "the style question"
answer_middle "the photo's question"
wait_for "[ \$(log_of $home | grep -c 'The start page is shown.') -ge 2 ]" 10 || fail "not saving did not close the document"

# A preset that holds an effect, made just before the end: it is on disk at
# once, and the program still ends cleanly (the panel's preview of it holds
# a session of the effect's plug-in).
reopen 3
sleep 1
focus "$win"
click $STYLE_TAB
add_effect
stored_before=$(presets)
focus "$win"
save_as_new
wait_for "[ \$(presets) -gt $stored_before ]" 5 || fail "the preset with an effect was not written when it was made"
focus "$win"
xdotool key ctrl+w
answer_middle "the photo's question after the new preset"
wait_for "[ \$(log_of $home | grep -c 'The start page is shown.') -ge 3 ]" 10 || fail "the photo with the new preset did not close"
focus "$win"
xdotool key ctrl+q
wait_for "ended $pid" 20 || { fail "the program did not end"; kill -9 $pid 2>/dev/null; }
wait $pid
status=$?
[ $status -eq 0 ] || fail "the program ended with status $status after a preset was made"
log_of $home | grep -q 'Unexpected' && fail "the program reported a fault on its way out"
[ "$(presets)" -ge 1 ] || fail "the new preset is not in the store after the exit"
if [ $failures -eq 0 ]; then echo "image style end to end: passed"; else echo "image style end to end: $failures failures"; fi
[ $failures -eq 0 ]
