#!/usr/bin/env bash
# Installs the dependencies, builds Kestrovan and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-dependencies.sh
scripts/build.sh

# Windows under test need a display: give them a virtual one. The tests run
# side by side and come and go: without -noreset the server resets whenever its
# last client leaves, and a test that connects during the reset dies of SIGPIPE.
xvfb-run -a --server-args="-screen 0 1920x1080x24 -noreset" \
    ctest --test-dir build --output-on-failure --parallel "$(nproc)" --timeout 600
