"""Miked guitar-cabinet impulse responses from a physical description.

A response is the sum of everything that reaches a microphone placed in
front of a speaker in a closed cabinet, computed as a complex frequency
response on a fine grid and brought to the time domain:

1. The speaker.  Its cone on the air spring of the closed box is a damped
   second-order high-pass (the low resonance, 80-130 Hz); above a few
   hundred hertz the cone stops moving as one piece and breaks up into
   bending modes, each a resonance followed by an anti-resonance (a peak and
   a notch); a broad presence rise comes from the dust cap and the first
   break-up modes; the voice coil's inductance and the cone's mass roll off
   the top steeply above 5-7 kHz.
2. The cone seen from the microphone.  The cone is not a point: it is
   modelled as rings of point sources (dust cap, inner, middle and outer
   cone) recessed by the cone's depth, the outer rings decoupling from the
   coil as frequency rises.  A microphone a few centimetres away, off the
   cone's centre and tilted by an angle, hears each source after its own
   path, so the parts of the cone arrive spread over a fraction of a
   millisecond: a comb of notches in the upper mids and an irregular,
   non-minimum-phase start.  The capsule's own off-axis loss is a gentle
   high cut that grows with the angle.
3. The cabinet.  The baffle's edges diffract an inverted copy of the
   front wave; the back wall reflects the rear wave through the cone;
   in a 4x12 the neighbouring speakers reach the microphone later and far
   off-axis.  Each is a delayed, filtered copy.
4. The box and the room.  A few damped standing waves of the box's air and
   a short diffuse decay (filtered noise, exponentially decaying) that falls
   by far more than 60 dB before the response ends.

All random parts use fixed seeds, so the responses are reproducible.
"""
import numpy as np

RATE = 44100
SOUND = 343.0                 # m/s
GRID = 1 << 15                # frequency grid of the construction (no time aliasing)


def s_of(freqs):
    return 2j * np.pi * np.asarray(freqs, dtype=float)


def highpass2(freqs, f0, q):
    s, w = s_of(freqs), 2 * np.pi * f0
    return s * s / (s * s + s * w / q + w * w)


def lowpass2(freqs, f0, q):
    s, w = s_of(freqs), 2 * np.pi * f0
    return w * w / (s * s + s * w / q + w * w)


def lowpass1(freqs, f0):
    return 1.0 / (1.0 + s_of(freqs) / (2 * np.pi * f0))


def butterworth_lowpass(freqs, f0, order):
    """Even-order Butterworth low-pass as cascaded second-order sections."""
    out = np.ones(len(freqs), dtype=complex)
    for k in range(order // 2):
        q = 1.0 / (2 * np.sin(np.pi * (2 * k + 1) / (2 * order)))
        out *= lowpass2(freqs, f0, q)
    return out


def peak(freqs, f0, gain_db, q):
    """Analog peaking section (minimum phase)."""
    s, w = s_of(freqs), 2 * np.pi * f0
    a = 10 ** (gain_db / 40)
    return (s * s + s * w * a / q + w * w) / (s * s + s * w / (a * q) + w * w)


def mode_pair(freqs, f_peak, q_peak, f_notch, q_notch):
    """A bending mode of the cone: a resonance followed by an anti-resonance,
    unity far below both."""
    s = s_of(freqs)
    wp, wz = 2 * np.pi * f_peak, 2 * np.pi * f_notch
    return (s * s + s * wz / q_notch + wz * wz) / (s * s + s * wp / q_peak + wp * wp) * (wp * wp) / (wz * wz)


def delay(freqs, seconds):
    return np.exp(-2j * np.pi * np.asarray(freqs) * seconds)


def speaker(freqs, design):
    """Cone, suspension and coil: everything that is the same wherever the
    microphone stands."""
    h = highpass2(freqs, *design["resonance"]) * highpass2(freqs, design["subsonic"], 0.6)
    h *= peak(freqs, *design["presence"])
    for f_peak, q_peak, f_notch, q_notch in design["modes"]:
        h *= mode_pair(freqs, f_peak, q_peak, f_notch, q_notch)
    for f0, gain_db, q in design["voicing"]:
        h *= peak(freqs, f0, gain_db, q)
    h *= butterworth_lowpass(freqs, design["rolloff"], 4) * butterworth_lowpass(freqs, 1.3 * design["rolloff"], 4)
    return h


def cone_at_microphone(freqs, design):
    """The cone as rings of point sources, heard by the microphone: the
    path of each ring's sources differs, and the outer rings fade as the
    cone breaks up (they decouple from the coil above their own corner)."""
    radius, depth = design["cone_radius"], design["cone_depth"]
    distance, offset, angle = design["mic_distance"], design["mic_offset"], np.radians(design["mic_angle"])
    mic = np.array([offset, 0.0, distance])
    out = np.zeros(len(freqs), dtype=complex)
    weights = 0.0
    for fraction, weight, corner in design["rings"]:
        rho = fraction * radius
        recess = depth * (1.0 - fraction)
        if corner is None:
            # The dust cap has its own resonance; above it the cap moves
            # against the cone, which cuts deep notches where the two meet.
            s, w = s_of(freqs), 2 * np.pi * design["cap_resonance"]
            coupling = (s * s - s * w + w * w) / (s * s + s * w + w * w)
        else:
            coupling = lowpass1(freqs, corner)
        count = 1 if rho == 0.0 else 8
        for k in range(count):
            phi = 2 * np.pi * (k + 0.5 * fraction) / count
            source = np.array([rho * np.cos(phi), rho * np.sin(phi), -recess])
            path = np.linalg.norm(mic - source)
            out += weight / count * coupling * delay(freqs, path / SOUND) * (distance / path)
        weights += weight
    capsule = lowpass1(freqs, design["capsule_corner"] / (0.25 + np.sin(angle) + 0.75 * (1 - np.cos(angle))))
    capsule *= peak(freqs, *design["capsule_presence"])
    return out / weights * capsule


def cabinet_paths(freqs, design):
    """Delayed copies: baffle-edge diffraction, the back wall's reflection
    through the cone, and the other speakers of the cabinet.  Each falls
    with its path's length against the microphone's distance to the cone."""
    out = np.zeros(len(freqs), dtype=complex)
    distance = design["mic_distance"]
    for edge, gain in design["edges"]:
        path = np.hypot(edge, distance) + edge
        out += -gain * (distance / path) * delay(freqs, (path - distance) / SOUND) * lowpass1(freqs, 2500.0)
    back_delay = 2 * design["box_depth"] / SOUND
    out += design["back_wall"] * delay(freqs, back_delay) * lowpass1(freqs, 900.0) * highpass2(freqs, 150.0, 0.7)
    for spacing, gain in design["neighbours"]:
        path = np.hypot(spacing, distance)
        out += gain * (distance / path) * delay(freqs, (path - distance) / SOUND) * lowpass1(freqs, 1800.0)
    return out


def box_modes(freqs, design):
    """Standing waves of the air in the box, lightly damped."""
    out = np.zeros(len(freqs), dtype=complex)
    for f0, q, gain in design["box_modes"]:
        s, w = s_of(freqs), 2 * np.pi * f0
        out += gain * (s * w / q) / (s * s + s * w / q + w * w)
    return out


def diffuse_decay(design, length):
    """Late energy of the box and the room around it: noise whose level
    falls by 60 dB in the decay time, fading in over the first milliseconds."""
    rng = np.random.default_rng(design["seed"])
    t = np.arange(length) / RATE
    noise = rng.standard_normal(length)
    envelope = 10 ** (-3 * t / design["decay_time"]) * (1 - np.exp(-t / 0.0015))
    return design["diffuse"] * noise * envelope


def third_octave_power(power, freqs):
    """Power averaged over a third of an octave around each frequency."""
    cumulative = np.concatenate([[0.0], np.cumsum(power)])
    step = freqs[1] - freqs[0]
    low = np.clip(np.floor(freqs * 2 ** (-1 / 6) / step).astype(int), 0, len(power) - 1)
    high = np.clip(np.ceil(freqs * 2 ** (1 / 6) / step).astype(int), 0, len(power) - 1)
    high = np.maximum(high, low + 1)
    return (cumulative[high] - cumulative[low]) / (high - low)


def minimum_phase(magnitude):
    """Minimum-phase spectrum of a magnitude on the construction grid (real cepstrum)."""
    cepstrum = np.fft.irfft(np.log(np.maximum(magnitude, 1e-9)), GRID)
    fold = np.zeros(GRID)
    fold[0], fold[GRID // 2] = cepstrum[0], cepstrum[GRID // 2]
    fold[1:GRID // 2] = 2 * cepstrum[1:GRID // 2]
    return np.exp(np.fft.rfft(fold))


def response(design, length, voicing):
    """The miked cabinet's impulse response, `length` samples at 44.1 kHz,
    with a fixed onset (the microphone's distance plus a common lead).

    `voicing` is the broad magnitude the cabinet should have (on the
    construction grid): the physical response is brought to it by a smooth
    minimum-phase correction, the ratio of the voicing's and the physical
    response's third-octave curves, so the fine structure the physics makes
    stays while the tone (and with it the level the chain plays at) is the
    one the product's cabinets have always had."""
    freqs = np.fft.rfftfreq(GRID, 1 / RATE)
    speaker_h = speaker(freqs, design)
    front = cone_at_microphone(freqs, design) + cabinet_paths(freqs, design) + box_modes(freqs, design)
    lead = design["lead_samples"] / RATE
    h = speaker_h * front * delay(freqs, lead)
    tail = diffuse_decay(design, GRID)
    start = int(design["lead_samples"]) + 1
    tail = np.concatenate([np.zeros(start), tail[:GRID - start]])
    h = h + np.fft.rfft(tail) * speaker_h
    physical = third_octave_power(np.abs(h) ** 2, freqs)
    wanted = third_octave_power(np.asarray(voicing) ** 2, freqs)
    ir = np.fft.irfft(h * minimum_phase(np.sqrt(wanted / np.maximum(physical, 1e-30))), GRID)
    ir = ir[:length].copy()
    fade = length // 16           # guard against truncation: the decay is far below -60 dB by now
    ir[-fade:] *= 0.5 * (1 + np.cos(np.linspace(0, np.pi, fade)))
    return ir


# ---------------------------------------------------------------- measurements

def magnitude_db(ir, freqs, rate=RATE):
    spectrum = np.fft.rfft(ir, 1 << 16)
    grid = np.fft.rfftfreq(1 << 16, 1 / rate)
    return np.interp(freqs, grid, 20 * np.log10(np.abs(spectrum) + 1e-12))


def fine_structure(ir, rate=RATE, low=1000.0, high=8000.0):
    """Deviation (dB) of the magnitude from its 1/3-octave smoothed (power
    average) curve, on a grid of 1/96 octave between low and high; returns
    the grid, the deviation, its standard deviation and the notches of
    10 dB or more below the smoothed curve (one per dip)."""
    spectrum = np.fft.rfft(ir, 1 << 16)
    grid = np.fft.rfftfreq(1 << 16, 1 / rate)
    power = np.abs(spectrum) ** 2
    freqs = low * 2 ** (np.arange(0, np.log2(high / low) * 96 + 1) / 96)
    raw = 10 * np.log10(np.interp(freqs, grid, power) + 1e-24)
    smooth = np.array([10 * np.log10(np.mean(power[(grid >= f * 2 ** (-1 / 6)) & (grid <= f * 2 ** (1 / 6))]) + 1e-24)
                       for f in freqs])
    deviation = raw - smooth
    notches = []
    below = deviation <= -10.0
    i = 0
    while i < len(freqs):
        if below[i]:
            j = i
            while j < len(freqs) and below[j]:
                j += 1
            k = i + int(np.argmin(deviation[i:j]))
            notches.append((float(freqs[k]), float(deviation[k])))
            i = j
        else:
            i += 1
    return freqs, deviation, float(np.std(deviation)), notches


def decay_db(ir, window=220):
    """Energy of the last window against the loudest window, in dB."""
    energy = np.convolve(ir ** 2, np.ones(window), mode="valid")
    return float(10 * np.log10(energy[-1] / np.max(energy) + 1e-30))
