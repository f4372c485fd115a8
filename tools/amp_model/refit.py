#!/usr/bin/python3
"""Refit a model's final dense layer in closed form, keeping its LSTM.

    /usr/bin/python3 tools/amp_model/refit.py BOOST [--power P] [--absolute] [--from FILE]

The plug-in plays the high-passed x + y with y = w . h + b, and the
high-pass is linear, so the error of each case is a quadratic in w: with
the LSTM's hidden states h run as the plug-in runs them, each case keeps
only h'h, h'(t - x) and the energies (32 x 32 numbers and a few more).
The refit minimises the mean over the cases of (ESR / the committed model's
ESR) to the P-th power (a convex function of w, solved exactly by Newton
steps), so that for a high P no case moves far from the committed model's
score; with --absolute, the mean of the ESRs themselves to that power (for
P = 1, a least-squares fit of every case against its own level). The bias b
drops out under the high-pass; it is set so that the network's output on
silence stays centred on zero over the knob. The statistics are cached
under /tmp by the network's weights: a second power takes seconds.

The cases are the training set (`train.py`, each chunk from the first
WARM_UP samples on) and the fine-tuning's validation cases (laid out as the
tables of `evaluate.py` but from seeds of their own); never the held-out
seeds of the tables. The result is the checkpoint NAME_refit.pt, which
`candidate.py NAME --checkpoint refit --keep` judges against the committed
model and keeps as the best only where no case of the tables is worse. The
same inputs give the same weights.
"""
import argparse
import os
import sys

import numpy as np
import torch

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

from reference_amp import MODELS, ReferenceAmp  # noqa: E402

import train  # noqa: E402

BATCH_ROWS = 64
# A chunk played so softly that its target's RMS is below this gives no
# usable fit (the training set keeps near-silent stretches as played).
SILENT_RMS = 1e-5
DEFAULT_POWER = 8.0
NEWTON_STEPS = 60


@torch.no_grad()
def hidden_from_rest(net, x, g):
    """The LSTM's hidden states for rows x at gains g, from the state that
    silence at the row's first gain leaves it in (as `train.plugin_output`),
    less the resting state's last hidden state, so that the dense layer's
    bias cancels as it does in the plug-in's signal."""
    rest = torch.zeros(x.shape[0], train.REST_SAMPLES, 2)
    rest[..., 1] = g[:, :1]
    h_rest, state = net.lstm(rest)
    xg = torch.stack([x, g], dim=-1)
    parts = []
    for begin in range(0, x.shape[1], train.SAMPLE_RATE):
        h, state = net.lstm(xg[:, begin:begin + train.SAMPLE_RATE], state)
        parts.append(h)
    return torch.cat(parts, dim=1) - h_rest[:, -1:]


def high_pass_rows(v):
    """The plug-in's 10 Hz high-pass along the time axis (axis 1)."""
    return np.moveaxis(train.high_pass(np.moveaxis(v, 1, -1)), -1, 1)


def case_statistics(net, x, g, t, skip=0):
    """For each row: H'H, H'd, d'd and the target's energy, where H is the
    high-passed hidden states and d the high-passed target less the
    high-passed input, summed from sample `skip` on."""
    grams, cross, residual, energy = [], [], [], []
    for first in range(0, len(x), BATCH_ROWS):
        bx, bg, bt = x[first:first + BATCH_ROWS], g[first:first + BATCH_ROWS], t[first:first + BATCH_ROWS]
        h = high_pass_rows(hidden_from_rest(net, bx, bg).numpy())[:, skip:]
        target = train.high_pass(bt.numpy())[:, skip:]
        d = target - train.high_pass(bx.numpy())[:, skip:]
        grams.append(np.matmul(h.transpose(0, 2, 1), h))
        cross.append(np.matmul(h.transpose(0, 2, 1), d[..., None])[..., 0])
        residual.append(np.sum(d * d, axis=1))
        energy.append(np.sum(target * target, axis=1))
    return tuple(np.concatenate(v) for v in (grams, cross, residual, energy))


def esr_of(w, stats):
    """Each case's ESR for dense weights w (from the statistics alone)."""
    grams, cross, residual, energy = stats
    error = residual - 2 * cross @ w + np.einsum("i,nij,j->n", w, grams, w)
    return np.maximum(error, 0.0) / energy


def refit_weights(w0, stats, power, start):
    """The weights that minimise the mean of (ESR / start)^power, start
    being each case's ESR for the committed model, by damped Newton steps
    from w0 (the function is convex in w)."""
    grams, cross, residual, energy = stats
    # A case the starting model plays almost exactly must not take over the
    # objective: as the training's reference losses, floored at a tenth of the median.
    scale = np.maximum(start, 0.1 * np.median(start))

    def objective(w):
        return float(np.mean((esr_of(w, stats) / scale) ** power))

    w = w0.copy()
    for _ in range(NEWTON_STEPS):
        r = esr_of(w, stats) / scale
        # d ESR / dw = 2 (G w - c) / E; d2 ESR / dw2 = 2 G / E.
        slope = (2 * (np.einsum("nij,j->ni", grams, w) - cross)) / energy[:, None]
        outer = power * r ** (power - 1) / scale
        gradient = np.mean(outer[:, None] * slope, axis=0)
        curvature = np.mean(outer[:, None, None] * 2 * grams / energy[:, None, None], axis=0)
        if power > 1:
            second = power * (power - 1) * r ** (power - 2) / scale ** 2
            curvature += np.einsum("n,ni,nj->ij", second, slope, slope) / len(r)
        step = np.linalg.solve(curvature + 1e-12 * np.trace(curvature) * np.eye(len(w)), gradient)
        before, shrink = objective(w), 1.0
        while objective(w - shrink * step) > before and shrink > 1e-6:
            shrink *= 0.5
        w = w - shrink * step
        if shrink * np.max(np.abs(step)) < 1e-12 * (np.max(np.abs(w)) + 1e-30):
            break
    return w


@torch.no_grad()
def centred_bias(net, w):
    """The bias that puts the network's output on silence midway between its
    extremes over the knob (the plug-in removes the offset either way)."""
    outputs = []
    for g in train.REPORT_GAINS:
        rest = torch.zeros(1, train.REST_SAMPLES, 2)
        rest[..., 1] = g
        h, _ = net.lstm(rest)
        outputs.append(float(h[0, -1].double().numpy() @ w))
    return -0.5 * (max(outputs) + min(outputs))


def training_material(name, amp):
    """The training set's chunks (rendered as `train.py train` renders them)
    and the fine-tuning's validation cases: no held-out seed of the tables."""
    x, g, t = train.make_training_set(amp, seed=100 + list(MODELS).index(name))
    audible = torch.sqrt(torch.mean(t[:, train.WARM_UP:] ** 2, dim=-1)) > SILENT_RMS
    vx, vg, vt = train.fine_tune_validation(amp)
    return (x[audible], g[audible], t[audible]), (vx, vg, vt)


def statistics(name, net):
    """The statistics of the training chunks and of the validation cases for
    this network, cached under /tmp by the network's weights: computing them
    takes minutes, trying another power seconds."""
    import hashlib
    key = hashlib.sha1(train.model_to_json_text(net).encode()).hexdigest()[:16]
    cache = f"/tmp/kestrovan-refit-{name}-{key}.npz"
    if os.path.exists(cache):
        data = np.load(cache)
        return tuple(tuple(data[f"{part}{k}"] for k in range(4)) for part in ("chunk", "validation"))
    amp = ReferenceAmp(name)
    chunks, validation = training_material(name, amp)
    chunk_stats = case_statistics(net, *chunks, skip=train.WARM_UP)
    validation_stats = case_statistics(net, *validation)
    arrays = {f"chunk{k}": v for k, v in enumerate(chunk_stats)}
    arrays.update({f"validation{k}": v for k, v in enumerate(validation_stats)})
    np.savez(cache + ".tmp.npz", **arrays)
    os.replace(cache + ".tmp.npz", cache)
    return chunk_stats, validation_stats


def starting_net(name, start_from):
    """The committed model, or a model text, or a checkpoint (its moving
    average where it has one: the weights its checks judged)."""
    if start_from is None:
        return train.committed_net(name)
    if start_from.endswith(".pt"):
        state = torch.load(start_from)
        net = train.PreampNet()
        net.load_state_dict(state.get("average", state["net"]))
        # As its model text gives it back (the LSTM's two biases in one).
        return train.net_from_json(train.model_to_json_text(net))
    with open(start_from, newline="") as f:
        return train.net_from_json(f.read())


def refit(name, power, start_from=None, absolute=False):
    torch.set_num_threads(1)
    net = starting_net(name, start_from)
    chunk_stats, validation_stats = statistics(name, net)
    stats = tuple(np.concatenate([a, b]) for a, b in zip(chunk_stats, validation_stats))
    w0 = net.dense.weight.detach().double().numpy()[0]
    # Each case is judged against the committed model's ESR on it, whatever
    # the LSTM refitted: the result must beat the committed model.
    committed = train.committed_net(name)
    committed_chunks, committed_validation = statistics(name, committed)
    wc = committed.dense.weight.detach().double().numpy()[0]
    committed_esr = np.concatenate([esr_of(wc, committed_chunks), esr_of(wc, committed_validation)])
    # --absolute: each case's ESR itself (a plain least-squares fit of each
    # case against its own level for the power 1) instead of its ratio.
    w = refit_weights(w0, stats, power, np.full_like(committed_esr, np.median(committed_esr)) if absolute
                      else committed_esr)

    before, after = esr_of(wc, committed_validation), esr_of(w, validation_stats)
    ratios = after / before
    print(f"{name}: {len(chunk_stats[0])} training chunks and {len(before)} validation cases, power {power:g}", flush=True)
    print(f"{name} validation: worst {np.max(after):.4f} (was {np.max(before):.4f}), median "
          f"{np.median(after):.4f} (was {np.median(before):.4f}), {int(np.sum(ratios > 1))} cases worse, "
          f"largest ratio {np.max(ratios):.3f}, median ratio {np.median(ratios):.3f}", flush=True)
    chunk_ratios = esr_of(w, chunk_stats) / esr_of(wc, committed_chunks)
    print(f"{name} training chunks: median ratio {np.median(chunk_ratios):.3f}, largest {np.max(chunk_ratios):.3f}",
          flush=True)

    with torch.no_grad():
        net.dense.weight.copy_(torch.tensor(w[None], dtype=torch.float32))
        net.dense.bias.fill_(centred_bias(net, w))
    step = train.load_best(name)[1]["step"]
    train.save_atomically({"net": net.state_dict(), "step": step,
                           "refit": {"power": power, "absolute": absolute, "from": os.path.basename(start_from or f"{name}.json")}},
                          train.checkpoint_path(name, "refit"))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("name", choices=list(MODELS))
    parser.add_argument("--power", type=float, default=DEFAULT_POWER,
                        help="the power of each case's ratio to its starting ESR (higher: no case far worse)")
    parser.add_argument("--from", dest="start_from",
                        help="model text or checkpoint (.pt) to refit (default: the committed model)")
    parser.add_argument("--absolute", action="store_true",
                        help="minimise the cases' ESRs themselves, not their ratios to the committed model's")
    args = parser.parse_args()
    refit(args.name, args.power, args.start_from, args.absolute)


if __name__ == "__main__":
    main()
