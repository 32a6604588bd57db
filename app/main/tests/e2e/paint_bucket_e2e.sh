#!/usr/bin/env bash
# The paint bucket of the real program under a virtual X server: a PNG whose
# left half is red and right half blue, F (the paint bucket, first in group
# F), a click on the left half, Ctrl+Z; then Layer > New fill layer > Solid
# Color and OK. The screenshots show the picture, the filled half, its
# removal and the new fill layer; they go to the gallery folder.
#   paint_bucket_e2e.sh BUILD_DIR [GALLERY_DIR]
set -uo pipefail

source "$(dirname "$0")/e2e_support.sh"

e2e_folders "$1" "${2:-$1/gallery/paint-bucket}"
trap 'cp "$WORK/out.txt" "$GALLERY/program-output.txt" 2>/dev/null; rm -rf "$WORK"' EXIT

pixel_of() { convert "$GALLERY/$1.png" -crop "1x1+$2+$3" -depth 8 txt:- 2>/dev/null | grep -o '#[0-9A-Fa-f]\{6\}' | head -1; }

LEFT='#C02020'
RIGHT='#2040C0'
FOREGROUND='#20C040'
convert -size 150x180 "xc:$LEFT" -size 150x180 "xc:$RIGHT" +append -depth 8 "$WORK/halves.png" \
  || { echo "FAIL: the sample picture could not be written"; exit 1; }

fresh_user "$home" Dark
printf '[Colors]\nForeground=%s\n' "$FOREGROUND" >> "$home/data/Velmora/Velmora/user.ini"

open_document "$WORK/halves.png" "the picture" 1.5
# The tool first: its option bar moves the document area down.
xdotool key f
sleep 1
shoot 1-halves

# Where the picture stands: the box of its right half's colour inside the
# document area, the left half just before it.
AREA_X=140; AREA_Y=190
box=$(convert "$GALLERY/1-halves.png" -crop "1100x700+$AREA_X+$AREA_Y" +repage -fill black +opaque "$RIGHT" \
  -fill white -opaque "$RIGHT" -trim -format '%w %h %X %Y' info: 2>/dev/null)
read -r W H X Y <<< "$box"
X=$(( ${X#+} + AREA_X )); Y=$(( ${Y#+} + AREA_Y ))
if [ -z "${W:-}" ] || [ "${W:-0}" -lt 50 ]; then
  fail "the picture is not on the screen ($box)"
  kill -9 $pid
  exit 1
fi
leftX=$((X - W / 2)); middle=$((Y + H / 2))
[ "$(pixel_of 1-halves $leftX $middle)" = "$LEFT" ] || fail "the left half is not where it should be"

xdotool mousemove $leftX $middle click 1
sleep 1.5
shoot 2-filled
c=$(pixel_of 2-filled $leftX $middle)
[ "$c" = "$FOREGROUND" ] || fail "the click did not fill the left half: $c"
c=$(pixel_of 2-filled $((X + W / 2)) $middle)
[ "$c" = "$RIGHT" ] || fail "the right half changed: $c"

# The fill's progress window took the keyboard focus for a moment, and
# without a window manager nobody hands it back.
focus "$win"
xdotool key ctrl+z
sleep 1.5
shoot 3-undone
c=$(pixel_of 3-undone $leftX $middle)
[ "$c" = "$LEFT" ] || fail "Ctrl+Z did not give the left half back: $c"

# Layer > New fill layer > Solid Color (the menu's last entry), then OK:
# the new layer covers the picture in the foreground colour.
xdotool key alt+l
sleep 0.8
xdotool key Up
sleep 0.3
xdotool key Right
sleep 0.5
shoot 4-fill-layer-menu
xdotool key Return
sleep 1.5
shoot 5-colour-dialog
xdotool key Return
sleep 1.5
shoot 6-fill-layer
c=$(pixel_of 6-fill-layer $((X + W / 2)) $middle)
[ "$c" = "$FOREGROUND" ] || fail "the new solid colour fill layer does not cover the picture: $c"
log_of "$home" | grep -q "Unexpected exception" && fail "the log reports an exception"

end_program $pid

report "paint bucket"
