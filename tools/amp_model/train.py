#!/usr/bin/python3
"""Train, export and evaluate the four preamp models.

    /usr/bin/python3 tools/amp_model/train.py train FLAT --minutes 70 [--resume]
    /usr/bin/python3 tools/amp_model/train.py export [NAME ...]   # JSON models, report, test vector

The network is an LSTM of 32 units on the input [x, g] followed by a dense
layer to one output y; the plug-in plays x + y, so the network learns what the
amplifier adds to the dry signal. Training runs for a fixed wall-clock
budget with a cosine learning-rate schedule over that budget and writes a
checkpoint every few minutes, so an interrupted run can be resumed and a
partial run still exports its best weights.
"""
import argparse
import json
import math
import os
import sys
import time

import numpy as np
import torch

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

from corpus import SAMPLE_RATE, make_di  # noqa: E402
from reference_amp import MODELS, ReferenceAmp  # noqa: E402

REPO = os.path.abspath(os.path.join(HERE, "..", ".."))
CHECKPOINTS = os.path.join(HERE, "checkpoints")
MODEL_DIR = os.path.join(REPO, "resources", "models")
VECTOR_PATH = os.path.join(REPO, "tests", "data", "amp_model_vector.json")

HIDDEN = 32
TRAIN_SEED, TRAIN_SECONDS = 1, 150.0
HELD_OUT_SEED, HELD_OUT_SECONDS = 2, 30.0
VALIDATION_SEED, VALIDATION_SECONDS = 3, 3.0
CHUNK = SAMPLE_RATE            # one training example: 1 s
CONTEXT = SAMPLE_RATE // 4     # amplifier history before each chunk
GAIN_DRAWS = 2                 # each stretch of DI is rendered at this many gains
REPORT_GAINS = [0.0, 0.25, 0.5, 0.75, 1.0]
WARM_UP = 1000                 # samples run without gradient at the start of each chunk
WINDOW = 1024                  # truncated back-propagation length
BATCH = 32


class PreampNet(torch.nn.Module):
    def __init__(self):
        super().__init__()
        self.lstm = torch.nn.LSTM(2, HIDDEN, batch_first=True)
        self.dense = torch.nn.Linear(HIDDEN, 1)

    def forward(self, xg, state=None):
        h, state = self.lstm(xg, state)
        return self.dense(h)[..., 0], state


def esr(prediction, target):
    return torch.sum((target - prediction) ** 2) / (torch.sum(target ** 2) + 1e-9)


def balanced_esr(prediction, target):
    """ESR with each example weighted by its own level, so that quiet
    (low-gain) examples are not drowned by loud ones; the floor of a tenth of
    the batch's mean energy keeps near-silent examples from dominating."""
    error = torch.sum((target - prediction) ** 2, dim=-1)
    energy = torch.sum(target ** 2, dim=-1)
    floor = 0.1 * torch.mean(energy).detach() + 1e-9
    return torch.mean(error / (energy + floor))


def pre_emphasis(x):
    return x[..., 1:] - 0.85 * x[..., :-1]


def training_loss(prediction, target):
    return balanced_esr(prediction, target) + 0.25 * balanced_esr(pre_emphasis(prediction), pre_emphasis(target))


def gain_track(rng):
    """Constant gain for most chunks; a ramp between two gains for a fifth
    of them, like the plug-in's smoothed knob."""
    g0 = rng.uniform(0.0, 1.0)
    if rng.random() < 0.8:
        return np.full(CONTEXT + CHUNK, g0)
    g1 = rng.uniform(0.0, 1.0)
    start = rng.integers(CONTEXT, CONTEXT + CHUNK // 2)
    length = int(0.2 * SAMPLE_RATE)
    track = np.full(CONTEXT + CHUNK, g0)
    ramp = np.linspace(g0, g1, length)
    track[start:start + length] = ramp[: len(track[start:start + length])]
    track[start + length:] = g1
    return track


def make_training_set(amp, seed):
    di = make_di(TRAIN_SEED, TRAIN_SECONDS)
    rng = np.random.default_rng(seed)
    xs, gs, ts = [], [], []
    starts = range(CONTEXT, len(di) - CHUNK + 1, CHUNK)
    for _ in range(GAIN_DRAWS):
        for start in starts:
            x = di[start - CONTEXT:start + CHUNK]
            g = gain_track(rng)
            t = amp.process(x, g)
            xs.append(x[CONTEXT:])
            gs.append(g[CONTEXT:])
            ts.append(t[CONTEXT:])
    as_tensor = lambda a: torch.tensor(np.array(a), dtype=torch.float32)  # noqa: E731
    return as_tensor(xs), as_tensor(gs), as_tensor(ts)


def render_fixed_gains(amp, seed, seconds):
    di = make_di(seed, seconds)
    targets = [amp.process(di, g) for g in REPORT_GAINS]
    x = torch.tensor(np.tile(di, (len(REPORT_GAINS), 1)), dtype=torch.float32)
    g = torch.tensor(np.array([np.full(len(di), gv) for gv in REPORT_GAINS]), dtype=torch.float32)
    return x, g, torch.tensor(np.array(targets), dtype=torch.float32)


@torch.no_grad()
def evaluate(net, x, g, t):
    """ESR per row (one row per gain setting), run from a cleared state."""
    y, _ = net(torch.stack([x, g], dim=-1))
    prediction = x + y
    return [float(esr(prediction[i], t[i])) for i in range(len(x))]


def checkpoint_path(name, kind):
    return os.path.join(CHECKPOINTS, f"{name}_{kind}.pt")


def save_atomically(obj, path):
    tmp = path + ".tmp"
    torch.save(obj, tmp)
    os.replace(tmp, path)


def train(name, minutes, resume, until=None, peak_lr=4e-3, final_lr=1e-4):
    torch.set_num_threads(1)
    torch.manual_seed(1234)
    os.makedirs(CHECKPOINTS, exist_ok=True)
    amp = ReferenceAmp(name)
    x, g, t = make_training_set(amp, seed=100 + list(MODELS).index(name))
    vx, vg, vt = render_fixed_gains(amp, VALIDATION_SEED, VALIDATION_SECONDS)
    print(f"{name}: {len(x)} chunks of {CHUNK} samples", flush=True)

    net = PreampNet()
    optimiser = torch.optim.Adam(net.parameters(), lr=peak_lr)
    elapsed, step, best = 0.0, 0, math.inf
    if resume and os.path.exists(checkpoint_path(name, "latest")):
        state = torch.load(checkpoint_path(name, "latest"))
        net.load_state_dict(state["net"])
        optimiser.load_state_dict(state["optimiser"])
        elapsed, step = state["elapsed"], state["step"]
        # The best score is measured afresh: the validation may have changed.
        print(f"resumed at {elapsed / 60:.1f} min, step {step}", flush=True)

    budget = minutes * 60.0
    if until is not None:
        # Stop at a wall-clock time (HH:MM, UTC today) if that comes first.
        hours, mins = (int(v) for v in until.split(":"))
        now = time.gmtime()
        stop = time.time() + ((hours * 60 + mins) - (now.tm_hour * 60 + now.tm_min)) * 60 - now.tm_sec
        budget = min(budget, elapsed + stop - time.time())
    rng = np.random.default_rng(step)
    started = time.time() - elapsed
    last_check = time.time()
    while time.time() - started < budget:
        batch = torch.tensor(rng.choice(len(x), BATCH, replace=False))
        bx, bg, bt = x[batch], g[batch], t[batch]
        xg = torch.stack([bx, bg], dim=-1)
        with torch.no_grad():
            _, state = net(xg[:, :WARM_UP])
        for begin in range(WARM_UP, CHUNK - WINDOW + 1, WINDOW):
            fraction = min(1.0, (time.time() - started) / budget)
            lr = final_lr + 0.5 * (peak_lr - final_lr) * (1 + math.cos(math.pi * fraction))
            for group in optimiser.param_groups:
                group["lr"] = lr
            end = begin + WINDOW
            y, state = net(xg[:, begin:end], state)
            loss = training_loss(bx[:, begin:end] + y, bt[:, begin:end])
            optimiser.zero_grad()
            loss.backward()
            torch.nn.utils.clip_grad_norm_(net.parameters(), 1.0)
            optimiser.step()
            state = tuple(s.detach() for s in state)
            step += 1
        if time.time() - last_check > 300 or time.time() - started >= budget:
            last_check = time.time()
            scores = evaluate(net, vx, vg, vt)
            score = max(scores)
            minutes_done = (time.time() - started) / 60
            print(f"{minutes_done:6.1f} min step {step:6d} lr {lr:.2e} loss {float(loss):.4f} "
                  f"val ESR per gain {' '.join(f'{s:.4f}' for s in scores)} worst {score:.4f}", flush=True)
            if score < best:
                best = score
                save_atomically({"net": net.state_dict(), "score": score, "scores": scores, "step": step},
                                checkpoint_path(name, "best"))
            save_atomically({"net": net.state_dict(), "optimiser": optimiser.state_dict(),
                             "elapsed": time.time() - started, "step": step, "best": best},
                            checkpoint_path(name, "latest"))
    print("done", flush=True)


def number(value):
    return np.format_float_positional(np.float32(value), unique=True, trim="0")


def layer_json(layer_type, units, weights):
    return {"type": layer_type, "activation": "", "shape": [None, None, units], "weights": weights}


def model_to_json_text(net):
    """The model text the plug-in reads: Keras layout (kernels are
    inputs x 4*units, gates in the order i, f, c, o, one bias), which is
    also PyTorch's gate order; PyTorch's two biases are summed."""
    lstm = net.lstm
    kernel = lstm.weight_ih_l0.detach().numpy().T
    recurrent = lstm.weight_hh_l0.detach().numpy().T
    bias = (lstm.bias_ih_l0 + lstm.bias_hh_l0).detach().numpy()
    dense_kernel = net.dense.weight.detach().numpy().T
    dense_bias = net.dense.bias.detach().numpy()
    placeholder = {}

    def encode(array):
        key = f"@@{len(placeholder)}@@"
        placeholder[key] = array
        return key

    model = {
        "in_shape": [None, None, 2],
        "layers": [
            layer_json("lstm", HIDDEN, [encode(kernel), encode(recurrent), encode(bias)]),
            layer_json("dense", 1, [encode(dense_kernel), encode(dense_bias)]),
        ],
    }
    text = json.dumps(model, indent=4)
    for key, array in placeholder.items():
        text = text.replace(f'"{key}"', array_text(array, text_indent(text, key)))
    return text.replace("\n", "\r\n") + "\r\n"


def text_indent(text, key):
    line_start = text.rfind("\n", 0, text.find(key)) + 1
    return len(text[line_start:text.find(key)]) - len(text[line_start:text.find(key)].lstrip())


def array_text(array, indent):
    pad = " " * indent
    if array.ndim == 1:
        inner = (",\n" + pad + "    ").join(number(v) for v in array)
        return "[\n" + pad + "    " + inner + "\n" + pad + "]"
    rows = (",\n" + pad + "    ").join(array_text(row, indent + 4) for row in array)
    return "[\n" + pad + "    " + rows + "\n" + pad + "]"


def net_from_json(text):
    """Reads a model text back, as a check that export and import agree."""
    model = json.loads(text)
    net = PreampNet()
    kernel, recurrent, bias = (np.array(w, dtype=np.float32) for w in model["layers"][0]["weights"])
    dense_kernel, dense_bias = (np.array(w, dtype=np.float32) for w in model["layers"][1]["weights"])
    with torch.no_grad():
        net.lstm.weight_ih_l0.copy_(torch.tensor(kernel.T))
        net.lstm.weight_hh_l0.copy_(torch.tensor(recurrent.T))
        net.lstm.bias_ih_l0.copy_(torch.tensor(bias))
        net.lstm.bias_hh_l0.zero_()
        net.dense.weight.copy_(torch.tensor(dense_kernel.T))
        net.dense.bias.copy_(torch.tensor(dense_bias))
    return net


def load_best(name):
    net = PreampNet()
    state = torch.load(checkpoint_path(name, "best"))
    net.load_state_dict(state["net"])
    return net, state


def write_atomically(path, text, mode="w"):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    tmp = path + ".tmp"
    with open(tmp, mode, newline="") as f:
        f.write(text)
    os.replace(tmp, path)


@torch.no_grad()
def silence_output(net, g):
    """Largest |y| over one second of silent input after 16 warm-up steps."""
    xg = torch.zeros(1, SAMPLE_RATE + 16, 2)
    xg[..., 1] = g
    y, _ = net(xg)
    return float(torch.max(torch.abs(y[:, 16:])))


def held_out_path(name):
    return os.path.join(HERE, "logs", f"{name}_held_out.json")


def export_model(name, held_out_seconds):
    """Writes the model text from the best checkpoint and scores it on the
    held-out audio (read back from the text, so the score is the file's)."""
    torch.set_num_threads(1)
    trained, state = load_best(name)
    text = model_to_json_text(trained)
    write_atomically(os.path.join(MODEL_DIR, f"{name}.json"), text)
    net = net_from_json(text)
    amp = ReferenceAmp(name)
    x, g, t = render_fixed_gains(amp, HELD_OUT_SEED, held_out_seconds)
    scores = evaluate(net, x, g, t)
    gain_db = MODELS[name][2]
    level = [float(torch.sqrt(torch.mean(t[i] ** 2))) * 10 ** (gain_db / 20) for i in range(len(t))]
    silence = max(silence_output(net, gv) for gv in REPORT_GAINS)
    row = {"name": name, "scores": scores, "level": level, "silence": silence, "steps": state["step"],
           "bytes": len(text.encode()), "held_out_seconds": held_out_seconds}
    write_atomically(held_out_path(name), json.dumps(row, indent=1) + "\n")
    print(name, scores, flush=True)


def export(names, held_out_seconds=HELD_OUT_SECONDS):
    """Exports the named models side by side (one process each), then writes
    the report over every model that has a score, and the test vector."""
    import subprocess
    jobs = [subprocess.Popen([sys.executable, os.path.abspath(__file__), "export-one", name,
                              "--held-out-seconds", str(held_out_seconds)])
            for name in names if os.path.exists(checkpoint_path(name, "best"))]
    for job in jobs:
        job.wait()
    rows = []
    for name in MODELS:
        if os.path.exists(held_out_path(name)):
            with open(held_out_path(name)) as f:
                r = json.load(f)
            rows.append((r["name"], r["scores"], r["level"], r["silence"], r["steps"], r["bytes"]))
            held_out_seconds = r["held_out_seconds"]
    write_report(rows, held_out_seconds)
    write_test_vector()


def write_report(rows, held_out_seconds):
    gains = " | ".join(f"g = {g}" for g in REPORT_GAINS)
    lines = [
        "# Preamp models: training report",
        "",
        "Generated by `tools/amp_model/train.py export`. ESR is the error-to-signal ratio",
        "sum((target - model)^2) / sum(target^2) of the plug-in's signal x + y against the",
        f"reference amplifier, on {held_out_seconds:.0f} s of held-out DI (seed {HELD_OUT_SEED}) that training never saw,",
        "each gain setting run from a cleared network state at 44.1 kHz.",
        "",
        "The reference amplifier (`reference_amp.py`) runs at 4x the audio rate: three triode",
        "stages with grid-current clipping, bias shift, coupling high-passes, cathode shelves",
        "and Miller low-passes; the gain knob g sets a log pot of -14 to +18 dB between the",
        "first and second stage. BOOST puts a drive pedal (720 Hz high-passed soft clipper",
        "mixed with the clean signal) in front; *_PWR adds a push-pull output stage with",
        "supply sag. The DI corpus (`corpus.py`) is plucked-string synthesis (runs, strummed",
        f"chords, palm mutes, dynamics), sweeps and noise bursts: {TRAIN_SECONDS:.0f} s for training, each",
        f"second rendered at {GAIN_DRAWS} random gains (a fifth of them ramping between two gains).",
        "Networks: LSTM of 32 units on [x, g], dense to one output y; the plug-in plays x + y.",
        "",
        f"| model | {gains} | worst | training steps | file bytes |",
        "|---|" + "---|" * (len(REPORT_GAINS) + 3),
    ]
    for name, scores, _, _, steps, size in rows:
        cells = " | ".join(f"{100 * s:.2f} %" for s in scores)
        lines.append(f"| {name} | {cells} | {100 * max(scores):.2f} % | {steps} | {size} |")
    lines += [
        "",
        "Output level (RMS of the reference amplifier on the held-out DI, after the plug-in's",
        "output gain of -4 dB without and -6 dB with the power amp; the models are matched",
        "to 0.125 RMS at g = 0.5 on a separate reference passage):",
        "",
        f"| model | {gains} |",
        "|---|" + "---|" * len(REPORT_GAINS),
    ]
    for name, _, level, _, _, _ in rows:
        lines.append(f"| {name} | " + " | ".join(f"{20 * math.log10(v):.1f} dBFS" for v in level) + " |")
    lines += [
        "",
        "Largest network output on silent input (one second after the 16 warm-up steps, any",
        "gain setting); the plug-in's 10 Hz high-pass removes this constant offset and it skips",
        "blocks at or below -130 dBFS entirely:",
        "",
    ]
    for name, _, _, silence, _, _ in rows:
        lines.append(f"- {name}: {silence:.2e}")
    write_atomically(os.path.join(MODEL_DIR, "REPORT.md"), "\n".join(lines) + "\n")


@torch.no_grad()
def write_test_vector():
    """A short input with a moving gain, and the output of the FLAT model's
    forward pass on it in double precision from the exported weights."""
    with open(os.path.join(MODEL_DIR, "FLAT.json"), newline="") as f:
        net = net_from_json(f.read()).double()
    n = 256
    rng = np.random.default_rng(7)
    x = 0.6 * np.sin(2 * np.pi * 220 * np.arange(n) / SAMPLE_RATE) + 0.05 * rng.standard_normal(n)
    x = x.astype(np.float32).astype(np.float64)
    g = np.linspace(0.1, 0.9, n).astype(np.float32).astype(np.float64)
    xg = torch.tensor(np.stack([x, g], axis=-1)[None], dtype=torch.float64)
    y, _ = net(xg)
    vector = {
        "model": "FLAT.json",
        "input": [float(np.float32(v)) for v in x],
        "gain": [float(np.float32(v)) for v in g],
        "network_output": [float(v) for v in y[0].numpy()],
    }
    write_atomically(VECTOR_PATH, json.dumps(vector, indent=1) + "\n")


def main():
    parser = argparse.ArgumentParser()
    sub = parser.add_subparsers(dest="command", required=True)
    t = sub.add_parser("train")
    t.add_argument("name", choices=list(MODELS))
    t.add_argument("--minutes", type=float, default=60.0)
    t.add_argument("--resume", action="store_true")
    t.add_argument("--until", help="stop at this UTC time (HH:MM) at the latest")
    e = sub.add_parser("export")
    e.add_argument("names", nargs="*", default=list(MODELS))
    e.add_argument("--held-out-seconds", type=float, default=HELD_OUT_SECONDS)
    one = sub.add_parser("export-one")
    one.add_argument("name", choices=list(MODELS))
    one.add_argument("--held-out-seconds", type=float, default=HELD_OUT_SECONDS)
    args = parser.parse_args()
    if args.command == "train":
        train(args.name, args.minutes, args.resume, args.until)
    elif args.command == "export-one":
        export_model(args.name, args.held_out_seconds)
    else:
        export(args.names, args.held_out_seconds)


if __name__ == "__main__":
    main()
