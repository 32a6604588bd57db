#!/usr/bin/env bash
# The gradient tool of the real program under a virtual X server: a plain
# PNG photo named on the command line, F and Shift+F (group F's second
# member, the linear gradient, after the paint bucket), a
# drag across the photo from its left to its right edge, Return, Ctrl+Z.
# The screenshots show the photo, the gradient and its removal; they go to
# the gallery folder.
#   gradient_tool_e2e.sh BUILD_DIR [GALLERY_DIR]
set -uo pipefail

source "$(dirname "$0")/e2e_support.sh"

e2e_folders "$1" "${2:-$1/gallery/gradient-tool}"
trap 'cp "$WORK/out.txt" "$GALLERY/program-output.txt" 2>/dev/null; rm -rf "$WORK"' EXIT

pixel_of() { convert "$GALLERY/$1.png" -crop "1x1+$2+$3" -depth 8 txt:- 2>/dev/null | grep -o '#[0-9A-Fa-f]\{6\}' | head -1; }

PHOTO='#2060A0'
sample_photo -size 300x180 "xc:$PHOTO"

fresh_user "$home" Dark

open_document "$WORK/photo.png" "the photo" 1.5
# The tool first: its option bar moves the document area down.
xdotool key f
sleep 0.5
xdotool key shift+f
sleep 1
shoot 1-photo

# Where the photo stands on the screen: the box of its colour inside the
# document area (the tool bar's and the layers panel's thumbnails show it
# too).
AREA_X=140; AREA_Y=190
box=$(convert "$GALLERY/1-photo.png" -crop "1100x700+$AREA_X+$AREA_Y" +repage -fill black +opaque "$PHOTO" \
  -fill white -opaque "$PHOTO" -trim -format '%w %h %X %Y' info: 2>/dev/null)
read -r W H X Y <<< "$box"
X=$(( ${X#+} + AREA_X )); Y=$(( ${Y#+} + AREA_Y ))
if [ -z "${W:-}" ] || [ "${W:-0}" -lt 100 ]; then
  fail "the photo is not on the screen ($box)"
  kill -9 $pid
  exit 1
fi
left=$((X + 2)); right=$((X + W - 3)); middle=$((Y + H / 2))

xdotool mousemove $left $middle mousedown 1
for step in 1 2 3 4 5 6 7 8; do
  xdotool mousemove $((left + (right - left) * step / 8)) $middle
  sleep 0.1
done
xdotool mouseup 1
sleep 1
xdotool key Return
sleep 1.5
shoot 2-gradient
a=$(pixel_of 2-gradient $((X + 10)) $((Y + 10)))
b=$(pixel_of 2-gradient $((X + W - 10)) $((Y + 10)))
[ "$a" != "$b" ] || fail "the gradient did not reach the photo: $a at both ends"
[ "$a" != "$PHOTO" ] || fail "the photo's left end kept its colour after Return"

xdotool key ctrl+z
sleep 1.5
shoot 3-undone
for at in "$((X + 10)) $((Y + 10))" "$((X + W - 10)) $((Y + H - 10))"; do
  c=$(pixel_of 3-undone $at)
  [ "$c" = "$PHOTO" ] || fail "Ctrl+Z did not give the photo back at $at: $c"
done
log_of "$home" | grep -q "Unexpected exception" && fail "the log reports an exception"

end_program $pid

report "gradient tool"
