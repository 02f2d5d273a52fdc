#!/usr/bin/env bash
# Fuzzes the state loader with libFuzzer and the address and undefined
# behaviour sanitizers, for a bounded time. Built with clang 14, which
# compiles JUCE 8.0.6 as shipped.
# Usage: scripts/fuzz.sh [seconds]
set -euo pipefail
source "$(dirname "$0")/common.sh"

SECONDS_TO_RUN="${1:-60}"
FUZZ_DIR="${ORVANE_FUZZ_BUILD_DIR:-$ROOT/build-fuzz}"

install_packages
juce=$(juce_dir)
say "configuring the fuzz build in $FUZZ_DIR"
cmake -S "$ROOT" -B "$FUZZ_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14 \
    -DJUCE_DIR="$juce" -DORVANE_FUZZ=ON -DORVANE_BUILD_TESTS=OFF -DORVANE_BUILD_BENCH=OFF >/dev/null
say "building state_fuzzer"
cmake --build "$FUZZ_DIR" --target state_fuzzer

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
}
for name, data in seeds.items():
    open(os.path.join(out, name), 'wb').write(data)
PY

say "fuzzing for $SECONDS_TO_RUN s"
ASAN_OPTIONS=detect_leaks=0 "$FUZZ_DIR/tests/fuzz/state_fuzzer" -max_total_time="$SECONDS_TO_RUN" \
    -max_len=8192 -timeout=10 -rss_limit_mb=4096 -print_final_stats=1 "$corpus"
