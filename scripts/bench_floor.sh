#!/usr/bin/env bash
# The game against a bare SDL2 program drawing the same pictures and quads
# (the floor), interleaved, printing a table of medians and ratios.
#   scripts/bench_floor.sh [BUILD_DIR] [OLD_GAME_DIR] [--reps N]
# BUILD_DIR defaults to build (configured and built first); OLD_GAME_DIR, an
# older build's game folder, adds a "before" column measured in the same runs.
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
BUILD="${1:-$ROOT/build}"
shift || true
OLD=()
if [[ $# -gt 0 && "$1" != --* ]]; then OLD=("$1"); shift; fi
cmake --build "$BUILD" --target tavorine >/dev/null
OUT="$BUILD/bench-floor"
mkdir -p "$OUT"
FLOOR_SRC="$ROOT/tests/bench/floor"
# shellcheck disable=SC2046
g++ -O2 -std=c++17 "$FLOOR_SRC/floor.cpp" -o "$OUT/floor" $(pkg-config --cflags --libs sdl2 SDL2_image)
gcc -O2 -shared -fPIC "$FLOOR_SRC/malloc_count.c" -o "$OUT/malloc_count.so"
exec python3 "$FLOOR_SRC/run.py" "$OUT/floor" "$OUT/malloc_count.so" "$BUILD/tools/art/pictures" \
    "$BUILD/game" "${OLD[@]}" "$@"
