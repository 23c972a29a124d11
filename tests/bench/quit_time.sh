#!/usr/bin/env bash
# Times quitting the real binary in a real X server with a window manager:
# from the release of the start menu's exit button, and from the window
# manager's close (Alt+F4), to the process gone. Prints each run and the
# median in milliseconds.
#
#   bash tests/bench/quit_time.sh GAME_DIR [RUNS]
set -euo pipefail
HERE="$(cd "$(dirname "$0")/../e2e" && pwd)"
source "$HERE/lib.sh" "$(cd "$1" && pwd)" "${TMPDIR:-/tmp}/tavorine-bench"
source "$HERE/xserver.sh"
RUNS="${2:-5}"
unset SDL_VIDEODRIVER TAVORINE_FAST
export ALSOFT_DRIVERS=null XDG_CONFIG_HOME="$OUT/config" XDG_STATE_HOME="$OUT/state" XDG_DATA_HOME="$OUT/data"
start_x

EXIT_X=498 EXIT_Y=475  # middle of the start menu's exit button
now_ms() { echo $(($(date +%s%N) / 1000000)); }
# Neither the white clear nor the black of a window not yet drawn.
menu_drawn() { case "$(window_pixel $EXIT_X $EXIT_Y)" in ""|"255 255 255"|"0 0 0") return 1;; esac; }

run_once() {
    xdotool mousemove 0 0
    start_game
    wait_for "the start menu" 60 menu_drawn
    local before; before="$(window_pixel $EXIT_X $EXIT_Y)"
    xdotool mousemove --window "$GAME_WID" $EXIT_X $EXIT_Y
    if [ "$1" = button ]; then
        # hovered, then pressed: each is drawn once the game has seen it
        wait_for "the hovered exit button" 30 pixel_changed "$before"
        before="$(window_pixel $EXIT_X $EXIT_Y)"
        xdotool mousedown 1
        wait_for "the pressed exit button" 30 pixel_changed "$before"
        local t0; t0=$(now_ms)
        xdotool mouseup 1
    else
        xdotool windowactivate --sync "$GAME_WID"
        local t0; t0=$(now_ms)
        xdotool key --clearmodifiers alt+F4
    fi
    wait "$GAME_PID" || true
    local t1; t1=$(now_ms)
    GAME_PID=
    echo $((t1 - t0))
}
pixel_changed() { [ "$(window_pixel $EXIT_X $EXIT_Y)" != "$1" ]; }

median() { sort -n | awk '{v[NR]=$1} END {print v[int((NR+1)/2)]}'; }
for how in button close; do
    times=()
    for _ in $(seq "$RUNS"); do times+=("$(run_once $how)"); done
    echo "quit by $how: ${times[*]} ms; median $(printf '%s\n' "${times[@]}" | median) ms"
done
