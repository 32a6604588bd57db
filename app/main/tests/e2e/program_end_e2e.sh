#!/usr/bin/env bash
# How the real program ends, under a virtual X server. A clean exit after a
# brush stroke (B, a drag, Ctrl+Z, Ctrl+Q): no brush is left unreleased in
# the log and nothing of the run stays in its temporary folder. A
# termination signal with a changed document (a stroke left on the canvas):
# the program ends within seconds without a question, the document's backup
# is on disk, and the next start offers it (Return on the offer reopens it);
# a crash then leaves it offered again, and two signals at once end the
# program as well, the backup kept.
#   program_end_e2e.sh BUILD_DIR
set -uo pipefail

source "$(dirname "$0")/e2e_support.sh"

e2e_folders "$1"

fresh_user "$home" Light
printf '[CurrentBrush]\nBrushToolbar=3\n' >> "$home/data/Velmora/Velmora/user.ini"
convert -size 1000x700 xc:white -depth 8 "$WORK/white.png" \
  || { echo "FAIL: the white picture could not be written"; exit 1; }

stroke() {
  eval "$(xdotool getwindowgeometry --shell "$win" | grep -E '^(X|Y|WIDTH|HEIGHT)=')"
  local row=$((Y + HEIGHT / 2)) left=$((X + WIDTH / 2 - 150))
  xdotool key b
  sleep 0.5
  xdotool mousemove $left $row mousedown 1
  for step in 1 2 3 4 5 6 7 8 9 10; do
    xdotool mousemove $((left + step * 30)) $row
    sleep 0.05
  done
  xdotool mouseup 1
  sleep 1
}

# A clean exit.
open_document "$WORK/white.png" "the picture"
stroke
xdotool key ctrl+z
sleep 1
xdotool key ctrl+q
wait_for "ended $pid" 30 || { fail "Ctrl+Q did not end the program"; kill -9 $pid; }
log_of "$home" | grep -q 'end application' || fail "the clean exit did not reach the end of the shutdown"
log_of "$home" | grep -E 'Error to release brush|brushes were not released' \
  && fail "a brush was left unreleased at the exit"
left=$(find "$home/tmp" -mindepth 1 2>/dev/null)
[ -z "$left" ] || fail "the clean exit left in the temporary folder: $left"

# A termination signal with a changed document.
open_document "$WORK/white.png" "the picture"
stroke
kill -TERM $pid
wait_for "ended $pid" 10 || { fail "SIGTERM did not end the program within 10 s"; kill -9 $pid; }
log_of "$home" | grep -q 'Unexpected term' || fail "SIGTERM was not logged"
backups=$(find "$home/tmp" -path '*velmora-backup-*' -name '*.velx' 2>/dev/null)
[ -n "$backups" ] || fail "SIGTERM left no backup of the changed document"

# Starts the program with no file and waits for the offer of the backups;
# Return on it ("Load") reopens them: a document shown is the backup's.
reopen() {
  rm -rf "$home/data/Velmora/Velmora/log"
  run_velmora "$home" "$PROGRAM" > "$WORK/out2.txt" 2>&1 &
  pid=$!
  win=
  if wait_for "window_of $pid | grep -q ." 40; then
    # The offer comes up over the main window.
    sleep 2
    focus "$(window_of $pid)"
    xdotool key Return
    wait_for "log_of $home | grep -q 'Document \"white.png\" is shown.'" 20 \
      || fail "$1: the next start did not reopen the backup"
  else
    fail "$1: the next start showed no window"
  fi
}
reopen "after SIGTERM"

# A crash (a fault) leaves the reopened document's backup for the next
# start as well; the crash's own restart shows its message in a process of
# its own, ended here.
kill -SEGV $pid
wait_for "ended $pid" 20 || { fail "the fault did not end the program"; kill -9 $pid; }
if wait_for "xdotool search --onlyvisible --name '^Velmora\$' getwindowpid" 20; then
  restarted=$(xdotool search --onlyvisible --name '^Velmora$' getwindowpid 2>/dev/null | tail -1)
  [ -n "$restarted" ] && kill -9 "$restarted"
else
  fail "the fault showed no message"
fi
reopen "after a crash"

# Two signals at once, the reopened document still changed: the second ends
# the process whatever the first had done, and the backup stays offered.
kill -TERM $pid
kill -TERM $pid
wait_for "ended $pid" 10 || { fail "two signals did not end the program within 10 s"; kill -9 $pid; }
backups=$(find "$home/tmp" -path '*velmora-backup-*' -name '*.velx' 2>/dev/null)
[ -n "$backups" ] || fail "two signals lost the backup"

report "Program end"
