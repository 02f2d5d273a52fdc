#!/bin/sh
# Instructions per processed sample frame of the heaviest engine case
# (particles mode, 100 particles, 7.1.4, 48 kHz, 64-sample blocks, motion
# Float) under valgrind's callgrind. Unlike time, the count is stable from run
# to run. Usage: scripts/callgrind.sh [build-dir] [mode layout block blocks]
# or, for the headphone stage alone (twelve feeds into two ears):
# scripts/callgrind.sh [build-dir] binaural [rate block blocks [head]]
# (head: "copy", the built-in head handed over as a loaded one, or a SOFA file)
# The count includes prepare (allocation and clearing of the lines), which is
# why it subtracts a run of zero blocks.
set -eu
build=${1:-build}
shift 2>/dev/null || true
if [ "${1:-}" = binaural ]; then
    shift
    exe="$build/bench/binaural_callgrind"
    args="${1:-48000} ${2:-64}"; blocks=${3:-400}; head=${4:-}
    what="headphone stage, ${1:-48000} Hz, ${2:-64}-sample blocks${head:+, head $head}"
else
    mode=${1:-2}; layout=${2:-714}; block=${3:-64}; blocks=${4:-400}; head=
    exe="$build/bench/engine_callgrind"
    args="$mode $layout $block"
    what="mode $mode, layout $layout, $block-sample blocks"
fi
[ -x "$exe" ] || { echo "build $exe first (cmake --build $build --target $(basename "$exe"))" >&2; exit 1; }
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
count() {
    # shellcheck disable=SC2086 # args holds several words
    valgrind --tool=callgrind --callgrind-out-file="$tmp/out.$2" "$exe" $args "$1" ${head:+"$head"} >"$tmp/frames.$2" 2>"$tmp/log.$2"
    sed -n 's/^==[0-9]*== Collected : //p' "$tmp/log.$2"
}
full=$(count "$blocks" full)
empty=$(count 0 empty)
frames=$(cat "$tmp/frames.full")
awk -v f="$full" -v e="$empty" -v n="$frames" -v w="$what" \
    'BEGIN { printf "%s: %.0f instructions per sample frame (%d frames)\n", w, (f - e) / n, n }'
grep -E '^(kernels|responses):' "$tmp/log.full" || true
