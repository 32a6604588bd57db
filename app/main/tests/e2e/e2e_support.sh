# Sourced by the end-to-end scripts: failures counted in $failures, waits
# with deadlines, a fresh user and the program run as that user, the end of
# a process and the program's log.

failures=0

fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# Waits up to $2 seconds for the command $1 to succeed; VL_E2E_TIME_SCALE
# (a whole number, default 1) stretches every deadline for slowed builds.
wait_for() {
  local tries=$(( $2 * 10 * ${VL_E2E_TIME_SCALE:-1} ))
  while [ $tries -gt 0 ]; do
    if eval "$1" >/dev/null 2>&1; then return 0; fi
    sleep 0.1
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
