#!/usr/bin/env bash
# Installs the dependencies, builds Kestrovan and starts the standalone program.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-dependencies.sh
scripts/build.sh
exec build/Kestrovan_artefacts/Release/Standalone/Kestrovan
