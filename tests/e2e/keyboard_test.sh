#!/usr/bin/env bash
# The keyboard in the real binary: a move made with the arrow keys and Enter
# alone, the cursor shown only after a key and hidden by the mouse; Escape
# pausing and resuming a game and closing each overlay as a click would; F1
# opening and closing help; no key reaching the board while a panel is open.
source "$(dirname "$0")/lib.sh"
export TAVORINE_SEED=7341

START="400 229"
TOP="400 352"
MENU_SETTINGS="400 410"
GAME_SETTINGS="650 372"
OFF_BOARD="700 560"
ESC=27 F1=112 ENTER=13 LEFT=37 UP=38 RIGHT=39 DOWN=40

# drive LINES: run_drive with the lines in frame order, keeping the order of
# a frame's own lines.
drive() { run_drive "$(printf '%s\n' "$1" | sort -s -n -k1,1)" "${@:2}"; }
click() { printf '%s mouse %s\n%s down\n%s up' "$1" "$2" "$(($1 + 1))" "$(($1 + 2))"; }
# tap FRAME VK: a key pressed on FRAME, released on the next.
tap() { printf '%s key %s down\n%s key %s up' "$1" "$2" "$(($1 + 1))" "$2"; }
state() { json "$1" "$2"; }

# ---------------------------------------------------------------- a move by keys

drive "$(click 2 "$START")
6 mouse $OFF_BOARD
8 dump $OUT/board.json
9 quit" || fail "run exited $? ($(cat "$OUT/run.log"))"
read -r BC BR TC TR STEPS _ _ < <(farthest_move "$OUT/board.json")
[ -n "${STEPS:-}" ] || fail "no reachable free cell"
COLOR=$(state "$OUT/board.json" "d['cells'][$BR * 10 + $BC][0]")
[ "$(state "$OUT/board.json" 'd["cursor"]')" = None ] || fail "the cursor shows before any key"

# keys_to C R TC TR FRAME: taps moving the cursor from (C, R) to (TC, TR),
# one every other frame from FRAME; prints the lines, then sets NEXT.
keys_to() {
    local c=$1 r=$2 f=$5 lines=""
    while [ "$c" -lt "$3" ]; do lines+="$(tap $f $RIGHT)"$'\n'; c=$((c + 1)); f=$((f + 2)); done
    while [ "$c" -gt "$3" ]; do lines+="$(tap $f $LEFT)"$'\n'; c=$((c - 1)); f=$((f + 2)); done
    while [ "$r" -lt "$4" ]; do lines+="$(tap $f $DOWN)"$'\n'; r=$((r + 1)); f=$((f + 2)); done
    while [ "$r" -gt "$4" ]; do lines+="$(tap $f $UP)"$'\n'; r=$((r - 1)); f=$((f + 2)); done
    KEYS="$lines"
    NEXT=$f
}
# The first arrow only brings the cursor up, in the middle of the board.
keys_to 5 5 "$BC" "$BR" 12
TO_BALL="$KEYS"; AT_BALL=$NEXT
keys_to "$BC" "$BR" "$TC" "$TR" $((AT_BALL + 4))
TO_TARGET="$KEYS"; AT_TARGET=$NEXT
drive "$(click 2 "$START")
6 mouse $OFF_BOARD
$(tap 10 $RIGHT)
11 dump $OUT/cursor-shown.json
$TO_BALL
$(tap $AT_BALL $ENTER)
$((AT_BALL + 2)) dump $OUT/selected.json
$((AT_BALL + 2)) shot $OUT/selected.png
$TO_TARGET
$((AT_TARGET - 1)) dump $OUT/at-target.json
$(tap $AT_TARGET $ENTER)
$((AT_TARGET + 200)) dump $OUT/moved.json
$((AT_TARGET + 201)) mouse 690 560
$((AT_TARGET + 203)) dump $OUT/mouse-moved.json
$((AT_TARGET + 204)) quit" || fail "run exited $? ($(cat "$OUT/run.log"))"
[ "$(state "$OUT/cursor-shown.json" 'd["cursor"]')" = "[5, 5]" ] ||
    fail "the first arrow did not bring the cursor up in the middle: $(state "$OUT/cursor-shown.json" 'd["cursor"]')"
[ "$(state "$OUT/selected.json" 'd["selected"]')" = "[$BC, $BR]" ] ||
    fail "Enter on the ball did not select it: $(state "$OUT/selected.json" 'd["selected"], d["cursor"]')"
[ "$(state "$OUT/at-target.json" 'd["cursor"]')" = "[$TC, $TR]" ] || fail "the cursor did not reach the target"
M="$OUT/moved.json"
[ "$(state "$M" "d['cells'][$TR * 10 + $TC][0]")" = "$COLOR" ] || fail "Enter on the free cell did not send the ball there"
[ "$(state "$M" "d['cells'][$BR * 10 + $BC][0]")" = 0 ] || fail "the ball is still where it was"
[ "$(state "$M" 'd["phase"], d["inFlight"]')" = "(0, None)" ] || fail "the flight did not end"
[ "$(state "$M" 'd["cursor"]')" = "[$TC, $TR]" ] || fail "the cursor did not stay after the move"
[ "$(state "$OUT/mouse-moved.json" 'd["cursor"]')" = None ] || fail "moving the mouse did not hide the cursor"

# ---------------------------------------------------------------- Escape pauses

drive "$(click 2 "$START")
6 mouse $OFF_BOARD
$(tap 10 $ESC)
12 dump $OUT/paused.json
70 dump $OUT/paused-later.json
$(tap 72 $RIGHT)
$(tap 74 $ENTER)
76 dump $OUT/paused-keys.json
$(tap 78 $ESC)
80 dump $OUT/resumed.json
140 dump $OUT/resumed-later.json
141 quit" || fail "run exited $? ($(cat "$OUT/run.log"))"
[ "$(state "$OUT/paused.json" 'd["scene"], d["phase"]')" = "(3, 5)" ] || fail "Escape did not pause the game"
[ "$(state "$OUT/paused.json" 'd["clock"]')" = "$(state "$OUT/paused-later.json" 'd["clock"]')" ] ||
    fail "the clock ran on while paused"
[ "$(state "$OUT/paused-keys.json" 'd["cursor"], d["selected"], d["phase"]')" = "(None, None, 5)" ] ||
    fail "keys reached the paused board: $(state "$OUT/paused-keys.json" 'd["cursor"], d["selected"], d["phase"]')"
[ "$(state "$OUT/resumed.json" 'd["phase"]')" = 0 ] || fail "a second Escape did not resume the game"
[ "$(state "$OUT/resumed.json" 'd["clock"]')" != "$(state "$OUT/resumed-later.json" 'd["clock"]')" ] ||
    fail "the clock did not run after resuming"

# ---------------------------------------------------------------- Escape closes overlays, F1 opens help

drive "$(tap 2 $F1)
4 dump $OUT/help-start.json
$(tap 6 $ESC)
8 dump $OUT/help-start-closed.json
$(tap 10 $F1)
$(tap 12 $F1)
14 dump $OUT/help-start-f1.json
$(click 16 "$MENU_SETTINGS")
20 dump $OUT/set-start.json
$(tap 22 $ESC)
24 dump $OUT/set-start-closed.json
$(click 26 "$TOP")
30 dump $OUT/top.json
$(tap 32 $ESC)
34 dump $OUT/top-closed.json
$(click 36 "$START")
40 mouse $OFF_BOARD
$(tap 42 $F1)
44 dump $OUT/help-game.json
$(tap 46 $RIGHT)
$(tap 48 $ENTER)
$(tap 50 $ESC)
52 dump $OUT/help-game-closed.json
$(click 54 "$GAME_SETTINGS")
58 dump $OUT/set-game.json
$(tap 60 $DOWN)
$(tap 62 $ENTER)
$(tap 64 $ESC)
66 dump $OUT/set-game-closed.json
67 quit" || fail "run exited $? ($(cat "$OUT/run.log"))"
expect() { [ "$(state "$1" "$2")" = "$3" ] || fail "$4: $(state "$1" "$2") instead of $3"; }
expect "$OUT/help-start.json" 'd["scene"]' 4 "F1 did not open help from the start menu"
expect "$OUT/help-start-closed.json" 'd["scene"]' 2 "Escape did not close help"
expect "$OUT/help-start-f1.json" 'd["scene"]' 2 "F1 did not close help again"
expect "$OUT/set-start.json" 'd["scene"]' 5 "settings did not open"
expect "$OUT/set-start-closed.json" 'd["scene"]' 2 "Escape did not close the settings panel"
expect "$OUT/top.json" 'd["scene"]' 6 "the high-score table did not open"
expect "$OUT/top-closed.json" 'd["scene"]' 2 "Escape did not close the high-score table"
expect "$OUT/help-game.json" 'd["scene"], d["phase"]' "(3, 6)" "F1 did not open help in the game"
expect "$OUT/help-game-closed.json" 'd["scene"], d["phase"], d["cursor"], d["selected"]' "(3, 0, None, None)" \
    "Escape did not close help in the game, or keys reached the board under it"
expect "$OUT/set-game.json" 'd["scene"], d["phase"]' "(3, 7)" "settings did not open in the game"
expect "$OUT/set-game-closed.json" 'd["scene"], d["phase"], d["cursor"], d["selected"]' "(3, 0, None, None)" \
    "Escape did not close settings in the game, or keys reached the board under it"

echo "keyboard e2e: passed (a move of $STEPS steps by arrows and Enter, Escape pause, overlays, F1)"
