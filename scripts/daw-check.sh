#!/usr/bin/env bash
# Runs the built plug-ins in a real DAW: Debian's Ardour 7, driven headless.
# First the VST3 bundle, by the shared ardour-check tool
# (../shared/tools/ardour-check beside the clone), which scans the bundle,
# renders an impulse through it on buses of 1, 2, 6, 8, 10 and 12 channels,
# changes parameters and reloads the saved session. Then the LV2 plug-ins, by
# scripts/ardour-lv2/lv2-check.sh: each layout's plug-in on a bus of its
# width (a 3rd-order field on 16), a tap panned to where it should sound, a
# parameter change heard and the saved session reloaded. One PASS or FAIL
# line per check. Both retry an Ardour run that crashes inside Ardour (its
# headless session does now and then, in save, export or close) and fail a
# check only when all five tries crash. How often it crashes changes from one
# batch of runs to the next (from none to most runs of the 12-channel
# session, with the same bundle), so a round whose only failures are such
# crashes is run again, up to three rounds; any other failure fails at once.
# Installs Ardour and what the check needs on first use.
# Usage: scripts/daw-check.sh [OUTDIR]     (default: build/ardour-check; the
# LV2 check's files in OUTDIR/lv2)
set -euo pipefail
source "$(dirname "$0")/common.sh"

OUT="${1:-$BUILD_DIR/ardour-check}"
TOOL="$ROOT/../shared/tools/ardour-check/ardour-check.sh"

[[ -x "$TOOL" ]] || { say "the DAW check needs $TOOL"; exit 1; }
[[ -d "$(bundle_path)" ]] || { say "no bundle at $(bundle_path): build first (scripts/setup.sh or scripts/test.sh)"; exit 1; }
[[ -d "$BUILD_DIR/lv2" ]] || { say "no LV2 plug-ins in $BUILD_DIR/lv2: build first (scripts/setup.sh or scripts/test.sh)"; exit 1; }
install_daw_check_packages

# rounds NAME OUTDIR CHECK...: runs CHECK, again while its only failures are
# Ardour crashing in every try of a run, up to three rounds; its status.
rounds() {
    local name=$1 dir=$2 round status report="$BUILD_DIR/daw-check-$1.out"
    shift 2
    for round in 1 2 3; do
        status=0
        "$@" | tee "$report" || status=$?
        (( status == 0 )) && break
        if grep '^FAIL' "$report" | grep -qv 'crashed in every try'; then
            break
        fi
        (( round < 3 )) || break
        rm -rf "$dir/round$round-logs" && cp -a "$dir/logs" "$dir/round$round-logs"
        say "$name round $round: Ardour crashed in every try of a run (its logs kept in $dir/round$round-logs); running the check again"
    done
    return "$status"
}

started=$SECONDS
say "running the VST3 bundle in Ardour; logs, sessions and renders in $OUT"
vst3=0
rounds vst3 "$OUT" "$TOOL" "$(bundle_path)" "$OUT" || vst3=$?
say "the VST3 check took $((SECONDS - started)) s"

lv2_started=$SECONDS
# The LV2 check takes its impulse generator and export preset from the same tool.
export ARDOUR_CHECK_DIR="$(dirname "$TOOL")"
say "running the LV2 plug-ins in Ardour; logs, sessions and renders in $OUT/lv2"
lv2=0
rounds lv2 "$OUT/lv2" "$ROOT/scripts/ardour-lv2/lv2-check.sh" "$BUILD_DIR/lv2" "$OUT/lv2" || lv2=$?
say "the LV2 check took $((SECONDS - lv2_started)) s; the DAW check $((SECONDS - started)) s"
(( vst3 == 0 && lv2 == 0 ))
