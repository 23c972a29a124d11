# Every screen of the game, reached by drive-script lines, for tests that
# shoot them all: sourced, after which
#   make_tour_saves GAME_EXE DIR   writes the saved games the tour loads to DIR
#   TOUR[screen]                   the drive lines reaching a screen (tour_lines DIR)
#   AT[screen]                     the frame it is shot on (default 40)
# Drive runs need TAVORINE_FAST=1 and TAVORINE_SEED=7341 as the tour was laid out for them.

tour_click() { printf '%s mouse %s\n%s down\n%s up' "$1" "$2" "$(($1 + 1))" "$(($1 + 2))"; }
TOUR_START="400 229"; TOUR_CONTINUE="400 299"; TOUR_TOP="400 353"; TOUR_SAVE="650 315"

# Saved games made from one the game saves: 30 balls; and a board full but
# for the last row's three right cells, in colours that make no line, with a
# score that takes no place in the default table and one that does.
make_tour_saves() {
    local exe="$1" dir="$2"
    printf '%s\n%s\n10 choose %s\n12 quit\n' "$(tour_click 2 "$TOUR_START")" "$(tour_click 8 "$TOUR_SAVE")" \
        "$dir/new" > "$dir/save.drive"
    (cd "$dir" && TAVORINE_DRIVE="$dir/save.drive" "$exe" > "$dir/save.log" 2>&1) || return 1
    python3 - "$dir" <<'PY'
import struct, sys
out = sys.argv[1]
base = open(out + "/new.tvr", "rb").read()
def save(name, score, colour):
    b = bytearray(base)
    struct.pack_into("<i", b, 0, score)
    for i in range(100):
        struct.pack_into("<ii", b, 12 + 16 * i + 8, 0, colour(i % 10, i // 10))
    open(out + "/" + name, "wb").write(bytes(b))
save("balls.tvr", 0, lambda x, y: 1 + (x + 3 * y) % 7 if (y * 10 + x) * 3 % 10 < 3 else 0)
full = lambda x, y: 0 if y == 9 and x >= 7 else 1 + (x + 2 * y) % 7
save("full-lose.tvr", 0, full)
save("full-win.tvr", 1000, full)
PY
}

# tour_lines DIR: fills TOUR and AT, the saved games in DIR.
tour_lines() {
    local dir="$1" pause="755 36" menu_settings="400 410" menu_help="304 475"
    local game_settings="650 372" game_help="650 429" panel_save="280 387"
    # Continue a saved game and move the ball on the last row into the free
    # cell beside it: three new balls fill the board.
    fill() { printf '%s\n4 choose %s\n%s\n%s' "$(tour_click 2 "$TOUR_CONTINUE")" "$dir/$1" \
             "$(tour_click 20 "347.5 491")" "$(tour_click 30 "392.5 491")"; }
    declare -gA TOUR=(
      [menu]="5 mouse 10 10"
      [menu-hover]="5 mouse $TOUR_START"
      [top]="$(tour_click 2 "$TOUR_TOP")"
      [settings]="$(tour_click 2 "$menu_settings")"
      [help]="$(tour_click 2 "$menu_help")"
      [game]="$(tour_click 2 "$TOUR_START")"
      [game-later]="$(tour_click 2 "$TOUR_START")"
      [balls]="$(tour_click 2 "$TOUR_CONTINUE")
4 choose $dir/balls.tvr"
      [selected]="$(tour_click 2 "$TOUR_CONTINUE")
4 choose $dir/balls.tvr
$(tour_click 20 "77.5 95")"
      [pause]="$(tour_click 2 "$TOUR_START")
$(tour_click 10 "$pause")"
      [game-settings]="$(tour_click 2 "$TOUR_START")
$(tour_click 10 "$game_settings")"
      [game-help]="$(tour_click 2 "$TOUR_START")
$(tour_click 10 "$game_help")"
      [game-over]="$(fill full-lose.tvr)"
      [game-over-place]="$(fill full-win.tvr)"
      [name-entry]="$(fill full-win.tvr)
$(tour_click 300 "$panel_save")"
    )
    # After the animations each waits for, or in the middle of one (the
    # selected ball's jump, the clock).
    declare -gA AT=([game-later]=200 [selected]=45 [game-over]=280 [game-over-place]=280 [name-entry]=340)
}
