#!/usr/bin/env bash
# Quick taps in the real binary: a press and a release of the left button
# between two frames (a drive script's down and up on one frame) act like a
# slow click, on a button and on a ball; so does a tap that comes during a
# frame in which another click is still being released.
source "$(dirname "$0")/lib.sh"
export TAVORINE_SEED=7341

START="400 229"
GAME_HELP="650 429"
cell_x() { python3 -c "print(77.5 + 45 * $1)"; }
cell_y() { python3 -c "print(95 + 44 * $1)"; }
# tap FRAME "X Y": the mouse there, then down and up on the next frame.
tap() { printf '%s mouse %s\n%s down\n%s up' "$1" "$2" "$(($1 + 1))" "$(($1 + 1))"; }

run_drive "$(tap 2 "$START")
6 dump $OUT/board.json
7 quit" || fail "run exited $? ($(cat "$OUT/run.log"))"
[ "$(json "$OUT/board.json" 'd["scene"]')" = 3 ] || fail "a tap on the start button did not start a game"
read -r BC BR _ _ _ OC OR < <(farthest_move "$OUT/board.json")
BALL="$(cell_x "$BC") $(cell_y "$BR")"
OTHER="$(cell_x "$OC") $(cell_y "$OR")"

run_drive "$(tap 2 "$START")
$(tap 8 "$BALL")
12 dump $OUT/selected.json
12 mouse $OTHER
13 down
14 up
14 down
14 up
18 dump $OUT/double.json
$(tap 20 "$GAME_HELP")
24 dump $OUT/help.json
$(tap 26 "300 300")
30 dump $OUT/help-closed.json
31 quit" || fail "run exited $? ($(cat "$OUT/run.log"))"
[ "$(json "$OUT/selected.json" 'd["selected"]')" = "[$BC, $BR]" ] ||
    fail "a tap on a ball did not select it: $(json "$OUT/selected.json" 'd["selected"]')"
# The second press of a double tap comes after the first release: the
# other ball is selected (twice), not lost.
[ "$(json "$OUT/double.json" 'd["selected"]')" = "[$OC, $OR]" ] ||
    fail "a double tap on another ball did not select it: $(json "$OUT/double.json" 'd["selected"]')"
[ "$(json "$OUT/help.json" 'd["scene"], d["phase"]')" = "(3, 6)" ] || fail "a tap on the help button did not open help"
[ "$(json "$OUT/help-closed.json" 'd["scene"], d["phase"]')" = "(3, 0)" ] || fail "a tap did not close help"
echo "taps e2e: passed"
