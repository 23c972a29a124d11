#!/usr/bin/env bash
# An engine that cannot start (here: a video driver that does not exist)
# ends the run with the "Error" box naming why, and that is no failure of
# the game: the exit code is 0, and no window, frame or music came first.
source "$(dirname "$0")/lib.sh"
private_game

code=0
run_drive "100 quit" SDL_VIDEODRIVER=no-such-driver || code=$?
[ "$code" = 0 ] || fail "exit code $code, not 0: $(cat "$OUT/run.log")"
grep -q '^Error: ' "$OUT/run.log" || fail "no \"Error\" box on standard error: $(cat "$OUT/run.log")"
grep -qi 'no-such-driver\|video\|driver' "$OUT/run.log" || fail "the box does not say why: $(cat "$OUT/run.log")"
log="$GAME_DIR/tavorine.log"
if [ -f "$log" ] && grep -q "Renderer:" "$log"; then fail "the game opened its window anyway"; fi

# The same game folder starts normally with a working driver: the box came
# from the driver alone.
run_drive "5 dump $OUT/state.json
6 quit" || fail "the game does not start with the dummy driver: $(cat "$OUT/run.log")"
[ -s "$OUT/state.json" ] || fail "no frame ran with the dummy driver"
echo "startup error: the Error box, exit code 0"
