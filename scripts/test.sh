#!/usr/bin/env bash
# Sets up, builds and runs every test: once in the normal build (the audio
# tests also under ThreadSanitizer there), once under AddressSanitizer and
# UndefinedBehaviorSanitizer with leak detection; then every fuzzing harness
# for a short fixed time (scripts/fuzz.sh runs them longer on demand).
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
bash "$here/scripts/setup.sh"

export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy ALSOFT_DRIVERS=null
# The player's own folders are scratch folders: tests never touch the real ones.
xdg="$here/build/xdg"
export XDG_CONFIG_HOME="$xdg/config" XDG_DATA_HOME="$xdg/data" XDG_STATE_HOME="$xdg/state"
# Leaks are errors too; tests/lsan.supp says why any allocation may stay.
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export LSAN_OPTIONS=suppressions=$here/tests/lsan.supp:print_suppressions=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

# Here a warning in our code fails the build (players' builds only warn).
bash "$here/scripts/build.sh" "$here/build" -DTAVORINE_WERROR=ON
(cd "$here/build" && ctest --output-on-failure -j 2)

# Assertions on, at the sanitizers' usual -O1: the soaks run about four
# times faster than unoptimised, and reports still name the line.
bash "$here/scripts/build.sh" "$here/build-asan" -DTAVORINE_SANITIZE=ON -DTAVORINE_BENCHMARKS=OFF -DCMAKE_BUILD_TYPE=Debug \
    -DCMAKE_CXX_FLAGS_DEBUG="-g -O1" -DCMAKE_C_FLAGS_DEBUG="-g -O1" -DTAVORINE_WERROR=ON
(cd "$here/build-asan" && ctest --output-on-failure -j 2)

# Each harness for 15 seconds under ASan and UBSan (clang's libFuzzer).
bash "$here/scripts/fuzz.sh" 15
