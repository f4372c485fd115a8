#!/usr/bin/python3
"""Checks that clang compiles the given source files with the flags the
build gives them (taken from the build's compile_commands.json), without
building anything: the fuzz programs are built with clang, the deliverables
with GCC, and what one compiler takes the other may refuse (an intrinsic's
immediate that is only a constant once GCC has unrolled a loop, say).

A file the build does not compile itself (the fuzz program's main) is checked
with the flags of a named stand-in: "file=stand-in".

    check-clang-compiles.py <compile_commands.json> <file[=stand-in]> ...
"""
import json
import os
import shlex
import shutil
import subprocess
import sys


def arguments_of(entry):
    if "arguments" in entry:
        return list(entry["arguments"])
    return shlex.split(entry["command"])


def clang_arguments(arguments, source):
    """The compile command with clang in place of the compiler, checking only."""
    result = []
    skip_next = False
    for argument in arguments[1:]:
        if skip_next:
            skip_next = False
            continue
        if argument in ("-o", "-MF", "-MT", "-MQ"):
            skip_next = True
            continue
        if argument in ("-c", "-MD", "-MMD") or argument.endswith((".cpp", ".cc", ".c")):
            continue
        # The build's compiler judges the warnings (a CI build makes them errors);
        # this check is that clang compiles the files.
        if argument == "-Werror":
            continue
        result.append(argument)
    return ["clang++"] + result + ["-fsyntax-only", "-Wno-unknown-warning-option", source]


def main():
    if len(sys.argv) < 3:
        print(__doc__, file=sys.stderr)
        return 2
    if shutil.which("clang++") is None:
        print("clang++ is not installed: run scripts/install-dependencies.sh", file=sys.stderr)
        return 1

    with open(sys.argv[1], encoding="utf-8") as stream:
        entries = {os.path.realpath(os.path.join(e["directory"], e["file"])): e for e in json.load(stream)}

    failures = 0
    for request in sys.argv[2:]:
        source, _, stand_in = request.partition("=")
        source = os.path.realpath(source)
        entry = entries.get(os.path.realpath(stand_in) if stand_in else source)
        if entry is None:
            print(f"{request}: not in the build's compile commands", file=sys.stderr)
            failures += 1
            continue
        command = clang_arguments(arguments_of(entry), source)
        completed = subprocess.run(command, cwd=entry["directory"], stdout=subprocess.PIPE,
                                   stderr=subprocess.STDOUT, text=True)
        status = "ok" if completed.returncode == 0 else "FAILED"
        print(f"clang++ {os.path.relpath(source)}: {status}")
        if completed.returncode != 0:
            print(completed.stdout)
            failures += 1
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
