#!/usr/bin/env bash
# Long fuzz runs of everything that reads files, state blobs and stored values:
# builds the libFuzzer program with clang, AddressSanitizer and
# UndefinedBehaviorSanitizer in build-fuzz/, then runs each target for the
# given time, starting from the committed seeds in tools/fuzz/corpus/<target>.
# New inputs that find new paths collect in build-fuzz/corpus/<target>; an input
# that crashes, hangs or breaks a target's check lands in build-fuzz/artifacts/.
#
#   tools/fuzz/run-fuzzers.sh [seconds per target, default 600] [target ...]
#
# Targets: state-blob preset-file midi-map settings-file standalone-settings news-reply folder-listing vst3-state vst3-midi
# (the last two run through the built VST3 module, which is built alongside).
# The test suite runs the same targets for a fixed number of seeded inputs
# (tests/FuzzHarnessTest.cpp); this script is for the long runs.
set -euo pipefail

root="$(cd "$(dirname "$0")/../.." && pwd)"
build="$root/build-fuzz"
seconds="${1:-600}"
shift || true
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(state-blob preset-file midi-map settings-file standalone-settings news-reply folder-listing vst3-state vst3-midi)

if ! command -v clang++ >/dev/null 2>&1 || ! ls /usr/lib/llvm-*/lib/clang/*/lib/linux/libclang_rt.fuzzer-x86_64.a >/dev/null 2>&1; then
    echo "clang with libFuzzer is needed: run scripts/install-dependencies.sh" >&2
    exit 1
fi

sanitizers="-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer"
cmake -S "$root" -B "$build" -G Ninja \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DCMAKE_C_FLAGS="$sanitizers" -DCMAKE_CXX_FLAGS="$sanitizers" \
    -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" \
    -DKESTROVAN_BUILD_FUZZERS=ON -DKESTROVAN_BUILD_TESTS=OFF -DKESTROVAN_BUILD_BENCHMARKS=OFF
cmake --build "$build" -j4 --target kestrovan_fuzzer

fuzzer="$build/tools/fuzz/kestrovan_fuzzer"

# The news reply is JSON, raw MIDI has no words; everything else is XML.
dictionary() {
    case "$1" in
        news-reply) echo "-dict=$root/tools/fuzz/json.dict" ;;
        vst3-midi) ;;
        *) echo "-dict=$root/tools/fuzz/xml.dict" ;;
    esac
}
mkdir -p "$build/artifacts"
status=0
for target in "${targets[@]}"; do
    echo "== $target: $seconds s"
    mkdir -p "$build/corpus/$target"
    # The run's temporary HOMEs go here (JUCE follows TMPDIR), gone afterwards
    # whatever way the run ended.
    scratch="$build/tmp/$target"
    rm -rf "$scratch" && mkdir -p "$scratch"
    if ! TMPDIR="$scratch" KESTROVAN_FUZZ_TARGET="$target" "$fuzzer" \
            -max_total_time="$seconds" -timeout=10 -rss_limit_mb=4096 -max_len=65536 \
            $(dictionary "$target") \
            -artifact_prefix="$build/artifacts/$target-" \
            "$build/corpus/$target" "$root/tools/fuzz/corpus/$target"; then
        echo "== $target found a problem: see $build/artifacts/" >&2
        status=1
    fi
    rm -rf "$scratch"
done
exit $status
