#!/usr/bin/env bash
# Builds everything and runs every test: the engine's unit tests, the
# processor's tests, and the tests that load the built bundle as a host does.
# Usage: scripts/test.sh [--soak]
#   --soak  the random-parameter soak plays ten minutes of audio per mode and
#           layout instead of 20 s (ORVANE_SOAK=<seconds> sets any length).
set -euo pipefail
source "$(dirname "$0")/common.sh"

case "${1:-}" in
    --soak) export ORVANE_SOAK=600 ;;
    "") ;;
    *) say "usage: scripts/test.sh [--soak]"; exit 2 ;;
esac

install_packages
configure
say "building"
cmake --build "$BUILD_DIR"
say "running the tests"
with_display ctest --test-dir "$BUILD_DIR" --output-on-failure -j2
