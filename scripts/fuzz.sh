#!/usr/bin/env bash
# Fuzzes the plug-in with libFuzzer under AddressSanitizer and
# UndefinedBehaviorSanitizer, for a bounded time each:
#   state_fuzzer  the state loader, given damaged saved states;
#   host_fuzzer   the built bundle driven as a misbehaving host would drive
#                 it, through its VST3 component and audio processor;
#   heads_fuzzer  the loader of a listener's own head, given damaged SOFA
#                 files (half the time, after the state fuzzer on its core);
#   osc_fuzzer    the head tracker's reading of OSC packets, through the
#                 framework's own parser, given arbitrary packets.
# All are built in the AddressSanitizer build of scripts/sanitize.sh and
# share it. The host and OSC fuzzers start from the corpora kept in
# tests/fuzz/corpus, the heads fuzzer from Debian's KEMAR SOFA file and
# damaged copies of it; what they find beyond that stays in the build
# directory.
# Usage: scripts/fuzz.sh [seconds per fuzzer]
set -euo pipefail
source "$(dirname "$0")/common.sh"

SECONDS_TO_RUN="${1:-60}"
FUZZ_DIR="$ASAN_BUILD_DIR"

install_packages
say "configuring the fuzzers in the AddressSanitizer build ($FUZZ_DIR)"
configure_address_build
say "building state_fuzzer, host_fuzzer, heads_fuzzer and osc_fuzzer"
ASAN_OPTIONS=detect_leaks=0 cmake --build "$FUZZ_DIR" --target state_fuzzer host_fuzzer heads_fuzzer osc_fuzzer >"$FUZZ_DIR/fuzz-build.log" 2>&1 \
    || { tail -n 60 "$FUZZ_DIR/fuzz-build.log" >&2; say "build failed (log: $FUZZ_DIR/fuzz-build.log)"; exit 1; }

# Seeds: a real saved block and a few damaged ones, some with a head; the
# fuzzer mutates from there.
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

# States with a head of the listener's own, sound and damaged, so the
# fuzzer starts inside the head's checks: floats in the framework's base64
# (the byte count, a dot, six bits a character from the lowest up).
TABLE = '.ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+'
def base64(data, declared=None):
    bits = int.from_bytes(data, 'little')
    chars = ''.join(TABLE[(bits >> (6 * i)) & 63] for i in range((len(data) * 8 + 5) // 6))
    return '%d.%s' % (len(data) if declared is None else declared, chars)
def floats(values):
    return struct.pack('<%df' % len(values), *values)
def head_state(length=8, delays_added=0.0, declared_length=None, declared_taps=None):
    taps, delays = [], []
    for speaker in range(12):
        for ear in range(2):
            lfe = speaker == 3  # silent: the 7.1.4 LFE is not filtered
            taps += [0.0] * length if lfe else [0.9, -0.3, 0.1] + [0.0] * (length - 3)
            delays.append(0.0 if lfe else 1.0 + speaker + 10.0 * ear + (delays_added if ear else 0.0))
    head = '<HEAD name="seed.sofa" rate="48000.0" length="%s" taps="%s" delays="%s"/>' % (
        length if declared_length is None else declared_length, base64(floats(taps), declared_taps),
        base64(floats(delays)))
    return block(xml.replace('</PARAMETERS>', head + '</PARAMETERS>'))
seeds.update({
    'head': head_state(),
    'head-late-3e9': head_state(delays_added=3e9),
    'head-late-1e9': head_state(delays_added=1e9),
    'head-late-1e7': head_state(delays_added=1e7),
    'head-early': head_state(delays_added=-50.0),
    'head-length-past-taps': head_state(declared_length=64),
    'head-length-13': head_state(length=13),
    'head-taps-negative-size': head_state(declared_taps=-1),
    'head-taps-huge-size': head_state(declared_taps=2000000000),
})
for name, data in seeds.items():
    open(os.path.join(out, name), 'wb').write(data)
PY

# Seeds for the heads: the KEMAR measurements as Debian's libmysofa1 ships
# them, copies cut short (some with the container's header mended to say so,
# so libmysofa reads on past what is there), copies with a byte flipped, and
# the copies the reader's tests read (tests/heads/sofa_variants.py).
heads_seeds="$FUZZ_DIR/heads-seeds"
mkdir -p "$heads_seeds"
/usr/bin/python3 - "$heads_seeds" /usr/share/libmysofa/MIT_KEMAR_normal_pinna.sofa <<'PY'
import os, struct, sys
out, path = sys.argv[1], sys.argv[2]
data = open(path, 'rb').read()
def mended(cut):
    # The superblock (version 0, 8-byte addresses) holds the file's end at 40.
    b = bytearray(cut)
    b[40:48] = struct.pack('<Q', len(cut))
    return bytes(b)
seeds = {'kemar': data}
for n in (1024, 65536, len(data) // 2, len(data) - 1):
    seeds['cut-%d' % n] = data[:n]
    seeds['cut-mended-%d' % n] = mended(data[:n])
for at in (100, 800, 2000, 5000, 20000, 200000, len(data) - 100):
    b = bytearray(data)
    b[at] ^= 0xff
    seeds['flipped-%d' % at] = bytes(b)
for name, b in seeds.items():
    open(os.path.join(out, name), 'wb').write(b)
PY
# And the same file written the other ways the format allows, and with
# delays no head has (late, negative, both ears of one measurement late).
variants="$FUZZ_DIR/heads-variants"
/usr/bin/python3 "$ROOT/tests/heads/sofa_variants.py" /usr/share/libmysofa/MIT_KEMAR_normal_pinna.sofa "$variants"
for variant in "$variants"/*.sofa; do
    cp "$variant" "$heads_seeds/variant-$(basename "$variant" .sofa)"
done

export ASAN_OPTIONS="detect_leaks=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"

# The state, host and OSC fuzzers run side by side, each on a core of its
# own for the whole time, then the heads fuzzer on the state fuzzer's core for
# half as long (its inputs are mostly refused within a millisecond, and
# 30 s run it ten thousand times over); each writes its log to the build
# directory; the logs are shown once all have finished.
host_corpus="$FUZZ_DIR/host-corpus"
heads_corpus="$FUZZ_DIR/heads-corpus"
osc_corpus="$FUZZ_DIR/osc-corpus"
HEADS_SECONDS=$(((SECONDS_TO_RUN + 1) / 2))
mkdir -p "$host_corpus" "$heads_corpus" "$osc_corpus"
rm -f "$FUZZ_DIR/heads-fuzzer.status"
pids=()
trap 'kill "${pids[@]}" 2>/dev/null || true' EXIT
say "fuzzing the state loader, the bundle as a misbehaving host and the head tracker's OSC reading, $SECONDS_TO_RUN s each, side by side, then the heads' loader for $HEADS_SECONDS s"
(
    state_status=0
    "$FUZZ_DIR/tests/fuzz/state_fuzzer" -max_total_time="$SECONDS_TO_RUN" \
        -max_len=8192 -timeout=10 -rss_limit_mb=4096 -print_final_stats=1 "$corpus" \
        >"$FUZZ_DIR/state-fuzzer.log" 2>&1 || state_status=$?
    heads_status=0
    "$FUZZ_DIR/tests/fuzz/heads_fuzzer" -max_total_time="$HEADS_SECONDS" -artifact_prefix="$FUZZ_DIR/" \
        -max_len=1200000 -timeout=30 -rss_limit_mb=4096 -print_final_stats=1 "$heads_corpus" "$heads_seeds" \
        >"$FUZZ_DIR/heads-fuzzer.log" 2>&1 || heads_status=$?
    echo "$heads_status" >"$FUZZ_DIR/heads-fuzzer.status"
    exit "$state_status"
) &
pids+=($!)
with_display "$FUZZ_DIR/tests/fuzz/host_fuzzer" -max_total_time="$SECONDS_TO_RUN" \
    -max_len=4096 -timeout=20 -rss_limit_mb=6144 -print_final_stats=1 "$host_corpus" "$ROOT/tests/fuzz/corpus/host" \
    >"$FUZZ_DIR/host-fuzzer.log" 2>&1 &
pids+=($!)
# A packet is at most 64 KiB on the socket; trackers send a few dozen bytes.
"$FUZZ_DIR/tests/fuzz/osc_fuzzer" -max_total_time="$SECONDS_TO_RUN" -artifact_prefix="$FUZZ_DIR/" \
    -max_len=4096 -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 "$osc_corpus" "$ROOT/tests/fuzz/corpus/osc" \
    >"$FUZZ_DIR/osc-fuzzer.log" 2>&1 &
pids+=($!)
state_status=0 host_status=0 osc_status=0
wait "${pids[0]}" || state_status=$?
wait "${pids[1]}" || host_status=$?
wait "${pids[2]}" || osc_status=$?
pids=()

say "the state loader's run ($FUZZ_DIR/state-fuzzer.log)"
cat "$FUZZ_DIR/state-fuzzer.log" >&2
say "the bundle's run as a misbehaving host ($FUZZ_DIR/host-fuzzer.log)"
cat "$FUZZ_DIR/host-fuzzer.log" >&2
say "the heads' loader's run ($FUZZ_DIR/heads-fuzzer.log)"
cat "$FUZZ_DIR/heads-fuzzer.log" >&2
say "the head tracker's OSC run ($FUZZ_DIR/osc-fuzzer.log)"
cat "$FUZZ_DIR/osc-fuzzer.log" >&2
heads_status=$(cat "$FUZZ_DIR/heads-fuzzer.status" 2>/dev/null || echo 1)
((state_status == 0)) || say "the state fuzzer failed (exit status $state_status)"
((host_status == 0)) || say "the host fuzzer failed (exit status $host_status)"
((heads_status == 0)) || say "the heads fuzzer failed (exit status $heads_status)"
((osc_status == 0)) || say "the OSC fuzzer failed (exit status $osc_status)"
((state_status == 0 && host_status == 0 && heads_status == 0 && osc_status == 0))
