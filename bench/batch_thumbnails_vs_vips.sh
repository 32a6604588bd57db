#!/usr/bin/env bash
# The batch input's thumbnails beside vipsthumbnail in one command: builds
# batch_thumbnails_bench, writes 1,000 photo-like JPEGs (1600 x 1067) once,
# runs it on them (from the first request to the last ThumbnailReady, the
# global pool, the program's readers), then times `vipsthumbnail -s 93x80`
# of the same files, with as many vipsthumbnail processes side by side as
# the pool has threads.
#
#   bash bench/batch_thumbnails_vs_vips.sh     (VL_JOBS caps build jobs)
#
# Needs libvips-tools.
set -euo pipefail

ROOT="$(cd "$(dirname "$0")/.." && pwd)"
BUILD="${VL_BENCH_BUILD_DIR:-$ROOT/build-bench}"
REPS="${VL_BENCH_REPETITIONS:-3}"
THREADS="${VL_BENCH_THREADS:-$(nproc)}"

command -v vipsthumbnail >/dev/null || { echo "vipsthumbnail is missing (Debian package libvips-tools)" >&2; exit 1; }

source "$ROOT/bench/bench_build.sh"
vl_bench_build batch_thumbnails_bench

WORK="$(mktemp -d "${TMPDIR:-/tmp}/velmora-bench-XXXXXX")"
trap 'rm -rf "$WORK"' EXIT
"$BUILD/bin/batch_thumbnails_bench" --write-photos "$WORK/photos"
mkdir -p "$WORK/out"

echo "batch_thumbnails_bench (1,000 files):"
"$BUILD/bin/batch_thumbnails_bench" --photos "$WORK/photos" 2>/dev/null | grep -E "BM_|Benchmark" || true

best=""
for _ in $(seq "$REPS"); do
  start=$(date +%s.%N)
  find "$WORK/photos" -name '*.jpg' -print0 |
    xargs -0 -n 50 -P "$THREADS" vipsthumbnail -s 93x80 -o "$WORK/out/%s.jpg" >/dev/null 2>&1
  end=$(date +%s.%N)
  t=$(echo "($end - $start) * 1000" | bc -l)
  if [ -z "$best" ] || [ "$(echo "$t < $best" | bc -l)" = 1 ]; then best="$t"; fi
done
printf "vipsthumbnail -s 93x80, %d processes: %.1f ms (best of %d)\n" "$THREADS" "$best" "$REPS"
