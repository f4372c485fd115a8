#!/bin/sh
# Long fuzzing run of the news reply check (the seeded mutation loop the test
# suite runs for 20,000 inputs), under AddressSanitizer and UndefinedBehaviour-
# Sanitizer, in the sanitizer build folder (made by scripts/run-sanitizers.sh).
#
#   tools/fuzz/fuzz-news-reply.sh [inputs per round] [rounds]
#
# Each round uses a new seed (printed). An input that crashes, hangs or is slow
# is kept in build-fuzz/news-reply/ under its seed; rerun a round with
# KESTROVAN_FUZZ_SEED=<seed> and the same input count to repeat it.
set -eu

root=$(cd "$(dirname "$0")/../.." && pwd)
build="${KESTROVAN_SANITIZER_BUILD:-$root/build-asan}"
inputs="${1:-1000000}"
rounds="${2:-10}"
artifacts="$root/build-fuzz/news-reply"

if [ ! -x "$build/tests/kestrovan_tests" ]; then
    "$root/scripts/run-sanitizers.sh" --build-only
fi

mkdir -p "$artifacts"
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=0:abort_on_error=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1:suppressions=$root/scripts/ubsan-suppressions.txt}"

round=1
while [ "$round" -le "$rounds" ]; do
    seed=$(od -An -N4 -tu4 /dev/urandom | tr -d ' ')
    echo "round $round of $rounds: $inputs inputs, seed $seed"
    if ! KESTROVAN_FUZZ_RUNS="$inputs" KESTROVAN_FUZZ_SEED="$seed" KESTROVAN_FUZZ_ARTIFACTS="$artifacts" \
            "$build/tests/kestrovan_tests" --gtest_filter='NewsReplyFuzz.Mutated*' --gtest_brief=1; then
        cp "$artifacts/current-input" "$artifacts/failed-$seed"
        echo "seed $seed failed; its last input is $artifacts/failed-$seed" >&2
        exit 1
    fi
    round=$((round + 1))
done
echo "no finding in $rounds rounds of $inputs inputs"
