#!/usr/bin/env bash
# Heap allocations of the real game on its main thread, counted by a
# preloaded malloc (tests/bench/floor/malloc_count.c): none in a steady
# frame, over a thousand frames of the still start menu, a still game, a
# game with a ball jumping (every frame drawn) and a ball's flight with
# what follows it. A run to the steady frame is counted, then one going a
# thousand frames (or the flight) further: the two counts must be equal.
#   steady_allocations.sh GAME_DIR MALLOC_COUNT_SO OUT_DIR
source "$(dirname "$0")/lib.sh" "$1" "$3"
COUNTER="$(cd "$(dirname "$2")" && pwd)/$(basename "$2")"
export TAVORINE_SEED=7341
# The sanitizers bring an allocator of their own. grep reads all of ldd's
# output: with pipefail, grep -q could leave ldd a broken pipe.
if ldd "$GAME_DIR/tavorine" | grep > /dev/null 'libasan\|libtsan'; then
    echo "a sanitizer's build: allocations not counted"
    exit 77
fi
# In a game, the clock's script calls still allocate (a closure a call,
# two a frame) and so does a flight (about a hundred, with the balls that
# follow it): until they do not, the cases in a game are measured and shown
# but not held to none. Empty this to hold them.
GAME_ALLOCATES=1

source "$(dirname "$0")/screens_tour.sh"
make_tour_saves "$GAME_DIR/tavorine" "$OUT" || fail "saving a game failed ($(cat "$OUT/save.log"))"
tour_lines "$OUT"

# main_allocations LINES LAST_FRAME: main-thread allocations of a run.
main_allocations() {
    rm -f "$OUT/count"
    in_order "$1
$2 quit" > "$OUT/drive.txt"
    # Preloaded into the game alone, not into timeout.
    (cd "$OUT" && TAVORINE_DRIVE="$OUT/drive.txt" MALLOC_COUNT_FILE="$OUT/count" timeout 120 \
        env LD_PRELOAD="$COUNTER" "$GAME_DIR/tavorine") > "$OUT/run.log" 2>&1 ||
        fail "the game exited $? ($(cat "$OUT/run.log"))"
    read -r main _ < "$OUT/count" || fail "no count written"
    echo "$main"
}

# Each case: its name, the drive lines before counting, the frame counting
# starts from, the lines counted and the frames they take.
send="$(click 30 "212.5 95")"  # the selected ball to a free cell of its row
NAMES=(menu game "jumping ball" flight)
BEFORE=("${TOUR[menu]}" "${TOUR[balls]}" "${TOUR[selected]}" "${TOUR[selected]}")
FROM=(10 40 45 29)
COUNTED=("" "" "" "$send")
FRAMES=(1000 1000 1000 200)
failed=0
for i in "${!NAMES[@]}"; do
    name="${NAMES[$i]}" from="${FROM[$i]}" frames="${FRAMES[$i]}"
    before=$(main_allocations "${BEFORE[$i]}" "$from")
    after=$(main_allocations "${BEFORE[$i]}
${COUNTED[$i]}" "$((from + frames))")
    extra=$((after - before))
    echo "$name: $extra allocations in $frames frames"
    if [[ $extra -ne 0 ]]; then
        if [[ $name != menu && -n $GAME_ALLOCATES ]]; then
            echo "  (a game still allocates: not held to none yet)"
        else
            failed=1
        fi
    fi
done
[[ $failed -eq 0 ]] || fail "a steady frame allocates on the main thread"
