"""Plots of the cabinet responses against the responses of earlier versions:
magnitude (third-octave smoothed curve dashed), phase with the onset delay
removed, and the first 20 ms.  Used by generate_audio_resources.py --plot;
needs python3-matplotlib."""
import numpy as np

import cabinet_model

RATE = 44100


def plot(path, responses):
    """responses: name -> (new response, earlier response)."""
    import matplotlib
    matplotlib.use("Agg")
    import matplotlib.pyplot as plt

    fig, axes = plt.subplots(3, len(responses), figsize=(7 * len(responses), 11))
    freqs = np.geomspace(30, 16000, 4000)
    for column, (name, (new, earlier)) in enumerate(sorted(responses.items())):
        for ir, label, colour in ((earlier, "earlier (1024, minimum phase)", "tab:gray"),
                                  (new, f"miked ({len(new)})", "tab:red")):
            unit = ir / np.sqrt(np.sum(ir ** 2))
            spectrum = np.fft.rfft(unit, 1 << 16)
            grid = np.fft.rfftfreq(1 << 16, 1 / RATE)
            axes[0, column].semilogx(freqs, np.interp(freqs, grid, 20 * np.log10(np.abs(spectrum) + 1e-12)),
                                     color=colour, label=label, linewidth=0.9)
            onset = int(np.argmax(np.abs(ir) > 0.1 * np.max(np.abs(ir))))
            phase = np.unwrap(np.angle(spectrum * np.exp(2j * np.pi * grid * onset / RATE)))
            axes[1, column].semilogx(freqs, np.interp(freqs, grid, phase), color=colour, linewidth=0.9)
            time = np.arange(min(len(ir), int(0.02 * RATE))) / RATE * 1000
            axes[2, column].plot(time, unit[:len(time)], color=colour, linewidth=0.8)
        _, deviation, spread, notches = cabinet_model.fine_structure(new)
        axes[0, column].set_title(f"{name}: 1-8 kHz fine structure {spread:.1f} dB, "
                                  f"{len(notches)} notches of 10 dB or more")
        axes[0, column].set_ylim(-60, 20)
        axes[0, column].set_ylabel("magnitude (dB, unit energy)")
        axes[0, column].legend(loc="lower left")
        axes[1, column].set_ylabel("phase (rad, onset removed)")
        axes[2, column].set_ylabel("first 20 ms (unit energy)")
        axes[2, column].set_xlabel("ms")
        for row in (0, 1):
            axes[row, column].set_xlabel("Hz")
            axes[row, column].grid(True, which="both", alpha=0.3)
        axes[2, column].grid(True, alpha=0.3)
    fig.tight_layout()
    fig.savefig(path, dpi=80)
