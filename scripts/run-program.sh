#!/usr/bin/env bash
# Installs the dependencies, builds the standalone program (only it: the tests
# and benchmarks are built by scripts/run-tests.sh) and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-dependencies.sh
scripts/build.sh Kestrovan_Standalone
exec build/Kestrovan_artefacts/Release/Standalone/Kestrovan
