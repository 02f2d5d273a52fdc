#!/usr/bin/env bash
# Builds and runs every benchmark: the engine per mode, layout and block size
# (and silence after loud input), the per-block parameter snapshot, one paint
# of the editor's top view, and the built bundle's processBlock hosted through
# VST3. Extra arguments go to Google Benchmark, e.g.
# --benchmark_filter=particles100.
set -euo pipefail
source "$(dirname "$0")/common.sh"

install_packages
configure
cmake --build "$BUILD_DIR" --target engine_bench plugin_bench editor_bench hosted_bench
"$BUILD_DIR/bench/engine_bench" "$@"
"$BUILD_DIR/bench/plugin_bench" "$@"
"$BUILD_DIR/bench/editor_bench" "$@"
with_display "$BUILD_DIR/bench/hosted_bench" "$@"
