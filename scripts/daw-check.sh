#!/usr/bin/env bash
# Runs the built bundle in a real DAW: Debian's Ardour 7, driven headless by
# the shared ardour-check tool (../shared/tools/ardour-check beside the
# clone), which scans the bundle, renders an impulse through it on buses of
# 1, 2, 6, 8, 10 and 12 channels, changes parameters and reloads the saved
# session. One PASS or FAIL line per check. The tool retries an Ardour run
# that crashes inside Ardour (its headless session does now and then, in
# save, export or close) and fails a check only when all five tries crash.
# How often it crashes changes from one batch of runs to the next (from none
# to most runs of the 12-channel session, with the same bundle), so a round
# whose only failures are such crashes is run again, up to three rounds; any
# other failure fails at once.
# Installs Ardour and what the check needs on first use.
# Usage: scripts/daw-check.sh [OUTDIR]     (default: build/ardour-check)
set -euo pipefail
source "$(dirname "$0")/common.sh"

OUT="${1:-$BUILD_DIR/ardour-check}"
TOOL="$ROOT/../shared/tools/ardour-check/ardour-check.sh"

[[ -x "$TOOL" ]] || { say "the DAW check needs $TOOL"; exit 1; }
[[ -d "$(bundle_path)" ]] || { say "no bundle at $(bundle_path): build first (scripts/setup.sh or scripts/test.sh)"; exit 1; }
install_daw_check_packages

say "running the bundle in Ardour; logs, sessions and renders in $OUT"
started=$SECONDS
for round in 1 2 3; do
    status=0
    "$TOOL" "$(bundle_path)" "$OUT" | tee "$BUILD_DIR/daw-check.out" || status=$?
    (( status == 0 )) && break
    # Only Ardour crashing in every try of some run is worth another round.
    if grep '^FAIL' "$BUILD_DIR/daw-check.out" | grep -qv 'crashed in every try'; then
        break
    fi
    (( round < 3 )) || break
    rm -rf "$OUT/round$round-logs" && cp -a "$OUT/logs" "$OUT/round$round-logs"
    say "round $round: Ardour crashed in every try of a run (its logs kept in $OUT/round$round-logs); running the check again"
done
say "the DAW check took $((SECONDS - started)) s"
exit "$status"
