#!/usr/bin/env bash
# Configures and builds Kestrovan into ./build: everything (both deliverables,
# tests and benchmarks), or only the targets given (for example
# Kestrovan_Standalone, Kestrovan_VST3). KESTROVAN_WERROR=ON (as CI sets it)
# makes a warning in the project's own sources an error.
set -euo pipefail
cd "$(dirname "$0")/.."

targets=()
for target in "$@"; do
    targets+=(--target "$target")
done

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DKESTROVAN_WERROR="${KESTROVAN_WERROR:-OFF}"
cmake --build build --parallel "$(nproc)" "${targets[@]}"
