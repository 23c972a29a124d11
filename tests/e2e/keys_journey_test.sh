#!/usr/bin/env bash
# A whole visit by keyboard alone, no mouse event in the script: the start
# menu's ring to a new game, a move with the board's cursor, Escape pausing
# and resuming, Tab to the buttons beside the board, a save with its notice,
# the settings panel's volumes turned by the arrows and Home and confirmed by
# OK, Tab back to the board, the game played to its end, the game-over
# panel's save button, a name typed over the selected default and confirmed
# by Enter, the high-score table with the new row lit, Enter back to the
# menu and its exit button. Screenshots of every ring are kept in the output.
source "$(dirname "$0")/lib.sh"
export TAVORINE_SEED=7341

private_game script
SCORE_FILE="$GAME_DIR/script/score"
rm -f "$SCORE_FILE"
ENTER=13 ESC=27 TAB=9 LEFT=37 UP=38 DOWN=40 HOME=36 END=35
SAVED="$OUT/keys.tvr"

# tap FRAME VK: a key pressed on FRAME, released on the next.
tap() { printf '%s key %s down\n%s key %s up\n' "$1" "$2" "$(($1 + 1))" "$2"; }

# After the first move: pause and resume, the save button, the settings,
# and Tab round the buttons (undo among them) back to the board (frames
# from 1).
{
    tap 1 $ESC
    echo "3 dump $OUT/paused.json"
    echo "3 shot $OUT/paused.png"
    tap 4 $ESC
    echo "6 dump $OUT/resumed.json"
    tap 7 $TAB
    echo "9 shot $OUT/ring-save.png"
    echo "9 choose $SAVED"
    tap 10 $ENTER
    echo "13 dump $OUT/saved.json"
    echo "13 shot $OUT/saved.png"
    tap 14 $DOWN
    tap 16 $ENTER
    echo "18 dump $OUT/settings-open.json"
    tap 19 $TAB
    echo "21 shot $OUT/ring-effects.png"
    # End first: the volumes the last run left do not matter.
    tap 22 $END
    tap 24 $LEFT
    tap 26 $LEFT
    tap 28 $DOWN
    tap 30 $HOME
    echo "32 shot $OUT/ring-music.png"
    tap 33 $TAB
    tap 35 $TAB
    echo "37 shot $OUT/ring-ok.png"
    tap 38 $ENTER
    echo "41 dump $OUT/settings-closed.json"
    tap 42 $TAB
    tap 44 $TAB
    tap 46 $TAB
    tap 48 $TAB
    tap 50 $TAB
    tap 52 $TAB
    echo "54 dump $OUT/back-on-board.json"
    echo "54 shot $OUT/back-on-board.png"
} > "$OUT/interlude.drive"

python3 "$E2E_DIR/play.py" "$GAME_DIR" "$OUT" score keys "$OUT/interlude.drive" > "$OUT/play.txt" ||
    fail "the keyboard player could not finish"
read -r F MOVES SCORE _ < "$OUT/play.txt"
[ "$SCORE" -gt 50 ] || fail "the game made only $SCORE points, too few to follow the defaults' 50"

# The game over: the ring on the panel's save button, Enter, a name typed
# over the selected default, Enter; the table; Enter; Up to the exit button
# (the ring wraps), Enter.
NAME="Keys"
END="$(
    tap $((F + 2)) $DOWN
    echo "$((F + 4)) shot $OUT/ring-gameover.png"
    tap $((F + 5)) $ENTER
    echo "$((F + 8)) dump $OUT/name-open.json"
    echo "$((F + 8)) shot $OUT/name-open.png"
    echo "$((F + 9)) text $NAME"
    tap $((F + 11)) $ENTER
    echo "$((F + 14)) dump $OUT/table.json"
    echo "$((F + 14)) shot $OUT/table.png"
    tap $((F + 15)) $ENTER
    echo "$((F + 17)) dump $OUT/menu.json"
    tap $((F + 18)) $UP
    echo "$((F + 20)) shot $OUT/ring-exit.png"
    tap $((F + 21)) $ENTER
    echo "$((F + 200)) dump $OUT/not-quit.json"
)"
run_drive "$(printf '%s\n%s\n' "$(cat "$OUT/game.drive")" "$END" | sort -s -n -k1,1)" ||
    fail "run exited $? ($(cat "$OUT/run.log"))"
grep -Eq '^[0-9]+ (mouse|down|up)( |$)' "$OUT/drive.txt" && fail "the script has mouse events"

state() { json "$1" "$2"; }
[ "$(state "$OUT/paused.json" 'd["phase"]')" = 5 ] || fail "Escape did not pause"
[ "$(state "$OUT/resumed.json" 'd["phase"]')" = 0 ] || fail "Escape did not resume"
[ -s "$SAVED" ] || fail "the save button by Enter wrote no game"
[ "$(state "$OUT/saved.json" 'd["notice"]')" = "Saved
keys.tvr" ] || fail "no Saved notice with the file's name: $(state "$OUT/saved.json" 'd["notice"]')"
[ "$(state "$OUT/settings-open.json" 'd["phase"]')" = 7 ] || fail "Down and Enter did not open the settings"
[ "$(state "$OUT/settings-closed.json" '(d["phase"], d["volumes"]["effects"], d["volumes"]["music"])')" = "(0, 0.9, 0)" ] ||
    fail "the volumes by keys: $(state "$OUT/settings-closed.json" '(d["phase"], d["volumes"])')"
grep -q "effects = 0.9" "$OUT/xdg/config/tavorine/volumes.conf" || fail "the volumes were not kept: $(cat "$OUT/xdg/config/tavorine/volumes.conf")"
[ "$(state "$OUT/back-on-board.json" 'd["cursor"]')" = "[5, 5]" ] || fail "Tab did not bring the cursor back"
[ "$(state "$OUT/name-open.json" '(d["phase"], d["nameBox"]["selection"], len(d["nameBox"]["text"]))')" = "(8, [0, 7], 7)" ] ||
    fail "the name entry did not open with its name selected: $(state "$OUT/name-open.json" 'd["nameBox"]')"
ROW=$(state "$OUT/table.json" '[n for n, s in d["scores"]].index("'$NAME'")')
[ "$(state "$OUT/table.json" '(d["scene"], d["highScoreRow"])')" = "(6, $ROW)" ] ||
    fail "Enter did not record the name and light its row: $(state "$OUT/table.json" '(d["scene"], d["highScoreRow"], d["scores"])')"
[ "$(state "$OUT/table.json" 'd["scores"]['$ROW'][1]')" = "$SCORE" ] || fail "the new row does not hold the score"
grep -aq "name $NAME" "$SCORE_FILE" || fail "the score file does not hold the name"
[ "$(state "$OUT/menu.json" '(d["scene"], d["highScoreRow"])')" = "(2, -1)" ] || fail "Enter did not close the table"
[ ! -e "$OUT/not-quit.json" ] || fail "the exit button by Enter did not quit"
for shot in paused ring-save saved ring-effects ring-music ring-ok back-on-board ring-gameover name-open table ring-exit; do
    [ -s "$OUT/$shot.png" ] || fail "no $shot.png"
done
echo "keyboard journey: $MOVES moves, $SCORE points, row $ROW"
