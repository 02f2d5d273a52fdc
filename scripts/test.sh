#!/usr/bin/env bash
# Builds everything and runs every test: the engine's unit tests, the
# processor's tests, and the tests that load the built bundle as a host does.
set -euo pipefail
source "$(dirname "$0")/common.sh"

install_packages
configure
say "building"
cmake --build "$BUILD_DIR"
say "running the tests"
# Editor tests need a display; a private virtual one is started when none is set.
if [[ -z "${DISPLAY:-}" ]]; then
    xvfb-run -a -s "-screen 0 1600x1000x24" ctest --test-dir "$BUILD_DIR" --output-on-failure -j2
else
    ctest --test-dir "$BUILD_DIR" --output-on-failure -j2
fi
