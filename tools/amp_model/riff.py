"""A second source of guitar DI, made unlike the training corpus, for testing
the preamp models on material they never saw.

The training corpus (`corpus.py`) plucks Karplus-Strong delay-line strings.
Here every note is additive synthesis of a stiff string instead: partials
at n * f0 * sqrt(1 + B n^2) (the inharmonicity B of a wound or plain string),
each with its own decay that shortens with frequency, amplitudes from the
plucking point, a pitch that can bend and carry vibrato, a short pick click
and a magnetic pickup's resonance. The riff plays articulations the corpus
does not have (legato hammer-ons without a pick, bends, vibrato, double stops,
octave power chords, fast alternate-picked mutes, rakes) at levels that drift
across a phrase.

    from riff import make_riff
    di = make_riff(seed=5, seconds=30.0)
"""
import numpy as np
from scipy import signal

SAMPLE_RATE = 44100
NYQUIST_GUARD = 9000.0   # no partials above this: the pickup has rolled them off


def hz(note):
    return 440.0 * 2.0 ** ((note - 69) / 12.0)


def stiff_string(rng, note, seconds, level, mute=0.0, bend=0.0, vibrato=0.0, picked=True):
    """One note. mute in [0, 1] damps the string (palm on the bridge); bend is
    a rise in semitones reached after a tenth of a second; vibrato a depth
    in semitones that fades in over the note."""
    n = int(seconds * SAMPLE_RATE)
    t = np.arange(n) / SAMPLE_RATE
    f0 = hz(note)
    inharmonicity = rng.uniform(5e-5, 4e-4) * (110.0 / f0) ** 0.5
    pluck_point = rng.uniform(0.06, 0.25)
    rate = rng.uniform(4.5, 6.5)
    semitones = bend * np.minimum(1.0, t / 0.1)
    semitones = semitones + vibrato * np.minimum(1.0, t / 0.3) * np.sin(2 * np.pi * rate * t)
    phase_base = 2 * np.pi * np.cumsum(2.0 ** (semitones / 12.0)) / SAMPLE_RATE
    body_decay = rng.uniform(1.2, 3.5) * (1.0 - 0.93 * mute)
    out = np.zeros(n)
    partials = int(NYQUIST_GUARD / f0)
    for k in range(1, max(2, partials) + 1):
        stretch = k * np.sqrt(1.0 + inharmonicity * k * k)
        if stretch * f0 > NYQUIST_GUARD:
            break
        amplitude = abs(np.sin(np.pi * k * pluck_point)) / k ** (1.1 + 0.9 * mute)
        tau = body_decay / (1.0 + 0.0025 * (stretch * f0 / 100.0) ** 2 * (1.0 + 6.0 * mute))
        out += amplitude * np.exp(-t / tau) * np.sin(stretch * f0 * phase_base + rng.uniform(0, 2 * np.pi))
    attack = int(rng.uniform(0.001, 0.004 if picked else 0.012) * SAMPLE_RATE)
    out[:attack] *= np.linspace(0.0, 1.0, attack) ** 2
    if picked:
        click = rng.standard_normal(int(0.003 * SAMPLE_RATE)) * np.exp(-np.arange(int(0.003 * SAMPLE_RATE)) / 30.0)
        click = signal.lfilter(*signal.butter(2, [1500, 6000], btype="band", fs=SAMPLE_RATE), click)
        out[:len(click)] += 0.3 * click * np.max(np.abs(out[:2000]) + 1e-9)
    release = min(n, int(0.02 * SAMPLE_RATE))
    out[n - release:] *= np.linspace(1.0, 0.0, release)
    return level * out / (np.max(np.abs(out)) + 1e-12)


def pickup(x, rng):
    """A magnetic pickup: a second-order low-pass with a resonant peak."""
    f, q = rng.uniform(3000, 6000), rng.uniform(1.5, 3.5)
    w = 2 * np.pi * f
    b, a = signal.bilinear([w * w], [1.0, w / q, w * w], fs=SAMPLE_RATE)
    return signal.lfilter(b, a, x)


def add(out, clip, at):
    start = int(at * SAMPLE_RATE)
    end = min(len(out), start + len(clip))
    if start < end:
        out[start:end] += clip[:end - start]


def lead_phrase(rng, out, t0, length, level):
    """Single notes with hammer-ons, bends and vibrato on the long ones."""
    scale = [0, 3, 5, 7, 10, 12, 15, 17]
    root = int(rng.integers(52, 66))
    t = t0
    while t < t0 + length - 0.3:
        duration = float(rng.choice([0.11, 0.16, 0.22, 0.5, 0.9]))
        note = root + int(rng.choice(scale))
        long_note = duration >= 0.5
        clip = stiff_string(rng, note, duration + 0.25, level * rng.uniform(0.7, 1.0),
                            bend=float(rng.choice([0.0, 0.0, 1.0, 2.0])) if long_note else 0.0,
                            vibrato=rng.uniform(0.1, 0.4) if long_note else 0.0,
                            picked=rng.random() < 0.7)
        add(out, clip, t)
        t += duration


def power_chords(rng, out, t0, length, level):
    """Root, fifth and octave, let ring or cut short."""
    t = t0
    while t < t0 + length - 0.3:
        root = int(rng.integers(40, 52))
        duration = float(rng.choice([0.25, 0.5, 1.0]))
        for k, interval in enumerate([0, 7, 12]):
            add(out, stiff_string(rng, root + interval, duration + 0.1, level * rng.uniform(0.6, 0.9)),
                t + k * rng.uniform(0.003, 0.012))
        t += duration


def chugs(rng, out, t0, length, level):
    """Fast alternate-picked palm mutes with accents on the beat."""
    root = int(rng.integers(40, 46))
    step = float(rng.choice([0.083, 0.1, 0.125]))
    t, count = t0, 0
    while t < t0 + length - 0.15:
        accent = 1.0 if count % 4 == 0 else rng.uniform(0.5, 0.8)
        for interval in ([0, 7] if rng.random() < 0.4 else [0]):
            add(out, stiff_string(rng, root + interval, 0.18, level * accent, mute=rng.uniform(0.6, 0.95)), t)
        t += step
        count += 1


def strums(rng, out, t0, length, level):
    """Open-voiced six-string chords, rakes (slow, muted strings first)
    and double stops."""
    shapes = [[40, 47, 52, 56, 59, 64], [45, 52, 57, 60, 64, 69], [43, 47, 50, 55, 59, 67], [50, 57, 62, 66]]
    t = t0
    while t < t0 + length - 0.4:
        notes = list(shapes[rng.integers(len(shapes))])
        kind = rng.random()
        if kind < 0.25:
            notes = notes[-2:]
        spread = rng.uniform(0.03, 0.06) if kind > 0.8 else rng.uniform(0.006, 0.02)
        if rng.random() < 0.4:
            notes = notes[::-1]
        duration = float(rng.choice([0.4, 0.8, 1.6]))
        for k, note in enumerate(notes):
            mute = 0.9 if kind > 0.8 and k < len(notes) - 2 else 0.0
            add(out, stiff_string(rng, note, duration, level * rng.uniform(0.4, 0.7), mute=mute), t + k * spread)
        t += duration


PHRASES = [lead_phrase, power_chords, chugs, strums]


def make_riff(seed, seconds):
    """A riff of the given length: phrases of every articulation in turn,
    each at a level that drifts from the last, through one pickup."""
    rng = np.random.default_rng(seed)
    out = np.zeros(int(seconds * SAMPLE_RATE) + SAMPLE_RATE)
    t, level = 0.0, 0.5
    order = list(rng.permutation(len(PHRASES)))
    while t < seconds:
        phrase = PHRASES[order[0]]
        order = order[1:] + order[:1]
        length = rng.uniform(1.0, 2.5)
        level = float(np.clip(level * 10 ** (rng.uniform(-6, 6) / 20), 0.1, 0.9))
        phrase(rng, out, t, length, level)
        t += length + rng.uniform(0.0, 0.15)
    out = pickup(out, rng)[: int(seconds * SAMPLE_RATE)]
    return np.clip(0.9 * out / (np.max(np.abs(out)) + 1e-12), -0.98, 0.98)
