#!/usr/bin/env bash
# scripts/test_one_cpu.sh builds as the other scripts do and runs ctest held
# to the one core it is told of (VL_ONE_CPU_CORE, else 0), passing on
# ctest's arguments; anything but one core's number stops it before a test
# runs. cmake, ctest and dpkg-query are stand-ins here that note how (and
# on which cores) they were called.
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/../.." && pwd)"
WORK="$(mktemp -d)"
trap 'rm -rf "$WORK"' EXIT
mkdir -p "$WORK/bin"
cat > "$WORK/bin/cmake" <<'FAKE'
#!/usr/bin/env bash
echo "cmake $* on $(sed -n 's/^Cpus_allowed_list:[[:space:]]*//p' /proc/self/status)" >> "$VL_FAKE_LOG"
FAKE
cat > "$WORK/bin/ctest" <<'FAKE'
#!/usr/bin/env bash
echo "ctest $* on $(sed -n 's/^Cpus_allowed_list:[[:space:]]*//p' /proc/self/status)" >> "$VL_FAKE_LOG"
FAKE
printf '#!/usr/bin/env bash\necho "install ok installed"\n' > "$WORK/bin/dpkg-query"
chmod +x "$WORK/bin/cmake" "$WORK/bin/ctest" "$WORK/bin/dpkg-query"
export PATH="$WORK/bin:$PATH" VL_FAKE_LOG="$WORK/log" VL_BUILD_DIR="$WORK/tree"
mkdir -p "$WORK/tree"
: > "$WORK/tree/build.ninja"

# The cores this test may use: the run is told of the last of them.
allowed="$(sed -n 's/^Cpus_allowed_list:[[:space:]]*//p' /proc/self/status)"
last="$(echo "$allowed" | tr ',' '\n' | tail -n 1)"
last="${last##*-}"

failed=0
check() {
  if eval "$2"; then
    echo "ok: $1"
  else
    echo "FAILED: $1"
    sed 's/^/    /' "$VL_FAKE_LOG" 2>/dev/null || true
    failed=$((failed + 1))
  fi
}

: > "$VL_FAKE_LOG"
VL_ONE_CPU_CORE="$last" bash "$ROOT/scripts/test_one_cpu.sh" -R document_tests >/dev/null 2>&1 || true
check "ctest runs on the core named, with the arguments given" \
  'grep -qx "ctest --output-on-failure -j 1 -R document_tests on $last" "$VL_FAKE_LOG"'
check "the build is not held to that core" 'grep -qx "cmake --build .* on $allowed" "$VL_FAKE_LOG"'

: > "$VL_FAKE_LOG"
if echo ",$allowed," | grep -Eq ',0(,|-)'; then
  bash "$ROOT/scripts/test_one_cpu.sh" >/dev/null 2>&1 || true
  check "core 0 when none is named" 'grep -q "^ctest .* on 0$" "$VL_FAKE_LOG"'
else
  echo "ok: core 0 when none is named (not checked: core 0 is not ours)"
fi

for bad in 0-3 1,2 first; do
  : > "$VL_FAKE_LOG"
  status=0
  VL_ONE_CPU_CORE="$bad" bash "$ROOT/scripts/test_one_cpu.sh" >/dev/null 2>&1 || status=$?
  check "'$bad' is refused before anything runs" '[ "$status" = 2 ] && ! grep -q "^ctest" "$VL_FAKE_LOG"'
done

echo "$(( 6 - failed )) passed, $failed failed"
[ "$failed" = 0 ]
