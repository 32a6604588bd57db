#!/usr/bin/env bash
# The inspection tools of the real program under a virtual X server, as a
# new user would try them on a plain PNG photo: I and a click (the tool
# box's foreground swatch takes the photo's colour), R and a ruler dragged
# across the photo, Straighten in its bar (the canvas turns and shrinks),
# Ctrl+Z (the photo comes back), Z and clicks with and without Alt (the photo
# grows and shrinks on the screen), Ctrl+0 (it fits again), the zoom tool's
# magnifier in the tool properties tab (it shows the photo), a rectangle
# dragged over the photo's corner (the view zooms to it, its centre comes to
# the middle of the view). The screenshots go to the gallery folder.
#   inspect_tools_e2e.sh BUILD_DIR [GALLERY_DIR]
set -uo pipefail

source "$(dirname "$0")/e2e_support.sh"

e2e_folders "$1" "${2:-$1/gallery/inspect-tools}"
trap 'cp "$WORK/out.txt" "$GALLERY/program-output.txt" 2>/dev/null; rm -rf "$WORK"' EXIT

# Pixels of the photo's colour inside a rectangle of a shot: W H X Y of
# their box, empty when there are none.
AREA_X=140; AREA_Y=190
box_of() {
  convert "$GALLERY/$1.png" -crop "1000x700+$AREA_X+$AREA_Y" +repage -fill black +opaque "$PHOTO" \
    -fill white -opaque "$PHOTO" -trim -format '%w %h %X %Y' info: 2>/dev/null
}
count_in() {
  convert "$GALLERY/$1.png" -crop "$2" +repage -fill black +opaque "$PHOTO" -fill white -opaque "$PHOTO" \
    -format '%[fx:int(mean*w*h+0.5)]' info: 2>/dev/null
}

PHOTO='#2A7F3C'
sample_photo -size 300x180 "xc:$PHOTO"

fresh_user "$home" Dark

open_document "$WORK/photo.png" "the photo" 1.5

# I: the colour picker, a click on the photo.
xdotool key i
sleep 0.8
shoot 1-picker
read -r W H X Y <<< "$(box_of 1-picker)"
if [ -z "${W:-}" ] || [ "${W:-0}" -lt 100 ]; then
  fail "the photo is not on the screen"
  kill -9 $pid
  exit 1
fi
X=$(( ${X#+} + AREA_X )); Y=$(( ${Y#+} + AREA_Y ))
# The colour panel's tab in the right dock: its swatches show the
# foreground colour (the layer thumbnails there stay the same).
xdotool mousemove 1224 916 click 1
sleep 0.8
shoot 1-colour-panel
DOCK="350x860+1195+140"
before=$(count_in 1-colour-panel "$DOCK")
xdotool mousemove $((X + W / 2)) $((Y + H / 2)) click 1
sleep 1
shoot 2-picked
after=$(count_in 2-picked "$DOCK")
[ "${after:-0}" -gt "$(( ${before:-0} + 50 ))" ] || fail "the colour panel did not take the photo's colour ($before, $after)"
# Back to the layers tab.
xdotool mousemove 1287 916 click 1
sleep 0.5

# R: a ruler across the photo, slightly rising; Straighten in the bar.
xdotool key r
sleep 0.8
shoot 3-ruler-bar
x0=$((X + 20)); y0=$((Y + H / 2 + 12)); x1=$((X + W - 20)); y1=$((Y + H / 2 - 12))
xdotool mousemove $x0 $y0 mousedown 1
for step in 1 2 3 4 5 6 7 8; do
  xdotool mousemove $((x0 + (x1 - x0) * step / 8)) $((y0 + (y1 - y0) * step / 8))
  sleep 0.05
done
xdotool mouseup 1
sleep 0.8
shoot 4-ruler
# The bar's buttons come on with the ruler: the rightmost change in the bar
# strip is the right edge of Clear, Straighten stands left of it.
right=$(convert "$GALLERY/3-ruler-bar.png" "$GALLERY/4-ruler.png" -crop "1600x$((AREA_Y - 20))+0+0" +repage \
  -compose difference -composite -threshold 8% -trim -format '%[fx:page.x+w]' info: 2>/dev/null)
bar_y=$(convert "$GALLERY/3-ruler-bar.png" "$GALLERY/4-ruler.png" -crop "1600x$((AREA_Y - 20))+0+0" +repage \
  -compose difference -composite -threshold 8% -trim -format '%[fx:page.y+h/2]' info: 2>/dev/null)
if [ -n "${right:-}" ] && [ "${right%.*}" -gt 200 ]; then
  xdotool mousemove $(( ${right%.*} - 128 )) "${bar_y%.*}" click 1
  sleep 2
  shoot 5-straightened
  read -r W2 H2 _ _ <<< "$(box_of 5-straightened)"
  [ -n "${W2:-}" ] && [ "$W2" -ne "$W" ] || fail "Straighten left the photo at its width ($W, ${W2:-none})"
else
  fail "the ruler's bar did not change"
fi
xdotool key ctrl+z
sleep 1.5
shoot 6-undone
read -r W3 _ _ _ <<< "$(box_of 6-undone)"
[ $(( ${W3:-0} - W )) -le 2 ] && [ $(( W - ${W3:-0} )) -le 2 ] || fail "Ctrl+Z did not give the photo its width back ($W, ${W3:-none})"

# Z: a click zooms in, Alt and a click zoom out, Ctrl+0 fits.
xdotool key z
sleep 0.8
xdotool mousemove $((X + W / 2)) $((Y + H / 2)) click 1
sleep 1
shoot 7-zoomed-in
read -r W4 _ _ _ <<< "$(box_of 7-zoomed-in)"
[ "${W4:-0}" -gt "$W" ] || fail "the zoom tool's click did not enlarge the photo ($W, ${W4:-none})"
xdotool keydown alt
sleep 0.2
xdotool click 1
sleep 0.2
xdotool click 1
sleep 0.2
xdotool keyup alt
sleep 1
shoot 8-zoomed-out
read -r W5 _ _ _ <<< "$(box_of 8-zoomed-out)"
[ "${W5:-0}" -lt "${W4:-0}" ] || fail "Alt and a click did not shrink the photo (${W4:-none}, ${W5:-none})"
xdotool key ctrl+0
sleep 1
shoot 9-fitted
read -r W6 _ _ _ <<< "$(box_of 9-fitted)"
[ "${W6:-0}" -gt "${W5:-0}" ] || fail "Ctrl+0 did not fit the photo (${W5:-none}, ${W6:-none})"

# The zoom tool's magnifier: the tool properties tab of the right dock shows
# the photo enlarged about the pointer.
xdotool mousemove $((X + W / 2)) $((Y + H / 2))
sleep 0.3
xdotool keydown alt
sleep 0.2
xdotool click 1
sleep 0.2
xdotool click 1
sleep 0.2
xdotool keyup alt
sleep 1
shoot 10-zoomed-out-again
before=$(count_in 10-zoomed-out-again "$DOCK")
xdotool mousemove 1380 916 click 1
sleep 1
shoot 11-magnifier
after=$(count_in 11-magnifier "$DOCK")
[ "${after:-0}" -gt "$(( ${before:-0} + 5000 ))" ] || fail "the magnifier does not show the photo ($before, $after)"

# A rectangle dragged over the photo's top left corner, 80 x 60 pixels from
# 10 pixels outside it: the view zooms about the rectangle's centre (30 and
# 20 pixels inside the corner) and puts that centre in the middle of the
# view, where the centre of the smaller photo stood. The corner then lies
# 30 f and 20 f pixels up and left of the middle for one zoom factor f.
read -r W7 H7 X7 Y7 <<< "$(box_of 10-zoomed-out-again)"
if [ -z "${W7:-}" ] || [ "${W7:-0}" -lt 100 ] || [ "${W7}" -ge 990 ]; then
  fail "the photo is not whole on the screen before the rectangle (${W7:-none})"
else
  X7=$(( ${X7#+} + AREA_X )); Y7=$(( ${Y7#+} + AREA_Y ))
  middle_x=$((X7 + W7 / 2)); middle_y=$((Y7 + H7 / 2))
  xdotool mousemove $((X7 - 10)) $((Y7 - 10)) mousedown 1
  for step in 1 2 3 4 5 6 7 8; do
    xdotool mousemove $((X7 - 10 + 80 * step / 8)) $((Y7 - 10 + 60 * step / 8))
    sleep 0.05
  done
  xdotool mouseup 1
  sleep 1
  shoot 12-rectangle
  read -r W8 H8 X8 Y8 <<< "$(box_of 12-rectangle)"
  if [ -z "${W8:-}" ]; then
    fail "the photo left the screen after the rectangle"
  else
    left=$(( ${X8#+} + AREA_X )); top=$(( ${Y8#+} + AREA_Y ))
    fx=$(awk -v d=$((middle_x - left)) 'BEGIN { printf "%.2f", d / 30 }')
    fy=$(awk -v d=$((middle_y - top)) 'BEGIN { printf "%.2f", d / 20 }')
    awk -v a="$fx" -v b="$fy" 'BEGIN { exit !(a > 4 && b > 4 && (a - b) < 0.05 * a && (b - a) < 0.05 * a) }' \
      || fail "the rectangle's centre is not in the middle of the view (factors $fx and $fy)"
  fi
fi
log_of "$home" | grep -q "Unexpected exception" && fail "the log reports an exception"

end_program $pid

report "inspection tools"
