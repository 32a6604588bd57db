#!/usr/bin/env bash
# A batch as a new user runs it, under a virtual X server: a ".batch" file of
# two photos named on the command line comes up in a batch tab; its input
# shown as a list and as a gallery again; Run Batch,
# the question answered with Return, and the batch program writes both
# outputs and the run's log. Pictures go to the gallery folder.
#   batch_e2e.sh BUILD_DIR [GALLERY_DIR]
set -uo pipefail

source "$(dirname "$0")/e2e_support.sh"

e2e_folders "$1" "${2:-$1/gallery/batch}"

mkdir -p "$WORK/in" "$WORK/out"
convert -size 400x300 gradient:'#1060c0-#f0c040' "$WORK/in/harbour.jpg" \
  && convert -size 300x400 gradient:'#20a040-#f04040' "$WORK/in/hills.png" \
  || { echo "FAIL: the sample photos could not be written"; exit 1; }
cat > "$WORK/Trip.batch" <<XML
<!DOCTYPE batch>
<root name="Trip">
    <input>
        <inputElement fileName="$WORK/in/harbour.jpg" lastModification="" inputText="harbour.jpg" type="1" inputInfo=""/>
        <inputElement fileName="$WORK/in/hills.png" lastModification="" inputText="hills.png" type="1" inputInfo=""/>
    </input>
    <style/>
    <output>
        <imageSize restriction="1" size="200" side="0" resolution="72" unit="0"/>
        <imageFormat data="" format="PNG"/>
        <folder fileName="$WORK/out"/>
        <folderStructure type="0"/>
    </output>
</root>
XML

home="$WORK/home"
fresh_user "$home" Medium

run_velmora "$home" "$PROGRAM" "$WORK/Trip.batch" > "$WORK/program.out" 2>&1 &
pid=$!
if ! wait_for "log_of $home | grep -q 'Batch \"Trip.batch\" is shown.'" 30; then
  fail "the batch did not open"; cat "$WORK/program.out" | tail -20; kill -9 $pid; exit 1
fi
wait_for "window_of $pid | grep -q ." 10
win=$(window_of $pid)
focus "$win"
# The input shows as a gallery first; the list button beside the "Gallery"
# title shows the list, the gallery button the gallery again. The input
# area's picture changes and comes back. Each picture is taken once the
# screen shows the step (waited for, not for a fixed time: an instrumented
# program paints several times later).
input_area() { convert "$GALLERY/$1.png" -crop 320x395+158+501 +repage "$WORK/$1-input.png"; }
same_area() { [ "$(compare -metric AE "$WORK/$1-input.png" "$WORK/$2-input.png" null: 2>&1)" = "0" ]; }
# The screen as $GALLERY/$1.png and its input area.
input_now() { import -window root "$GALLERY/$1.png" 2>/dev/null && input_area "$1"; }
# The gallery's thumbnails come in one by one: the first picture waits until
# the input area is painted (more than one colour: a window not drawn yet
# also stays the same) and stays the same over a second (ten tries, more in
# a slowed build).
painted() { [ "$(convert "$WORK/$1-input.png" -format '%k' info: 2>/dev/null)" -gt 1 ] 2>/dev/null; }
settled() {
  input_now batch-settling && painted batch-settling && sleep 1 && input_now batch-editing &&
    same_area batch-settling batch-editing
}
for try in $(seq $((10 * ${VL_E2E_TIME_SCALE:-1}))); do settled && break; done
rm -f "$GALLERY/batch-settling.png"
[ -s "$GALLERY/batch-editing.png" ] || shoot "batch-editing"
xdotool mousemove 465 478 click 1 mousemove 800 20
wait_for "input_now batch-input-list && ! same_area batch-editing batch-input-list" 10
xdotool mousemove 438 478 click 1 mousemove 800 20
wait_for "input_now batch-input-gallery && same_area batch-editing batch-input-gallery" 10
if input_area batch-editing && input_area batch-input-list && input_area batch-input-gallery; then
  same_area batch-editing batch-input-list && fail "the list button did not show the list"
  same_area batch-editing batch-input-gallery || fail "the gallery button did not show the gallery again"
else
  fail "the input area could not be cut from the pictures"
fi
# The Run button, at the bottom of the output panel (no window manager: the
# window stands where the program puts it on the 1600 x 1000 screen).
xdotool mousemove 1062 837 click 1
if wait_for "dialog_of $pid | grep -q ." 10; then
  focus "$(dialog_of $pid)"
  xdotool key Return
else
  fail "Run asked nothing"
fi
wait_for "[ \$(ls $WORK/out | wc -l) -ge 2 ]" 60 || fail "the outputs did not appear: $(ls $WORK/out)"
wait_for "ls $home/data/Velmora/Velmora/BatchProcessingLogs/Trip.batch*.txt" 20 \
  || wait_for "ls $home/data/Velmora/Velmora/BatchProcessingLogs/*.txt" 5 || fail "no log file"
sleep 1
shoot "batch-processing-finished"
focus "$win"
xdotool key ctrl+q
wait_for "ended $pid" 20 || { fail "the program did not end"; kill -9 $pid 2>/dev/null; }
if [ $failures -eq 0 ]; then echo "batch end to end: passed"; else echo "batch end to end: $failures failures"; fi
[ $failures -eq 0 ]
