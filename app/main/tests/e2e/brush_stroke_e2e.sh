#!/usr/bin/env bash
# A brush stroke in the real program under a virtual X server: a white PNG
# named on the command line, B (the brush tool), a drag across the canvas,
# Ctrl+Z (the stroke undone), Ctrl+Shift+Z (the stroke again); then S (the
# clone stamp), Alt and a click on the black band at the left of the picture
# (the source), a drag lower on white (the band cloned there), Ctrl+Z. The
# screen is read under the strokes after each step, and the pictures go to
# the gallery folder. Last the red-eye tool: J and Shift+J until it is
# chosen, a drag around the red disc low in the picture darkens it, Ctrl+Z
# brings the red back.
#   brush_stroke_e2e.sh BUILD_DIR [GALLERY_DIR]
set -uo pipefail

source "$(dirname "$0")/e2e_support.sh"

e2e_folders "$1" "${2:-$1/gallery/brush-stroke}"

pixel() { import -window root -crop "1x1+$1+$2" -depth 8 txt:- 2>/dev/null | grep -o '#[0-9A-Fa-f]\{6\}' | head -1; }
# Dark: every channel below 0x40.
dark() { case "$1" in \#[0-3]?[0-3]?[0-3]?) return 0 ;; *) return 1 ;; esac; }
# Whether the screen at ($1, $2) is dark, or white.
dark_at() { dark "$(pixel "$1" "$2")"; }
white_at() { [ "$(pixel "$1" "$2")" = "#FFFFFF" ]; }
# A step's result is waited for on the screen, not for a fixed time: an
# instrumented program paints it several times later (the deadline stretches
# with VL_E2E_TIME_SCALE).

fresh_user "$home" Light
# The brush tool starts on its factory preset "Hard Round 9" (the fourth; the
# first, 1 px, draws a line too thin to read at the fitted zoom).
printf '[CurrentBrush]\nBrushToolbar=3\n' >> "$home/data/Velmora/Velmora/user.ini"
convert -size 1400x900 xc:white -fill black -draw "rectangle 0,0 299,899" \
  -fill "rgb(200,30,30)" -draw "circle 800,760 800,700" -depth 8 "$WORK/white.png" \
  || { echo "FAIL: the white picture could not be written"; exit 1; }

open_document "$WORK/white.png" "the picture"
eval "$(xdotool getwindowgeometry --shell "$win" | grep -E '^(X|Y|WIDTH|HEIGHT)=')"
# A row through the middle of the window, well inside the fitted canvas.
row=$((Y + HEIGHT / 2))
left=$((X + WIDTH / 2 - 150))
right=$((X + WIDTH / 2 + 150))
middle=$((X + WIDTH / 2))
wait_for "white_at $middle $row" 10
before=$(pixel $middle $row)
[ "$before" = "#FFFFFF" ] || fail "the canvas is not under the stroke's row (found $before)"
shoot before-stroke

# A brush drag across the row's middle.
stroke_row() {
  xdotool mousemove $left $row mousedown 1
  for step in 1 2 3 4 5 6 7 8 9 10; do
    xdotool mousemove $((left + step * 30)) $row
    sleep 0.05
  done
  xdotool mouseup 1
  wait_for "dark_at $middle $row" 10
}
xdotool key b
sleep 0.5
stroke_row
stroked=$(pixel $middle $row)
dark "$stroked" || fail "the stroke does not show (found $stroked)"
shoot stroke

xdotool key ctrl+z
wait_for "white_at $middle $row" 10
undone=$(pixel $middle $row)
[ "$undone" = "#FFFFFF" ] || fail "Ctrl+Z left the stroke (found $undone)"
shoot stroke-undone

xdotool key ctrl+shift+z
wait_for "dark_at $middle $row" 10
redone=$(pixel $middle $row)
dark "$redone" || fail "Ctrl+Shift+Z did not bring the stroke back (found $redone)"
shoot stroke-redone

xdotool key ctrl+z
wait_for "white_at $middle $row" 10 || fail "Ctrl+Z left the stroke again"

# A dialog opened by its shortcut has the keys while it is up: once it is
# closed Ctrl is not held on, so a drag with the brush still paints and
# moves no layer (the black band stays where it was, on a row the stroke
# does not cross).
band_row=$((row - 80))
band_edge() {
  local e=$left
  while [ $e -gt $X ] && ! dark "$(pixel $e $band_row)"; do e=$((e - 4)); done
  echo $e
}
others() { xdotool search --onlyvisible --pid $pid 2>/dev/null | grep -vx "$win"; }
edge_before=$(band_edge)
xdotool key ctrl+k
if wait_for "others | grep -q ." 10; then
  xdotool windowfocus --sync "$(others | tail -1)" 2>/dev/null
  sleep 0.3
  xdotool key Escape
  wait_for "! others | grep -q ." 10 || fail "the Preferences dialog stayed"
else
  fail "Ctrl+K showed no Preferences dialog"
fi
focus "$win"
stroke_row
after_dialog=$(pixel $middle $row)
dark "$after_dialog" || fail "the brush did not paint after a dialog (found $after_dialog)"
[ "$(band_edge)" = "$edge_before" ] || fail "a brush drag after a dialog moved the layer"
shoot stroke-after-dialog
xdotool key ctrl+z
wait_for "white_at $middle $row" 10 || fail "Ctrl+Z left the stroke after a dialog"

# The clone stamp: the source picked just inside the band's right edge (found
# along the row), a short drag lower on white copies the band there.
xdotool key s
sleep 0.5
stamped_row=$((row + 60))
edge=$left
while [ $edge -gt $X ] && ! dark "$(pixel $edge $row)"; do edge=$((edge - 20)); done
[ $edge -gt $X ] || fail "the black band is not on the row"
source_x=$((edge - 12))
xdotool mousemove $source_x $row
sleep 0.2
xdotool keydown alt
sleep 0.2
xdotool click 1
sleep 0.2
xdotool keyup alt
sleep 0.5
probe=$((left + 2))
[ "$(pixel $probe $stamped_row)" = "#FFFFFF" ] || fail "the stamp's row is not white before the stroke"
xdotool mousemove $left $stamped_row mousedown 1
for step in 1 2 3 4 5 6; do
  xdotool mousemove $((left + step * 3)) $stamped_row
  sleep 0.05
done
xdotool mouseup 1
wait_for "dark_at $probe $stamped_row" 10
cloned=$(pixel $probe $stamped_row)
dark "$cloned" || fail "the clone stamp did not copy the band (found $cloned)"
shoot stamp-stroke
xdotool key ctrl+z
wait_for "white_at $probe $stamped_row" 10
unstamped=$(pixel $probe $stamped_row)
[ "$unstamped" = "#FFFFFF" ] || fail "Ctrl+Z left the stamp's stroke (found $unstamped)"
shoot stamp-undone

# The red disc's box on the screen: the pixels whose red stands far above
# green and blue, around the middle of most of them.
red_box() {
  import -window root -depth 8 "$WORK/screen.ppm" 2>/dev/null || return 1
  python3 - "$WORK/screen.ppm" <<'PY'
import sys
data = open(sys.argv[1], 'rb').read()
fields, at = [], 0
while len(fields) < 4:
    while data[at:at + 1].isspace():
        at += 1
    end = at
    while not data[end:end + 1].isspace():
        end += 1
    fields.append(data[at:end])
    at = end
at += 1
w, h = int(fields[1]), int(fields[2])
xs, ys = [], []
for y in range(0, h, 2):
    row = data[at + y * w * 3: at + (y + 1) * w * 3]
    for x in range(0, w, 2):
        r, g, b = row[3 * x], row[3 * x + 1], row[3 * x + 2]
        if r > 150 and g < 90 and b < 90:
            xs.append(x)
            ys.append(y)
if xs:
    # The disc holds most of them; the thumbnails' dots lie far from its
    # middle.
    mx, my = sorted(xs)[len(xs) // 2], sorted(ys)[len(ys) // 2]
    near = [(x, y) for x, y in zip(xs, ys) if abs(x - mx) < 150 and abs(y - my) < 150]
    print(min(p[0] for p in near), min(p[1] for p in near), max(p[0] for p in near), max(p[1] for p in near))
PY
}
xdotool key j
sleep 0.3
xdotool key shift+j
sleep 0.3
xdotool key shift+j
sleep 0.5
box=$(red_box)
if [ -z "$box" ]; then
  fail "the red disc is not on the screen"
else
  read -r x0 y0 x1 y1 <<< "$box"
  cx=$(((x0 + x1) / 2))
  cy=$(((y0 + y1) / 2))
  shoot red-eye-before
  xdotool mousemove $((x0 - 12)) $((y0 - 12)) mousedown 1
  for step in 1 2 3 4 5 6; do
    xdotool mousemove $((x0 - 12 + (x1 - x0 + 24) * step / 6)) $((y0 - 12 + (y1 - y0 + 24) * step / 6))
    sleep 0.05
  done
  xdotool mouseup 1
  wait_for "dark_at $cx $cy" 10
  reduced=$(pixel $cx $cy)
  dark "$reduced" || fail "the red-eye drag did not darken the disc (found $reduced)"
  shoot red-eye-reduced
  xdotool key ctrl+z
  wait_for "[ -n \"\$(red_box)\" ]" 10
  [ -n "$(red_box)" ] || fail "Ctrl+Z did not bring the red disc back"
  shoot red-eye-undone
fi

end_program $pid

report "brush stroke"
