#!/usr/bin/env bash
# The layer operations of the real program under a virtual X server, by
# their keys: a PNG photo named on the command line, Ctrl+Shift+N (a new
# layer), Ctrl+G (a group around it), Ctrl+E (merging, refused for a group
# row), Ctrl+Z (the group undone), then Save As in the layered format; the
# file read back holds the layers the history leaves.
#   layer_operations_e2e.sh BUILD_DIR HELPER
set -uo pipefail

source "$(dirname "$0")/e2e_support.sh"

HELPER="$2"
e2e_folders "$1"

fresh_user "$home" Dark
sample_photo -size 300x180 gradient:'#1060c0-#f0c040'

open_document "$WORK/photo.png"

# Save As in the layered format to the file $1.

xdotool key ctrl+shift+n
sleep 0.7
xdotool key ctrl+g
sleep 0.7
save_as "$WORK/grouped.velx"
# The group wraps the new layer: "Group 1" in front, its member inside it.
if "$HELPER" layers "$WORK/grouped.velx" > "$WORK/grouped.txt"; then
  [ "$(sed -n 1,2p "$WORK/grouped.txt" | tr '\n' '|')" = "3 0 Group 1|0 1 Layer 1|" ] \
    || fail "Ctrl+Shift+N and Ctrl+G did not give a group around the new layer: $(tr '\n' '|' < "$WORK/grouped.txt")"
else
  fail "the grouped file does not read back"
fi
focus "$win"
xdotool key ctrl+e
sleep 0.7
xdotool key ctrl+z
sleep 0.7
save_as "$WORK/saved.velx"

# The new layer above the photo's, outside any group: the group was undone
# and the merge refused.
if "$HELPER" layers "$WORK/saved.velx" > "$WORK/after.txt"; then
  [ "$(wc -l < "$WORK/after.txt")" -eq 2 ] || fail "the saved file holds $(wc -l < "$WORK/after.txt") layers, not 2"
  [ "$(sed -n 1p "$WORK/after.txt")" = "0 0 Layer 1" ] || fail "the front layer is not the new raster layer: $(sed -n 1p "$WORK/after.txt")"
  grep -q '^0 0 ' <(sed -n 2p "$WORK/after.txt") || fail "the photo's layer is not a raster layer outside any group"
  grep -q '^3 ' "$WORK/after.txt" && fail "a group is left though it was undone"
else
  fail "the saved file does not read back"
fi

end_program $pid

report "layer operations"
