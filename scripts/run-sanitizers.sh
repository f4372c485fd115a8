#!/bin/sh
# Runs the tests under the sanitizers; run it before resolving an issue.
# CI keeps the normal build: this is a developer's check.
#
#   scripts/run-sanitizers.sh            both runs below
#   scripts/run-sanitizers.sh asan       AddressSanitizer + UndefinedBehaviourSanitizer:
#                                        the whole suite, built in build-asan/
#   scripts/run-sanitizers.sh tsan       ThreadSanitizer: the tests labelled threads,
#                                        built in build-tsan/
#   scripts/run-sanitizers.sh --build-only [asan|tsan]
#
# Each build folder takes a full build the first time (JUCE included: about
# 15 minutes with 4 jobs); later runs rebuild only what changed. Set
# KESTROVAN_JOBS to change the number of jobs (default 4). Extra arguments
# after the run name go to ctest (for example -R News).
set -eu

root=$(cd "$(dirname "$0")/.." && pwd)
jobs="${KESTROVAN_JOBS:-4}"
buildOnly=no

if [ "${1:-}" = "--build-only" ]; then
    buildOnly=yes
    shift
fi

runs="${1:-asan tsan}"
[ $# -gt 0 ] && shift

# ThreadSanitizer runs the tests labelled "threads": those that start threads of
# their own or drive the product's threads (tests/TestLabels.cmake says which).

build() {
    folder="$1"
    flags="$2"
    cmake -S "$root" -B "$folder" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DKESTROVAN_BUILD_BENCHMARKS=OFF \
        -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" \
        -DCMAKE_EXE_LINKER_FLAGS="$flags" -DCMAKE_SHARED_LINKER_FLAGS="$flags" \
        -DCMAKE_MODULE_LINKER_FLAGS="$flags" >/dev/null
    cmake --build "$folder" -j "$jobs"
}

runTests() {
    folder="$1"
    shift
    (cd "$folder" && xvfb-run -a --server-args="-screen 0 1920x1080x24" \
        ctest --parallel "$jobs" --output-on-failure "$@")
}

for run in $runs; do
    case "$run" in
        asan)
            build "$root/build-asan" "-fsanitize=address,undefined -fno-omit-frame-pointer"
            [ "$buildOnly" = yes ] && continue
            # Leaks are not checked: the tests that end a process on purpose (a host
            # quitting with the plug-in loaded) leave what they meant to leave.
            ASAN_OPTIONS="detect_leaks=0:abort_on_error=1:detect_stack_use_after_return=1" \
            UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:suppressions=$root/scripts/ubsan-suppressions.txt" \
                runTests "$root/build-asan" "$@"
            ;;
        tsan)
            build "$root/build-tsan" "-fsanitize=thread -fno-omit-frame-pointer"
            [ "$buildOnly" = yes ] && continue
            # ThreadSanitizer needs a memory layout that address randomisation may break.
            (cd "$root/build-tsan" && \
                TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1" \
                setarch "$(uname -m)" -R xvfb-run -a --server-args="-screen 0 1920x1080x24" \
                    ctest --parallel "$jobs" --output-on-failure -L threads "$@")
            ;;
        *)
            echo "unknown run: $run (asan or tsan)" >&2
            exit 2
            ;;
    esac
done
