#!/usr/bin/python3
"""Score a preamp model over the gain knob and the playing level on two
kinds of held-out DI: the training generator's held-out seed (`corpus.py`)
and the differently made riff (`riff.py`). Neither was seen in training.

    /usr/bin/python3 tools/amp_model/evaluate.py BOOST [--model-file F] [--out F]

Each case is a clip of its own stretch of the DI, scaled to the peak level,
run through the model as the plug-in runs it (from the state silence leaves
it in, its signal x + y high-passed at 10 Hz) and through the reference
amplifier at the same constant gain; the score is the ESR of the plug-in's
signal against the amplifier's seen through the same high-pass, and the
level of the one against the other in dB. The table goes to
logs/NAME_table.json unless --out says otherwise; `train.py export` puts the
tables into the models' report.
"""
import argparse
import json
import os
import sys

import numpy as np
import torch

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

from corpus import make_di  # noqa: E402
from reference_amp import MODELS, ReferenceAmp  # noqa: E402
from riff import make_riff  # noqa: E402

REPO = os.path.abspath(os.path.join(HERE, "..", ".."))
HELD_OUT_SEED = 2          # the training generator's held-out seed (train.py)
RIFF_SEED = 5
CLIP_SECONDS = 1.5
LEVELS_DB = [-36, -24, -12, 0]
# The knob moves in steps of 0.01 of its range; the table samples its ends,
# its middle and its last quarter, where the error is largest.
GAINS = [0.0, 0.5, 0.75, 0.9, 1.0]
GENERATORS = {"corpus": make_di, "riff": make_riff}
HELD_OUT_SEEDS = {"corpus": HELD_OUT_SEED, "riff": RIFF_SEED}


def clips(generator, seed=None):
    """One clip per level, each from its own stretch of the DI, scaled so
    its peak is at that level (the held-out seed unless another is named)."""
    n = int(CLIP_SECONDS * 44100)
    seed = HELD_OUT_SEEDS[generator] if seed is None else seed
    di = GENERATORS[generator](seed, CLIP_SECONDS * len(LEVELS_DB))
    out = []
    for i, level in enumerate(LEVELS_DB):
        clip = di[i * n:(i + 1) * n]
        out.append(clip * 10 ** (level / 20) / (np.max(np.abs(clip)) + 1e-12))
    return out


def cases(amp, generator, seed=None):
    """Input, gain and the amplifier's output for every case of the table
    (levels x gains, row by row), as tensors of one row per case."""
    x, g, target = [], [], []
    for clip in clips(generator, seed):
        for gv in GAINS:
            x.append(clip)
            g.append(np.full(len(clip), gv))
            target.append(amp.process(clip, gv))
    as_tensor = lambda a: torch.tensor(np.array(a), dtype=torch.float32)  # noqa: E731
    return as_tensor(x), as_tensor(g), as_tensor(target)


def as_table(scores):
    """A flat list of case scores as rows of levels by columns of gains."""
    return [list(scores[i * len(GAINS):(i + 1) * len(GAINS)]) for i in range(len(LEVELS_DB))]


@torch.no_grad()
def score(net, amp, generator):
    """The ESR of every case, and the level of the plug-in's signal against
    the amplifier's in dB (both seen through the high-pass), as tables."""
    from train import high_pass, plugin_output
    x, g, t = cases(amp, generator)
    prediction = np.concatenate([plugin_output(net, x[i:i + 20], g[i:i + 20]) for i in range(0, len(x), 20)])
    target = high_pass(t.numpy())
    energy = np.sum(target ** 2, axis=-1) + 1e-30
    esr = np.sum((target - prediction) ** 2, axis=-1) / energy
    level_db = 10 * np.log10((np.sum(prediction ** 2, axis=-1) + 1e-30) / energy)
    return as_table(esr.tolist()), as_table(level_db.tolist())


def main():
    from train import net_from_json
    parser = argparse.ArgumentParser()
    parser.add_argument("name", choices=list(MODELS))
    parser.add_argument("--model-file", help="model text to score (default: the one in resources/models)")
    parser.add_argument("--out")
    args = parser.parse_args()
    torch.set_num_threads(1)
    path = args.model_file or os.path.join(REPO, "resources", "models", f"{args.name}.json")
    with open(path, newline="") as f:
        net = net_from_json(f.read())
    amp = ReferenceAmp(args.name)
    table = {"name": args.name, "levels_db": LEVELS_DB, "gains": GAINS, "clip_seconds": CLIP_SECONDS}
    for generator in GENERATORS:
        table[generator], table[f"{generator}_level_db"] = score(net, amp, generator)
        worst = max(max(r) for r in table[generator])
        level = max(abs(v) for r in table[f"{generator}_level_db"] for v in r)
        print(f"{args.name} {generator}: worst {100 * worst:.2f} %, level within {level:.2f} dB", flush=True)
    out = args.out or os.path.join(HERE, "logs", f"{args.name}_table.json")
    tmp = out + ".tmp"
    with open(tmp, "w") as f:
        json.dump(table, f, indent=1)
        f.write("\n")
    os.replace(tmp, out)


if __name__ == "__main__":
    main()
