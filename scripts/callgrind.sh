#!/bin/sh
# Instructions per processed sample frame of the heaviest engine case
# (particles mode, 100 particles, 7.1.4, 48 kHz, 64-sample blocks, motion
# Float) under valgrind's callgrind. Unlike time, the count is stable from run
# to run. Usage: scripts/callgrind.sh [build-dir] [mode layout block blocks]
# The count includes prepare (allocation and clearing of the lines), which is
# why it subtracts a run of zero blocks.
set -eu
build=${1:-build}
shift 2>/dev/null || true
mode=${1:-2}; layout=${2:-714}; block=${3:-64}; blocks=${4:-400}
exe="$build/bench/engine_callgrind"
[ -x "$exe" ] || { echo "build $exe first (cmake --build $build --target engine_callgrind)" >&2; exit 1; }
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
count() {
    valgrind --tool=callgrind --callgrind-out-file="$tmp/out.$2" "$exe" $mode $layout $block "$1" >"$tmp/frames.$2" 2>"$tmp/log.$2"
    sed -n 's/^==[0-9]*== Collected : //p' "$tmp/log.$2"
}
full=$(count "$blocks" full)
empty=$(count 0 empty)
frames=$(cat "$tmp/frames.full")
awk -v f="$full" -v e="$empty" -v n="$frames" -v m="$mode" -v l="$layout" -v b="$block" \
    'BEGIN { printf "mode %s, layout %s, %s-sample blocks: %.0f instructions per sample frame (%d frames)\n", m, l, b, (f - e) / n, n }'
grep '^kernels:' "$tmp/log.full" || true
