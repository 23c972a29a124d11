#!/usr/bin/env bash
# Builds the libFuzzer harnesses of tests/fuzz with clang under AddressSanitizer
# and UndefinedBehaviorSanitizer into build-fuzz/, then runs each one for a
# fixed time, as many at once as there are cores, starting from its seed corpus
# (tests/fuzz/corpus/<name>/; what a run adds stays in build-fuzz/corpus/).
#
#   bash scripts/fuzz.sh [SECONDS] [NAME...]
#
# SECONDS per harness, 600 when not given; every harness when no NAME is
# given. TAVORINE_FUZZ_BUILD names another build folder than build-fuzz/ (two
# fuzzing runs at once need one each). A harness that crashes, leaks, runs out of memory or spends more
# than 30 s on one input (long enough for a loaded machine) fails the run;
# the input that did it is kept in build-fuzz/findings/.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
seconds="${1:-600}"
shift || true
build="${TAVORINE_FUZZ_BUILD:-$here/build-fuzz}"
case "$build" in /*) ;; *) build="$PWD/$build" ;; esac

source "$here/scripts/compiler_cache.sh"
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DTAVORINE_FUZZ=ON -DTAVORINE_TESTS=OFF -DTAVORINE_BENCHMARKS=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    "${launcher[@]}" >/dev/null
cmake --build "$build" -j "$(nproc)" --target fuzzers

names=("$@")
if [ ${#names[@]} -eq 0 ]; then
    for harness in "$here"/tests/fuzz/*_fuzz.cpp; do
        name="$(basename "$harness" _fuzz.cpp)"
        names+=("$name")
    done
fi

export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy ALSOFT_DRIVERS=null
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
# The sanitizer run's suppressions: fontconfig keeps its configuration for
# the process (a harness that draws text loads it in its first input).
export LSAN_OPTIONS=suppressions=$here/tests/lsan.supp:print_suppressions=0
mkdir -p "$build/findings" "$build/logs"
# One harness: its run, its line of outcome; 1 when it found something.
fuzz_one() {
    local name="$1" seeds="$here/tests/fuzz/corpus/$1" corpus="$build/corpus/$1" log="$build/logs/$1.log"
    mkdir -p "$corpus"
    # New inputs go to the first folder; the seeds are only read.
    if "$build/tests/fuzz/fuzz_$name" -max_total_time="$seconds" -timeout=30 -rss_limit_mb=2048 \
        -print_final_stats=1 -artifact_prefix="$build/findings/$name-" "$corpus" "$seeds" >"$log" 2>&1; then
        runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n1)
        echo "fuzz: $name: ${runs:-?} executions in $seconds s, corpus $(ls "$corpus" | wc -l) + $(ls "$seeds" | wc -l) seeds, nothing found"
    else
        echo "fuzz: $name FAILED, see $log and $build/findings/:" >&2
        grep -E "ERROR|SUMMARY|Test unit written" "$log" | head -n 20 >&2 || true
        return 1
    fi
}

for name in "${names[@]}"; do
    [ -d "$here/tests/fuzz/corpus/$name" ] || { echo "fuzz: $name has no seed corpus in tests/fuzz/corpus/$name" >&2; exit 1; }
done
# A harness is one process on one core: as many run at once as there are
# cores, each for its whole time. A harness that found something leaves a
# mark beside its log.
rm -f "$build"/logs/*.failed
for name in "${names[@]}"; do
    while [ "$(jobs -rp | wc -l)" -ge "$(nproc)" ]; do wait -n || true; done
    { fuzz_one "$name" || touch "$build/logs/$name.failed"; } &
done
wait
if ls "$build"/logs/*.failed >/dev/null 2>&1; then exit 1; fi
