#!/usr/bin/env bash
# A seeded game played to its end in the real binary, moves chosen from the
# state dump: the game-over panel over the full board, back to the start
# menu with its music (heard through OpenAL Soft's wave back end), settings
# and help from the start menu running the game-over entry step again on
# closing, and a second game whose score earns a place leading to the name
# entry.
source "$(dirname "$0")/lib.sh"
HERE="$(cd "$(dirname "$0")" && pwd)"
export TAVORINE_SEED=7341

# A private game folder, so that the engine's log is this test's own.
SOURCE_GAME="$(cd "$GAME_DIR" && pwd)"
GAME="$OUT/game"
mkdir -p "$GAME"
cp "$SOURCE_GAME/tavorine" "$GAME/"
for item in image.dat res script sound image tavorine.conf; do ln -s "$SOURCE_GAME/$item" "$GAME/$item"; done
GAME_DIR="$GAME"
LOG="$GAME/tavorine.log"
game_overs() { grep -c "Game over: " "$LOG" || true; }
pixels() { python3 "$HERE/pixels.py" "$@"; }

# Button centres: the game-over panel's back and save, the start menu's
# settings and help, the settings panel's OK.
PANEL_BACK="280 444"
PANEL_SAVE="280 387"
MENU_SETTINGS="400 410"
MENU_HELP="304 475"
SETTINGS_OK="320 471"

# in_order LINES: drive lines sorted by frame, keeping the order of a frame's
# own lines.
in_order() { printf '%s\n' "$1" | sort -s -n -k1,1; }

# click FRAME "X Y": drive lines pressing and releasing there.
click() { printf '%s mouse %s\n%s down\n%s up' "$1" "$2" "$(($1 + 1))" "$(($1 + 2))"; }

# music RECORDING: the music piece the recording ends with ("silent" when
# none), after checking that it matches one piece clearly and not the other.
music() {
    python3 "$HERE/music.py" "$1" "$GAME_DIR/sound" > "$OUT/music.txt" || fail "music.py failed"
    python3 - "$OUT/music.txt" <<'PY'
import sys
lines = open(sys.argv[1]).read().split()
if lines == ["silent"]:
    print("silent"); sys.exit()
score = dict(zip(lines[0::2], map(float, lines[1::2])))
best = min(score, key=score.get)
other = max(score, key=score.get)
print(best if score[best] < 0.05 and score[other] > 3 * score[best] else "unclear %s" % score)
PY
}

wave_env() {
    cat > "$OUT/alsoft.conf" <<EOF
[general]
frequency = 44100
channels = stereo
sample-type = float32
[wave]
file = $OUT/$1
EOF
    echo "ALSOFT_DRIVERS=wave ALSOFT_CONF=$OUT/alsoft.conf"
}

# ---------------------------------------------------------------- a lost game

python3 "$HERE/play.py" "$GAME_DIR" "$OUT" fill > "$OUT/play.txt" || fail "the player could not finish a game"
read -r F MOVES SCORE RUNS BEFORE < "$OUT/play.txt"
GAME_LINES="$(cat "$OUT/game.drive")"
[ "$SCORE" -le 50 ] || fail "the filling game scored $SCORE, enough for a place"

# The panel over the board, then back to the start menu.
# shellcheck disable=SC2046
run_drive "$(in_order "2 shot $OUT/start.png
$GAME_LINES
$BEFORE shot $OUT/before.png
$F dump $OUT/over.json
$F shot $OUT/over.png
$(click $((F + 2)) "$PANEL_BACK")
$((F + 6)) dump $OUT/menu.json
$((F + 6)) shot $OUT/menu.png
$((F + 6000)) quit")" $(wave_env back.wav) || fail "run exited $? ($(cat "$OUT/run.log"))"

O="$OUT/over.json"
[ "$(json "$O" 'd["scene"], d["phase"]')" = "(3, 3)" ] || fail "no game over: $(json "$O" 'd["scene"], d["phase"]')"
[ "$(json "$O" 'd["score"]')" = "$SCORE" ] || fail "the replay scored differently"
[ "$(json "$O" 'sum(1 for c in d["cells"] if c[0])')" -ge 97 ] || fail "the game ended before the board was full"
[ "$(game_overs)" = 1 ] || fail "the end of the game entered game over $(game_overs) times"
grep -q "Game over: final score $SCORE, no place" "$LOG" || fail "the score $SCORE took a place: $(grep 'Game over' "$LOG")"

# The panel covers the middle of the board; the side panel shows through.
BOARD_POINTS="150,160 280,180 420,230 120,300 280,330 440,400 200,450 380,470"
# shellcheck disable=SC2086
changed=$(paste <(pixels "$OUT/before.png" $BOARD_POINTS) <(pixels "$OUT/over.png" $BOARD_POINTS) |
          awk -F'\t' '$1 != $2' | wc -l)
[ "$changed" -ge 7 ] || fail "only $changed of 8 points of the board changed under the panel"
[ "$(pixels "$OUT/before.png" 650,560)" = "$(pixels "$OUT/over.png" 650,560)" ] || fail "the panel reaches beyond the board"

M="$OUT/menu.json"
[ "$(json "$M" 'd["scene"], d["phase"]')" = "(2, 3)" ] ||
    fail "back did not lead to the start menu with the game still over: $(json "$M" 'd["scene"], d["phase"]')"
MENU_POINTS="400,80 100,450 700,560"
# shellcheck disable=SC2086
[ "$(pixels "$OUT/start.png" $MENU_POINTS)" = "$(pixels "$OUT/menu.png" $MENU_POINTS)" ] || fail "the start menu is not shown"
[ "$(music "$OUT/back.wav")" = startmenu ] || fail "after back the start-menu music is not heard: $(cat "$OUT/music.txt")"

# The same game left on its panel: the game music goes on (the recording's
# check tells the two pieces apart). Runs go on for thousands of frames after
# the last change of music, so that even a fast machine records well over a
# second of the piece that should end the recording.
# shellcheck disable=SC2046
run_drive "$GAME_LINES
$((F + 6000)) quit" $(wave_env stay.wav) || fail "run exited $? ($(cat "$OUT/run.log"))"
[ "$(music "$OUT/stay.wav")" = back ] || fail "the game music is not heard over the panel: $(cat "$OUT/music.txt")"

# The hidden save button does nothing; settings and help opened from the
# start menu after the lost game each run the game-over entry step again
# when they close.
run_drive "$GAME_LINES
$(click $((F + 2)) "$PANEL_SAVE")
$((F + 6)) dump $OUT/save.json
$(click $((F + 8)) "$PANEL_BACK")
$(click $((F + 14)) "$MENU_SETTINGS")
$((F + 18)) dump $OUT/settings.json
$((F + 18)) shot $OUT/settings-menu.png
$(click $((F + 20)) "$SETTINGS_OK")
$((F + 24)) dump $OUT/settings-closed.json
$(click $((F + 26)) "$MENU_HELP")
$((F + 30)) dump $OUT/help.json
$(click $((F + 34)) "600 100")
$((F + 38)) dump $OUT/help-closed.json
$((F + 40)) quit" || fail "run exited $? ($(cat "$OUT/run.log"))"
[ "$(json "$OUT/save.json" 'd["scene"], d["phase"]')" = "(3, 3)" ] || fail "the hidden save button acted"
[ "$(json "$OUT/settings.json" 'd["scene"], d["phase"]')" = "(5, 3)" ] || fail "settings did not open from the start menu"
[ "$(json "$OUT/settings-closed.json" 'd["scene"], d["phase"]')" = "(2, 3)" ] || fail "OK did not return to the start menu"
[ "$(json "$OUT/help.json" 'd["scene"], d["phase"]')" = "(4, 3)" ] || fail "help did not open from the start menu"
[ "$(json "$OUT/help-closed.json" 'd["scene"], d["phase"]')" = "(2, 3)" ] || fail "the press did not close help"
[ "$(game_overs)" = 3 ] || fail "expected the end, the settings and the help to enter game over, saw $(game_overs)"

# ---------------------------------------------------------------- a place

mkdir -p "$OUT/place"
python3 "$HERE/play.py" "$GAME_DIR" "$OUT/place" score > "$OUT/place/play.txt" || fail "the scoring player could not finish"
read -r F2 MOVES2 SCORE2 RUNS2 _ < "$OUT/place/play.txt"
[ "$SCORE2" -gt 50 ] || fail "the scoring game made only $SCORE2 points"
run_drive "$(cat "$OUT/place/game.drive")
$F2 shot $OUT/win.png
$(click $((F2 + 2)) "$PANEL_SAVE")
$((F2 + 6)) dump $OUT/name-entry.json
$((F2 + 7)) quit" || fail "run exited $? ($(cat "$OUT/run.log"))"
[ "$(json "$OUT/name-entry.json" 'd["scene"], d["phase"], d["score"]')" = "(3, 8, $SCORE2)" ] ||
    fail "save did not open the name entry: $(json "$OUT/name-entry.json" 'd["scene"], d["phase"], d["score"]')"
grep -q "Game over: final score $SCORE2, a place" "$LOG" || fail "the score $SCORE2 took no place"
# The save button is drawn on the winning card only.
[ "$(pixels "$OUT/over.png" 280,387)" != "$(pixels "$OUT/win.png" 280,387)" ] || fail "the save button looks the same on both cards"

echo "game over e2e: passed (lost game: $MOVES moves in $RUNS runs, $SCORE points; placed game: $MOVES2 moves in $RUNS2 runs, $SCORE2 points)"
