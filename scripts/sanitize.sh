#!/usr/bin/env bash
# The plug-in under clang 22's sanitizers, each in its own build directory:
#   asan   every test (engine, processor, toolkit, editor, the bundle loaded
#          as a host loads it, renders) with AddressSanitizer and
#          UndefinedBehaviorSanitizer; any report fails the run;
#   rtsan  the engine's block path, then the processor's processBlock, with
#          RealtimeSanitizer, which stops on any allocation, lock or blocking
#          system call inside them, then the LV2 plug-ins' run() driven by a
#          minimal LV2 host, where only the framework client's known reports
#          pass (tests/lv2/framework-reports.awk); each program first shows
#          that a deliberate allocation is caught;
#   tsan   the audio, message and host threads running together (the
#          concurrency and editor lifecycle tests, the latter also with the
#          head tracker's receiver thread taking packets) with ThreadSanitizer.
# Usage: scripts/sanitize.sh [asan|rtsan|tsan|all]    (default: all)
# Build directories: $ORVANE_SANITIZE_DIR (default build-sanitize)/<sanitizer>.
set -euo pipefail
source "$(dirname "$0")/common.sh"

WHAT="${1:-all}"
OUT="${ORVANE_SANITIZE_DIR:-$ROOT/build-sanitize}"
CC=clang-22
CXX=clang++-22
SUPPRESSIONS="$ROOT/tests/sanitizers"

# Builds the given targets of the $1 build (configured by the caller).
build_targets() {
    local dir="$1"
    shift
    # Programs run during the build (the bundle's manifest helper) are
    # sanitized too; what they leave at exit is not the plug-in's.
    ASAN_OPTIONS=detect_leaks=0 cmake --build "$dir" --target "$@" >"$dir/build.log" 2>&1 \
        || { tail -n 60 "$dir/build.log" >&2; say "build failed (log: $dir/build.log)"; exit 1; }
}

run_asan() {
    say "every test with AddressSanitizer and UndefinedBehaviorSanitizer ($ASAN_BUILD_DIR)"
    configure_address_build
    build_targets "$ASAN_BUILD_DIR" all
    ASAN_OPTIONS="detect_leaks=1:detect_stack_use_after_return=1:strict_string_checks=1:suppressions=$SUPPRESSIONS/asan.supp" \
    LSAN_OPTIONS="suppressions=$SUPPRESSIONS/lsan.supp:print_suppressions=0" \
    UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1" \
        with_display ctest --test-dir "$ASAN_BUILD_DIR" --output-on-failure -j2
}

# A program that must be stopped by RealtimeSanitizer when given --self-check.
expect_stopped() {
    local log="$1"
    shift
    if RTSAN_OPTIONS="halt_on_error=1:print_stats_on_exit=0" "$@" --self-check >"$log" 2>&1; then
        say "RealtimeSanitizer missed a deliberate allocation in $1: the check proves nothing"
        exit 1
    fi
    grep -q "ERROR: RealtimeSanitizer" "$log" \
        || { cat "$log" >&2; say "the self-check of $1 failed for another reason"; exit 1; }
}

run_rtsan() {
    local dir="$OUT/realtime"
    say "engine block path and processor's processBlock with RealtimeSanitizer ($dir)"
    configure_sanitized realtime "$dir"
    build_targets "$dir" engine_realtime_check processor_realtime_check lv2_realtime_check

    local engine_check="$dir/tests/engine/engine_realtime_check"
    expect_stopped "$dir/engine-self-check.log" "$engine_check"
    RTSAN_OPTIONS="halt_on_error=1" "$engine_check"

    local check="$dir/tests/processor/processor_realtime_check"
    # The sanitizer watches only functions compiled as nonblocking: the audio
    # callback and the engine's entry points must carry the mark.
    local symbol listing="$dir/disassembly.txt"
    objdump -d -C --no-show-raw-insn "$check" >"$listing"
    for symbol in 'ZellwinOrvaneTavrineProcessor::processBlock(juce::AudioBuffer<float>&, juce::MidiBuffer&)' \
                  'orvane::DelayEngine::process(float* const*, int, int)' \
                  'orvane::DelayEngine::setSettings(orvane::EngineSettings const&)'; do
        awk -v s="<$symbol>:" 'index($0, s) { on = 1; next } on && /^$/ { exit } on' "$listing" \
            | grep '__rtsan_realtime_enter' >/dev/null \
            || { say "$symbol is not marked nonblocking in the sanitized build"; exit 1; }
    done
    expect_stopped "$dir/processor-self-check.log" "$check"
    RTSAN_OPTIONS="halt_on_error=1" "$check"

    # The LV2 plug-ins' run() through a host of our own. The framework's LV2
    # client takes the processor's callback lock around every block and the
    # parameters' listener locks for every patch:Set, and the first set of a
    # parameter grows a listener list, so the program runs to its end and
    # every report is read: one at a place that is not the client's known
    # ones, or reached through our code first, fails the step.
    local lv2_check="$dir/tests/lv2/lv2_realtime_check" lv2_log="$dir/lv2-check.log"
    expect_stopped "$dir/lv2-self-check.log" "$lv2_check"
    RTSAN_OPTIONS="halt_on_error=0:print_stats_on_exit=0" "$lv2_check" >"$lv2_log" 2>&1 \
        || { tail -n 60 "$lv2_log" >&2; say "the LV2 realtime check failed (log: $lv2_log)"; exit 1; }
    grep -q "plug-in and rate runs" "$lv2_log" \
        || { tail -n 60 "$lv2_log" >&2; say "the LV2 realtime check did not finish (log: $lv2_log)"; exit 1; }
    awk -f "$ROOT/tests/lv2/framework-reports.awk" "$lv2_log" \
        || { say "RealtimeSanitizer reported the LV2 plug-ins at a new place (log: $lv2_log)"; exit 1; }
}

run_tsan() {
    say "audio, message and host threads with ThreadSanitizer ($OUT/thread)"
    configure_sanitized thread "$OUT/thread"
    build_targets "$OUT/thread" editor_tests
    local tests="$OUT/thread/tests/editor/editor_tests" log="$OUT/thread/self-check.log"
    if TSAN_OPTIONS="halt_on_error=1" "$tests" --gtest_also_run_disabled_tests \
        --gtest_filter='SanitizerSelfCheck.*' >"$log" 2>&1 \
        || ! grep -q "WARNING: ThreadSanitizer: data race" "$log"; then
        cat "$log" >&2
        say "ThreadSanitizer missed a deliberate data race: the check proves nothing"
        exit 1
    fi
    TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:suppressions=$SUPPRESSIONS/tsan.supp" \
        with_display "$tests" --gtest_brief=1 \
            --gtest_filter='EditorTest.AudioUserAndHostThreadsRunTogether:EditorTest.OpeningAndClosingWhileAudioRunsIsSafe:EditorTest.OpeningAndClosingWhileTheTrackerReceivesIsSafe'
}

command -v "$CXX" >/dev/null || { say "$CXX missing: install clang-22 and libclang-rt-22-dev (scripts/setup.sh)"; exit 1; }
case "$WHAT" in
    asan) run_asan ;;
    rtsan) run_rtsan ;;
    tsan) run_tsan ;;
    all) run_rtsan; run_tsan; run_asan ;;
    *) say "usage: scripts/sanitize.sh [asan|rtsan|tsan|all]"; exit 2 ;;
esac
say "sanitizers: nothing reported"
