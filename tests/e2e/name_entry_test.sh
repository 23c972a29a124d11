#!/usr/bin/env bash
# The name entry in the real binary, after a seeded game played to a score
# that earns a place: the name typed as Chinese text through the input
# method's committed text, OK recording it in GBK in the score file and the
# state dump, back to the start menu with its music; an emptied box that OK
# leaves open; Cancel; a press on OK released over Cancel; a name typed with
# Tab's blanks; and, after the game played again in the same run, the box still
# holding the name typed the first time.
source "$(dirname "$0")/lib.sh"
export TAVORINE_SEED=7341

# The score file goes to the copied script folder.
private_game script
SCORE_FILE="$GAME_DIR/script/score"
pixels() { python3 "$E2E_DIR/pixels.py" "$@"; }

PANEL_SAVE="280 387"
OK="200 365"
CANCEL="360 365"

# select_all FRAME: Ctrl+A, released a frame later.
select_all() { printf '%s key 17 down\n%s key 65 down\n%s key 65 up\n%s key 17 up' "$1" "$1" "$(($1 + 1))" "$(($1 + 1))"; }
# key FRAME VK: a key pressed and released a frame later.
key() { printf '%s key %s down\n%s key %s up' "$1" "$2" "$(($1 + 1))" "$2"; }

fresh_scores() { rm -f "$SCORE_FILE"; }

# The table the defaults become with one more name and score, as the dump
# shows it: [[name, score], ...].
expected_table() {
    python3 - "$1" "$2" <<'PY'
import json, sys
name, score = sys.argv[1], int(sys.argv[2])
table = [["Zelk小游戏%d" % i, s] for i, s in zip(range(9, -1, -1), (5000, 2000, 1500, 1200, 1000, 800, 500, 200, 100, 50))]
place = next(i for i, (_, s) in enumerate(table) if s <= score)
table.insert(place, [name, score])
print(json.dumps(table[:10], ensure_ascii=False))
PY
}
dump_table() { json "$1" 'json.dumps(d["scores"], ensure_ascii=False)'; }

# score_file_has NAME SCORE: the file, read as GBK, is the expected table.
score_file_has() {
    python3 - "$SCORE_FILE" "$(expected_table "$1" "$2")" <<'PY'
import json, sys
raw = open(sys.argv[1], "rb").read()
text = raw.decode("gbk")
table = json.loads(sys.argv[2])
want = "numplayer %d\n" % len(table) + "".join("name %s\nscore %d\n" % (n, s) for n, s in table)
sys.exit(0 if text == want else "score file:\n%s\nexpected:\n%s" % (text, want))
PY
}

# ---------------------------------------------------------------- the game

python3 "$E2E_DIR/play.py" "$GAME_DIR" "$OUT" score > "$OUT/play.txt" || fail "the scoring player could not finish"
read -r F MOVES SCORE RUNS _ < "$OUT/play.txt"
GAME_LINES="$(cat "$OUT/game.drive")"
[ "$SCORE" -gt 100 ] || fail "the game made only $SCORE points, too few to follow the defaults' 100"

# ---------------------------------------------------------------- 王小明

# Save opens the entry with the box holding the default name and the
# keyboard; Ctrl+A and the input method's text replace it; a drag selects
# 小明 (the caret shows right after the press); OK records.
fresh_scores
# shellcheck disable=SC2046
run_drive "$(in_order "$GAME_LINES
$(click $((F + 2)) "$PANEL_SAVE")
$((F + 8)) dump $OUT/entry.json
$((F + 8)) shot $OUT/entry.png
$(select_all $((F + 10)))
$((F + 12)) text 王小明
$((F + 14)) dump $OUT/typed.json
$((F + 16)) mouse 217 289
$((F + 17)) down
$((F + 18)) mouse 262 289
$((F + 22)) shot $OUT/selected.png
$((F + 23)) up
$((F + 24)) dump $OUT/selected.json
$(click $((F + 30)) "$OK")
$((F + 36)) dump $OUT/recorded.json
$((F + 1500)) wait 1500
$((F + 1500)) quit")" $(wave_env recorded.wav) || fail "run exited $? ($(cat "$OUT/run.log"))"

E="$OUT/entry.json"
[ "$(json "$E" 'd["scene"], d["phase"], d["score"]')" = "(3, 8, $SCORE)" ] || fail "save did not open the name entry"
[ "$(json "$E" 'd["nameBox"]["text"], d["nameBox"]["focused"]')" = "('Zelk小游戏', True)" ] ||
    fail "the box does not offer the default name with the keyboard: $(json "$E" 'd["nameBox"]')"
[ "$(json "$OUT/typed.json" 'd["nameBox"]["text"]')" = "王小明" ] || fail "typing gave $(json "$OUT/typed.json" 'd["nameBox"]')"
[ "$(json "$OUT/selected.json" 'd["nameBox"]["selection"], d["nameBox"]["caret"]')" = "([1, 3], 3)" ] ||
    fail "the drag selected $(json "$OUT/selected.json" 'd["nameBox"]')"
R="$OUT/recorded.json"
# The start menu with the high-score table over it, the new row lit.
[ "$(json "$R" 'd["scene"], d["phase"], d["highScoreRow"]')" = "(6, 8, $(json "$R" '[n for n, s in d["scores"]].index("王小明")'))" ] ||
    fail "OK did not show the table over the start menu: $(json "$R" 'd["scene"], d["phase"], d["highScoreRow"]')"
[ "$(dump_table "$R")" = "$(expected_table 王小明 "$SCORE")" ] || fail "the dump's table: $(dump_table "$R")"
[ -f "$SCORE_FILE" ] || fail "no score file"
score_file_has 王小明 "$SCORE" || fail "the score file does not hold 王小明 in GBK at its place"
LC_ALL=C grep -qa $'\xCD\xF5\xD0\xA1\xC3\xF7' "$SCORE_FILE" || fail "the name is not GBK in the file"
[ "$(music "$OUT/recorded.wav")" = startmenu ] || fail "after OK the start-menu music is not heard: $(cat "$OUT/music.txt")"
# The selection shows light blue behind 小明 and not behind 王.
selected_blue=$(pixels "$OUT/selected.png" 217,282 218,296 246,297 | awk '$3 > $1 + 20' | wc -l)
[ "$selected_blue" = 3 ] || fail "no selection to be seen behind 小明"
[ "$(pixels "$OUT/selected.png" 203,282 | awk '{print ($3 > $1 + 20)}')" = 0 ] || fail "王 looks selected"

# ---------------------------------------------------------------- empty, Cancel

fresh_scores
# shellcheck disable=SC2046
run_drive "$(in_order "$GAME_LINES
$(click $((F + 2)) "$PANEL_SAVE")
$(select_all $((F + 10)))
$(key $((F + 12)) 8)
$((F + 14)) dump $OUT/emptied.json
$(click $((F + 16)) "$OK")
$((F + 22)) dump $OUT/empty-ok.json
$((F + 22)) shot $OUT/empty-ok.png
$(click $((F + 24)) "$CANCEL")
$((F + 30)) dump $OUT/cancelled.json
$((F + 1500)) wait 1500
$((F + 1500)) quit")" $(wave_env cancelled.wav) || fail "run exited $? ($(cat "$OUT/run.log"))"
[ "$(json "$OUT/emptied.json" 'd["nameBox"]["text"]')" = "" ] || fail "Backspace left $(json "$OUT/emptied.json" 'd["nameBox"]')"
[ "$(json "$OUT/empty-ok.json" 'd["scene"], d["phase"]')" = "(3, 8)" ] || fail "OK with an empty box left the screen"
[ ! -e "$SCORE_FILE" ] || fail "OK with an empty box wrote the score file"
[ "$(json "$OUT/cancelled.json" 'd["scene"], d["phase"]')" = "(2, 8)" ] || fail "Cancel did not return to the start menu"
[ "$(dump_table "$OUT/cancelled.json")" = "$(dump_table "$E")" ] || fail "Cancel changed the table"
[ ! -e "$SCORE_FILE" ] || fail "Cancel wrote the score file"

# ---------------------------------------------------------------- Enter and Escape

# Enter stands for OK (an empty box still stays open), Escape for Cancel.
fresh_scores
run_drive "$(in_order "$GAME_LINES
$(click $((F + 2)) "$PANEL_SAVE")
$(select_all $((F + 10)))
$(key $((F + 12)) 8)
$(key $((F + 14)) 13)
$((F + 17)) dump $OUT/empty-enter.json
$(key $((F + 18)) 27)
$((F + 21)) dump $OUT/escaped.json
$((F + 22)) quit")" || fail "run exited $? ($(cat "$OUT/run.log"))"
[ "$(json "$OUT/empty-enter.json" 'd["scene"], d["phase"], d["nameBox"]["text"]')" = "(3, 8, '')" ] ||
    fail "Enter on an empty box left the screen or typed: $(json "$OUT/empty-enter.json" 'd["scene"], d["nameBox"]')"
[ "$(json "$OUT/escaped.json" 'd["scene"], d["phase"]')" = "(2, 8)" ] || fail "Escape did not cancel"
[ "$(dump_table "$OUT/escaped.json")" = "$(dump_table "$E")" ] || fail "Escape changed the table"
[ ! -e "$SCORE_FILE" ] || fail "Enter on an empty box or Escape wrote the score file"
[ "$(music "$OUT/cancelled.wav")" = startmenu ] || fail "after Cancel the start-menu music is not heard: $(cat "$OUT/music.txt")"

# ---------------------------------------------------------------- OK to Cancel

# Pressed on OK and released over Cancel: neither acts, and the screen stays.
run_drive "$(in_order "$GAME_LINES
$(click $((F + 2)) "$PANEL_SAVE")
$((F + 10)) mouse $OK
$((F + 11)) down
$((F + 13)) mouse $CANCEL
$((F + 14)) up
$((F + 18)) dump $OUT/slid.json
$(click $((F + 20)) "$OK")
$((F + 26)) dump $OUT/slid-then-ok.json
$((F + 27)) quit")" || fail "run exited $? ($(cat "$OUT/run.log"))"
[ "$(json "$OUT/slid.json" 'd["scene"], d["phase"]')" = "(3, 8)" ] || fail "a press on OK released over Cancel acted"
[ "$(dump_table "$OUT/slid.json")" = "$(dump_table "$E")" ] || fail "a press on OK released over Cancel recorded"
[ "$(json "$OUT/slid-then-ok.json" 'd["scene"]')" = 6 ] || fail "OK no longer works after the slide"
score_file_has Zelk小游戏 "$SCORE" || fail "OK without touching the box did not record the default name"

# ---------------------------------------------------------------- Tab

fresh_scores
run_drive "$(in_order "$GAME_LINES
$(click $((F + 2)) "$PANEL_SAVE")
$(select_all $((F + 10)))
$((F + 12)) text ab
$(key $((F + 13)) 9)
$((F + 15)) text cd
$((F + 17)) dump $OUT/tabbed.json
$(click $((F + 20)) "$OK")
$((F + 26)) dump $OUT/tab-recorded.json
$((F + 27)) quit")" || fail "run exited $? ($(cat "$OUT/run.log"))"
[ "$(json "$OUT/tabbed.json" 'd["nameBox"]["text"]')" = "ab    cd" ] || fail "Tab gave $(json "$OUT/tabbed.json" 'd["nameBox"]')"
[ "$(dump_table "$OUT/tab-recorded.json")" = "$(expected_table ab____cd "$SCORE")" ] ||
    fail "the name with blanks was recorded as $(dump_table "$OUT/tab-recorded.json")"
score_file_has ab____cd "$SCORE" || fail "the score file holds white space"

# ---------------------------------------------------------------- a second visit

# After 王小明 is recorded, the same game again in the same run: a new board
# is seeded afresh, so the same moves end it with the same score, which
# again earns a place.
fresh_scores
S=$((F + 32))
SECOND_GAME="$(printf '%s\n' "$GAME_LINES" | awk -v s="$S" '{ $1 = $1 + s; print }')"
run_drive "$(in_order "$GAME_LINES
$(click $((F + 2)) "$PANEL_SAVE")
$(select_all $((F + 10)))
$((F + 12)) text 王小明
$(click $((F + 20)) "$OK")
$((F + 26)) dump $OUT/first-visit.json
$(click $((F + 27)) "700 560")
$((F + 31)) dump $OUT/table-closed.json
$SECOND_GAME
$((S + F)) dump $OUT/second-over.json
$(click $((S + F + 2)) "$PANEL_SAVE")
$((S + F + 8)) dump $OUT/second.json
$((S + F + 8)) shot $OUT/second.png
$((S + F + 9)) quit")" || fail "run exited $? ($(cat "$OUT/run.log"))"
[ "$(json "$OUT/first-visit.json" 'd["scene"]')" = 6 ] || fail "the first visit did not end at the high-score table"
[ "$(json "$OUT/table-closed.json" 'd["scene"], d["highScoreRow"]')" = "(2, -1)" ] || fail "a click did not close the table"
[ "$(json "$OUT/second-over.json" 'd["scene"], d["phase"], d["score"]')" = "(3, 3, $SCORE)" ] ||
    fail "the second game did not end as the first: $(json "$OUT/second-over.json" 'd["scene"], d["phase"], d["score"]')"
[ "$(json "$OUT/second.json" 'd["scene"], d["phase"]')" = "(3, 8)" ] || fail "the second game's save did not open the name entry"
[ "$(json "$OUT/second.json" 'd["nameBox"]["text"]')" = "王小明" ] ||
    fail "the second visit shows $(json "$OUT/second.json" 'd["nameBox"]')"
[ "$(dump_table "$OUT/second.json")" = "$(expected_table 王小明 "$SCORE")" ] || fail "the table after the first visit: $(dump_table "$OUT/second.json")"

echo "name entry e2e: passed ($SCORE points in $MOVES moves, $RUNS runs)"
