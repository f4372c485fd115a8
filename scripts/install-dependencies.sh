#!/usr/bin/env bash
# Installs everything Kestrovan needs to build, run and test on Debian 12.
set -euo pipefail

packages=(
    build-essential cmake ninja-build pkg-config ccache git patch
    juce-modules-source libeigen3-dev nlohmann-json3-dev librubberband-dev libfftw3-dev libexpat1-dev
    libasound2-dev libjack-jackd2-dev libcurl4-openssl-dev
    libfreetype-dev libfontconfig1-dev libx11-dev libxcomposite-dev libxcursor-dev libxext-dev
    libxinerama-dev libxrandr-dev libxrender-dev libxtst-dev libgl1-mesa-dev libpng-dev libjpeg-dev zlib1g-dev
    libgtest-dev libgmock-dev libbenchmark-dev
    clang libclang-rt-dev  # tools/fuzz/run-fuzzers.sh
    xvfb xauth openbox procps jackd2 jack-tools sox
    ardour  # a real host for the VST3 tests, run headless (ardour7-lua)
    python3 python3-numpy python3-scipy python3-cairo python3-pil python3-fonttools
    fonts-lato fonts-roboto-unhinted
)

missing=()
for package in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing+=("$package")
done

if [ ${#missing[@]} -gt 0 ]; then
    sudo=""
    [ "$(id -u)" -eq 0 ] || sudo="sudo"
    $sudo apt-get update
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends "${missing[@]}"
fi

# Fonts that the build embeds and no Debian package holds, pinned by
# tools/fonts/package-lock.json.
# npm may come with a nodejs from elsewhere; take Debian's only when there is none.
if ! command -v npm >/dev/null 2>&1; then
    sudo=""
    [ "$(id -u)" -eq 0 ] || sudo="sudo"
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends npm
fi
fonts="$(cd "$(dirname "$0")/.." && pwd)/tools/fonts"
if [ ! -d "$fonts/node_modules/@expo-google-fonts/montserrat" ] || [ ! -d "$fonts/node_modules/@expo-google-fonts/exo-2" ]; then
    npm ci --prefix "$fonts" --ignore-scripts --no-audit --no-fund
fi
