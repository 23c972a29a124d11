#!/usr/bin/env bash
# A game left without saving is not lost, played with real input in a real X
# server: a move is made, the window is closed with Alt+F4, and in the next
# run the start menu's continue button opens the desktop's file chooser on
# the unfinished game, so Enter resumes it exactly as it was left (the clock
# aside). SIGTERM and SIGHUP (the session ending) keep it the same way; a
# new game removes it. Quitting with the game written stays quick.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/xserver.sh"
unset TAVORINE_FAST
start_x 1024x768
export HOME="$OUT/home" XDG_CACHE_HOME="$OUT/home/.cache"
mkdir -p "$HOME"
# GTK without the accessibility bus, dconf or a portal: nothing outside the test.
export NO_AT_BRIDGE=1 GSETTINGS_BACKEND=memory GDK_BACKEND=x11
KEPT="$XDG_STATE_HOME/tavorine/unfinished.tvr"
LIVE="$OUT/live.json"

tap() { xdotool mousemove --window "$GAME_WID" "$1" "$2" click 1; }
cell_centre() { python3 -c "print(int(77.5 + 45 * $1), int(95 + 44 * $2))"; }
# The state without the clock, the mouse kept off the board so no ball is
# lit under it.
state() {
    xdotool mousemove --window "$GAME_WID" 790 590
    sleep_frames
    sleep_frames
    json "$LIVE" '{k: v for k, v in d.items() if k != "clock"}'
}
# Lets a few frames pass: the dump is rewritten whenever anything changes,
# and the hover change shows within a frame.
sleep_frames() {
    local before
    before=$(json "$LIVE" 'd["clock"]')
    wait_for "the clock to move" 30 clock_moved "$before"
}
clock_moved() { [ "$(json "$LIVE" 'd["clock"]')" != "$1" ]; }

chooser_open() {
    CHOOSER=$(xdotool search --onlyvisible --name '^Open Saved Game$' 2>/dev/null | head -n1) || true
    [ -n "$CHOOSER" ]
}

# play_a_move: a new game by a tap, then its first ball sent to the farthest
# free cell it can reach; waits until it has landed.
play_a_move() {
    tap 400 229
    wait_live 'd["scene"], d["phase"]' "(3, 0)" "a new game"
    read -r BC BR TC TR _ < <(farthest_move "$LIVE")
    read -r X Y < <(cell_centre "$BC" "$BR")
    tap "$X" "$Y"
    wait_live 'd["selected"]' "[$BC, $BR]" "the ball selected"
    read -r X Y < <(cell_centre "$TC" "$TR")
    tap "$X" "$Y"
    wait_live 'd["phase"], d["inFlight"]' "(0, None)" "the ball landed"
}

# ---------------------------------------------------------------- Alt+F4, then Continue and Enter

start_game TAVORINE_DUMP="$LIVE" TAVORINE_SEED=7341
wait_live 'd["scene"]' 2 "the start menu"
play_a_move
LEFT=$(state)
xdotool windowactivate --sync "$GAME_WID" key --clearmodifiers alt+F4
wait "$GAME_PID" || fail "the game exited with $? after Alt+F4: $(cat "$OUT/game.out")"
[ -s "$KEPT" ] || fail "Alt+F4 kept no unfinished game in $KEPT"

rm -f "$LIVE"
start_game TAVORINE_DUMP="$LIVE"
wait_live 'd["scene"]' 2 "the start menu"
tap 400 299
wait_for "the file chooser" 60 chooser_open
xdotool windowactivate --sync "$CHOOSER" >/dev/null 2>&1 || true
import -window root "$OUT/chooser.png" 2>/dev/null || true
# Enter opens the file the chooser has selected: the unfinished game. GTK
# may still be reading the folder when the first press arrives.
for _ in $(seq 10); do
    xdotool key --clearmodifiers Return
    deadline=$((SECONDS + 3))
    while [ $SECONDS -lt $deadline ] && xwininfo -id "$CHOOSER" 2>/dev/null | grep > /dev/null IsViewable; do sleep 0.1; done
    xwininfo -id "$CHOOSER" 2>/dev/null | grep > /dev/null IsViewable || break
done
wait_live 'd["scene"]' 3 "the unfinished game resumed by Enter in the chooser"
RESUMED=$(state)
[ "$RESUMED" = "$LEFT" ] || fail "the resumed game differs from the one left:
left:    $LEFT
resumed: $RESUMED"
kill -TERM "$GAME_PID"
wait "$GAME_PID" || fail "SIGTERM: the game exited with $?"

# ---------------------------------------------------------------- the session ending: SIGTERM, SIGHUP

for signal in TERM HUP; do
    rm -f "$KEPT" "$LIVE"
    start_game TAVORINE_DUMP="$LIVE" TAVORINE_SEED=7341
    wait_live 'd["scene"]' 2 "the start menu"
    play_a_move
    started=$(date +%s%N)
    kill "-$signal" "$GAME_PID"
    rc=0
    wait "$GAME_PID" || rc=$?
    took=$((($(date +%s%N) - started) / 1000000))
    [ "$rc" = 0 ] || fail "SIG$signal: the game exited with $rc: $(cat "$OUT/game.out")"
    [ -s "$KEPT" ] || fail "SIG$signal kept no unfinished game"
    echo "SIG$signal: quit in $took ms with the unfinished game written"
done

# ---------------------------------------------------------------- a new game gives it up

start_game TAVORINE_DUMP="$LIVE" TAVORINE_SEED=7341
wait_live 'd["scene"]' 2 "the start menu"
tap 400 229
wait_live 'd["scene"], d["phase"]' "(3, 0)" "a new game"
[ ! -e "$KEPT" ] || fail "a new game left the unfinished game in place"
kill -TERM "$GAME_PID"
wait "$GAME_PID" || true
# Gone already: nothing for the clean-up to stop.
GAME_PID=

echo "unfinished game e2e: passed (Alt+F4 then Continue and Enter, SIGTERM, SIGHUP, a new game)"
