#!/usr/bin/env bash
# The real binary in a real X server with a window manager, played with real
# input (xdotool): tiny taps open help and select a ball; the window resized
# to 1280x720, fullscreen by F11, Alt+Enter and the window manager's own
# fullscreen shows the whole picture scaled with bars, and a tap on a cell
# centre at the scaled size selects that cell; Alt+F4 closes the game. The
# game keeps its state in a file (TAVORINE_DUMP) that the test polls.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/xserver.sh"
HERE="$(cd "$(dirname "$0")" && pwd)"
pixels() { python3 "$HERE/pixels.py" "$@"; }
unset TAVORINE_FAST
start_x 1600x900
LIVE="$OUT/live.json"
start_game TAVORINE_DUMP="$LIVE" TAVORINE_SEED=7341
wait_live 'd["scene"]' 2 "the start menu"

# tap X Y: a tiny click (press and release at once) at window pixel (X, Y).
tap() { xdotool mousemove --window "$GAME_WID" "$1" "$2" click 1; }
# scaled X Y W H: the window pixel showing game point (X, Y) when the
# 800x600 picture is fitted into a W x H window.
scaled() {
    python3 -c "
s = min($3 / 800, $4 / 600)
print(round(($3 - 800 * s) / 2 + $1 * s), round(($4 - 600 * s) / 2 + $2 * s))"
}
cell_centre() { python3 -c "print(77.5 + 45 * $1, 95 + 44 * $2)"; }

# ---------------------------------------------------------------- tiny taps

tap 304 475
wait_live 'd["scene"]' 4 "help opened by a tap"
tap 500 100
wait_live 'd["scene"]' 2 "help closed by a tap"
tap 400 229
wait_live 'd["scene"], d["phase"]' "(3, 0)" "a game started by a tap"
BALLS=($(live '" ".join("%d %d" % (i % 10, i // 10) for i, c in enumerate(d["cells"]) if c[0])'))
[ "${#BALLS[@]}" -ge 6 ] || fail "a new game has not three balls: ${BALLS[*]}"
read -r X Y < <(cell_centre "${BALLS[0]}" "${BALLS[1]}")
tap "${X%.*}" "${Y%.*}"
wait_live 'd["selected"]' "[${BALLS[0]}, ${BALLS[1]}]" "a ball selected by a tap"

# ---------------------------------------------------------------- 1280x720

# shot_window NAME W H: the window's picture, checked for its size, black
# bars where the picture does not reach, and the picture itself in between.
shot_window() {
    local file="$OUT/$1.png"
    import -window "$GAME_WID" "$file"
    local size
    size=$(python3 -c "import struct; d=open('$file','rb').read(24); print('%dx%d' % struct.unpack('>II', d[16:24]))")
    [ "$size" = "$2x$3" ] || fail "$1: the window shows $size, not $2x$3"
    read -r x0 y0 < <(scaled 0 0 "$2" "$3")
    read -r x1 y1 < <(scaled 800 600 "$2" "$3")
    local bars=""
    [ "$x0" -gt 2 ] && bars="$bars 0,$(($3 / 2)) $((x0 - 2)),1 $((x0 - 2)),$(($3 - 1)) $((x1 + 1)),$(($3 / 2)) $(($2 - 1)),$(($3 - 1))"
    [ "$y0" -gt 2 ] && bars="$bars $(($2 / 2)),0 $(($2 / 2)),$((y0 - 2)) $(($2 / 2)),$((y1 + 1))"
    if [ -n "$bars" ]; then
        [ "$(pixels "$file" $bars | sort -u)" = "0 0 0" ] || fail "$1: the bars are not all black"
    fi
    # The picture's background, at its corners and middle: dark blue, not
    # black and not unpainted.
    local inside
    inside=$(pixels "$file" $((x0 + 3)),$((y0 + 3)) $((x1 - 4)),$((y1 - 4)) $(((x0 + x1) / 2)),$((y1 - 8)))
    python3 -c "
import sys
for line in sys.argv[1].splitlines():
    r, g, b = map(int, line.split())
    assert b >= 20 and b > r and b > g, line
" "$inside" || fail "$1: the picture does not fill its place: $inside"
}

# tap_cell C R W H: a tap on a cell's centre at the scaled size.
tap_cell() {
    read -r X Y < <(cell_centre "$1" "$2")
    read -r X Y < <(scaled "$X" "$Y" "$3" "$4")
    tap "$X" "$Y"
}

xdotool windowsize --sync "$GAME_WID" 1280 720
wait_live 'd["window"]["width"], d["window"]["height"]' "(1280, 720)" "the window at 1280x720"
tap_cell "${BALLS[2]}" "${BALLS[3]}" 1280 720
wait_live 'd["selected"]' "[${BALLS[2]}, ${BALLS[3]}]" "a tap on a cell at 1280x720"
shot_window window-1280x720 1280 720

# ---------------------------------------------------------------- fullscreen: F11, Alt+Enter

xdotool key F11
wait_live 'd["window"]' "{'width': 1600, 'height': 900, 'fullscreen': True}" "F11 fullscreen"
tap_cell "${BALLS[4]}" "${BALLS[5]}" 1600 900
wait_live 'd["selected"]' "[${BALLS[4]}, ${BALLS[5]}]" "a tap on a cell in fullscreen"
shot_window fullscreen 1600 900
[ "$(live 'd["scene"], d["phase"]')" = "(3, 0)" ] || fail "F11 reached the game"
xdotool key F11
wait_live 'd["window"]' "{'width': 1280, 'height': 720, 'fullscreen': False}" "F11 back to the window"
xdotool key alt+Return
wait_live 'd["window"]["fullscreen"]' True "Alt+Enter fullscreen"
xdotool key alt+Return
wait_live 'd["window"]' "{'width': 1280, 'height': 720, 'fullscreen': False}" "Alt+Enter back to the window"
[ "$(live 'd["selected"], d["cursor"]')" = "([${BALLS[4]}, ${BALLS[5]}], None)" ] || fail "Alt+Enter reached the board"

# ---------------------------------------------------------------- the window manager's fullscreen

xdotool key super+f
wait_live 'd["window"]["width"], d["window"]["height"]' "(1600, 900)" "the window manager's fullscreen"
tap_cell "${BALLS[0]}" "${BALLS[1]}" 1600 900
wait_live 'd["selected"]' "[${BALLS[0]}, ${BALLS[1]}]" "a tap on a cell in the window manager's fullscreen"
shot_window wm-fullscreen 1600 900
xdotool key super+f
wait_live 'd["window"]["width"], d["window"]["height"]' "(1280, 720)" "the window manager's window again"

# ---------------------------------------------------------------- closed by the window manager

xdotool windowactivate --sync "$GAME_WID" key --clearmodifiers alt+F4
deadline=$((SECONDS + 30))
while kill -0 "$GAME_PID" 2>/dev/null; do
    [ "$SECONDS" -lt "$deadline" ] || fail "Alt+F4 did not close the game"
    sleep 0.02
done
wait "$GAME_PID" || fail "the game exited with $? after Alt+F4: $(cat "$OUT/game.out")"
GAME_PID=
echo "desktop e2e: passed (taps, 1280x720, F11, Alt+Enter, window manager fullscreen, Alt+F4)"
