#!/usr/bin/env bash
# A seeded game left after some moves and continued in a new process ends
# exactly as the same game played through: saved by the save button (with
# the next balls shown and without), or left by closing the window and
# picked up as the unfinished game. The board, score, next balls and the
# rest of the state dump are compared, the clock aside (resume.py).
source "$(dirname "$0")/lib.sh"
HERE="$(cd "$(dirname "$0")" && pwd)"
export TAVORINE_SEED=7341

# preview on|off: the settings panel's switch as the player left it.
preview() {
    mkdir -p "$XDG_CONFIG_HOME/tavorine"
    printf 'effects = 1\nmusic = 1\nshow_next = %s\n' "$1" > "$XDG_CONFIG_HOME/tavorine/volumes.conf"
}

for mode in save close; do
    for next in 0 1; do
        preview "$next"
        rm -rf "$XDG_STATE_HOME"
        mkdir -p "$OUT/$mode-$next"
        python3 "$HERE/resume.py" "$GAME_DIR" "$OUT/$mode-$next" "$mode" 4 4 || fail "$mode, preview $next"
    done
done
echo "resume e2e: passed"
