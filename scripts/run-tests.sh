#!/usr/bin/env bash
# Installs the dependencies, builds Kestrovan and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-dependencies.sh
scripts/build.sh

# Windows under test need a display: give them a virtual one.
xvfb-run -a --server-args="-screen 0 1920x1080x24" \
    ctest --test-dir build --output-on-failure --parallel "$(nproc)" --timeout 600
