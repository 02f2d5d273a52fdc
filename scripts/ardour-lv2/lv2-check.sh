#!/usr/bin/env bash
# lv2-check.sh LV2_DIR OUTDIR
#
# Do the LV2 plug-ins work in a real Linux DAW? Drives Debian's Ardour 7.3
# headless (ardour7-lua) with the bundles in LV2_DIR: each layout's plug-in on
# a bus as wide as its layout (1, 2, 6, 8, 10, 12 channels and a 3rd-order
# field on 16), a single wet tap rendered from an impulse through export, its
# parameters set in plain units through Ardour's automation controls of the
# plug-in's LV2 properties, and the saved session reloaded.
# One PASS/FAIL line per check; exit 0 only if all pass.
#
# Ardour 7.3's headless session crashes inside itself now and then (heap
# corruption around export, save and close); each run is pinned to one CPU,
# which makes that rare, and a run that crashes is tried again, up to five
# times. Everything it writes stays in OUTDIR (Ardour's user folders too).
set -u
[ $# -eq 2 ] || { echo "usage: $0 LV2_DIR OUTDIR" >&2; exit 2; }
here=$(cd "$(dirname "$0")" && pwd)
lv2=${1%/}
mkdir -p "$2" && out=$(cd "$2" && pwd)
fails=0 runs=0 crashes=0
# the CPU every Ardour run is pinned to: the first this process may use
cpu=${ARDOUR_CPU:-$(python3 -c 'import os; print(min(os.sched_getaffinity(0)))')}
URI=urn:zellwin:orvane-tavrine

check() { # NAME STATUS DETAIL
	if [ "$2" -eq 0 ]; then echo "PASS $1: $3"; else echo "FAIL $1: $3"; fails=$((fails + 1)); fi
}

# Ardour's user folders inside OUTDIR: the bundles in ~/.lv2 (the only LV2
# path Ardour is given), the impulse generator (Lua DSP) and the float-WAV
# export preset in its config.
export HOME="$out/home" XDG_CONFIG_HOME="$out/home/.config" XDG_CACHE_HOME="$out/home/.cache" XDG_DATA_HOME="$out/home/.local/share"
export LV2_PATH="$HOME/.lv2"
rm -rf "$out/home" "$out/sessions" "$out/wav" "$out/logs"
mkdir -p "$LV2_PATH" "$XDG_CONFIG_HOME/ardour7/scripts" "$XDG_CONFIG_HOME/ardour7/export" "$out/sessions" "$out/wav" "$out/logs"
for layout in Mono Stereo 5.1 7.1 7.1.2 7.1.4 "AmbiX 3rd order"; do
	bundle="$lv2/Zellwin Orvane Tavrine $layout.lv2"
	cp -a "$bundle" "$LV2_PATH/" || { echo "FAIL copy: cannot copy $bundle"; exit 1; }
done
# The impulse generator and the export preset are the shared VST3 check's
# own (../shared/tools/ardour-check beside the clone, which the DAW check
# needs anyway), so both checks render alike.
shared=${ARDOUR_CHECK_DIR:-$(cd "$here/../../.." && pwd)/shared/tools/ardour-check}
for f in impulse.lua float-wav.format float-wav.preset; do
	[ -f "$shared/$f" ] || { echo "FAIL setup: no $shared/$f (the shared ardour-check tool)"; exit 1; }
done
cp "$shared/impulse.lua" "$XDG_CONFIG_HOME/ardour7/scripts/"
cp "$shared/float-wav.format" "$shared/float-wav.preset" "$XDG_CONFIG_HOME/ardour7/export/"

ard() { # LOG ARGS... : one headless Ardour run of session.lua; status 1 if Ardour crashed
	local log=$1 rc; shift
	# line-buffered, so that a log keeps what Ardour printed before it aborted
	taskset -c "$cpu" stdbuf -oL timeout 600 xvfb-run -a ardour7-lua "$here/session.lua" "$@" >>"$log" 2>&1; rc=$?
	runs=$((runs + 1))
	[ $rc -lt 124 ] && ! grep -q -E "received signal SIG|^Aborted|free\(\)|corrupted" "$log"
}
alua() { # NAME MODE SESSION ARGS... : session.lua ("new" after a "prepare" run); up to 5 tries if Ardour crashes
	local name=$1 log="$out/logs/$1.log" try; shift
	for try in 1 2 3 4 5; do
		: >"$log"
		if [ "$1" = new ]; then
			rm -rf "$2"
			ard "$log" prepare "$2" "$3" && ard "$log" "$@" && return 0
		else
			ard "$log" "$@" && return 0
		fi
		crashes=$((crashes + 1))
		mv "$log" "$out/logs/$name.crash$try.log"
	done
}
judge() { python3 "$here/judge.py" "$@"; }

# A single tap, wet only: Mode TAPS, taps 2 to 16 off, no feedback and no air
# (one clean echo 100 ms after the impulse), at AZIMUTH and ELEVATION.
tap() { # AZIMUTH ELEVATION
	local t
	echo mode=1 dryWet=100 airAmount=0 tap1Time=100 tap1Feedback=0 "tap1Azimuth=$1" "tap1Elevation=$2"
	for t in $(seq 2 16); do echo "tap${t}On=0"; done
}
started=$SECONDS

# 1. each layout on a bus of its width; the tap at the rear left, where the
# layout has a speaker there (5.1's Ls at -110, 7.1's Lrs at -150); stereo a
# little left of centre, so both speakers sound in the panner's proportion
while read -r n layout azimuth; do
	alua "$layout" new "$out/sessions/$layout" "$n" "$URI:$layout" "$out/wav" $(tap "$azimuth" 0) "render=$layout"
	detail=$(judge pan "$out/logs/$layout.log" "$out/wav/$layout.wav" "$azimuth" 0); check "$layout" $? "$detail"
done <<'EOF'
1 mono -150
2 stereo -20
6 5.1 -110
8 7.1 -150
10 7.1.2 -150
12 7.1.4 -150
EOF

# 2. a 3rd-order field: the echo is the harmonics of its direction
alua ambix3 new "$out/sessions/ambix3" 16 "$URI:ambix3" "$out/wav" $(tap -130 25) render=ambix3
detail=$(judge field "$out/logs/ambix3.log" "$out/wav/ambix3.wav" -130 25); check ambix3 $? "$detail"

# 3. parameters set through the property controls are heard: the saved 7.1.4
# session loaded, its tap moved to 180 ms and the mix to 50 %
alua changed load "$out/sessions/7.1.4" 12 "$URI:7.1.4" "$out/wav" tap1Time=180 dryWet=50 render=changed
detail=$(judge changed "$out/logs/changed.log" "$out/wav/changed.wav" "$out/wav/7.1.4.wav" 180 50)
check parameters $? "$detail"

# 4. the state round trip: the saved 7.1.4 session reloaded renders the same
alua reload load "$out/sessions/7.1.4" 12 "$URI:7.1.4" "$out/wav" render=reload
detail=$(judge same "$out/logs/reload.log" "$out/wav/reload.wav" "$out/wav/7.1.4.wav"); check state $? "$detail"

first=$(cat "$out"/logs/*.crash*.log 2>/dev/null | grep -m1 -E 'free\(\)|malloc|munmap|corruption|received signal|Aborted' | tr -s ' ')
echo "INFO crashes: $crashes of $runs Ardour runs (pinned to CPU $cpu) crashed and were retried${first:+ (first: $first; logs/*.crash*.log)}; $((SECONDS - started)) s"

echo "$fails failed (logs, sessions and WAVs in $out)"
[ $fails -eq 0 ]
