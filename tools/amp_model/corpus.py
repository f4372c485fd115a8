"""Guitar-like DI signals for training and testing the preamp models.

Everything here is synthesised from fixed seeds, so the corpus can be rebuilt
bit for bit: plucked strings (Karplus-Strong) played as single notes, runs,
strummed chords, palm-muted chugs and ringing notes at varied dynamics, plus
sine sweeps, noise bursts and stretches of silence.
"""
import numpy as np
from scipy import signal

SAMPLE_RATE = 44100

# Open-string MIDI notes of a guitar in standard tuning.
OPEN_STRINGS = [40, 45, 50, 55, 59, 64]
CHORD_SHAPES = [
    [0, 2, 2, 1, 0, 0],     # E major shape
    [0, 2, 2, 0, 0, 0],     # E minor shape
    [None, 0, 2, 2, 2, 0],  # A major shape
    [None, 0, 2, 2, 1, 0],  # A minor shape
    [0, 2, 2, None, None, None],  # power chord on the low strings
    [None, 0, 2, 2, None, None],  # power chord on A
    [None, None, 0, 2, 3, 2],  # D major shape
]


def midi_to_hz(note):
    return 440.0 * 2.0 ** ((note - 69) / 12.0)


def pluck(rng, note, seconds, velocity, muted=False):
    """One plucked string: Karplus-Strong loop with a two-tap loss filter,
    excited by a filtered noise burst and seen through a pick-position comb
    and a resonant pickup."""
    f0 = midi_to_hz(note) * (1.0 + rng.uniform(-0.003, 0.003))
    period = SAMPLE_RATE / f0
    delay = int(np.floor(period - 0.5))
    frac = period - 0.5 - delay
    n = int(seconds * SAMPLE_RATE)
    excitation = np.zeros(n)
    burst = rng.uniform(-1.0, 1.0, delay)
    brightness = np.clip(0.25 + 0.7 * velocity + rng.uniform(-0.1, 0.1), 0.1, 0.95)
    burst = signal.lfilter([brightness], [1.0, -(1.0 - brightness)], burst)
    excitation[:delay] = burst
    if muted:
        decay = rng.uniform(0.90, 0.96)
    else:
        decay = rng.uniform(0.9965, 0.9993) ** (1.0 / max(1.0, f0 / 110.0))
    # Linear-interpolated fractional delay inside the loop keeps the pitch right.
    a = np.zeros(delay + 2)
    a[0] = 1.0
    a[delay] = -decay * (1.0 - frac)
    a[delay + 1] = -decay * frac
    string = signal.lfilter([1.0], a, excitation)
    if muted:
        string = signal.lfilter(*signal.butter(1, rng.uniform(600, 1500) / (SAMPLE_RATE / 2)), string)
    pick = max(1, int(period * rng.uniform(0.08, 0.3)))
    string[pick:] -= string[:-pick].copy()
    b, a = signal.iirpeak(rng.uniform(2500, 5000), rng.uniform(1.0, 2.5), fs=SAMPLE_RATE)
    string = string + 0.5 * signal.lfilter(b, a, string)
    fade = min(n, int(0.01 * SAMPLE_RATE))
    string[n - fade:] *= np.linspace(1.0, 0.0, fade)
    peak = np.max(np.abs(string)) + 1e-12
    return velocity * string / peak


def place(out, clip, start):
    end = min(len(out), start + len(clip))
    if start < end:
        out[start:end] += clip[: end - start]


def note_run(rng, seconds):
    out = np.zeros(int(seconds * SAMPLE_RATE))
    t = 0.0
    base = int(rng.integers(40, 72))
    step = rng.choice([0.12, 0.18, 0.25, 0.4])
    level = rng.uniform(0.08, 0.8)
    while t < seconds - 0.2:
        note = int(np.clip(base + rng.integers(-5, 8), 40, 86))
        vel = np.clip(level * rng.uniform(0.6, 1.2), 0.02, 0.95)
        length = rng.uniform(0.3, 1.5)
        place(out, pluck(rng, note, length, vel), int(t * SAMPLE_RATE))
        t += step * rng.uniform(0.8, 1.3)
    return out


def strum(rng, seconds):
    out = np.zeros(int(seconds * SAMPLE_RATE))
    t = 0.0
    level = rng.uniform(0.1, 0.9)
    while t < seconds - 0.3:
        shape = CHORD_SHAPES[rng.integers(len(CHORD_SHAPES))]
        fret = int(rng.integers(0, 10))
        spread = rng.uniform(0.005, 0.04)
        down = rng.random() < 0.6
        strings = [s for s in range(6) if shape[s] is not None]
        if not down:
            strings = strings[::-1]
        ring = rng.uniform(0.4, 2.5)
        for k, s in enumerate(strings):
            vel = np.clip(level * rng.uniform(0.5, 0.9), 0.02, 0.95)
            note = OPEN_STRINGS[s] + shape[s] + fret
            place(out, pluck(rng, note, ring, vel), int((t + k * spread) * SAMPLE_RATE))
        t += ring * rng.uniform(0.3, 1.0)
    return out


def palm_mutes(rng, seconds):
    out = np.zeros(int(seconds * SAMPLE_RATE))
    t = 0.0
    step = rng.choice([0.1, 0.125, 0.15, 0.2])
    level = rng.uniform(0.15, 0.9)
    root = int(rng.choice([40, 41, 43, 45]))
    while t < seconds - 0.1:
        vel = np.clip(level * rng.uniform(0.7, 1.1), 0.02, 0.95)
        for interval in ([0, 7] if rng.random() < 0.5 else [0]):
            place(out, pluck(rng, root + interval, 0.3, vel * 0.8, muted=True), int(t * SAMPLE_RATE))
        t += step
    return out


def sweep(rng, seconds):
    n = int(seconds * SAMPLE_RATE)
    t = np.arange(n) / SAMPLE_RATE
    tone = signal.chirp(t, f0=rng.uniform(40, 120), t1=seconds, f1=rng.uniform(3000, 9000), method="logarithmic")
    envelope = np.minimum(1.0, np.minimum(t, seconds - t) / 0.05)
    return rng.uniform(0.02, 0.8) * tone * envelope


def noise_bursts(rng, seconds):
    out = np.zeros(int(seconds * SAMPLE_RATE))
    t = 0.0
    while t < seconds - 0.4:
        length = rng.uniform(0.05, 0.3)
        n = int(length * SAMPLE_RATE)
        burst = rng.standard_normal(n)
        low, high = sorted(rng.uniform(80, 6000, 2))
        b, a = signal.butter(2, [low, max(high, low * 1.5)], btype="band", fs=SAMPLE_RATE)
        burst = signal.lfilter(b, a, burst)
        burst *= np.exp(-np.arange(n) / (n * rng.uniform(0.1, 0.5)))
        burst *= rng.uniform(0.02, 0.7) / (np.max(np.abs(burst)) + 1e-12)
        place(out, burst, int(t * SAMPLE_RATE))
        t += length + rng.uniform(0.05, 0.4)
    return out


GENERATORS = [(note_run, 4), (strum, 4), (palm_mutes, 3), (sweep, 1), (noise_bursts, 1)]


def make_di(seed, seconds):
    """A DI track of the given length: a shuffled sequence of playing
    passages separated by short silences."""
    rng = np.random.default_rng(seed)
    weights = np.array([w for _, w in GENERATORS], dtype=float)
    weights /= weights.sum()
    pieces = []
    total = 0
    target = int(seconds * SAMPLE_RATE)
    while total < target:
        generator = GENERATORS[rng.choice(len(GENERATORS), p=weights)][0]
        piece = generator(rng, rng.uniform(1.5, 4.0))
        gap = np.zeros(int(rng.uniform(0.0, 0.3) * SAMPLE_RATE))
        pieces += [piece, gap]
        total += len(piece) + len(gap)
    di = np.concatenate(pieces)[:target]
    return np.clip(di, -0.98, 0.98).astype(np.float64)
