# Sourced by the end-to-end scripts: their folders, failures counted in
# $failures, waits with deadlines, a fresh user and the program run as that
# user on a document, screenshots, the end of a process and of the script,
# and the program's log.

failures=0

# The folders of a script: the build folder $1 with the program $PROGRAM in
# it, the gallery folder $GALLERY from $2 (made; none for a script that
# takes no pictures), a work folder $WORK removed at the end and the user
# folder $home in it (made by fresh_user).
e2e_folders() {
  BUILD="$1"
  PROGRAM="$BUILD/bin/Velmora"
  GALLERY="${2:-}"
  [ -z "$GALLERY" ] || mkdir -p "$GALLERY"
  WORK="$(mktemp -d)"
  trap 'rm -rf "$WORK"' EXIT
  home="$WORK/user"
  server_keeps_state
}

# A bare virtual server resets when its last client leaves, and a client
# that connected meanwhile is cut off before it is served: a start that
# comes as another process ends (the restart that shows a crash's message,
# the next start of a script) finds "no display" and aborts. The scripts
# need a server started with -noreset; one that resets ends the script
# here. The pointer, which a reset puts back in the middle of the screen,
# tells: it is moved in one connection and looked at in the next, then put
# back where it was.
server_keeps_state() {
  local X Y SCREEN WINDOW moved
  eval "$(xdotool getmouselocation --shell 2>/dev/null)"
  [ -n "${X:-}" ] || { echo "FAIL: no X server to run on (DISPLAY=${DISPLAY:-})"; exit 1; }
  moved=$(( X > 0 ? X - 1 : X + 1 ))
  xdotool mousemove "$moved" "$Y"
  if [ "$(xdotool getmouselocation 2>/dev/null | cut -d' ' -f1-2)" != "x:$moved y:$Y" ]; then
    echo "FAIL: the X server resets when its last client leaves; start it with -noreset"
    exit 1
  fi
  xdotool mousemove "$X" "$Y"
}

fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# Every pause of a script (the time a key's or a click's effect is given to
# show before the screen is looked at) stretches with VL_E2E_TIME_SCALE, as
# the deadlines below do, so an instrumented program that paints later is
# still looked at after it has.
sleep() { command sleep "$(awk -v s="$1" -v k="${VL_E2E_TIME_SCALE:-1}" 'BEGIN { print s * k }')"; }

# Waits up to $2 seconds for the command $1 to succeed; VL_E2E_TIME_SCALE
# (a whole number, default 1) stretches every deadline for slowed builds.
wait_for() {
  local tries=$(( $2 * 10 * ${VL_E2E_TIME_SCALE:-1} ))
  while [ $tries -gt 0 ]; do
    if eval "$1" >/dev/null 2>&1; then return 0; fi
    command sleep 0.1
    tries=$((tries - 1))
  done
  return 1
}

# A child that ended stays a zombie until waited for: that counts as ended.
ended() { [ -z "$(ps -o stat= -p "$1" 2>/dev/null | grep -v Z)" ]; }

log_of() { cat "$1"/data/Velmora/Velmora/log/*.txt 2>/dev/null; }

# A new user folder $1 (data, runtime and temporary folders) whose settings
# hold only the theme $2.
fresh_user() {
  local home="$1" theme="$2"
  rm -rf "$home"
  mkdir -p "$home/data/Velmora/Velmora" "$home/run" "$home/tmp"
  chmod 700 "$home/run"
  printf '[Theme]\nPath=:/%s\n' "$theme" > "$home/data/Velmora/Velmora/user.ini"
}

# Run in the background or in a subshell: the shell becomes the program, so
# $! is the program's own process.
run_velmora() {
  local home="$1"; shift
  HOME="$home" XDG_DATA_HOME="$home/data" XDG_RUNTIME_DIR="$home/run" XDG_CONFIG_HOME="$home/config" \
    TMPDIR="$home/tmp" QT_QPA_PLATFORM=xcb exec "$@"
}

# Writes the sample photo $WORK/photo.png from convert's arguments.
sample_photo() {
  convert "$@" -depth 8 "$WORK/photo.png" || { echo "FAIL: the sample photo could not be written"; exit 1; }
}

# Runs the program as the user $home on the file $1 (its output in
# $WORK/out.txt) until the document is shown, then $3 seconds more (1):
# $pid is the program and $win its window, focused. A file that does not
# open ends the script, $2 naming it ("the photo").
open_document() {
  local file="$1" what="${2:-the photo}"
  run_velmora "$home" "$PROGRAM" "$file" > "$WORK/out.txt" 2>&1 &
  pid=$!
  wait_for "log_of $home | grep -q 'Document \"${file##*/}\" is shown.'" 40 || { fail "$what did not open"; kill -9 $pid; exit 1; }
  sleep "${3:-1}"
  # An instrumented program may show its window later than the log line.
  wait_for "window_of $pid | grep -q ." 10
  win=$(window_of $pid)
  [ -n "$win" ] || fail "no visible window"
  xdotool windowfocus --sync "$win" 2>/dev/null
  sleep 0.3
}

# Ends the program $1; a question about unsaved changes may stand in the
# way: the process is ended either way.
end_program() {
  kill -TERM "$1"
  wait_for "ended $1" 20 || kill -9 "$1"
}

# The script's last line, "$1 end to end: ..." with its count, and its end.
report() {
  if [ $failures -eq 0 ]; then
    echo "$1 end to end: 1 passed, 0 failed"
    exit 0
  fi
  echo "$1 end to end: 0 passed, 1 failed"
  exit 1
}

shoot() { import -window root "$GALLERY/$1.png" 2>/dev/null || fail "screenshot $1"; }

# A dialog or question box of the program $1: a shown window other than the
# main window $win (the kernel's dialogs are all titled "Velmora").
dialog_of() { xdotool search --onlyvisible --pid "$1" 2>/dev/null | grep -vx "$win" | tail -1; }

# Gives the window $1 (none: nothing) the keyboard; no window manager runs.
focus() {
  [ -n "$1" ] && xdotool windowfocus --sync "$1" 2>/dev/null
  sleep 0.3
}

# The main window's place on the screen in $X, $Y, $WIDTH and $HEIGHT ($win's
# where no main window is found).
main_window_place() {
  local main
  main=$(xdotool search --onlyvisible --name ' - Velmora$' 2>/dev/null | tail -1)
  eval "$(xdotool getwindowgeometry --shell "${main:-$win}")"
  echo "the main window stands at $X, $Y, $WIDTH x $HEIGHT"
}

window_of() { xdotool search --onlyvisible --pid "$1" 2>/dev/null | tail -1; }

# Save As through the dialog to the path $1, from the window $win.
save_as() {
  xdotool windowfocus --sync "$win" 2>/dev/null
  sleep 0.2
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
