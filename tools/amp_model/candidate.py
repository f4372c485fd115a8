#!/usr/bin/python3
"""Score a model's best checkpoint (or another one) against the model it
would replace, case by case over the tables of `evaluate.py` (gain knob x
playing level, both kinds of held-out DI).

    /usr/bin/python3 tools/amp_model/candidate.py BOOST [--checkpoint refit] [--keep] [--folder F]

Writes the candidate's model text and table into the folder (default: a
folder under the system's temporary folder), prints every case where the
candidate is worse than the model in resources/models (as scored in
logs/NAME_table.json), and exits with 0 when there is none: only then may it
replace the model (`train.py export NAME`, then `evaluate.py NAME`). With
--keep, a candidate that loses no case becomes the best checkpoint, the one
`train.py export` writes.
"""
import argparse
import json
import os
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

from reference_amp import MODELS  # noqa: E402


def worse_cases(candidate, committed):
    """(generator, level, gain, candidate ESR, committed ESR) of every case the candidate loses."""
    cases = []
    for generator in ("corpus", "riff"):
        for i, level in enumerate(committed["levels_db"]):
            for j, gain in enumerate(committed["gains"]):
                new, old = candidate[generator][i][j], committed[generator][i][j]
                if new > old:
                    cases.append((generator, level, gain, new, old))
    return cases


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("name", choices=list(MODELS))
    parser.add_argument("--checkpoint", default="best", help="which checkpoint: best (default), refit, latest, ...")
    parser.add_argument("--keep", action="store_true",
                        help="where no case is worse, keep the checkpoint as the best one")
    parser.add_argument("--folder", default=os.path.join(tempfile.gettempdir(), "kestrovan-model-candidates"))
    args = parser.parse_args()

    import torch
    from train import checkpoint_path, load_best, model_to_json_text, write_atomically
    torch.set_num_threads(1)

    model_file = os.path.join(args.folder, f"{args.name}.json")
    table_file = os.path.join(args.folder, f"{args.name}_table.json")
    write_atomically(model_file, model_to_json_text(load_best(args.name, args.checkpoint)[0]))
    subprocess.run([sys.executable, os.path.join(HERE, "evaluate.py"), args.name,
                    "--model-file", model_file, "--out", table_file], check=True)

    with open(table_file) as f:
        candidate = json.load(f)
    with open(os.path.join(HERE, "logs", f"{args.name}_table.json")) as f:
        committed = json.load(f)

    worse = worse_cases(candidate, committed)
    for generator, level, gain, new, old in worse:
        print(f"{args.name} {generator} {level} dBFS g = {gain}: {100 * new:.2f} % (now {100 * old:.2f} %)")
    for generator in ("corpus", "riff"):
        print(f"{args.name} {generator}: worst {100 * max(map(max, candidate[generator])):.2f} % "
              f"(now {100 * max(map(max, committed[generator])):.2f} %)")
    for generator in ("corpus", "riff"):
        levels = candidate[f"{generator}_level_db"]
        print(f"{args.name} {generator}: level within {max(abs(v) for r in levels for v in r):.2f} dB")
    print(f"{args.name}: {len(worse)} cases worse" if worse else f"{args.name}: no case worse")
    if args.keep and not worse and args.checkpoint != "best":
        import shutil
        shutil.copyfile(checkpoint_path(args.name, args.checkpoint), checkpoint_path(args.name, "best"))
        print(f"{args.name}: kept {os.path.basename(checkpoint_path(args.name, args.checkpoint))} as the best checkpoint")
    sys.exit(1 if worse else 0)


if __name__ == "__main__":
    main()
