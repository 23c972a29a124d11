#!/usr/bin/env bash
# Heap allocations of the real game on its main thread, counted by a
# preloaded malloc (tests/bench/floor/malloc_count.c): none in a steady
# frame, over a thousand frames of the still start menu, a still game, a
# game with a ball jumping (every frame drawn) and a ball's flight with
# what follows it (the landing, the new balls growing in). A run to the
# steady frame is counted, then one going a thousand frames (or the flight)
# further: the two counts must be equal. Both runs read the same drive
# script (the first quits before the lines counted), and each is counted up
# to its last frame's shot: the shutdown after it (a game saved, the music's
# buffers) is no frame.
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
source "$(dirname "$0")/screens_tour.sh"
make_tour_saves "$GAME_DIR/tavorine" "$OUT" || fail "saving a game failed ($(cat "$OUT/save.log"))"
tour_lines "$OUT"

# main_allocations LINES LAST_FRAME: main-thread allocations of a run, up to
# the shot of its last frame.
main_allocations() {
    rm -f "$OUT/count" "$OUT/last.png"
    in_order "$1
$2 shot $OUT/last.png
$2 quit" > "$OUT/drive.txt"
    # Preloaded into the game alone, not into timeout.
    (cd "$OUT" && TAVORINE_DRIVE="$OUT/drive.txt" MALLOC_COUNT_FILE="$OUT/count" MALLOC_COUNT_MARK="$OUT/last.png" \
        timeout 120 env LD_PRELOAD="$COUNTER" "$GAME_DIR/tavorine") > "$OUT/run.log" 2>&1 ||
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
    before=$(main_allocations "${BEFORE[$i]}
${COUNTED[$i]}" "$from")
    after=$(main_allocations "${BEFORE[$i]}
${COUNTED[$i]}" "$((from + frames))")
    extra=$((after - before))
    echo "$name: $extra allocations in $frames frames"
    [[ $extra -eq 0 ]] || failed=1
done
[[ $failed -eq 0 ]] || fail "a steady frame allocates on the main thread"
