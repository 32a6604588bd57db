#!/usr/bin/env bash
# Builds Velmora's tests with a sanitizer in a tree of their own and runs
# them through ctest.
#
#   scripts/sanitize.sh address [ctest arguments...]   build-asan/, every test program
#   scripts/sanitize.sh thread  [ctest arguments...]   build-tsan/, the threaded libraries' programs
#   scripts/sanitize.sh undefined [ctest arguments...] build-ubsan/, every test program
#   scripts/sanitize.sh memcheck [test program arguments...]
#                                                       build/, the gui and workshopview programs
#                                                       under valgrind's memcheck
#
# The system's Qt and other libraries are not built with the sanitizer; what
# they report about themselves alone is silenced by the suppression files in
# tests/sanitizers/ (they name Qt and system code only). Every other report is
# read from the sanitizer's log files: one whose stacks show a frame of our
# own code (app/, tests/, bench/, or our libraries in the build tree) counts,
# and the script then prints it and exits non-zero. So does a failing test.
#
# A sanitizer tree multiplies every test's TIMEOUT by VL_TEST_TIMEOUT_SCALE
# (a cache variable; 4, or 8 in thread and address mode): the programs run several times
# slower, and ctest's --timeout does not change a test's own limit.
#
# VL_JOBS: parallel build and test jobs (default: all cores).
# VL_MEMCHECK_SHARDS: in memcheck mode, the valgrind processes each program's
#   tests are split into (GTEST_TOTAL_SHARDS), all running at once (default 1).
# VL_SANITIZE_TESTS: a ctest regular expression naming the test programs to
#   run instead of the mode's own list.
set -euo pipefail

mode="${1:-}"
case "$mode" in
  memcheck) tree=build ;;
  address) tree=build-asan ;;
  thread) tree=build-tsan ;;
  undefined) tree=build-ubsan ;;
  *)
    echo "usage: $0 address|thread|undefined|memcheck [ctest arguments...]" >&2
    exit 2
    ;;
esac
shift

VL_BUILD_DIR="$(cd "$(dirname "$0")/.." && pwd)/$tree"
source "$(dirname "$0")/setup.sh"
jobs="${VL_JOBS:-$(nproc)}"

# The test programs of thread mode: every library that runs work on other
# threads. Add a library's program here when it starts threads; names of
# programs that are not built yet are skipped.
VL_THREAD_TESTS=(
  image_tests
  brushes_tests
  viewkernel_tests
  utils_tests
  tilestore_tests
  lustre_tests
  core_tests
  document_tests
  history_tests
  conveyor_tests
  codecs_tests
  gui_tests
  workshopview_tests
  filter_tests
  workshop_tests
  workshopview_tests
  tuningview_tests
  adjustments_tests
  shell_tests
  watchdog_tests
)

# Memcheck: the normal tree's programs (valgrind runs uninstrumented code)
# under valgrind, each directly with the environment ctest would give it
# (the instrumented run takes far longer than a test's limit). It looks for
# reads of memory never written (a struct of pointers made without its
# initialisers), which no compiler sanitizer of this toolchain sees.
if [ "$mode" = memcheck ]; then
  vl_install_missing "${VL_PACKAGES[@]}" valgrind
  vl_configure
  programs=(gui_tests workshopview_tests)
  if [ -n "${VL_SANITIZE_TESTS:-}" ]; then
    mapfile -t programs < <(printf '%s\n' "${programs[@]}" | grep -E "$VL_SANITIZE_TESTS" || true)
  fi
  if [ ${#programs[@]} -eq 0 ]; then
    echo "No test program to run." >&2
    exit 2
  fi
  # The whole tree, as in the other modes: the programs' tests also need what
  # they do not link (plug-ins loaded at run time, the batch program).
  cmake --build "$VL_BUILD" -j "$jobs"
  logs="$VL_BUILD/memcheck-logs"
  rm -rf "$logs"
  mkdir -p "$logs"
  shards="${VL_MEMCHECK_SHARDS:-1}"
  status=0
  pids=()
  runs=()
  for program in "${programs[@]}"; do
    # The environment ctest gives the program (platform, temporary folder,
    # source folder of its fixtures).
    mapfile -t environment < <(ctest --test-dir "$VL_BUILD" --show-only=json-v1 -R "^$program\$" |
      jq -r '.tests[0].properties[] | select(.name == "ENVIRONMENT") | .value[]')
    tmp=""
    for setting in "${environment[@]}"; do
      case "$setting" in TMPDIR=*) tmp="${setting#TMPDIR=}" ;; esac
    done
    for ((shard = 0; shard < shards; ++shard)); do
      # Shards of one program run at once: each has a temporary folder of
      # its own (and so its own runtime folder, where the batch program's
      # socket is one per user and display).
      own=()
      if [ "$shards" -gt 1 ] && [ -n "$tmp" ]; then
        mkdir -p "$tmp/shard-$shard"
        own=(TMPDIR="$tmp/shard-$shard")
      fi
      # The regular-expression library's compiled matchers are code made at
      # run time, which memcheck cannot follow: it reports their every
      # over-read as a read of memory never written. Interpreted, they are
      # ordinary code it sees.
      (cd "$VL_BUILD" && env "${environment[@]}" "${own[@]}" QT_ENABLE_REGEXP_JIT=0 \
          GTEST_TOTAL_SHARDS="$shards" GTEST_SHARD_INDEX="$shard" \
          valgrind --tool=memcheck --leak-check=no --undef-value-errors=yes \
          --track-origins=yes --fullpath-after= --num-callers=30 --error-limit=no \
          --suppressions="$VL_ROOT/tests/sanitizers/memcheck.supp" \
          --log-file="$logs/$program.$shard.%p.log" "bin/$program" "$@" > "$logs/$program.$shard.out" 2>&1) &
      pids+=($!)
      runs+=("$program.$shard")
    done
  done
  for i in "${!pids[@]}"; do
    if ! wait "${pids[$i]}"; then
      echo "${runs[$i]%.*} failed under memcheck (output in $logs/${runs[$i]}.out)" >&2
      status=1
    fi
  done
  # An error counts when one of the innermost frames of its stack (where
  # the read happened and its nearest callers) is our code: every stack runs
  # through a test body, which alone proves nothing. Qt's and the system's
  # own errors are only counted.
  counted=0
  others=0
  read -r counted others < <(awk -v root="$VL_ROOT/" -v out="$logs/counted.txt" '
    function ours(line) {
      if (index(line, root "app/") || index(line, root "tests/")) return 1
      return line ~ /[ (](\.\.\/)*(app|tests)\/[^ ]*\.(cpp|h|inc|hpp)/
    }
    function flush() {
      if (block != "") {
        if (mine) { counted++; printf "%s\n", block > out } else others++
      }
      block = ""; mine = 0; frames = 0
    }
    /^==[0-9]+== (Conditional jump|Use of uninitialised|Syscall param|Invalid (read|write|free)|Mismatched|Source and destination)/ {
      flush(); block = FILENAME ":\n" $0; next
    }
    /^==[0-9]+== *$/ { flush(); next }
    block != "" {
      block = block "\n" $0
      if ($0 ~ /^==[0-9]+== +(at|by) 0x/ && ++frames <= 4 && ours($0)) mine = 1
      if ($0 ~ /was created by/) frames = 0
    }
    END { flush(); print counted + 0, others + 0 }
  ' /dev/null "$logs"/*.log)
  if [ "$others" -gt 0 ]; then
    echo "$others memcheck error(s) of outside libraries alone (not counted; logs in $logs)."
  fi
  if [ "$counted" -gt 0 ]; then
    cat "$logs/counted.txt"
    echo "$counted memcheck error(s) with frames of our code (above; logs in $logs)." >&2
    status=1
  fi
  if [ "$status" -eq 0 ]; then
    echo "The memcheck run is clean."
  fi
  exit "$status"
fi

vl_install_missing "${VL_PACKAGES[@]}"
# No precompiled headers here: they take hundreds of megabytes per target,
# and the machine's disk is shared by several trees.
vl_configure -DVL_SANITIZE="$mode" -DVL_PCH=OFF
# Generate again, so that test programs of libraries added since the tree was
# made are known below (and a tree made with precompiled headers drops them).
cmake -S "$VL_ROOT" -B "$VL_BUILD" -DVL_PCH=OFF > /dev/null
find "$VL_BUILD" -name '*.gch' -delete

# The programs ctest knows in this tree, and the ones this mode runs.
mapfile -t known < <(ctest --test-dir "$VL_BUILD" -N | sed -n 's/^ *Test *#[0-9]*: *//p')
selected=()
if [ -n "${VL_SANITIZE_TESTS:-}" ]; then
  for name in "${known[@]}"; do
    if [[ "$name" =~ $VL_SANITIZE_TESTS ]]; then
      selected+=("$name")
    fi
  done
elif [ "$mode" = thread ]; then
  for name in "${VL_THREAD_TESTS[@]}"; do
    for have in "${known[@]}"; do
      if [ "$name" = "$have" ]; then
        selected+=("$name")
      fi
    done
  done
else
  selected=("${known[@]}")
fi
if [ ${#selected[@]} -eq 0 ]; then
  echo "No test program to run." >&2
  exit 2
fi

# The whole tree: tests also need what no test program links (plug-ins
# loaded at run time, resources copied beside the programs).
cmake --build "$VL_BUILD" -j "$jobs"

supp="$VL_ROOT/tests/sanitizers"
logs="$VL_BUILD/sanitizer-logs"
rm -rf "$logs"
mkdir -p "$logs"

# Reports go to files, one per process, and never change a program's exit
# code: whether a report counts is decided below, by its frames.
export ASAN_OPTIONS="log_path=$logs/report:detect_leaks=1:halt_on_error=1:check_initialization_order=1"
export LSAN_OPTIONS="suppressions=$supp/lsan.supp:fast_unwind_on_malloc=0:exitcode=0:print_suppressions=0"
# ignore_noninstrumented_modules: what the uninstrumented system libraries
# (Qt among them) do through the sanitizer's interceptors (memory copies,
# frees) is not watched, since their own order of threads is not seen.
# history_size=7: the longest history of earlier accesses, so that a report
# keeps the writer's stack (a short one lost it for a list on the stack and
# for queued arguments, and such a report cannot be judged).
export TSAN_OPTIONS="log_path=$logs/report:suppressions=$supp/tsan.supp:halt_on_error=0:exitcode=0:second_deadlock_stack=1:history_size=7:print_suppressions=0:report_signal_unsafe=0:ignore_noninstrumented_modules=1"
# The image library splits its own loops over OpenMP threads, whose joins
# (the uninstrumented runtime's barriers) the thread sanitizer cannot see: a
# block one of them allocates and the caller frees after the loop shows as a
# race. Those loops run on the calling thread alone here; our own threads
# are unchanged.
if [ "$mode" = thread ]; then
  export MAGICK_THREAD_LIMIT=1
fi
# Undefined behaviour is reported and the program carries on, so that one run
# shows every kind found; each report counts by its frames, as below.
export UBSAN_OPTIONS="log_path=$logs/report:print_stacktrace=1:halt_on_error=0:exitcode=0"
export QT_QPA_PLATFORM=offscreen
# The instrumented program runs several times slower: the end-to-end test's
# deadlines (there only to end a hang) stretch with it.
export VL_E2E_TIME_SCALE=4

regex="^($(IFS='|'; echo "${selected[*]}"))\$"
runner=()
# The thread sanitizer of this compiler needs the fixed memory layout that
# address randomisation would break on newer kernels.
if [ "$mode" = thread ] && command -v setarch > /dev/null; then
  runner=(setarch "$(uname -m)" -R)
fi

echo "Running under the $mode sanitizer: ${selected[*]}"
status=0
(cd "$VL_BUILD" && "${runner[@]}" ctest --output-on-failure -j "$jobs" -R "$regex" "$@") || status=$?

# A memory error always counts: it stopped its program, whose tests did not
# all run. Any other report (a leak is one report per leaked allocation
# stack, a race one per pair of accesses) counts when one of its frames is
# our code; the entry frames every test program runs through are not enough.
shopt -s nullglob
reports=("$logs"/report.*)
counted=0
others=0
if [ ${#reports[@]} -gt 0 ]; then
  read -r counted others < <(awk -v root="$VL_ROOT/" -v out="$logs/counted.txt" '
    # A frame is ours when it names one of our source files; a frame that
    # only names one of our libraries proves nothing (the address may belong
    # to a library that was unloaded since).
    function ours(line) {
      if (line ~ /(in |#[0-9]+ )(main|int VLTest::RunAllTests<[^>]*>\(int, char\*\*\)) /) return 0
      if (index(line, root "app/") || index(line, root "tests/") || index(line, root "bench/")) return 1
      return line ~ /[ (](\.\.\/)*(app|tests|bench)\/[^ ]*\.(cpp|h|inc|hpp)/
    }
    function flush() {
      if (block != "") {
        if (mine) { counted++; printf "%s\n", block > out } else others++
      }
      block = ""; mine = 0
    }
    /LeakSanitizer: detected memory leaks/ { flush(); inreport = 0; next }
    /^(WARNING|ERROR): (ThreadSanitizer|AddressSanitizer|LeakSanitizer)/ ||
    /^==[0-9]+==(WARNING|ERROR): / ||
    /^(Direct|Indirect) leak of / {
      flush(); block = FILENAME ":\n" $0; inreport = 1
      if ($0 ~ /ERROR: AddressSanitizer/) mine = 1
      next
    }
    # Undefined behaviour: "file:line:column: runtime error: ...", then its
    # stack; the line itself names the source file.
    / runtime error: / {
      flush(); block = FILENAME ":\n" $0; inreport = 1
      if (ours($0)) mine = 1
      next
    }
    /^SUMMARY: / || /^==========*$/ { flush(); inreport = 0; next }
    inreport {
      block = block "\n" $0
      if ($0 ~ /^ *#[0-9]+ / && ours($0)) mine = 1
    }
    END { flush(); print counted + 0, others + 0 }
  ' "${reports[@]}")
fi

if [ "$others" -gt 0 ]; then
  echo "$others sanitizer report(s) of outside libraries alone (not counted; logs in $logs)."
fi
if [ "$counted" -gt 0 ]; then
  cat "$logs/counted.txt"
  echo "$counted sanitizer report(s) with frames of our code (above; logs in $logs)." >&2
  status=1
fi
if [ "$status" -eq 0 ]; then
  echo "The $mode sanitizer run is clean."
fi
exit "$status"
