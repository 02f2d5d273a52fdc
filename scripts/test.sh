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
with_display ctest --test-dir "$BUILD_DIR" --output-on-failure -j2
