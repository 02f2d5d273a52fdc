#!/usr/bin/env bash
# The engine under clang 22's sanitizers, each in its own build directory:
#   asan   the engine's unit tests with AddressSanitizer and
#          UndefinedBehaviorSanitizer (any report fails the run);
#   rtsan  the engine's block path (setSettings and process, every mode and
#          layout, settings thrown around every block) with RealtimeSanitizer,
#          which stops on any allocation, lock or system call in it; first a
#          self-check that a deliberate allocation there is caught.
# Usage: scripts/sanitize.sh [asan|rtsan|all]    (default: all)
# Build directories: $ORVANE_SANITIZE_DIR (default build-sanitize)/{asan,rtsan}.
set -euo pipefail
source "$(dirname "$0")/common.sh"

WHAT="${1:-all}"
OUT="${ORVANE_SANITIZE_DIR:-$ROOT/build-sanitize}"
CC=clang-22
CXX=clang++-22
command -v "$CXX" >/dev/null || { say "$CXX missing: install clang-22 and libclang-rt-22-dev (scripts/setup.sh)"; exit 1; }

run_asan() {
    local dir="$OUT/asan"
    local flags="-fsanitize=address,undefined,float-divide-by-zero -fno-sanitize-recover=all -fno-omit-frame-pointer"
    say "engine tests with AddressSanitizer and UndefinedBehaviorSanitizer ($dir)"
    cmake -S "$ROOT" -B "$dir" -G Ninja \
        -DORVANE_ENGINE_ONLY=ON -DORVANE_BUILD_BENCH=OFF \
        -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DCMAKE_C_COMPILER="$CC" -DCMAKE_CXX_COMPILER="$CXX" \
        -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" \
        -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined,float-divide-by-zero" >/dev/null
    cmake --build "$dir" --target engine_tests >"$dir/build.log" 2>&1 \
        || { tail -n 60 "$dir/build.log" >&2; say "build failed (log: $dir/build.log)"; exit 1; }
    ASAN_OPTIONS="detect_leaks=1:detect_stack_use_after_return=1:strict_string_checks=1" \
    UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1" \
        "$dir/tests/engine/engine_tests" --gtest_brief=1
}

run_rtsan() {
    local dir="$OUT/rtsan"
    mkdir -p "$dir"
    say "engine block path with RealtimeSanitizer ($dir)"
    # Compiled directly: one check program and the engine's sources.
    # -Wno-function-effects: the check's one nonblocking function calls the
    # engine, whose functions carry no attribute; the sanitizer checks at run
    # time what the compiler cannot prove.
    "$CXX" -std=c++17 -O1 -g -fno-omit-frame-pointer -fsanitize=realtime -Wno-function-effects \
        -I"$ROOT/source/engine" "$ROOT"/source/engine/*.cpp "$ROOT/tests/engine/EngineRealtimeCheck.cpp" \
        -o "$dir/engine_realtime_check"
    if RTSAN_OPTIONS="halt_on_error=1:print_stats_on_exit=0" "$dir/engine_realtime_check" --self-check \
        >"$dir/self-check.log" 2>&1; then
        say "RealtimeSanitizer missed a deliberate allocation: the check proves nothing"
        exit 1
    fi
    grep -q "ERROR: RealtimeSanitizer" "$dir/self-check.log" \
        || { cat "$dir/self-check.log" >&2; say "the self-check failed for another reason"; exit 1; }
    RTSAN_OPTIONS="halt_on_error=1" "$dir/engine_realtime_check"
}

case "$WHAT" in
    asan) run_asan ;;
    rtsan) run_rtsan ;;
    all) run_asan; run_rtsan ;;
    *) say "usage: scripts/sanitize.sh [asan|rtsan|all]"; exit 2 ;;
esac
say "sanitizers: nothing reported"
