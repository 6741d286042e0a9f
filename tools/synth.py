"""A small software synthesiser for the game's sounds, standard library only.

Sounds are lists of float samples (mono, 22050 Hz). Instruments are functions that return one
note as a list; notes are mixed into a buffer with add(), which can wrap around the end so a
music loop's tails continue at its start. Effects (filters, echo, reverb) can also run
"circularly" for loops: they process the loop twice and keep the second pass, so the end of the
loop flows into its beginning without a click. Noise comes from random.Random with a fixed seed.

Used by make_sounds.py.
"""

import math
import random
import struct
import wave

SR = 22050
TAU = 2.0 * math.pi


def midi_hz(m):
    return 440.0 * 2.0 ** ((m - 69) / 12.0)


def silence(seconds):
    return [0.0] * int(round(seconds * SR))


def add(buf, note, start, gain=1.0, wrap=False):
    n = len(buf)
    start = int(start)
    if wrap:
        for i, v in enumerate(note):
            buf[(start + i) % n] += v * gain
    else:
        end = min(n, start + len(note))
        for i in range(max(0, start), end):
            buf[i] += note[i - start] * gain


# ----------------------------------------------------------------------------- envelopes


def env_adsr(n, a, d, s, r, hold=None):
    """Attack/decay/sustain/release in seconds; `hold` is when the release starts (default n - r)."""
    a_n, d_n, r_n = max(1, int(a * SR)), max(1, int(d * SR)), max(1, int(r * SR))
    rel_at = int(hold * SR) if hold is not None else max(a_n + d_n, n - r_n)
    out = [0.0] * n
    level = 0.0
    for i in range(n):
        if i < a_n:
            level = i / a_n
        elif i < a_n + d_n:
            level = 1.0 - (1.0 - s) * (i - a_n) / d_n
        elif i < rel_at:
            level = s
        else:
            k = (i - rel_at) / r_n
            level = s * (1.0 - k) if k < 1.0 else 0.0
        out[i] = level
    if rel_at < a_n + d_n:
        # released before the sustain: fade out from wherever it got to
        peak = out[min(rel_at, n - 1)] if n else 0.0
        for i in range(rel_at, n):
            k = (i - rel_at) / r_n
            out[i] = peak * (1.0 - k) if k < 1.0 else 0.0
    return out


def fade(x, fade_in=0.003, fade_out=0.01):
    """Short linear fades at both ends (keeps one-shot sounds click-free)."""
    n = len(x)
    fi, fo = int(fade_in * SR), int(fade_out * SR)
    for i in range(min(fi, n)):
        x[i] *= i / fi
    for i in range(min(fo, n)):
        x[n - 1 - i] *= i / fo
    return x


# ----------------------------------------------------------------------------- oscillators


def _blep(t, dt):
    if t < dt:
        t /= dt
        return t + t - t * t - 1.0
    if t > 1.0 - dt:
        t = (t - 1.0) / dt
        return t * t + t + t + 1.0
    return 0.0


def pulse(freq, n, duty=0.5, vib=0.0, vib_rate=5.5, vib_delay=0.0, glide_from=None, glide_time=0.05):
    """A band-limited pulse wave (polyBLEP), with optional vibrato and a glide into the note."""
    out = [0.0] * n
    ph = 0.0
    for i in range(n):
        t = i / SR
        f = freq
        if glide_from is not None and t < glide_time:
            k = t / glide_time
            f = glide_from * (freq / glide_from) ** k
        if vib and t > vib_delay:
            f *= 1.0 + vib * math.sin(TAU * vib_rate * (t - vib_delay))
        dt = f / SR
        v = 1.0 if ph < duty else -1.0
        v += _blep(ph, dt)
        v -= _blep((ph + 1.0 - duty) % 1.0, dt)
        out[i] = v
        ph += dt
        if ph >= 1.0:
            ph -= 1.0
    return out


def saw(freq, n, detune=0.0):
    out = [0.0] * n
    phs = [0.0, 0.33]
    fs = [freq, freq * (1.0 + detune)] if detune else [freq]
    for i in range(n):
        v = 0.0
        for k, f in enumerate(fs):
            dt = f / SR
            ph = phs[k]
            v += 2.0 * ph - 1.0 - _blep(ph, dt)
            ph += dt
            if ph >= 1.0:
                ph -= 1.0
            phs[k] = ph
        out[i] = v / len(fs)
    return out


def partials(freq, n, parts, vib=0.0, vib_rate=5.0):
    """Additive tone: parts = [(ratio, amplitude, decay per second), ...]; partials above
    the Nyquist limit are left out."""
    out = [0.0] * n
    parts = [(r, a, d) for r, a, d in parts if freq * r < SR * 0.45]
    for r, a, d in parts:
        w = TAU * freq * r / SR
        k = math.exp(-d / SR) if d else 1.0
        amp = a
        if vib:
            for i in range(n):
                out[i] += amp * math.sin(w * i + vib * r * freq / vib_rate * math.sin(TAU * vib_rate * i / SR))
                amp *= k
        else:
            for i in range(n):
                out[i] += amp * math.sin(w * i)
                amp *= k
    return out


def noise(n, rnd):
    return [rnd.uniform(-1.0, 1.0) for _ in range(n)]


def mul(a, b):
    return [x * y for x, y in zip(a, b)]


def scale(a, g):
    return [x * g for x in a]


def mix(*tracks):
    n = max(len(t) for t in tracks)
    out = [0.0] * n
    for t in tracks:
        for i, v in enumerate(t):
            out[i] += v
    return out


# ----------------------------------------------------------------------------- filters


def lowpass(x, fc, circular=False):
    a = 1.0 - math.exp(-TAU * fc / SR)
    y = 0.0
    out = [0.0] * len(x)
    for _ in range(2 if circular else 1):
        for i, v in enumerate(x):
            y += a * (v - y)
            out[i] = y
    return out


def highpass(x, fc, circular=False):
    lp = lowpass(x, fc, circular)
    return [v - l for v, l in zip(x, lp)]


def svf(x, fc, q=0.7, mode="band", fc_end=None):
    """State-variable filter (low, band or high), cutoff optionally swept to fc_end."""
    low = band = 0.0
    out = [0.0] * len(x)
    n = len(x)
    damp = 1.0 / q
    for i, v in enumerate(x):
        f = fc if fc_end is None else fc * (fc_end / fc) ** (i / max(1, n - 1))
        g = 2.0 * math.sin(math.pi * min(f, SR * 0.2) / SR)
        if g * (g + 2.0 * damp) > 3.5:
            # this filter blows up past that point: clamp the cutoff instead
            g = -damp + math.sqrt(damp * damp + 3.5)
        low += g * band
        high = v - low - damp * band
        band += g * high
        out[i] = low if mode == "low" else (band if mode == "band" else high)
    return out


def echo(x, delay, feedback, mix_=0.3, circular=False, tail=0.0):
    """A feedback delay; `tail` seconds are added at the end for one-shot sounds."""
    d = int(delay * SR)
    src = list(x) + [0.0] * (0 if circular else int(tail * SR))
    n = len(src)
    line = [0.0] * n
    for _ in range(2 if circular else 1):
        for i in range(n):
            j = i - d
            if j < 0 and not circular:
                prev = 0.0
            else:
                prev = line[j % n]
            line[i] = src[i] + prev * feedback
    return [s + (l - s) * mix_ for s, l in zip(src, line)]


def reverb(x, room=0.78, damp=0.3, wet=0.25, circular=False, tail=0.0):
    """A small Schroeder reverb (four combs, two allpasses)."""
    src = list(x) + [0.0] * (0 if circular else int(tail * SR))
    n = len(src)
    combs = [1116, 1188, 1277, 1356]
    combs = [int(c * SR / 44100) for c in combs]
    acc = [0.0] * n
    for d in combs:
        line = [0.0] * d
        pos = 0
        filt = 0.0
        passes = 2 if circular else 1
        for p in range(passes):
            for i in range(n):
                out = line[pos]
                filt = out * (1.0 - damp) + filt * damp
                line[pos] = src[i] + filt * room
                pos += 1
                if pos == d:
                    pos = 0
                if p == passes - 1:
                    acc[i] += out
    for d in (int(556 * SR / 44100), int(225 * SR / 44100)):
        line = [0.0] * d
        pos = 0
        res = [0.0] * n
        passes = 2 if circular else 1
        for p in range(passes):
            for i in range(n):
                b = line[pos]
                v = acc[i]
                o = -v + b
                line[pos] = v + b * 0.5
                pos += 1
                if pos == d:
                    pos = 0
                res[i] = o
        acc = res
    return [s + a * wet * 0.25 for s, a in zip(src, acc)]


# ----------------------------------------------------------------------------- output


def normalise(x, peak_db=-3.0):
    peak = max(1e-9, max(abs(v) for v in x))
    g = 10.0 ** (peak_db / 20.0) / peak
    return [v * g for v in x]


def write_wav(path, x):
    frames = bytearray()
    for v in x:
        s = int(round(v * 32767.0))
        if s > 32767:
            s = 32767
        elif s < -32768:
            s = -32768
        frames += struct.pack("<h", s)
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(SR)
        w.writeframes(bytes(frames))


# ----------------------------------------------------------------------------- instruments
# Each returns a list of samples for one note: (frequency, length in seconds, velocity 0..1).


def music_box(f, dur, vel=1.0):
    n = int((dur + 0.9) * SR)
    t = partials(f, n, [(1.0, 1.0, 3.2), (2.0, 0.35, 6.0), (3.0, 0.12, 9.0), (4.07, 0.18, 12.0), (6.3, 0.06, 20.0)])
    click = int(0.002 * SR)
    for i in range(min(click, n)):
        t[i] *= i / click
    return scale(t, 0.5 * vel)


def celesta(f, dur, vel=1.0):
    n = int((dur + 0.7) * SR)
    t = partials(f, n, [(1.0, 1.0, 4.0), (2.0, 0.45, 7.0), (4.0, 0.2, 12.0), (5.02, 0.08, 18.0)])
    return scale(fade(t, 0.001, 0.02), 0.45 * vel)


def bell(f, dur, vel=1.0):
    n = int((dur + 1.2) * SR)
    t = partials(f, n, [(1.0, 1.0, 2.2), (2.76, 0.5, 4.0), (5.4, 0.25, 7.0), (8.93, 0.12, 11.0), (0.5, 0.2, 1.5)])
    return scale(fade(t, 0.001, 0.02), 0.35 * vel)


def marimba(f, dur, vel=1.0):
    n = int((dur + 0.4) * SR)
    t = partials(f, n, [(1.0, 1.0, 7.0), (3.93, 0.25, 22.0), (9.2, 0.05, 40.0)])
    return scale(fade(t, 0.001, 0.02), 0.55 * vel)


def pluck(f, dur, vel=1.0, bright=1.0):
    n = int((dur + 0.5) * SR)
    parts = [(k, (1.0 / k ** 1.1) * (bright if k > 2 else 1.0), 2.5 + k * 2.2) for k in range(1, 11)]
    t = partials(f, n, parts)
    return scale(fade(t, 0.001, 0.02), 0.32 * vel)


def koto(f, dur, vel=1.0):
    n = int((dur + 0.8) * SR)
    parts = [(k, 1.0 / k, 1.8 + k * 1.4) for k in range(1, 9)]
    t = partials(f, n, parts, vib=0.003, vib_rate=5.0)
    return scale(fade(t, 0.001, 0.02), 0.3 * vel)


def chip(f, dur, vel=1.0, duty=0.25, vib=0.004):
    n = int((dur + 0.06) * SR)
    t = pulse(f, n, duty, vib=vib, vib_delay=0.12)
    t = lowpass(t, 4200)
    e = env_adsr(n, 0.005, 0.08, 0.6, 0.06)
    return scale(mul(t, e), 0.16 * vel)


def flute(f, dur, vel=1.0, rnd=None):
    n = int((dur + 0.12) * SR)
    t = partials(f, n, [(1.0, 1.0, 0), (2.0, 0.25, 0), (3.0, 0.08, 0)], vib=0.006, vib_rate=5.2)
    rnd = rnd or random.Random(int(f))
    breath = svf(noise(n, rnd), f * 2.0, 2.0, "band")
    t = [a + b * 0.12 for a, b in zip(t, breath)]
    e = env_adsr(n, 0.05, 0.1, 0.75, 0.1)
    return scale(mul(t, e), 0.3 * vel)


def accordion(f, dur, vel=1.0):
    n = int((dur + 0.05) * SR)
    a = pulse(f, n, 0.4)
    b = pulse(f * 1.004, n, 0.3)
    c = pulse(f * 2.0, n, 0.5)
    t = lowpass([x + y + 0.3 * z for x, y, z in zip(a, b, c)], 2800)
    e = env_adsr(n, 0.02, 0.1, 0.8, 0.05)
    return scale(mul(t, e), 0.08 * vel)


def harmonica(f, dur, vel=1.0):
    n = int((dur + 0.06) * SR)
    t = pulse(f, n, 0.35, vib=0.008, vib_rate=6.0, vib_delay=0.1, glide_from=f * 0.97, glide_time=0.04)
    t = svf(t, 1800, 0.9, "low")
    e = env_adsr(n, 0.03, 0.1, 0.7, 0.06)
    return scale(mul(t, e), 0.18 * vel)


def theremin(f, dur, vel=1.0, glide_from=None):
    n = int((dur + 0.1) * SR)
    out = [0.0] * n
    ph = 0.0
    for i in range(n):
        tt = i / SR
        ff = f
        if glide_from and tt < 0.08:
            ff = glide_from * (f / glide_from) ** (tt / 0.08)
        ff *= 1.0 + 0.012 * math.sin(TAU * 6.0 * tt)
        ph += TAU * ff / SR
        out[i] = math.sin(ph) + 0.15 * math.sin(2 * ph)
    e = env_adsr(n, 0.04, 0.1, 0.8, 0.08)
    return scale(mul(out, e), 0.32 * vel)


def brass(f, dur, vel=1.0):
    n = int((dur + 0.08) * SR)
    t = saw(f, n, detune=0.003)
    t = svf(t, f * 6, 0.8, "low", fc_end=f * 3)
    e = env_adsr(n, 0.03, 0.12, 0.75, 0.08)
    return scale(mul(t, e), 0.3 * vel)


def bass_tri(f, dur, vel=1.0):
    n = int((dur + 0.05) * SR)
    out = [0.0] * n
    for i in range(n):
        ph = (f * i / SR) % 1.0
        out[i] = 4.0 * abs(ph - 0.5) - 1.0
    out = lowpass(out, 900)
    e = env_adsr(n, 0.004, 0.15, 0.55, 0.05)
    return scale(mul(out, e), 0.42 * vel)


def bass_pluck(f, dur, vel=1.0):
    n = int((dur + 0.2) * SR)
    t = partials(f, n, [(1.0, 1.0, 3.0), (2.0, 0.5, 6.0), (3.0, 0.25, 9.0), (4.0, 0.1, 12.0)])
    e = env_adsr(n, 0.003, 0.2, 0.5, 0.12, hold=dur)
    return scale(mul(t, e), 0.5 * vel)


def pad(f, dur, vel=1.0):
    n = int((dur + 0.4) * SR)
    t = saw(f, n, detune=0.006)
    t = lowpass(lowpass(t, f * 2.2), f * 3)
    e = env_adsr(n, 0.25, 0.3, 0.8, 0.4, hold=dur)
    return scale(mul(t, e), 0.18 * vel)


def organ(f, dur, vel=1.0):
    n = int((dur + 0.1) * SR)
    t = partials(f, n, [(1.0, 1.0, 0), (2.0, 0.6, 0), (3.0, 0.3, 0), (4.0, 0.2, 0), (0.5, 0.4, 0)], vib=0.004, vib_rate=6.5)
    e = env_adsr(n, 0.02, 0.1, 0.85, 0.08, hold=dur)
    return scale(mul(t, e), 0.14 * vel)


# ----------------------------------------------------------------------------- percussion


def kick(vel=1.0):
    n = int(0.28 * SR)
    out = [0.0] * n
    ph = 0.0
    for i in range(n):
        t = i / SR
        f = 45.0 + 110.0 * math.exp(-t * 30.0)
        ph += TAU * f / SR
        out[i] = math.sin(ph) * math.exp(-t * 12.0)
    return scale(fade(out, 0.001, 0.01), 0.9 * vel)


def snare(rnd, vel=1.0):
    n = int(0.18 * SR)
    nz = svf(noise(n, rnd), 3000, 0.8, "band")
    out = [0.0] * n
    for i in range(n):
        t = i / SR
        out[i] = nz[i] * math.exp(-t * 22.0) * 1.3 + math.sin(TAU * 190 * t) * math.exp(-t * 30.0) * 0.6
    return scale(fade(out, 0.001, 0.01), 0.45 * vel)


def hat(rnd, vel=1.0, length=0.05):
    n = int(length * SR)
    nz = highpass(noise(n, rnd), 6000)
    out = [v * math.exp(-i / SR * (60.0 / (length / 0.05))) for i, v in enumerate(nz)]
    return scale(fade(out, 0.0005, 0.005), 0.25 * vel)


def shaker(rnd, vel=1.0):
    n = int(0.07 * SR)
    nz = svf(noise(n, rnd), 7000, 1.0, "band")
    e = env_adsr(n, 0.015, 0.02, 0.4, 0.03)
    return scale(mul(nz, e), 0.3 * vel)


def woodblock(f=900.0, vel=1.0):
    n = int(0.09 * SR)
    t = partials(f, n, [(1.0, 1.0, 45.0), (2.7, 0.3, 70.0)])
    return scale(fade(t, 0.0005, 0.005), 0.5 * vel)


def tom(f=140.0, vel=1.0):
    n = int(0.3 * SR)
    out = [0.0] * n
    ph = 0.0
    for i in range(n):
        t = i / SR
        ph += TAU * f * (1.0 + 0.5 * math.exp(-t * 25.0)) / SR
        out[i] = math.sin(ph) * math.exp(-t * 10.0)
    return scale(fade(out, 0.001, 0.01), 0.6 * vel)


def sleigh(rnd, vel=1.0):
    n = int(0.2 * SR)
    out = [0.0] * n
    # a handful of tiny bells, each with its own ring, shaken at slightly different times
    for k in range(5):
        f = 2600.0 + k * 613.0 + rnd.uniform(-80, 80)
        off = int(rnd.uniform(0, 0.02) * SR)
        w = TAU * f / SR
        for i in range(off, n):
            t = (i - off) / SR
            out[i] += math.sin(w * (i - off)) * math.exp(-t * 28.0) * 0.3
    nz = highpass(noise(n, rnd), 5000)
    for i in range(n):
        out[i] += nz[i] * math.exp(-i / SR * 40.0) * 0.3
    return scale(fade(out, 0.001, 0.01), 0.5 * vel)


def tambourine(rnd, vel=1.0):
    n = int(0.15 * SR)
    nz = svf(noise(n, rnd), 8000, 3.0, "band")
    out = [v * math.exp(-i / SR * 25.0) for i, v in enumerate(nz)]
    return scale(fade(out, 0.001, 0.01), 0.55 * vel)


def gong(vel=1.0):
    n = int(2.0 * SR)
    t = partials(110.0, n, [(1.0, 1.0, 1.2), (1.52, 0.6, 1.6), (2.31, 0.4, 2.0), (3.17, 0.25, 2.6), (4.6, 0.12, 3.0)])
    e = env_adsr(n, 0.02, 0.1, 1.0, 0.01)
    return scale(mul(t, e), 0.25 * vel)
