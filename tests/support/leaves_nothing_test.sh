#!/usr/bin/env bash
# leaves_nothing_test.sh BIN_FOLDER
# Test programs run by hand with an empty temporary folder of their own
# leave nothing in it but the program's per-user folders (the page folder,
# the runtime folder), and no page file in those, also when a test fails
# and leaves behind a folder closed to its owner or a name that is no text
# in the locale's encoding. Each program runs the tests of its own that
# make temporary folders and files (a killed child process, a pattern
# folder made once, the shell's probe folders, presets in user folders).
# The temporary folder is private (mode 0700, as mktemp -d makes it), which
# the hand-over test of a peer of another user has to get past. A gallery
# runs too, under a virtual X server as ctest runs it (skipped without
# one). HOME names an empty folder of the run's own, which stays empty:
# nothing the programs keep per user reaches the user's own home.
set -uo pipefail
BIN="$1"
uid="$(id -u)"
failed=0

# run EXPECTED_STATUS PROGRAM ARGUMENTS...: 0 for a run that passes,
# "fails" for one that must fail. A launcher named in the array "launch"
# starts the program (with the rest of the environment after it).
launch=()
run() {
  local expected="$1" program="$2"
  shift 2
  local tmp home status left pages
  tmp="$(mktemp -d)"
  home="$(mktemp -d)"
  "${launch[@]}" env HOME="$home" TMPDIR="$tmp" QT_QPA_PLATFORM="${platform:-offscreen}" \
    "$BIN/$program" "$@" > "$tmp.log" 2>&1
  status=$?
  left="$(cd "$tmp" && find . -mindepth 1 -maxdepth 1 ! -name "velmora-pages-$uid" ! -name "velmora-$uid" | sort)"
  pages="$(find "$tmp" -name 'velmora*.page' | sort)"
  local what="$program $*"
  if [ "$expected" = fails ] && [ "$status" = 0 ]; then
    echo "FAILED: $what passed; it must fail"
    failed=$((failed + 1))
  elif [ "$expected" = 0 ] && [ "$status" != 0 ]; then
    echo "FAILED: $what ended with $status"
    tail -n 40 "$tmp.log" | sed 's/^/    /'
    failed=$((failed + 1))
  fi
  if [ -n "$left$pages" ]; then
    echo "FAILED: $what left in the temporary folder:"
    printf '%s\n' $left $pages | sed 's/^/    /'
    failed=$((failed + 1))
  else
    echo "ok: $what left nothing"
  fi
  if [ -n "$(ls -A "$home")" ]; then
    echo "FAILED: $what wrote into the home folder it was given:"
    (cd "$home" && find . -mindepth 1 | sort | sed 's/^/    /')
    failed=$((failed + 1))
  fi
  chmod -R u+rwx "$tmp" "$home" 2>/dev/null
  rm -rf "$tmp" "$tmp.log" "$home"
}

run fails support_tests --gtest_also_run_disabled_tests \
  --gtest_filter=TestLeftovers.DISABLED_AFailingTestLeavesAStubbornFolder
run fails support_tests --gtest_also_run_disabled_tests \
  --gtest_filter=TestLeftovers.DISABLED_APageFileLeftFailsTheProgram
run 0 document_tests --gtest_filter=KTScaledCacheBuffer.AKilledProcessLeavesNoPageFile
run 0 gui_tests --gtest_filter='PatternSelectWidgetTest.*'
run 0 shell_tests --gtest_filter='MainWindowStyleTest.*:VLPresetFilesAtStart.*:KTHandOverProcesses.*:HandOver.*'
run 0 workshop_tests --gtest_filter='BrushPresetStoreTest.AFileThatCannotBeKeptAsideIsNotWrittenWithLess:BrushPresetStoreTest.NoRegularFileAtThePresetPathIsToldAndLeftAlone'

# The shell's gallery: presets and settings files of its dialogs, the
# styles of the window, page files of its documents.
if command -v xvfb-run > /dev/null; then
  pictures="$(mktemp -d)"
  launch=(xvfb-run -a -s "-screen 0 1600x1200x24")
  platform=xcb run 0 shell_gallery "$pictures"
  launch=()
  rm -rf "$pictures"
else
  echo "skipped: shell_gallery (no xvfb-run)"
fi

[ "$failed" = 0 ]
