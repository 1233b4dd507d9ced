#!/usr/bin/env python3
"""Writes the game's music loops into data/Music/ and the debug pack's example mod sound.

Every note is made here, by a small synthesizer: a bass, a plucked or bell-like lead, soft
chords and a light beat, following a chord loop of our own for each track. The tracks are
written as WAV and encoded to OGG Vorbis with sox (Debian: sox, libsox-fmt-all). Run it
from the repository's root: python3 scripts/make_music.py
"""
import math
import os
import random
import struct
import subprocess
import sys
import tempfile

RATE = 32000
BEAT_FILL = 0.0


def semis(n):
    return 2.0 ** (n / 12.0)


def note_hz(n):
    """Semitones from A4 (440 Hz)."""
    return 440.0 * semis(n)


class Track:
    def __init__(self, seconds):
        self.n = int(seconds * RATE)
        self.left = [0.0] * self.n
        self.right = [0.0] * self.n

    def add(self, start, samples, pan=0.0):
        """Adds mono samples at `start` seconds, wrapping around: the track is a loop."""
        at = int(start * RATE)
        gl = math.cos((pan + 1) * math.pi / 4)
        gr = math.sin((pan + 1) * math.pi / 4)
        for i, v in enumerate(samples):
            j = (at + i) % self.n
            self.left[j] += v * gl
            self.right[j] += v * gr


def tone(freq, dur, amp, shape="sine", attack=0.01, decay=0.3, vibrato=0.0):
    out = []
    phase = 0.0
    count = int(dur * RATE)
    for i in range(count):
        t = i / RATE
        f = freq * (1 + vibrato * math.sin(2 * math.pi * 5 * t))
        phase += f / RATE
        x = phase - math.floor(phase)
        if shape == "sine":
            w = math.sin(2 * math.pi * x)
        elif shape == "tri":
            w = 4 * x - 1 if x < 0.5 else 3 - 4 * x
        elif shape == "square":
            w = 0.6 if x < 0.5 else -0.6
        else:
            w = 2 * x - 1
        env = t / attack if t < attack else math.exp(-(t - attack) / decay)
        tail = dur - t
        if tail < 0.01:
            env *= tail / 0.01
        out.append(amp * env * w)
    return out


def lowpass(samples, cutoff):
    a = 1 - math.exp(-2 * math.pi * cutoff / RATE)
    y = 0.0
    out = []
    for v in samples:
        y += a * (v - y)
        out.append(y)
    return out


def bell(freq, dur, amp, decay):
    out = [0.0] * int(dur * RATE)
    for ratio, part in ((1.0, 1.0), (2.0, 0.4), (3.0, 0.15)):
        t = tone(freq * ratio, dur, amp * part, "sine", 0.004, decay / ratio)
        for i, v in enumerate(t):
            out[i] += v
    return out


def noise_hit(dur, amp, cutoff, seed):
    rnd = random.Random(seed)
    raw = [rnd.uniform(-1, 1) * amp * math.exp(-i / (RATE * dur / 4)) for i in range(int(dur * RATE))]
    return lowpass(raw, cutoff)


def kick(amp):
    out = []
    phase = 0.0
    for i in range(int(0.25 * RATE)):
        t = i / RATE
        f = 45 + 90 * math.exp(-t / 0.03)
        phase += f / RATE
        out.append(amp * math.exp(-t / 0.09) * math.sin(2 * math.pi * phase))
    return out


# Chords as semitones from A4 of their notes; each track walks its own loop of them.
def chord(root, minor=False):
    return [root, root + (3 if minor else 4), root + 7]


def build(spec):
    bpm = spec["bpm"]
    beat = 60.0 / bpm
    bars = spec["chords"]
    seconds = len(bars) * 4 * beat
    track = Track(seconds)
    rnd = random.Random(spec["seed"])
    scale = spec["scale"]
    for b, (root, minor) in enumerate(bars):
        start = b * 4 * beat
        notes = chord(root, minor)
        # Soft chords under everything.
        for k, n in enumerate(notes):
            pad = lowpass(tone(note_hz(n - 12), 4 * beat, 0.05, spec["pad"], 0.4, 2.5), 1500)
            track.add(start, pad, pan=-0.4 + 0.4 * k)
        # The bass: the root on the beats it likes.
        for step in spec["bass"]:
            track.add(start + step * beat, lowpass(tone(note_hz(root - 24), beat * 0.9, 0.22,
                                                        "tri", 0.005, 0.35), 900))
        # The lead: a melody wandering over the scale, from the chord's notes.
        for step in range(spec["lead_steps"]):
            if rnd.random() < spec["rest"]:
                continue
            t = start + step * 4 * beat / spec["lead_steps"]
            degree = rnd.choice(scale)
            n = root + degree + 12 * spec["octave"]
            if spec["lead"] == "bell":
                s = bell(note_hz(n), beat * 1.5, 0.09, 0.35)
            else:
                s = lowpass(tone(note_hz(n), beat * 0.8, 0.08, spec["lead"], 0.005, 0.18), 3500)
            track.add(t, s, pan=rnd.uniform(-0.5, 0.5))
        # The beat.
        for step in spec["kick"]:
            track.add(start + step * beat, kick(0.25))
        for step in spec["hat"]:
            track.add(start + step * beat, noise_hit(0.05, 0.05, 7000, b * 16 + int(step * 4)),
                      pan=0.3)
    return track


TRACKS = {
    # The map and its first levels: light, bright and walking.
    "meadow": dict(bpm=104, seed=11, pad="tri", lead="tri", octave=1, lead_steps=8, rest=0.3,
                   scale=[0, 2, 4, 7, 9, 12], bass=[0, 2, 2.5], kick=[0, 2], hat=[1, 3],
                   chords=[(3, False), (10, False), (0, True), (8, False)] * 2),
    # The second area: slower and lower, bell drops in a cave.
    "grotto": dict(bpm=84, seed=23, pad="sine", lead="bell", octave=1, lead_steps=6, rest=0.35,
                   scale=[0, 3, 5, 7, 10, 12], bass=[0, 3], kick=[0], hat=[2, 3.5],
                   chords=[(0, True), (-4, False), (-7, False), (-2, False)] * 2),
    # The menus: calm chords and few notes.
    "menu": dict(bpm=76, seed=37, pad="sine", lead="bell", octave=1, lead_steps=4, rest=0.4,
                 scale=[0, 4, 7, 11, 12], bass=[0], kick=[], hat=[],
                 chords=[(3, False), (8, False), (5, True), (10, False)]),
    # The ending and its credits: warm and a little grand.
    "ending": dict(bpm=92, seed=41, pad="saw", lead="bell", octave=1, lead_steps=8, rest=0.2,
                   scale=[0, 2, 4, 7, 9, 12, 14], bass=[0, 1.5, 2, 3], kick=[0, 1, 2, 3],
                   hat=[0.5, 1.5, 2.5, 3.5],
                   chords=[(3, False), (10, False), (0, True), (8, False),
                           (5, True), (10, False), (3, False), (3, False)] * 2),
}


def write_wav(path, track):
    peak = max(max(abs(v) for v in track.left), max(abs(v) for v in track.right), 1e-9)
    gain = 0.8 / peak
    with open(path, "wb") as f:
        frames = b"".join(struct.pack("<hh", int(l * gain * 32767), int(r * gain * 32767))
                          for l, r in zip(track.left, track.right))
        f.write(b"RIFF" + struct.pack("<I", 36 + len(frames)) + b"WAVE")
        f.write(b"fmt " + struct.pack("<IHHIIHH", 16, 1, 2, RATE, RATE * 4, 4, 16))
        f.write(b"data" + struct.pack("<I", len(frames)) + frames)


def encode(track, out):
    with tempfile.TemporaryDirectory() as tmp:
        wav = os.path.join(tmp, "track.wav")
        write_wav(wav, track)
        subprocess.run(["sox", wav, "-C", "2", out], check=True)


def example_sound():
    """The debug pack's example mod plays this when a level starts: a little two-note call."""
    t = Track(0.6)
    t.add(0, bell(note_hz(3), 0.6, 0.4, 0.12))
    t.add(0.15, bell(note_hz(10), 0.45, 0.4, 0.12))
    return t


def main():
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    music = os.path.join(root, "data", "Music")
    os.makedirs(music, exist_ok=True)
    only = sys.argv[1:]
    for name, spec in TRACKS.items():
        if only and name not in only:
            continue
        encode(build(spec), os.path.join(music, name + ".ogg"))
        print("wrote", os.path.join("data", "Music", name + ".ogg"))
    if not only or "example" in only:
        out = os.path.join(root, "data", "Worlds", "debug", "Lua", "example.ogg")
        encode(example_sound(), out)
        print("wrote", os.path.relpath(out, root))


if __name__ == "__main__":
    main()
