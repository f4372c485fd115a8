#!/usr/bin/python3
"""Generates the embedded audio resources of Kestrovan.

  cab_1.wav, cab_2.wav   two miked guitar-cabinet impulse responses (mono, 2048 frames),
                         made by tools/cabinet_model.py from a physical description
  kestrovan_eq.wav       the preamp's fixed equalisation response (stereo, 740 frames)
  STUDIO_ENV.wav         the studio room of the standalone program (stereo, ~3 s)
  metronome_click.wav    the metronome click (stereo, 3007 frames)

All files are 24-bit PCM at 44100 Hz.  Everything is computed from fixed
parameters and fixed random seeds, so the output is the same on every run.

The cabinets are played through tests/data/cabinet_riff.wav (an amplified riff,
written with --test-riff) to hold the level the chain plays at: see make_cabinet.

Usage:
  generate_audio_resources.py [--out DIR]     write the files (default resources/audio)
  generate_audio_resources.py --check [DIR]   regenerate in memory and compare with DIR
  generate_audio_resources.py --report        print measurements of the designs
  generate_audio_resources.py --test-riff     write tests/data/cabinet_riff.wav
  generate_audio_resources.py --plot FILE     plot the cabinets (needs python3-matplotlib)
"""

import argparse
import io
import os
import sys
import wave

import numpy as np
from scipy import signal

RATE = 44100
FFT_SIZE = 1 << 15
FULL_SCALE_24 = (1 << 23) - 1
HERE = os.path.dirname(os.path.abspath(__file__))
DEFAULT_OUT = os.path.join(HERE, "..", "resources", "audio")


# ---------------------------------------------------------------- filter laws

def biquad_peak(freq, gain_db, q):
    """RBJ peaking equaliser, returned as (b, a)."""
    amp = 10 ** (gain_db / 40)
    w0 = 2 * np.pi * freq / RATE
    alpha = np.sin(w0) / (2 * q)
    b = [1 + alpha * amp, -2 * np.cos(w0), 1 - alpha * amp]
    a = [1 + alpha / amp, -2 * np.cos(w0), 1 - alpha / amp]
    return np.array(b) / a[0], np.array(a) / a[0]


def biquad_shelf(freq, gain_db, high, slope=1.0):
    """RBJ low or high shelf."""
    amp = 10 ** (gain_db / 40)
    w0 = 2 * np.pi * freq / RATE
    alpha = np.sin(w0) / 2 * np.sqrt((amp + 1 / amp) * (1 / slope - 1) + 2)
    c, s2 = np.cos(w0), 2 * np.sqrt(amp) * alpha
    sign = -1 if high else 1
    b = [amp * ((amp + 1) - sign * (amp - 1) * c + s2),
         2 * sign * amp * ((amp - 1) - sign * (amp + 1) * c),
         amp * ((amp + 1) - sign * (amp - 1) * c - s2)]
    a = [(amp + 1) + sign * (amp - 1) * c + s2,
         -2 * sign * ((amp - 1) + sign * (amp + 1) * c),
         (amp + 1) + sign * (amp - 1) * c - s2]
    return np.array(b) / a[0], np.array(a) / a[0]


def magnitude_of(filters, freqs):
    """Product of the magnitude responses of (b, a) pairs at freqs (Hz)."""
    mag = np.ones_like(freqs)
    for b, a in filters:
        _, h = signal.freqz(b, a, worN=freqs, fs=RATE)
        mag *= np.abs(h)
    return mag


def butter_magnitude(order, cutoff, kind, freqs):
    b, a = signal.butter(order, cutoff, btype=kind, fs=RATE)
    _, h = signal.freqz(b, a, worN=freqs, fs=RATE)
    return np.abs(h)


def minimum_phase_from_magnitude(mag):
    """Minimum-phase impulse response (length FFT_SIZE) of a one-sided magnitude
    spectrum with FFT_SIZE // 2 + 1 bins, by the real-cepstrum method."""
    log_mag = np.log(np.maximum(mag, 1e-9))
    cepstrum = np.fft.irfft(log_mag, FFT_SIZE)
    fold = np.zeros(FFT_SIZE)
    fold[0] = cepstrum[0]
    fold[1:FFT_SIZE // 2] = 2 * cepstrum[1:FFT_SIZE // 2]
    fold[FFT_SIZE // 2] = cepstrum[FFT_SIZE // 2]
    return np.fft.irfft(np.exp(np.fft.rfft(fold)), FFT_SIZE)


def fade_tail(ir, fade_length):
    """Half-cosine fade over the last fade_length samples, so truncation adds no click."""
    out = ir.copy()
    ramp = 0.5 * (1 + np.cos(np.linspace(0, np.pi, fade_length)))
    out[-fade_length:] *= ramp
    return out


def bin_freqs():
    return np.fft.rfftfreq(FFT_SIZE, 1 / RATE)


# ---------------------------------------------------------------- cabinets

import cabinet_model  # noqa: E402  (tools/, beside this file)

CAB_LENGTH = 2048      # 46 ms at 44.1 kHz; 2229 samples at 48 kHz
CAB_ENERGY = 0.30      # sum of squares of each response, so the two are energy-matched
RIFF_PATH = os.path.join(HERE, "..", "tests", "data", "cabinet_riff.wav")

# The voicing of each cabinet: the broad curve its miked response is brought
# to (resonance Hz, dB, Q), low-mid features, presence peaks, roll-off
# (Butterworth order, Hz), and a seeded gentle ripple. These are the tonal
# balances the product's cabinets have always had, so presets keep their tone.
VOICINGS = {
    "cab_1": dict(  # closed-back 2x12 with vintage-style speakers: round lows, warm mids, smooth top
        highpass=(2, 60), resonance=(90, 6.0, 1.4),
        shape=[(220, 2.0, 0.8), (500, -3.5, 1.0), (1200, 1.0, 1.4)],
        presence=[(2100, 4.0, 1.4), (3300, 1.0, 2.5)],
        lowpass=[(4, 5000), (4, 6200)], ripple=(1.8, 11)),
    "cab_2": dict(  # closed-back 4x12 with modern speakers: tighter lows, scooped mids, brighter bite
        highpass=(2, 78), resonance=(115, 4.0, 2.2),
        shape=[(320, -1.5, 1.0), (800, -4.0, 1.2), (1700, 2.0, 1.5)],
        presence=[(3000, 6.0, 1.5), (4200, 3.0, 2.5)],
        lowpass=[(4, 5800), (4, 7000)], ripple=(2.2, 23)),
}

# The physical description of each miked cabinet (see cabinet_model.py):
# speaker (resonance Hz and Q, subsonic corner, presence, cone break-up modes
# as (peak Hz, Q, notch Hz, Q), voice-coil roll-off), cone geometry (radius,
# depth, dust-cap resonance, rings as (fraction of the radius, weight,
# decoupling corner)), microphone (distance, offset from the cone's centre,
# angle, capsule corner and presence), cabinet (baffle edges as (distance,
# diffraction strength), box depth, back-wall reflection, neighbouring
# speakers as (spacing, level)), the box's standing waves (Hz, Q, level),
# and the diffuse box/room decay (level, 60 dB decay time, seed).
CONE_RINGS = [(0.0, 1.0, None), (0.35, 0.8, 6000.0), (0.65, 0.8, 3000.0), (0.92, 0.8, 1500.0)]
CABINETS = {
    "cab_1": dict(  # 2x12, dynamic microphone 2.5 cm off the grille, 5 cm off the cap, 15 degrees
        resonance=(88.0, 2.2), subsonic=50.0, presence=(2100.0, 6.0, 1.2),
        voicing=[(700.0, -6.0, 0.8)],
        modes=[(1250.0, 5.0, 1500.0, 30.0), (1850.0, 5.0, 2200.0, 30.0), (2800.0, 6.0, 3350.0, 30.0),
               (4100.0, 6.0, 4800.0, 25.0)],
        rolloff=6200.0,
        cone_radius=0.125, cone_depth=0.045, cap_resonance=3600.0, rings=CONE_RINGS,
        mic_distance=0.025, mic_offset=0.05, mic_angle=15.0,
        capsule_corner=9000.0, capsule_presence=(4500.0, 6.0, 0.9),
        edges=[(0.16, 0.6), (0.22, 0.5)], box_depth=0.26, back_wall=0.08, neighbours=[(0.31, 0.3)],
        box_modes=[(330.0, 12.0, 0.04), (560.0, 14.0, 0.03)],
        diffuse=0.012, decay_time=0.022, seed=11, lead_samples=6.0),
    "cab_2": dict(  # 4x12, dynamic microphone 5 cm off the grille, 7 cm off the cap, 30 degrees
        resonance=(110.0, 1.6), subsonic=65.0, presence=(3100.0, 8.0, 1.3),
        voicing=[(750.0, -8.0, 0.8)],
        modes=[(1400.0, 5.0, 1700.0, 30.0), (1950.0, 5.0, 2300.0, 30.0), (3000.0, 6.0, 3600.0, 30.0),
               (4300.0, 6.0, 5100.0, 25.0), (5600.0, 6.0, 6400.0, 20.0)],
        rolloff=7200.0,
        cone_radius=0.125, cone_depth=0.05, cap_resonance=4400.0, rings=CONE_RINGS,
        mic_distance=0.05, mic_offset=0.07, mic_angle=30.0,
        capsule_corner=10000.0, capsule_presence=(4500.0, 6.0, 0.9),
        edges=[(0.12, 0.6), (0.36, 0.5)], box_depth=0.35, back_wall=0.08,
        neighbours=[(0.36, 0.35), (0.36, 0.35), (0.51, 0.25)],
        box_modes=[(245.0, 12.0, 0.04), (480.0, 14.0, 0.03)],
        # The microphone is time-aligned with the first cabinet's (as for a
        # blend of two miked cabinets), so a blend of the two stays full.
        diffuse=0.012, decay_time=0.022, seed=23, lead_samples=4.5),
}

# The level the chain plays tests/data/cabinet_riff.wav at through each
# cabinet (RMS in dB of the riff convolved with the response normalised as
# the plug-in normalises it, to 0.125 of unit energy), measured with the
# 1024-sample responses of earlier versions: the new responses keep it.
CAB_LOUDNESS_DB = {"cab_1": -28.085, "cab_2": -30.870}


def cone_ripple(freqs, depth_db, seed):
    """Smooth random ripple between 1.5 and 7 kHz.  Built from a few seeded bumps so
    it is reproducible."""
    rng = np.random.default_rng(seed)
    ripple_db = np.zeros_like(freqs)
    centres = np.exp(rng.uniform(np.log(1500), np.log(7000), 9))
    for centre in centres:
        width = rng.uniform(0.05, 0.12)        # in octaves-ish (log-frequency units)
        gain = rng.uniform(-1, 1) * depth_db
        safe = np.maximum(freqs, 1.0)
        ripple_db += gain * np.exp(-0.5 * ((np.log(safe / centre)) / width) ** 2)
    return 10 ** (ripple_db / 20)


def cabinet_magnitude(design):
    """The broad voicing curve on the construction grid."""
    freqs = bin_freqs()
    filters = [biquad_peak(*design["resonance"])]
    filters += [biquad_peak(*p) for p in design["shape"]]
    filters += [biquad_peak(*p) for p in design["presence"]]
    mag = magnitude_of(filters, freqs)
    order, cutoff = design["highpass"]
    mag *= butter_magnitude(order, cutoff, "highpass", freqs)
    for order, cutoff in design["lowpass"]:
        mag *= butter_magnitude(order, cutoff, "lowpass", freqs)
    mag *= cone_ripple(freqs, *design["ripple"])
    return mag


def read_riff():
    with open(RIFF_PATH, "rb") as f:
        _, _, _, ints = read_wav_ints(f.read())
    return ints[:, 0] / FULL_SCALE_24


def chain_loudness_db(ir, riff):
    """RMS (dB) of the riff through the response as the plug-in loads it."""
    normalised = ir * 0.125 / np.sqrt(np.sum(ir ** 2))
    out = signal.fftconvolve(riff, normalised)[:len(riff)]
    return 10 * np.log10(np.mean(out ** 2))


def cabinet_with_trim(name, trim_db):
    """The response with the voicing's broad mid band (250 Hz - 1 kHz, where
    an amplified guitar has most of its energy) trimmed by trim_db."""
    voicing = cabinet_magnitude(VOICINGS[name]) * magnitude_of([biquad_peak(500, trim_db, 0.5)], bin_freqs())
    return cabinet_model.response(CABINETS[name], CAB_LENGTH, voicing)


def make_cabinet(name):
    """The miked response, its mid trim found (by bisection) so the chain
    plays the test riff at the level of earlier versions."""
    riff = read_riff()
    low, high = -6.0, 6.0
    for _ in range(14):
        trim = 0.5 * (low + high)
        if chain_loudness_db(cabinet_with_trim(name, trim), riff) > CAB_LOUDNESS_DB[name]:
            high = trim
        else:
            low = trim
    ir = cabinet_with_trim(name, 0.5 * (low + high))
    ir *= np.sqrt(CAB_ENERGY / np.sum(ir ** 2))
    return ir[:, None]


def earlier_cabinet(name):
    """The 1024-sample response of earlier versions: the voicing alone,
    minimum phase, for comparison plots."""
    ir = minimum_phase_from_magnitude(cabinet_magnitude(VOICINGS[name]))[:1024 - 6]
    ir = np.concatenate([np.zeros(6), fade_tail(ir, 320)])
    return ir * np.sqrt(CAB_ENERGY / np.sum(ir ** 2))


def make_test_riff():
    """1.5 s of the differently made riff (tools/amp_model/riff.py) through
    the reference amplifier (clean model, gain 0.7, the plug-in's -4 dB
    output gain): what a cabinet is played with."""
    sys.path.insert(0, os.path.join(HERE, "amp_model"))
    from reference_amp import ReferenceAmp
    from riff import make_riff
    di = 0.5 * make_riff(11, 1.5)
    out = ReferenceAmp("FLAT").process(di, 0.7) * 10 ** (-4 / 20)
    return out[:, None]


# ---------------------------------------------------------------- preamp equalisation

EQ_LENGTH = 740


def make_eq():
    """A gentle voicing after the preamp: slightly tighter lows, a touch of body in
    the mids and a softer top.  Within about 2 dB of unity across the band."""
    freqs = bin_freqs()
    filters = [biquad_shelf(110, -1.2, high=False),
               biquad_peak(750, 1.5, 0.7),
               biquad_peak(2600, -0.8, 1.2),
               biquad_shelf(6500, -2.5, high=True, slope=0.8)]
    mag = magnitude_of(filters, freqs)
    ir = minimum_phase_from_magnitude(mag)[:EQ_LENGTH]
    ir = fade_tail(ir, 240)
    return np.stack([ir, ir], axis=1)


# ---------------------------------------------------------------- studio room

ROOM_SECONDS = 3.0
ROOM_BANDS = [  # (low edge Hz, high edge Hz, RT60 seconds): longer lows, shorter highs
    (20, 125, 1.05), (125, 250, 0.95), (250, 500, 0.85), (500, 1000, 0.78),
    (1000, 2000, 0.70), (2000, 4000, 0.58), (4000, 8000, 0.45), (8000, 20000, 0.32)]
ROOM_DIRECT = 0.42
ROOM_TAIL_ENERGY = 0.16      # with the direct sound about -5 dB in all, which the +5 dB restores
ROOM_PREDELAY = 0.012


def room_late_tail(rng, length):
    """Decorrelated late reverberation for one channel: white noise split into
    octave-ish bands, each decaying at its own rate, summed."""
    t = np.arange(length) / RATE
    noise = rng.standard_normal(length)
    tail = np.zeros(length)
    for low, high, rt60 in ROOM_BANDS:
        high = min(high, RATE / 2 * 0.95)
        sos = signal.butter(4, [low, high], btype="bandpass", fs=RATE, output="sos")
        band = signal.sosfilt(sos, noise)
        tail += band * 10 ** (-3 * t / rt60)
    onset = np.clip((t - ROOM_PREDELAY) / 0.035, 0, 1)   # the tail builds up over 35 ms
    tail *= np.sin(0.5 * np.pi * onset) ** 2
    return tail


def room_early_reflections(rng, length):
    """Discrete early reflections between 4 and 70 ms, slightly low-passed,
    with their own times and signs in each channel."""
    out = np.zeros(length)
    times = np.sort(rng.uniform(0.004, 0.070, 18))
    for i, time in enumerate(times):
        index = int(time * RATE)
        out[index] += rng.choice([-1, 1]) * 0.55 * (0.86 ** i)
    sos = signal.butter(2, 7000, btype="lowpass", fs=RATE, output="sos")
    return signal.sosfilt(sos, out)


def make_room():
    length = int(ROOM_SECONDS * RATE)
    channels = []
    for seed in (101, 202):
        rng = np.random.default_rng(seed)
        early = room_early_reflections(rng, length)
        tail = room_late_tail(rng, length)
        tail *= np.sqrt(ROOM_TAIL_ENERGY / np.sum(tail ** 2))
        early *= np.sqrt(0.35 * ROOM_TAIL_ENERGY / np.sum(early ** 2))
        ir = early + tail
        ir[0] += ROOM_DIRECT
        channels.append(fade_tail(ir, int(0.3 * RATE)))
    return np.stack(channels, axis=1)


# ---------------------------------------------------------------- click

CLICK_LENGTH = 3007


def make_click():
    """A crisp wood-block click: a 1 ms noise transient over three damped partials."""
    t = np.arange(CLICK_LENGTH) / RATE
    attack = 1 - np.exp(-t / 0.00015)
    body = (1.00 * np.sin(2 * np.pi * 1850 * t) * np.exp(-t / 0.0060)
            + 0.55 * np.sin(2 * np.pi * 3120 * t) * np.exp(-t / 0.0035)
            + 0.35 * np.sin(2 * np.pi * 880 * t) * np.exp(-t / 0.0110))
    rng = np.random.default_rng(7)
    noise = rng.standard_normal(CLICK_LENGTH) * np.exp(-t / 0.0007)
    noise = signal.sosfilt(signal.butter(2, 2500, btype="highpass", fs=RATE, output="sos"), noise)
    click = attack * body + 0.25 * noise
    click = fade_tail(click, 1200)
    click *= 0.75 / np.max(np.abs(click))
    return np.stack([click, click], axis=1)


# ---------------------------------------------------------------- WAV I/O

def wav_bytes(samples):
    """24-bit PCM WAV bytes of a (frames, channels) float array in -1..1."""
    ints = np.clip(np.round(samples * FULL_SCALE_24), -FULL_SCALE_24 - 1, FULL_SCALE_24).astype("<i4")
    raw = ints.reshape(-1).view(np.uint8).reshape(-1, 4)[:, :3].tobytes()
    buffer = io.BytesIO()
    with wave.open(buffer, "wb") as out:
        out.setnchannels(samples.shape[1])
        out.setsampwidth(3)
        out.setframerate(RATE)
        out.writeframes(raw)
    return buffer.getvalue()


def read_wav_ints(data):
    with wave.open(io.BytesIO(data), "rb") as source:
        channels, width, rate = source.getnchannels(), source.getsampwidth(), source.getframerate()
        raw = np.frombuffer(source.readframes(source.getnframes()), dtype=np.uint8)
    padded = np.zeros((raw.size // 3, 4), dtype=np.uint8)
    padded[:, 1:] = raw.reshape(-1, 3)
    ints = padded.view("<i4").reshape(-1) >> 8
    return channels, width, rate, ints.reshape(-1, channels)


GENERATORS = {
    "cab_1.wav": lambda: make_cabinet("cab_1"),
    "cab_2.wav": lambda: make_cabinet("cab_2"),
    "kestrovan_eq.wav": make_eq,
    "STUDIO_ENV.wav": make_room,
    "metronome_click.wav": make_click,
}


def generate_all():
    return {name: wav_bytes(make()) for name, make in GENERATORS.items()}


def check(directory):
    """Compares regenerated files with the committed ones.  Identical bytes pass;
    otherwise samples may differ by at most 2 LSB (floating-point libraries differ
    in their last bits between versions)."""
    failures = 0
    for name, expected in generate_all().items():
        path = os.path.join(directory, name)
        if not os.path.exists(path):
            print(f"MISSING {path}")
            failures += 1
            continue
        with open(path, "rb") as f:
            actual = f.read()
        if actual == expected:
            print(f"ok      {name}")
            continue
        a, b = read_wav_ints(actual), read_wav_ints(expected)
        if a[:3] == b[:3] and a[3].shape == b[3].shape and np.max(np.abs(a[3] - b[3])) <= 2:
            print(f"ok      {name} (within 2 LSB)")
            continue
        print(f"DIFFERS {name}: rerun tools/generate_audio_resources.py and commit the result")
        failures += 1
    return failures == 0


# ---------------------------------------------------------------- measurements

def band_db(ir, freqs_hz):
    spectrum = np.abs(np.fft.rfft(ir, FFT_SIZE))
    bins = np.round(np.asarray(freqs_hz) * FFT_SIZE / RATE).astype(int)
    return 20 * np.log10(np.maximum(spectrum[bins], 1e-12))


def report():
    c1, c2 = make_cabinet("cab_1")[:, 0], make_cabinet("cab_2")[:, 0]
    freqs = np.fft.rfftfreq(FFT_SIZE, 1 / RATE)
    h1, h2 = np.fft.rfft(c1, FFT_SIZE), np.fft.rfft(c2, FFT_SIZE)
    riff = read_riff()
    for label, c, h in (("cab_1", c1, h1), ("cab_2", c2, h2)):
        db = 20 * np.log10(np.abs(h) + 1e-12)
        low = (freqs > 50) & (freqs < 250)
        pres = (freqs > 1500) & (freqs < 5000)
        ref = np.median(db[(freqs > 300) & (freqs < 1500)])
        _, _, spread, notches = cabinet_model.fine_structure(c)
        print(f"{label}: {len(c)} frames, energy {np.sum(c ** 2):.3f}, peak {np.max(np.abs(c)):.2f} at sample "
              f"{int(np.argmax(np.abs(c)))}, last 5 ms {cabinet_model.decay_db(c):.1f} dB below the loudest\n"
              f"  1-8 kHz fine structure {spread:.2f} dB, notches of 10 dB or more at "
              f"{', '.join(f'{f:.0f} Hz ({d:.0f} dB)' for f, d in notches)}\n"
              f"  low peak {freqs[low][np.argmax(db[low])]:.0f} Hz ({db[low].max() - ref:+.1f} dB)  "
              f"presence peak {freqs[pres][np.argmax(db[pres])]:.0f} Hz ({db[pres].max() - ref:+.1f} dB)  "
              f"5k {np.interp(5000, freqs, db) - ref:+.1f} 8k {np.interp(8000, freqs, db) - ref:+.1f} "
              f"12k {np.interp(12000, freqs, db) - ref:+.1f} dB\n"
              f"  chain level on the test riff {chain_loudness_db(c, riff) - CAB_LOUDNESS_DB[label]:+.2f} dB "
              f"against earlier versions")
    band = (freqs > 60) & (freqs < 6000)
    coherent = np.abs(h1 + h2) / 2
    power_mean = np.sqrt((np.abs(h1) ** 2 + np.abs(h2) ** 2) / 2)
    dip = 20 * np.log10(coherent[band] / power_mean[band])
    print(f"blend 50/50 vs power mean, 60 Hz..6 kHz: worst {dip.min():+.2f} dB at "
          f"{freqs[band][np.argmin(dip)]:.0f} Hz, mean {dip.mean():+.2f} dB")
    for mix in (0.25, 0.5, 0.75):
        blend = (1 - mix) * c1 + mix * c2
        print(f"  mix {mix}: blend energy {np.sum(blend ** 2):.3f} (each {np.sum(c1 ** 2):.3f})")
    eq = make_eq()[:, 0]
    eq_db = band_db(eq, [50, 100, 300, 750, 1000, 3000, 6000, 10000, 16000])
    print("eq dB at 50/100/300/750/1k/3k/6k/10k/16k:", " ".join(f"{v:+.1f}" for v in eq_db))
    room = make_room()
    corr = np.corrcoef(room[2000:, 0], room[2000:, 1])[0, 1]
    energy = np.sum(room ** 2, axis=0)
    print(f"room: {room.shape[0]} frames, L/R correlation of tail {corr:+.3f}, "
          f"energy {10 * np.log10(energy[0]):+.1f} / {10 * np.log10(energy[1]):+.1f} dB, "
          f"peak {np.max(np.abs(room)):.2f}")
    click = make_click()[:, 0]
    above = np.nonzero(np.abs(click) > 0.75 * 10 ** (-40 / 20))[0]
    print(f"click: peak at {np.argmax(np.abs(click))} samples, above -40 dB until "
          f"{above[-1] / RATE * 1000:.1f} ms")


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--out", default=DEFAULT_OUT)
    parser.add_argument("--check", nargs="?", const=DEFAULT_OUT, metavar="DIR")
    parser.add_argument("--report", action="store_true")
    parser.add_argument("--test-riff", action="store_true")
    parser.add_argument("--plot", metavar="FILE")
    args = parser.parse_args()
    if args.report:
        report()
        return 0
    if args.test_riff:
        with open(RIFF_PATH, "wb") as f:
            f.write(wav_bytes(make_test_riff()))
        print(f"wrote {RIFF_PATH}")
        return 0
    if args.plot:
        import plot_cabinets
        plot_cabinets.plot(args.plot, {name: (make_cabinet(name)[:, 0], earlier_cabinet(name)) for name in CABINETS})
        return 0
    if args.check:
        return 0 if check(args.check) else 1
    os.makedirs(args.out, exist_ok=True)
    for name, data in generate_all().items():
        with open(os.path.join(args.out, name), "wb") as f:
            f.write(data)
        print(f"wrote {os.path.join(args.out, name)} ({len(data)} bytes)")
    return 0


if __name__ == "__main__":
    sys.exit(main())
