"""The reference amplifier the preamp models learn.

A physically motivated tube preamp computed at four times the audio rate:
cascaded triode stages (3/2-power plate current with a soft cut-off, grid
current that squashes positive grid swings and shifts the bias of the next
stage), each with its coupling high-pass, cathode-bypass shelf and Miller
low-pass. "Boost" puts a drive stage with a mid hump in front; "power amp"
adds a push-pull output stage whose supply sags under load.

The gain knob g in [0, 1] (scalar or one value per sample) sets the volume
pot between the first and second stage. Silence in gives exactly silence out.
"""
import numpy as np
from scipy import signal

SAMPLE_RATE = 44100
OVERSAMPLING = 4
FS = SAMPLE_RATE * OVERSAMPLING

MODELS = {
    # name: (boost, power amp, output gain of the plug-in in dB)
    "BOOST": (True, False, -4.0),
    "BOOST_PWR": (True, True, -6.0),
    "FLAT": (False, False, -4.0),
    "FLAT_PWR": (False, True, -6.0),
}

# After the plug-in's output gain every model plays a reference passage at
# this RMS level with the gain knob at its centre.
MATCHED_RMS = 0.125


def softplus(v, k):
    return np.logaddexp(0.0, k * v) / k


def grid_conduction(v, knee):
    """Smooth rectifier: 0 for v <= 0, v - knee asymptotically above,
    continuous slope at 0, so no offset at rest."""
    positive = np.maximum(v, 0.0)
    return positive * positive / (positive + knee)


def shelf(corner_hz, low_gain):
    """Cathode-bypass response: unity above the corner, low_gain well below."""
    wp = 2 * np.pi * corner_hz
    wz = wp * low_gain
    return signal.bilinear([1.0, wz], [1.0, wp], fs=FS)


def lowpass(fc, order=1):
    return signal.butter(order, fc, btype="low", fs=FS)


def highpass(fc, order=1):
    return signal.butter(order, fc, btype="high", fs=FS)


def apply(filt, x):
    return signal.lfilter(filt[0], filt[1], x)


class Triode:
    """One common-cathode stage around a normalised triode characteristic.

    Grid current: the grid conducts above `onset` (relative to the resting
    point), and the source impedance then
    divides the positive swing (soft knee). The charge this leaves on the
    coupling capacitor shifts the operating point down for tens of
    milliseconds (blocking). Plate current follows a 3/2 power law that
    fades softly into cut-off at -cutoff. The result is inverted back to the
    input's polarity and scaled to unity small-signal gain.
    """

    def __init__(self, cutoff, onset, grid_ratio, bias_shift, coupling_hz, shelf_hz, shelf_gain, miller_hz, gain):
        self.cutoff = cutoff
        self.onset = onset
        self.grid_ratio = grid_ratio
        self.bias_shift = bias_shift
        self.coupling = highpass(coupling_hz)
        self.shelf = shelf(shelf_hz, shelf_gain)
        self.miller = lowpass(miller_hz)
        self.blocking = lowpass(1.0 / (2 * np.pi * 0.03))
        self.gain = gain
        self.knee = 6.0
        self.rest = self.plate(np.zeros(1))[0]
        self.slope = (self.plate(np.array([1e-4]))[0] - self.plate(np.array([-1e-4]))[0]) / 2e-4

    def plate(self, v):
        drive = softplus(v + self.cutoff, 4.0 / self.cutoff)
        return drive ** 1.5

    def __call__(self, x):
        v = apply(self.coupling, x) * self.gain
        conducted = grid_conduction(v - self.onset, 1.0 / self.knee)
        v = v - self.grid_ratio * conducted
        v = v - self.bias_shift * apply(self.blocking, conducted)
        y = (self.plate(v) - self.rest) / self.slope
        return apply(self.miller, apply(self.shelf, y))


class BoostStage:
    """Drive pedal in front of the amp: a tight high-passed drive path with
    symmetric soft clipping mixed back with the clean signal, then a tone
    low-pass. The pair of filters around the clipper makes the mid hump."""

    def __init__(self):
        self.tighten = highpass(90.0)
        self.drive_band = highpass(720.0)
        self.after_clip = lowpass(4500.0)
        self.tone = lowpass(5500.0)

    def __call__(self, x):
        x = apply(self.tighten, x)
        drive = np.tanh(4.0 * apply(self.drive_band, x))
        drive = apply(self.after_clip, drive)
        return 2.0 * apply(self.tone, 0.5 * x + 0.45 * drive)


class PushPullStage:
    """Class AB push-pull output stage with supply sag.

    The phase splitter feeds two halves with opposite signals; each half's
    current has a soft cut-off, and the difference drives the transformer.
    The supply's headroom drops with the recent power drawn (a 60 ms
    average), which compresses and softens loud passages."""

    def __init__(self, drive):
        self.drive = drive
        self.sag_average = lowpass(1.0 / (2 * np.pi * 0.06))
        self.transformer_low = highpass(55.0)
        self.transformer_high = lowpass(7500.0)
        self.sag_depth = 0.35

    @staticmethod
    def half(v):
        return softplus(v + 0.6, 5.0) ** 1.5

    def __call__(self, x):
        v = self.drive * x
        power = apply(self.sag_average, v * v)
        headroom = 1.0 / (1.0 + self.sag_depth * np.sqrt(np.maximum(power, 0.0)))
        v = v / headroom
        push_pull = self.half(v) - self.half(-v)
        slope = 2 * (self.half(np.array([1e-4]))[0] - self.half(np.array([-1e-4]))[0]) / 2e-4
        y = np.tanh(push_pull / slope * 0.8) / 0.8 * headroom
        return apply(self.transformer_high, apply(self.transformer_low, y))


class ReferenceAmp:
    def __init__(self, name):
        boost, power, self.output_gain_db = MODELS[name]
        self.name = name
        self.boost = BoostStage() if boost else None
        self.input_filter = highpass(25.0)
        self.first = Triode(cutoff=1.6, onset=0.8, grid_ratio=0.7, bias_shift=0.3, coupling_hz=25.0,
                            shelf_hz=120.0, shelf_gain=0.5, miller_hz=14000.0, gain=1.5)
        self.second = Triode(cutoff=1.0, onset=0.4, grid_ratio=0.85, bias_shift=0.5, coupling_hz=70.0,
                             shelf_hz=350.0, shelf_gain=0.35, miller_hz=9000.0, gain=1.0)
        self.third = Triode(cutoff=1.0, onset=0.4, grid_ratio=0.8, bias_shift=0.4, coupling_hz=120.0,
                            shelf_hz=250.0, shelf_gain=0.5, miller_hz=7000.0, gain=2.0)
        self.power = PushPullStage(drive=1.2) if power else None
        self.output_filter = lowpass(7000.0, order=2)
        self.dc_block = highpass(15.0)
        self.level = 1.0
        self.level = MATCHED_RMS / (rms(self.render_reference()) * 10 ** (self.output_gain_db / 20))

    @staticmethod
    def gain_pot(g):
        """Log-taper volume pot between the first and second triode: -14 dB
        at 0 to +18 dB at 1."""
        return 10 ** ((-14.0 + 32.0 * g) / 20)

    def render_reference(self):
        from corpus import make_di
        return self.process(make_di(seed=999, seconds=12.0), 0.5)

    def process(self, x, g):
        """x: DI at 44.1 kHz; g: scalar or array of per-sample gain values."""
        x = np.asarray(x, dtype=np.float64)
        up = signal.resample_poly(x, OVERSAMPLING, 1)
        g_up = np.repeat(np.broadcast_to(np.asarray(g, dtype=np.float64), x.shape), OVERSAMPLING)
        v = apply(self.input_filter, up)
        if self.boost:
            v = self.boost(v)
        v = self.first(v)
        v = self.second(v * self.gain_pot(g_up))
        v = self.third(v * 0.5)
        if self.power:
            v = self.power(v)
        v = apply(self.dc_block, apply(self.output_filter, v))
        out = signal.resample_poly(v, 1, OVERSAMPLING)
        return self.level * out


def rms(x):
    return float(np.sqrt(np.mean(np.square(x)) + 1e-30))
