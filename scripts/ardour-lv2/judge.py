#!/usr/bin/env python3
"""Judges what session.lua printed and exported for the LV2 check. Stdlib only.

  judge.py pan LOG WAV AZIMUTH ELEVATION   one instance on the whole bus; a single
                                           wet tap sounds on the channels the
                                           speaker panner gives its direction,
                                           with the panner's gains, and nowhere else
  judge.py field LOG WAV AZIMUTH ELEVATION one instance on the whole bus; the tap's
                                           echo is the SN3D harmonics of its
                                           direction (AmbiX), within 1e-4 of W
  judge.py changed LOG WAV BASE_WAV MS WET the parameters set before the render are
                                           heard: the echo moved to MS ms and the
                                           mix is WET % of it (BASE_WAV: at 100 %)
  judge.py same LOG WAV BASE_WAV           the reloaded session renders BASE_WAV
  judge.py peaks WAV                       the first events of each channel

Prints one line of detail; exit status 0 = pass.
"""
import array, math, os, re, struct, sys

RATE = 48000
GAIN_TOL = 1e-4      # panner and harmonic gains, relative to the echo's level
SILENT = 1e-6        # relative to the loudest echo sample: a channel given nothing

# Where each port's speaker stands (azimuth, elevation in degrees; negative
# azimuth to the left), by the port names the plug-in gives; the LFE is not a
# speaker the panner knows.
SPEAKERS = {
    "M": (0, 0), "L": (-30, 0), "R": (30, 0), "C": (0, 0),
    "Ls": (-110, 0), "Rs": (110, 0), "Lss": (-100, 0), "Rss": (100, 0),
    "Lrs": (-150, 0), "Rrs": (150, 0), "Lts": (-90, 45), "Rts": (90, 45),
    "Ltf": (-45, 45), "Rtf": (45, 45), "Ltr": (-135, 45), "Rtr": (135, 45),
}


def wrap180(x):
    return math.fmod(math.fmod(x + 180, 360) + 360, 360) - 180


def ring_pan(ring, azimuth):
    """Pairwise constant-power gains around a ring of (name, azimuth) sorted by azimuth."""
    if len(ring) == 1:
        return {ring[0][0]: 1.0}
    s = wrap180(azimuth)
    for i, (a, az_a) in enumerate(ring):
        b, az_b = ring[(i + 1) % len(ring)]
        span, rel = wrap180(az_b - az_a), wrap180(s - az_a)
        if abs(span) >= 1e-9 and -1e-9 <= rel / span <= 1.000000001:
            t = min(max(rel / span, 0.0), 1.0)
            return {a: math.cos(t * math.pi / 2), b: math.sin(t * math.pi / 2)}
    nearest = min(ring, key=lambda sp: abs(wrap180(s - sp[1])))
    return {nearest[0]: 1.0}


def directional_pan(names, azimuth, elevation):
    """The law of layouts with fewer than three ear-level speakers."""
    az, el = math.radians(azimuth), math.radians(elevation)
    gains, total = {}, 0.0
    for name in names:
        saz, sel = (math.radians(v) for v in SPEAKERS[name])
        dot = math.sin(saz) * math.cos(sel) * math.sin(az) * math.cos(el) + \
            math.cos(saz) * math.cos(sel) * math.cos(az) * math.cos(el) + math.sin(sel) * math.sin(el)
        if dot > 0:
            gains[name] = dot ** 4
            total += dot ** 8
    return gains if total >= 1e-12 else {names[0]: 1.0}


def panner_gains(names, azimuth, elevation):
    """Unit-power gains by port name the plug-in's panner gives a direction."""
    speakers = [n for n in names if n in SPEAKERS]
    ear = sorted(((n, SPEAKERS[n][0]) for n in speakers if SPEAKERS[n][1] <= 0.01), key=lambda sp: sp[1])
    height = sorted(((n, SPEAKERS[n][0]) for n in speakers if SPEAKERS[n][1] > 0.01), key=lambda sp: sp[1])
    if len(ear) < 3:
        gains = directional_pan(speakers, azimuth, elevation)
    else:
        gains = ring_pan(ear, azimuth)
        if height:
            first_height = next(SPEAKERS[n][1] for n in speakers if SPEAKERS[n][1] > 0.01)
            theta = min(max(elevation, 0) / max(first_height, 1), 1) * math.pi / 2
            mixed = {n: g * math.cos(theta) for n, g in gains.items()}
            for n, g in ring_pan(height, azimuth).items():
                mixed[n] = mixed.get(n, 0.0) + g * math.sin(theta)
            gains = mixed
    power = math.sqrt(sum(g * g for g in gains.values()))
    return {n: g / power for n, g in gains.items()} if power >= 1e-6 else gains


def sn3d(acn, azimuth, elevation):
    """AmbiX harmonic ACN of a direction in the plug-in's degrees (its azimuth
    counted the other way): SN3D, no Condon-Shortley phase."""
    l = math.isqrt(acn)
    m = acn - l * l - l
    a = abs(m)
    phi, x = math.radians(-azimuth), math.sin(math.radians(elevation))
    # associated Legendre P_l^a(x) by the upward recurrence in l
    p = math.prod(range(2 * a - 1, 0, -2)) * (1 - x * x) ** (a / 2)
    previous = 0.0
    for k in range(a + 1, l + 1):
        p, previous = ((2 * k - 1) * x * p - (k + a - 1) * previous) / (k - a), p
    norm = math.sqrt((1 if a == 0 else 2) * math.factorial(l - a) / math.factorial(l + a))
    return norm * p * (math.cos(a * phi) if m >= 0 else math.sin(a * phi))


def read_wav(path):
    """Channels of a 32-bit float WAV at RATE."""
    with open(path, "rb") as f:
        data = f.read()
    if data[:4] != b"RIFF" or data[8:12] != b"WAVE":
        raise ValueError(f"{os.path.basename(path)}: not a WAV file")
    pos, chans, body = 12, None, None
    while pos + 8 <= len(data):
        cid, size = data[pos:pos + 4], struct.unpack("<I", data[pos + 4:pos + 8])[0]
        chunk = data[pos + 8:pos + 8 + size]
        if cid == b"fmt ":
            tag, chans, rate, _, _, bits = struct.unpack("<HHIIHH", chunk[:16])
            if tag == 0xFFFE:  # WAVE_FORMAT_EXTENSIBLE: the sub-format's tag
                tag = struct.unpack("<H", chunk[24:26])[0]
            if (tag, bits, rate) != (3, 32, RATE):
                raise ValueError(f"{os.path.basename(path)}: not 32-bit float at {RATE} Hz")
        elif cid == b"data":
            body = array.array("f", chunk[: len(chunk) // 4 * 4])
        pos += 8 + size + (size & 1)
    if not chans or body is None:
        raise ValueError(f"{os.path.basename(path)}: no fmt or data chunk")
    return [body[c::chans] for c in range(chans)]


def events(x, threshold=1e-3, gap=48):
    """Peaks (sample, value) of the groups of samples at or above threshold."""
    out, last = [], None
    for i, v in enumerate(x):
        if abs(v) >= threshold:
            if last is None or i - last > gap:
                out.append((i, v))
            elif abs(v) > abs(out[-1][1]):
                out[-1] = (i, v)
            last = i
    return out


def log_info(path):
    """The KEY value lines of session.lua (the first of each key)."""
    if not os.path.exists(path):
        raise ValueError(f"no {os.path.basename(path)}: Ardour crashed in every try (see logs/*.crash*.log)")
    info = {}
    for line in open(path, errors="replace"):
        k, _, v = line.rstrip("\n").partition(" ")
        info.setdefault(k, v)
    if "ERROR" in info:
        raise ValueError("Ardour script: " + info["ERROR"])
    if not re.search(r"^export \S+ true$", open(path, errors="replace").read(), re.M):
        raise ValueError("export failed")
    return info


def bus_channels(info):
    """The port name each bus channel plays (from the instances' output maps),
    and what Ardour made of the plug-in."""
    names = info["outputs"].split(",")
    pins, width = int(info["pins"].split()[1]), int(info["bus"].split()[1])
    instances = int(info["instances"])
    played = {}
    out_map = info["instance"].split("out=")[1].split(",")
    for pin, channel in enumerate(out_map):
        if channel != "-":
            played[int(channel) - 1] = names[pin]
    how = f"{instances} instance{'s' if instances != 1 else ''} of {pins} in/{pins} out on a {width}-channel bus"
    whole = instances == 1 and pins == width and len(played) == width
    return [played.get(c, "?") for c in range(width)], whole, how


def echo_sample(chans, skip=(), start=0):
    """The sample where the echo peaks: the loudest sample from start on of the
    channels not skipped."""
    best = (0.0, None)
    for c, x in enumerate(chans):
        if c in skip:
            continue
        i = max(range(start, len(x)), key=lambda k: abs(x[k]))
        best = max(best, (abs(x[i]), i), key=lambda b: b[0])
    return best[1]


def impulse_sample(chans, names):
    """Where the impulse lies in the render: the LFE passes it through dry."""
    if "LFE" not in names:
        return None
    ev = events(chans[names.index("LFE")])
    return ev[0][0] if ev else None


def delay_text(at, impulse):
    return f"at sample {at}" if impulse is None else f"{(at - impulse) * 1000 / RATE:g} ms after the impulse"


def pan(log, wav, azimuth, elevation):
    info = log_info(log)
    names, whole, how = bus_channels(info)
    chans = read_wav(wav)
    if len(chans) != len(names):
        return False, f"{how}; the render has {len(chans)} channels"
    lfe = {names.index("LFE")} if "LFE" in names else set()
    at = echo_sample(chans, lfe)
    if at is None:
        return False, f"{how}; no echo"
    want = panner_gains(names, float(azimuth), float(elevation))
    values = [x[at] for x in chans]
    level = math.sqrt(sum(values[c] ** 2 for c in range(len(names)) if c not in lfe))
    ok, got = whole, []
    for c, name in enumerate(names):
        if c in lfe:
            continue
        g, w = values[c] / level, want.get(name, 0.0)
        good = abs(g - w) <= GAIN_TOL and (w > 0 or abs(values[c]) <= SILENT * level)
        # a single echo: nothing else on the channel but the echo
        peak = max(abs(v) for v in chans[c])
        good = good and peak <= abs(values[c]) + SILENT * level
        if abs(g) > 1e-9 or w > 0 or not good:
            got.append(f"{name} {g:.6f}" + ("" if w == 0 else f" (panner {w:.6f})") + ("" if good else "!"))
        ok = ok and good
    quiet = [n for c, n in enumerate(names) if c not in lfe and abs(values[c]) <= SILENT * level]
    return ok, f"{how} ({','.join(names)}); echo {delay_text(at, impulse_sample(chans, names))}, " \
        f"gains {'; '.join(got)}; silent: {','.join(quiet) or 'none'}"


def field(log, wav, azimuth, elevation):
    info = log_info(log)
    names, whole, how = bus_channels(info)
    chans = read_wav(wav)
    if [int(n.split()[-1]) for n in names] != list(range(len(names))) or len(chans) != len(names):
        return False, f"{how}; ports not in ACN order: {','.join(names)}"
    at = echo_sample(chans)
    w = chans[0][at]
    if abs(w) < 1e-3:
        return False, f"{how}; W is {w:.3g} at the echo"
    worst, text = 0.0, []
    for acn in range(len(chans)):
        g, want = chans[acn][at] / w, sn3d(acn, float(azimuth), float(elevation))
        worst = max(worst, abs(g - want))
        text.append(f"{g:.5f}")
    ok = whole and worst <= GAIN_TOL
    return ok, f"{how}; echo {delay_text(at, None)}, W {w:.4f}, ACN 0..{len(chans) - 1} / W: " \
        f"{' '.join(text)}; largest difference to SN3D {worst:.2g}"


def changed(log, wav, base_wav, ms, wet):
    info = log_info(log)
    names, whole, how = bus_channels(info)
    a, b = read_wav(base_wav), read_wav(wav)
    lfe = {names.index("LFE")}
    t_a, t_b = impulse_sample(a, names), impulse_sample(b, names)
    if None in (t_a, t_b):
        return False, "no impulse on the LFE"
    # past the dry impulse of the mix
    echo_a, echo_b = echo_sample(a, lfe, t_a + 48), echo_sample(b, lfe, t_b + 48)
    if None in (echo_a, echo_b):
        return False, "no impulse or no echo"
    wet, moved = float(wet) / 100, (echo_b - t_b) * 1000 / RATE
    # the echo at its new time is wet x the echo before; the dry impulse is (1 - wet) on every speaker
    worst = max(abs(y[echo_b] - wet * x[echo_a]) for c, (x, y) in enumerate(zip(a, b)) if c not in lfe)
    dry = [y[t_b] for c, y in enumerate(b) if c not in lfe]
    ok = whole and abs(moved - float(ms)) <= 1000 / RATE and worst < 1e-4 and \
        all(abs(d - (1 - wet)) < 1e-4 for d in dry)
    return ok, f"echo {moved:g} ms after the impulse (was {(echo_a - t_a) * 1000 / RATE:g}), " \
        f"{wet:g} x the echo before within {worst:.2g}; dry {min(dry):.4f}..{max(dry):.4f} on every speaker"


def same(log, wav, base_wav):
    info = log_info(log)
    names, whole, how = bus_channels(info)
    a, b = read_wav(base_wav), read_wav(wav)
    # exports may start a few samples apart: align on the impulse
    t_a, t_b = impulse_sample(a, names), impulse_sample(b, names)
    if t_a is None or t_b is None:
        return False, "no impulse on the LFE to align the renders on"
    diff = max(max(abs(p - q) for p, q in zip(x[t_a:], y[t_b:])) for x, y in zip(a, b))
    peak = max(max(abs(v) for v in x) for x in b)
    return whole and diff < 1e-6, f"{how}; largest sample difference to the render before saving {diff:.2g} " \
        f"(peak {peak:.3f})"


if __name__ == "__main__":
    cmd, args = sys.argv[1], sys.argv[2:]
    if cmd == "peaks":
        for c, x in enumerate(read_wav(args[0])):
            print(f"ch{c + 1}", " ".join(f"{i}:{v:.6f}" for i, v in events(x)[:6]))
        sys.exit(0)
    try:
        ok, detail = {"pan": pan, "field": field, "changed": changed, "same": same}[cmd](*args)
    except (OSError, ValueError, KeyError, IndexError) as e:
        ok, detail = False, str(e)
    print(detail)
    sys.exit(0 if ok else 1)
