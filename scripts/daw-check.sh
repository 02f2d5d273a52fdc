#!/usr/bin/env bash
# Runs the built bundle in a real DAW: Debian's Ardour 7, driven headless by
# the shared ardour-check tool (../shared/tools/ardour-check beside the
# clone), which scans the bundle, renders an impulse through it on buses of
# 1, 2, 6, 8, 10 and 12 channels, changes parameters and reloads the saved
# session. One PASS or FAIL line per check. The tool retries an Ardour run
# that crashes inside Ardour (its headless session does now and then, in
# save, export or close) and fails a check only when all five tries crash.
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
status=0
"$TOOL" "$(bundle_path)" "$OUT" || status=$?
say "the DAW check took $((SECONDS - started)) s"
exit "$status"
