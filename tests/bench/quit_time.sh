#!/usr/bin/env bash
# Times quitting the real binary in a real X server with a window manager:
# from the release of the start menu's quit button, and from the window
# manager's close (Alt+F4), to the process gone (from the moment xdotool has
# sent the event, so that its own start-up is not counted; a little of the
# event's way to the game may be). With several game folders
# the runs take turns, so that each build meets the same load. Prints every
# time and the median, in milliseconds. MODES="button close chooser" also
# times the quit button after the file chooser was opened and cancelled;
# "game" times Alt+F4 in the middle of a game, which the game keeps as the
# unfinished game on its way out.
#
#   bash tests/bench/quit_time.sh [-n RUNS] GAME_DIR...
set -euo pipefail
RUNS=5
if [ "${1:-}" = -n ]; then RUNS="$2"; shift 2; fi
[ $# -ge 1 ] || { echo "usage: $0 [-n RUNS] GAME_DIR..." >&2; exit 2; }
GAMES=()
for g in "$@"; do GAMES+=("$(cd "$g" && pwd)"); done
HERE="$(cd "$(dirname "$0")/../e2e" && pwd)"
source "$HERE/lib.sh" "${GAMES[0]}" "${TMPDIR:-/tmp}/tavorine-bench"
source "$HERE/xserver.sh"
unset SDL_VIDEODRIVER TAVORINE_FAST
start_x

EXIT_X=498 EXIT_Y=475  # middle of the start menu's quit button
now_ms() { echo $(($(date +%s%N) / 1000000)); }
# Neither the white clear nor the black of a window not yet drawn.
menu_drawn() { case "$(window_pixel $EXIT_X $EXIT_Y)" in ""|"255 255 255"|"0 0 0") return 1;; esac; }
pixel_changed() { [ "$(window_pixel $EXIT_X $EXIT_Y)" != "$1" ]; }

CONTINUE_X=400 CONTINUE_Y=299  # the start menu's continue button
chooser_open() { xwininfo -root -tree 2>/dev/null | grep > /dev/null '"Open Saved Game"'; }
chooser_gone() { ! chooser_open; }
start_pixel_changed() { [ "$(window_pixel $START_X $START_Y)" != "$1" ]; }

START_X=400 START_Y=229  # the start menu's new-game button

# run_once GAME button|close|chooser|game: one start and quit (after the
# file chooser was opened and cancelled, for "chooser"; from a game just
# started, for "game"); prints the milliseconds.
run_once() {
    GAME_DIR="$1"
    xdotool mousemove 0 0
    start_game
    wait_for "the start menu" 60 menu_drawn
    if [ "$2" = chooser ]; then
        xdotool mousemove --window "$GAME_WID" $CONTINUE_X $CONTINUE_Y mousedown 1
        local pressed; pressed="$(window_pixel $CONTINUE_X $CONTINUE_Y)"
        xdotool mouseup 1
        wait_for "the file chooser" 60 chooser_open
        xdotool key Escape
        wait_for "the file chooser to close" 60 chooser_gone
        xdotool windowactivate --sync "$GAME_WID"
        xdotool mousemove 0 0
        wait_for "the start menu again" 60 menu_drawn
    fi
    if [ "$2" = game ]; then
        local menu; menu="$(window_pixel $START_X $START_Y)"
        xdotool mousemove --window "$GAME_WID" $START_X $START_Y click 1
        wait_for "the game" 60 start_pixel_changed "$menu"
    fi
    local before t0
    before="$(window_pixel $EXIT_X $EXIT_Y)"
    xdotool mousemove --window "$GAME_WID" $EXIT_X $EXIT_Y
    if [ "$2" != close ] && [ "$2" != game ]; then
        # Hovered, then pressed: each is drawn once the game has seen it.
        wait_for "the hovered quit button" 30 pixel_changed "$before"
        before="$(window_pixel $EXIT_X $EXIT_Y)"
        xdotool mousedown 1
        wait_for "the pressed quit button" 30 pixel_changed "$before"
        xdotool mouseup 1
    else
        xdotool windowactivate --sync "$GAME_WID"
        xdotool key --clearmodifiers alt+F4
    fi
    # xdotool has sent the event when it returns: the clock starts there,
    # not counting the start of xdotool itself.
    t0=$(now_ms)
    wait "$GAME_PID" || true
    echo $(($(now_ms) - t0))
    GAME_PID=
}

median() { sort -n | awk '{v[NR] = $1} END {print v[int((NR + 1) / 2)]}'; }
for how in ${MODES:-button close}; do
    declare -A times=()
    for _ in $(seq "$RUNS"); do
        for g in "${GAMES[@]}"; do times[$g]+="$(run_once "$g" $how) "; done
    done
    for g in "${GAMES[@]}"; do
        # shellcheck disable=SC2086
        echo "$g: quit by $how: ${times[$g]}ms; median $(printf '%s\n' ${times[$g]} | median) ms"
    done
    unset times
done
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"
