#!/usr/bin/env python3
"""Synthesises every sound of the game into assets/sounds/<name>.wav (16-bit PCM, mono, 22050 Hz).

Run from anywhere:  python3 tools/make_sounds.py [name ...]
With names, only those sounds are made. Interface sounds are built from tools/synth.py's
oscillators; each music loop is composed here from a short description of its mood (key, scale,
tempo, chords, instruments, drum pattern): the melody is chosen by a seeded random walk over the
chord tones, so every run writes the same bytes. Loops are rendered circularly (notes and echoes
that run past the end continue at the start), so the end joins the beginning without a click.
"""

import math
import os
import random
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import synth as S  # noqa: E402
from synth import SR  # noqa: E402

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "assets", "sounds")

SOUNDS = {}


def sound(name):
    def reg(fn):
        SOUNDS[name] = fn
        return fn
    return reg


# ----------------------------------------------------------------------------- interface sounds


@sound("click")
def click():
    rnd = random.Random(101)
    n = int(0.06 * SR)
    tone = S.partials(1800.0, n, [(1.0, 1.0, 90.0), (2.4, 0.3, 140.0)])
    nz = S.svf(S.noise(n, rnd), 3500, 1.2, "band")
    out = [a + b * math.exp(-i / SR * 160.0) * 0.5 for i, (a, b) in enumerate(zip(tone, nz))]
    return S.fade(out, 0.0008, 0.01)


@sound("countdown_beep")
def countdown_beep():
    n = int(0.15 * SR)
    t = S.partials(880.0, n, [(1.0, 1.0, 0), (2.0, 0.2, 0), (3.0, 0.08, 0)])
    e = S.env_adsr(n, 0.005, 0.04, 0.7, 0.06)
    return S.fade(S.mul(t, e), 0.001, 0.01)


@sound("countdown_go")
def countdown_go():
    n = int(0.4 * SR)
    a = S.pulse(1318.5, n, 0.3, glide_from=1174.7, glide_time=0.03)
    a = S.lowpass(a, 6000)
    b = S.partials(1318.5 * 2, n, [(1.0, 0.5, 6.0)])
    c = S.partials(1318.5, n, [(1.0, 0.8, 3.0), (1.5, 0.25, 5.0)])
    e = S.env_adsr(n, 0.004, 0.08, 0.6, 0.2)
    out = [(x * 0.35 + y + z) * k for x, y, z, k in zip(a, b, c, e)]
    return S.fade(S.reverb(out, 0.6, 0.4, 0.15), 0.001, 0.03)


def arpeggio(notes, step, inst, vel=1.0, tail=0.6):
    n = int((step * len(notes) + tail) * SR)
    out = [0.0] * n
    for k, m in enumerate(notes):
        S.add(out, inst(S.midi_hz(m), step * 1.5, vel), k * step * SR)
    return out


@sound("found_it")
def found_it():
    # a happy rising arpeggio that lands on a bright chord
    out = arpeggio([72, 76, 79, 84, 88], 0.09, S.music_box, 1.0, tail=0.75)
    chord = [0.0] * len(out)
    for m in (84, 88, 91):
        S.add(chord, S.bell(S.midi_hz(m), 0.5, 0.7), int(0.45 * SR))
    sparkle = arpeggio([96, 100, 103, 108], 0.05, S.celesta, 0.5, tail=0.5)
    S.add(chord, sparkle, int(0.5 * SR))
    mixed = [a + b for a, b in zip(out, chord)]
    mixed = mixed[:int(1.2 * SR)]
    return S.fade(S.reverb(mixed, 0.75, 0.35, 0.3), 0.001, 0.15)


@sound("game_over")
def game_over():
    # a short fanfare: three pick-up notes and a held major chord with a drum roll
    rnd = random.Random(102)
    length = 2.0
    out = S.silence(length)
    hits = [(0.0, 0.14, [67, 72]), (0.16, 0.14, [67, 72]), (0.32, 0.14, [67, 72]), (0.5, 1.1, [72, 76, 79, 84])]
    for t, d, ms in hits:
        for m in ms:
            S.add(out, S.brass(S.midi_hz(m), d, 0.8), t * SR)
    for m in (84, 88, 91, 96):
        S.add(out, S.bell(S.midi_hz(m), 0.6, 0.5), 0.5 * SR)
    for k in range(14):
        S.add(out, S.snare(rnd, 0.25 + k * 0.03), (0.5 + k * 0.05) * SR)
    S.add(out, S.kick(1.0), 0.5 * SR)
    S.add(out, S.kick(0.8), 1.2 * SR)
    cym = S.hat(rnd, 1.2, length=0.8)
    S.add(out, cym, 1.2 * SR)
    out = S.reverb(out, 0.8, 0.3, 0.3)[:int(length * SR)]
    return S.fade(out, 0.001, 0.3)


@sound("miss_buzz")
def miss_buzz():
    # a soft, low double buzz: "not that one", without scolding
    n = int(0.22 * SR)
    a = S.lowpass(S.pulse(146.8, n, 0.35), 900)
    b = S.lowpass(S.pulse(138.6, n, 0.5), 700)
    e = S.env_adsr(n, 0.01, 0.05, 0.6, 0.08)
    wobble = [0.75 + 0.25 * math.cos(2 * math.pi * 18.0 * i / SR) for i in range(n)]
    out = [(x * 0.55 + y * 0.45) * k * w * 0.5 for x, y, k, w in zip(a, b, e, wobble)]
    return S.fade(out, 0.004, 0.03)


@sound("clock_tick")
def clock_tick():
    # a dry wooden tick for the last seconds of the clock
    rnd = random.Random(105)
    n = int(0.07 * SR)
    body = S.partials(1250.0, n, [(1.0, 1.0, 70.0), (2.7, 0.35, 120.0)])
    nz = S.svf(S.noise(n, rnd), 2600, 2.0, "band")
    out = [a * 0.7 + b * math.exp(-i / SR * 220.0) * 0.5 for i, (a, b) in enumerate(zip(body, nz))]
    return S.fade(out, 0.0005, 0.01)


@sound("hint_chime")
def hint_chime():
    # two soft rising bell notes: a hint is on its way
    out = S.silence(0.7)
    S.add(out, S.celesta(S.midi_hz(79), 0.4, 0.6), 0)
    S.add(out, S.celesta(S.midi_hz(86), 0.5, 0.7), int(0.12 * SR))
    return S.fade(S.reverb(out, 0.6, 0.3, 0.25)[:int(0.7 * SR)], 0.001, 0.1)


@sound("egg_found")
def egg_found():
    rnd = random.Random(103)
    length = 0.8
    out = S.silence(length)
    notes = [84, 88, 91, 96, 100]
    for k, m in enumerate(notes):
        S.add(out, S.celesta(S.midi_hz(m), 0.3, 0.8 - k * 0.08), (k * 0.045) * SR)
    for k in range(10):
        m = rnd.choice([96, 98, 100, 103, 105, 108])
        S.add(out, S.bell(S.midi_hz(m), 0.1, 0.25), rnd.uniform(0.15, 0.5) * SR)
    out = S.reverb(out, 0.72, 0.3, 0.35)[:int(length * SR)]
    return S.fade(out, 0.001, 0.2)


@sound("all_eggs_found")
def all_eggs_found():
    rnd = random.Random(104)
    length = 1.5
    out = S.silence(length)
    # a long upward glissando of chimes over a warm chord
    scale = [0, 2, 4, 7, 9]
    notes = [72 + 12 * (k // 5) + scale[k % 5] for k in range(14)]
    for k, m in enumerate(notes):
        S.add(out, S.celesta(S.midi_hz(m), 0.3, 0.55 + k * 0.02), (k * 0.045) * SR)
    for m in (60, 64, 67, 72):
        S.add(out, S.pad(S.midi_hz(m), 1.0, 0.8), 0.05 * SR)
    for m in (84, 88, 91, 96):
        S.add(out, S.bell(S.midi_hz(m), 0.5, 0.5), 0.66 * SR)
    for k in range(18):
        m = rnd.choice([96, 100, 103, 108, 112])
        S.add(out, S.bell(S.midi_hz(m), 0.1, 0.18), rnd.uniform(0.6, 1.15) * SR)
    out = S.reverb(out, 0.8, 0.3, 0.35)[:int(length * SR)]
    return S.fade(out, 0.001, 0.3)


@sound("door_open")
def door_open():
    rnd = random.Random(105)
    length = 0.6
    n = int(length * SR)
    # the creak: a slowly changing train of little clicks through a wooden resonance
    train = [0.0] * n
    ph = 0.0
    for i in range(n):
        t = i / SR
        rate = 38.0 + 55.0 * math.sin(math.pi * min(1.0, t / 0.45)) + 8.0 * math.sin(TAU_ * 3.0 * t)
        ph += rate / SR
        if ph >= 1.0:
            ph -= 1.0
            train[i] = 1.0 if rnd.random() > 0.1 else 0.4
    creak = S.svf(train, 900, 6.0, "band")
    creak = [a + b for a, b in zip(creak, S.svf(train, 1700, 5.0, "band"))]
    e = S.env_adsr(n, 0.03, 0.1, 0.8, 0.2)
    creak = S.lowpass(S.mul(creak, e), 2500)
    # the whoosh of air as it swings
    whoosh = S.svf(S.noise(n, rnd), 300, 0.9, "low", fc_end=1400)
    we = [math.sin(math.pi * i / n) ** 2 for i in range(n)]
    whoosh = S.mul(whoosh, we)
    out = [a * 0.6 + b * 0.7 for a, b in zip(creak, whoosh)]
    out = S.reverb(out, 0.5, 0.5, 0.2)[:n]
    return S.fade(out, 0.002, 0.08)


TAU_ = 2.0 * math.pi


# ----------------------------------------------------------------------------- music

MAJOR = [0, 2, 4, 5, 7, 9, 11]
MINOR = [0, 2, 3, 5, 7, 8, 10]
HARM_MINOR = [0, 2, 3, 5, 7, 8, 11]
DORIAN = [0, 2, 3, 5, 7, 9, 10]
MIXO = [0, 2, 4, 5, 7, 9, 10]
LYDIAN = [0, 2, 4, 6, 7, 9, 11]
PENTA = [0, 2, 4, 7, 9]

# rhythm cells per bar, as (start, length) in beats
CELLS_4 = [
    [(0, 1), (1, 0.5), (1.5, 0.5), (2, 1), (3, 1)],
    [(0, 0.5), (0.5, 0.5), (1, 1), (2, 0.5), (2.5, 0.5), (3, 1)],
    [(0, 1.5), (1.5, 0.5), (2, 1), (3, 0.5), (3.5, 0.5)],
    [(0, 0.5), (0.5, 0.5), (1, 0.5), (1.5, 0.5), (2, 2)],
    [(0, 1), (1, 1), (2, 1.5), (3.5, 0.5)],
]
CELLS_4_END = [[(0, 1), (1, 1), (2, 2)], [(0, 0.5), (0.5, 0.5), (1, 1), (2, 2)]]
CELLS_3 = [
    [(0, 1), (1, 1), (2, 1)],
    [(0, 2), (2, 1)],
    [(0, 1), (1, 0.5), (1.5, 0.5), (2, 1)],
    [(0, 1.5), (1.5, 0.5), (2, 1)],
]
CELLS_3_END = [[(0, 3)], [(0, 2), (2, 1)]]
# 6/8 counted in eighth notes: 6 per bar
CELLS_68 = [
    [(0, 2), (2, 1), (3, 2), (5, 1)],
    [(0, 1), (1, 1), (2, 1), (3, 1), (4, 1), (5, 1)],
    [(0, 3), (3, 2), (5, 1)],
    [(0, 1), (1, 1), (2, 1), (3, 3)],
]
CELLS_68_END = [[(0, 3), (3, 3)], [(0, 2), (2, 1), (3, 3)]]


class Song:
    """A loop description; see the themes below."""

    def __init__(self, name, bpm, beats, bars, root, scale, chords, lead, bass, seed, drums,
                 chord_inst=None, chord_style="arp", bass_style="root5", lead_oct=1, cells=None, cells_end=None,
                 swing=0.0, lead_gain=1.0, bass_gain=1.0, chord_gain=0.6, drum_gain=1.0, echo=(0.0, 0.0),
                 reverb=0.25, counter=None, extra=None, density=1.0):
        self.__dict__.update(locals())
        del self.__dict__["self"]


def degree_midi(root, scale, d):
    n = len(scale)
    return root + scale[d % n] + 12 * (d // n)


def compose_melody(song, rnd):
    """A two-bar motif that is answered and varied, walking over chord tones on strong beats."""
    n = len(song.scale)
    bars = song.bars
    cells = song.cells or CELLS_4
    cells_end = song.cells_end or CELLS_4_END
    motif = [rnd.choice(cells) for _ in range(2)]
    rhythm = []
    for b in range(bars):
        if b == bars - 1:
            rhythm.append(rnd.choice(cells_end))
        elif b % 4 == 2:
            rhythm.append(motif[0])
        elif b % 2 == 0:
            rhythm.append(motif[0] if b < 2 else rnd.choice(cells))
        else:
            rhythm.append(motif[1] if b % 4 == 1 else rnd.choice(cells))
    notes = []
    cur = 2  # start around the third above the tonic
    lo, hi = 0, n + 4
    for b, cell in enumerate(rhythm):
        chord = song.chords[b % len(song.chords)]
        tones = {(chord + k) % n for k in (0, 2, 4)}
        for j, (st, ln) in enumerate(cell):
            strong = st == int(st) and (int(st) % (2 if song.beats == 4 else 3) == 0)
            last = b == bars - 1 and j == len(cell) - 1
            if last:
                # end on a note that leads back into the first bar
                target = [d for d in range(lo, hi + 1) if d % n in ((chord + 2) % n, (chord + 4) % n, chord % n)]
                cur = min(target, key=lambda d: abs(d - cur))
            elif strong or rnd.random() < 0.35:
                step = rnd.choice([-3, -2, -1, 0, 1, 1, 2, 3])
                cand = [d for d in range(lo, hi + 1) if d % n in tones]
                cur = min(cand, key=lambda d: (abs(d - (cur + step)), d))
            else:
                cur += rnd.choice([-1, 1, 1, -1, 2, -2])
                cur = max(lo, min(hi, cur))
            if song.density < 1.0 and not strong and not last and rnd.random() > song.density:
                continue
            notes.append((b * song.beats + st, ln, degree_midi(song.root + 12 * song.lead_oct, song.scale, cur),
                          0.85 + 0.15 * (1.0 if strong else rnd.random())))
    return notes


def render_song(song):
    rnd = random.Random(song.seed)
    spb = SR * 60.0 / song.bpm  # samples per beat
    total = int(round(song.bars * song.beats * spb))
    sec_per_beat = 60.0 / song.bpm
    lead = [0.0] * total
    acc = [0.0] * total
    low = [0.0] * total
    drums = [0.0] * total

    def at(beat):
        b = beat
        if song.swing and (beat * 2) % 2 == 1:
            b += song.swing * 0.5
        return b * spb

    for st, ln, m, vel in compose_melody(song, rnd):
        S.add(lead, song.lead(S.midi_hz(m), ln * sec_per_beat * 0.92, vel), at(st), 1.0, wrap=True)
    if song.counter:
        inst, offs = song.counter
        for st, ln, m, vel in compose_melody(song, random.Random(song.seed + 7)):
            if rnd.random() < 0.5:
                S.add(lead, inst(S.midi_hz(m + offs), ln * sec_per_beat * 0.9, vel * 0.5), at(st + 0.5), 1.0, wrap=True)

    n = len(song.scale)
    cinst = song.chord_inst or song.lead
    for b in range(song.bars):
        chord = song.chords[b % len(song.chords)]
        base = b * song.beats
        root = degree_midi(song.root, song.scale, chord)
        fifth = degree_midi(song.root, song.scale, chord + 4)
        third = degree_midi(song.root, song.scale, chord + 2)
        # bass
        if song.bass_style == "root5":
            pts = [(0, root), (song.beats / 2, fifth if song.beats == 4 else root)]
            if song.beats == 3:
                pts = [(0, root)]
            for st, m in pts:
                S.add(low, song.bass(S.midi_hz(m - 12), sec_per_beat * (song.beats / len(pts)) * 0.9, 1.0), at(base + st), 1.0, wrap=True)
        elif song.bass_style == "walk":
            seq = [root, third, fifth, degree_midi(song.root, song.scale, chord + 5)]
            for k in range(song.beats):
                S.add(low, song.bass(S.midi_hz(seq[k % 4] - 12), sec_per_beat * 0.85, 0.9 if k else 1.0), at(base + k), 1.0, wrap=True)
        elif song.bass_style == "boom":
            # boom-chick: bass on the strong beats, alternating root and fifth
            for k in range(0, song.beats, 2):
                m = root if k % 4 == 0 else fifth - 12
                S.add(low, song.bass(S.midi_hz(m - 12), sec_per_beat * 0.9, 1.0), at(base + k), 1.0, wrap=True)
        elif song.bass_style == "eighths":
            for k in range(song.beats * 2):
                m = root if k % 8 != 6 else fifth
                S.add(low, song.bass(S.midi_hz(m - 12), sec_per_beat * 0.45, 0.8 + 0.2 * (k % 2 == 0)), at(base + k * 0.5), 1.0, wrap=True)
        elif song.bass_style == "waltz":
            S.add(low, song.bass(S.midi_hz(root - 12), sec_per_beat * 0.9, 1.0), at(base), 1.0, wrap=True)
        elif song.bass_style == "jig":
            for k, m in ((0, root), (3, fifth - 12)):
                S.add(low, song.bass(S.midi_hz(m - 12), sec_per_beat * 1.8, 1.0), at(base + k), 1.0, wrap=True)
        elif song.bass_style == "drone":
            S.add(low, song.bass(S.midi_hz(root - 12), sec_per_beat * song.beats * 0.95, 0.9), at(base), 1.0, wrap=True)
        # accompaniment
        tones = [degree_midi(song.root, song.scale, chord + k) for k in (0, 2, 4, 7)]
        if song.chord_style == "arp":
            order = [0, 1, 2, 3, 2, 1, 0, 1]
            steps = song.beats * 2
            for k in range(steps):
                m = tones[order[k % 8]]
                S.add(acc, cinst(S.midi_hz(m), sec_per_beat * 0.45, 0.7), at(base + k * 0.5), 1.0, wrap=True)
        elif song.chord_style == "arp16":
            order = [0, 1, 2, 3]
            for k in range(song.beats * 4):
                m = tones[order[k % 4]] + (12 if k % 8 >= 4 else 0)
                S.add(acc, cinst(S.midi_hz(m), sec_per_beat * 0.22, 0.6 + 0.2 * (k % 4 == 0)), at(base + k * 0.25), 1.0, wrap=True)
        elif song.chord_style == "offbeat":
            for k in range(song.beats):
                for m in tones[:3]:
                    S.add(acc, cinst(S.midi_hz(m), sec_per_beat * 0.35, 0.6), at(base + k + 0.5), 1.0, wrap=True)
        elif song.chord_style == "waltz":
            for k in (1, 2):
                for m in tones[:3]:
                    S.add(acc, cinst(S.midi_hz(m), sec_per_beat * 0.7, 0.55), at(base + k), 1.0, wrap=True)
        elif song.chord_style == "jig":
            for k in (1, 2, 4, 5):
                for m in tones[:3]:
                    S.add(acc, cinst(S.midi_hz(m), sec_per_beat * 0.8, 0.5), at(base + k), 1.0, wrap=True)
        elif song.chord_style == "held":
            for m in tones[:3]:
                S.add(acc, cinst(S.midi_hz(m), sec_per_beat * song.beats * 0.98, 0.6), at(base), 1.0, wrap=True)
        elif song.chord_style == "strum":
            for k in range(0, song.beats):
                for j, m in enumerate(tones[:3] + [tones[0] + 12]):
                    S.add(acc, cinst(S.midi_hz(m), sec_per_beat * 0.8, 0.5 if k % 2 else 0.65),
                          at(base + k) + j * 0.012 * SR, 1.0, wrap=True)
        # drums: one character per step; the pattern covers one bar
        pat = song.drums
        steps = len(pat)
        step_beats = song.beats / steps
        for k, ch in enumerate(pat):
            if ch == ".":
                continue
            t = at(base + k * step_beats)
            if ch == "k":
                S.add(drums, S.kick(1.0), t, 1.0, wrap=True)
            elif ch == "s":
                S.add(drums, S.snare(rnd, 0.9), t, 1.0, wrap=True)
            elif ch == "h":
                S.add(drums, S.hat(rnd, 0.8), t, 1.0, wrap=True)
            elif ch == "H":
                S.add(drums, S.hat(rnd, 0.8, 0.12), t, 1.0, wrap=True)
            elif ch == "x":
                S.add(drums, S.shaker(rnd, 0.8), t, 1.0, wrap=True)
            elif ch == "w":
                S.add(drums, S.woodblock(1100.0, 0.8), t, 1.0, wrap=True)
            elif ch == "W":
                S.add(drums, S.woodblock(760.0, 0.9), t, 1.0, wrap=True)
            elif ch == "t":
                S.add(drums, S.tom(150.0, 0.8), t, 1.0, wrap=True)
            elif ch == "T":
                S.add(drums, S.tom(105.0, 0.9), t, 1.0, wrap=True)
            elif ch == "j":
                S.add(drums, S.sleigh(rnd, 0.7), t, 1.0, wrap=True)
            elif ch == "b":
                S.add(drums, S.tambourine(rnd, 0.7), t, 1.0, wrap=True)
    if song.extra:
        song.extra(song, drums, acc, spb, rnd)

    if song.echo[0]:
        lead = S.echo(lead, song.echo[0], song.echo[1], 0.35, circular=True)
    out = [a * song.lead_gain + b * song.chord_gain + c * song.bass_gain + d * song.drum_gain
           for a, b, c, d in zip(lead, acc, low, drums)]
    out = S.reverb(out, 0.8, 0.35, song.reverb, circular=True)
    out = S.highpass(out, 25.0, circular=True)
    return out


def gong_start(song, drums, acc, spb, rnd):
    S.add(drums, S.gong(0.9), 0, 1.0, wrap=True)


def birds(song, drums, acc, spb, rnd):
    # a few chirps in the garden
    for k in range(3):
        n = int(0.12 * SR)
        t0 = rnd.uniform(0.5, song.bars * song.beats - 1) * spb
        out = [0.0] * n
        ph = 0.0
        base = rnd.uniform(2600, 3400)
        for i in range(n):
            t = i / SR
            f = base + 900 * math.sin(TAU_ * 18 * t)
            ph += TAU_ * f / SR
            out[i] = math.sin(ph) * math.sin(math.pi * i / n) * 0.12
        S.add(acc, out, t0, 1.0, wrap=True)


SONGS = [
    Song("music_menu", 112, 4, 4, 60, MAJOR, [0, 5, 3, 4], S.music_box, S.bass_tri, 1, "k...x.x.s...x.x.",
         chord_inst=S.marimba, chord_style="arp", chord_gain=0.5, drum_gain=0.45, echo=(0.268, 0.3)),
    Song("music_garden", 120, 4, 4, 65, MAJOR, [0, 3, 0, 4], S.marimba, S.bass_pluck, 2, "k.x.x.x.k.x.x.x.",
         chord_inst=S.pluck, chord_style="offbeat", bass_style="root5", chord_gain=0.55, drum_gain=0.4, extra=birds),
    Song("music_streets", 104, 4, 4, 67, MAJOR, [0, 5, 1, 4], S.chip, S.bass_pluck, 3, "k.h.s.hhk.h.s.h.",
         chord_inst=S.pluck, chord_style="offbeat", bass_style="walk", swing=0.33, chord_gain=0.5, drum_gain=0.55),
    Song("music_metropolis", 120, 4, 4, 57, MINOR, [0, 5, 2, 6], lambda f, d, v: S.chip(f, d, v, 0.5, 0.0),
         S.bass_tri, 4, "k.h.k.h.k.h.k.hh", chord_inst=lambda f, d, v: S.chip(f, d, v * 0.7, 0.125, 0.0),
         chord_style="arp16", bass_style="eighths", chord_gain=0.45, drum_gain=0.6, echo=(0.375, 0.25)),
    Song("music_north_pole", 132, 3, 6, 62, MAJOR, [0, 3, 4, 0, 5, 4], S.celesta, S.bass_pluck, 5, "j.jjj.",
         chord_inst=S.music_box, chord_style="waltz", bass_style="waltz", cells=CELLS_3, cells_end=CELLS_3_END,
         chord_gain=0.5, drum_gain=0.5, reverb=0.35),
    Song("music_western", 100, 4, 4, 64, MIXO, [0, 3, 0, 4], S.harmonica, S.bass_pluck, 6, "W.w.W.w.W.w.W.ww",
         chord_inst=lambda f, d, v: S.pluck(f, d, v, 1.3), chord_style="strum", bass_style="boom",
         chord_gain=0.45, drum_gain=0.5, swing=0.2),
    Song("music_pirates", 100 * 3, 6, 8, 62, DORIAN, [0, 6, 0, 4, 0, 6, 3, 4], S.accordion, S.bass_pluck, 7,
         "T..t..", chord_inst=lambda f, d, v: S.pluck(f, d, v, 1.2), chord_style="jig", bass_style="jig",
         cells=CELLS_68, cells_end=CELLS_68_END, chord_gain=0.45, drum_gain=0.6),
    Song("music_village", 108, 3, 6, 67, MAJOR, [0, 3, 0, 4, 3, 4], lambda f, d, v: S.flute(f, d, v),
         S.bass_pluck, 8, "b.x.x.", chord_inst=lambda f, d, v: S.pluck(f, d, v, 0.8), chord_style="waltz",
         bass_style="waltz", cells=CELLS_3, cells_end=CELLS_3_END, chord_gain=0.55, drum_gain=0.45),
    Song("music_far_east", 96, 4, 4, 62, PENTA, [0, 3, 1, 4], S.koto, S.bass_pluck, 9, "W...w.w.W...w...",
         chord_inst=lambda f, d, v: S.flute(f, d, v * 0.6), chord_style="held", bass_style="drone",
         chord_gain=0.35, drum_gain=0.5, extra=gong_start, reverb=0.35, echo=(0.3125, 0.3)),
    Song("music_clouds", 96, 4, 4, 65, LYDIAN, [0, 1, 0, 1], S.bell, S.bass_tri, 10, "....x.......x...",
         chord_inst=S.pad, chord_style="held", bass_style="drone", chord_gain=0.55, drum_gain=0.3,
         reverb=0.45, echo=(0.469, 0.35), counter=(S.celesta, 12), density=0.8),
    Song("music_christmas", 120, 4, 4, 67, MAJOR, [0, 3, 4, 0], S.bell, S.bass_pluck, 11, "kjjjsjjjkjjjsjjj",
         chord_inst=S.celesta, chord_style="offbeat", bass_style="root5", chord_gain=0.45, drum_gain=0.45,
         lead_gain=1.3, reverb=0.3),
    Song("music_halloween", 110, 4, 4, 62, HARM_MINOR, [0, 3, 4, 0], lambda f, d, v: S.theremin(f, d, v),
         S.bass_pluck, 12, "T...t.x.T.t.t.x.", chord_inst=S.marimba, chord_style="arp", bass_style="root5",
         chord_gain=0.5, drum_gain=0.55, reverb=0.35, lead_oct=0),
]

for _s in SONGS:
    SOUNDS[_s.name] = (lambda song: (lambda: render_song(song)))(_s)

LOOPS = {s.name for s in SONGS}


# ----------------------------------------------------------------------------- main


def render(name):
    x = SOUNDS[name]()
    x = S.normalise(x, -3.0)
    S.write_wav(os.path.join(OUT, name + ".wav"), x)
    return name, len(x) / SR


def outputs():
    """The files this tool writes, relative to assets/."""
    return ["sounds/%s.wav" % n for n in sorted(SOUNDS)]


def main(argv=()):
    import multiprocessing
    names = argv or sorted(SOUNDS)
    for n in names:
        if n not in SOUNDS:
            sys.exit("no sound called " + n)
    os.makedirs(OUT, exist_ok=True)
    with multiprocessing.Pool(min(len(names), os.cpu_count() or 2)) as pool:
        for n, secs in pool.imap_unordered(render, names):
            print("made %s (%.2f s)" % (n, secs))


if __name__ == "__main__":
    main(sys.argv[1:])
