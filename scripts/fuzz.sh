#!/usr/bin/env bash
# Fuzzes the plug-in with libFuzzer under AddressSanitizer and
# UndefinedBehaviorSanitizer, for a bounded time each:
#   state_fuzzer  the state loader, given damaged saved states;
#   host_fuzzer   the built bundle driven as a misbehaving host would drive
#                 it, through its VST3 component and audio processor.
# Both are built in the AddressSanitizer build of scripts/sanitize.sh and
# share it. The host fuzzer starts from the corpus kept in tests/fuzz/corpus;
# what it finds beyond that stays in the build directory.
# Usage: scripts/fuzz.sh [seconds per fuzzer]
set -euo pipefail
source "$(dirname "$0")/common.sh"

SECONDS_TO_RUN="${1:-60}"
FUZZ_DIR="$ASAN_BUILD_DIR"

install_packages
say "configuring the fuzzers in the AddressSanitizer build ($FUZZ_DIR)"
configure_address_build
say "building state_fuzzer and host_fuzzer"
ASAN_OPTIONS=detect_leaks=0 cmake --build "$FUZZ_DIR" --target state_fuzzer host_fuzzer >"$FUZZ_DIR/fuzz-build.log" 2>&1 \
    || { tail -n 60 "$FUZZ_DIR/fuzz-build.log" >&2; say "build failed (log: $FUZZ_DIR/fuzz-build.log)"; exit 1; }

# Seeds: a real saved block and a few damaged ones; the fuzzer mutates from there.
corpus="$FUZZ_DIR/state-corpus"
mkdir -p "$corpus"
/usr/bin/python3 - "$corpus" <<'PY'
import struct, sys, os
out = sys.argv[1]
def block(text, length=None, magic=0x21324356):
    data = text.encode()
    n = len(data) if length is None else length
    return struct.pack('<Ii', magic, n) + data + b'\0'
xml = ('<?xml version="1.0" encoding="UTF-8"?><PARAMETERS uiExpanded="1">'
       '<PARAM id="dryWet" value="50.0"/><PARAM id="mode" value="2.0"/><PARAM id="particleCount" value="100.0"/>'
       '<AB active="1"><SLOT index="0" valid="1" dryWet="0.25" ch1Time="0.5"/>'
       '<SLOT index="1" valid="1" mode="1.0" particleFeedback="1.0"/></AB></PARAMETERS>')
seeds = {
    'valid': block(xml),
    'short': block(xml)[:8],
    'zero-length': block(xml, 0),
    'negative': block(xml, -1),
    'oversized': block(xml, 1 << 30),
    'other-root': block('<OTHER/>'),
    'malformed-utf8': block('<?xml version="1.0" encoding="UTF-8' + '\xff' * 40 + '"?><PARAMETERS>', 1 << 30)
        .replace(b'\xc3\xbf', b'\xff'),
    'truncated-sequence': block('<PARAMETERS><AB><SLOT dryWet="0.25"/></AB></PA\xe6AMETERS>')
        .replace(b'\xc3\xa6', b'\xe6'),
    'text-after-instruction': block('<PARAMETERS><?x?>text<PARAM id="dryWet" value="50.0"/></PARAMETERS>'),
}
for name, data in seeds.items():
    open(os.path.join(out, name), 'wb').write(data)
PY

export ASAN_OPTIONS="detect_leaks=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"

# The two fuzzers run side by side, each on a core of its own for the whole
# time, and each writes its log to the build directory; the logs are shown
# once both have finished.
host_corpus="$FUZZ_DIR/host-corpus"
mkdir -p "$host_corpus"
pids=()
trap 'kill "${pids[@]}" 2>/dev/null || true' EXIT
say "fuzzing the state loader and the bundle as a misbehaving host, $SECONDS_TO_RUN s each, side by side"
"$FUZZ_DIR/tests/fuzz/state_fuzzer" -max_total_time="$SECONDS_TO_RUN" \
    -max_len=8192 -timeout=10 -rss_limit_mb=4096 -print_final_stats=1 "$corpus" \
    >"$FUZZ_DIR/state-fuzzer.log" 2>&1 &
pids+=($!)
with_display "$FUZZ_DIR/tests/fuzz/host_fuzzer" -max_total_time="$SECONDS_TO_RUN" \
    -max_len=4096 -timeout=20 -rss_limit_mb=6144 -print_final_stats=1 "$host_corpus" "$ROOT/tests/fuzz/corpus/host" \
    >"$FUZZ_DIR/host-fuzzer.log" 2>&1 &
pids+=($!)
state_status=0 host_status=0
wait "${pids[0]}" || state_status=$?
wait "${pids[1]}" || host_status=$?
pids=()

say "the state loader's run ($FUZZ_DIR/state-fuzzer.log)"
cat "$FUZZ_DIR/state-fuzzer.log" >&2
say "the bundle's run as a misbehaving host ($FUZZ_DIR/host-fuzzer.log)"
cat "$FUZZ_DIR/host-fuzzer.log" >&2
((state_status == 0)) || say "the state fuzzer failed (exit status $state_status)"
((host_status == 0)) || say "the host fuzzer failed (exit status $host_status)"
((state_status == 0 && host_status == 0))
