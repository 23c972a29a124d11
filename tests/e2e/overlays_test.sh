#!/usr/bin/env bash
# The panels over the board in the real binary: the pause button holds a
# flight and the clock until it is pressed again, help opened in mid-flight
# lets the flight go on after the click, the settings sliders set the
# volumes reported in the state dump, the volumes and the preview switch are
# remembered for the next run, and a missing help picture leaves a white
# screen that still closes.
source "$(dirname "$0")/lib.sh"
HERE="$(cd "$(dirname "$0")" && pwd)"
export TAVORINE_SEED=7341
SOURCE_GAME="$(cd "$GAME_DIR" && pwd)"
GAME_DIR="$SOURCE_GAME"
pixels() { python3 "$HERE/pixels.py" "$@"; }

# Button centres: start menu (new game, settings, help), in-game (pause,
# help, settings), settings panel (effects and music knobs, OK, Cancel, the
# "show next balls" switch).
START="400 229"
MENU_SETTINGS="400 410"
MENU_HELP="304 475"
PAUSE="755 36"
GAME_HELP="650 429"
GAME_SETTINGS="650 372"
EFFECTS_KNOB_X=571; EFFECTS_KNOB_Y=292
MUSIC_KNOB_X=571; MUSIC_KNOB_Y=360
OK="320 471"
CANCEL="480 471"
SWITCH="560 410"

# drive LINES [ENV=VALUE...]: run_drive with the lines in frame order,
# keeping the order of a frame's own lines.
drive() { run_drive "$(printf '%s\n' "$1" | sort -s -n -k1,1)" "${@:2}"; }

# click FRAME "X Y": drive lines pressing and releasing there.
click() { printf '%s mouse %s\n%s down\n%s up' "$1" "$2" "$(($1 + 1))" "$(($1 + 2))"; }
cell_x() { python3 -c "print(77.5 + 45 * $1)"; }
cell_y() { python3 -c "print(95 + 44 * $1)"; }

# ---------------------------------------------------------------- the board

drive "$(click 2 "$START")
6 dump $OUT/board.json
7 quit" || fail "run exited $? ($(cat "$OUT/run.log"))"
# A ball, the free cell farthest from it, and another ball.
read -r BC BR TC TR STEPS OC OR < <(farthest_move "$OUT/board.json")
[ "${STEPS:-0}" -ge 5 ] || fail "the longest path is too short for a pause in mid-flight: ${STEPS:-none}"
COLOR=$(json "$OUT/board.json" "d['cells'][$BR * 10 + $BC][0]")
BALL="$(cell_x "$BC") $(cell_y "$BR")"
TARGET="$(cell_x "$TC") $(cell_y "$TR")"
OTHER="$(cell_x "$OC") $(cell_y "$OR")"
# The flight starts on frame 13; at 1000 pixels a second it is still under
# way on frame 19 and over by frame 200, pauses aside.
FLIGHT="$(click 2 "$START")
$(click 8 "$BALL")
$(click 12 "$TARGET")"

# landed FILE: the flight is over and the ball is on its cell.
landed() {
    [ "$(json "$1" 'd["phase"], d["inFlight"]')" = "(0, None)" ] || fail "$2: the flight did not end: $(json "$1" 'd["phase"], d["inFlight"]')"
    [ "$(json "$1" "d['cells'][$TR * 10 + $TC][0]")" = "$COLOR" ] || fail "$2: the ball is not on its cell"
}
# same FILE FILE EXPR: the expression has the same value in both dumps.
same() { [ "$(json "$1" "$3")" = "$(json "$2" "$3")" ] || fail "$4: $3 changed: $(json "$1" "$3") -> $(json "$2" "$3")"; }

# ---------------------------------------------------------------- pause

drive "$FLIGHT
$(click 16 "$PAUSE")
19 dump $OUT/paused.json
$(click 20 "$OTHER")
24 mouse 300 500
79 dump $OUT/paused-later.json
79 shot $OUT/paused.png
$(click 80 "$PAUSE")
82 dump $OUT/resumed.json
200 dump $OUT/pause-landed.json
201 quit" || fail "run exited $? ($(cat "$OUT/run.log"))"
P="$OUT/paused.json"; PL="$OUT/paused-later.json"
[ "$(json "$P" 'd["scene"], d["phase"]')" = "(3, 5)" ] || fail "the pause button did not pause: $(json "$P" 'd["phase"]')"
[ "$(json "$P" 'd["inFlight"] is not None')" = True ] || fail "the flight was over before the pause"
[ "$(json "$PL" 'd["phase"]')" = 5 ] || fail "the pause ended by itself"
same "$P" "$PL" 'd["inFlight"]' "a second of pause"
same "$P" "$PL" 'd["clock"]' "a second of pause"
same "$P" "$PL" '[c[0] for c in d["cells"]]' "a second of pause"
[ "$(json "$PL" 'd["selected"]')" = None ] || fail "a click on a ball while paused selected it"
R="$OUT/resumed.json"
[ "$(json "$R" 'd["phase"]')" = 4 ] || fail "the second press did not resume the flight: $(json "$R" 'd["phase"]')"
same "$PL" "$R" 'd["inFlight"]["x"], d["inFlight"]["y"]' "resuming"
landed "$OUT/pause-landed.json" "after the pause"
python3 - "$R" "$OUT/pause-landed.json" <<'PY' || fail "the clock does not run after the pause"
import json, sys
a = json.load(open(sys.argv[1]))["clock"]
b = json.load(open(sys.argv[2]))["clock"]
elapsed = (b[0] - a[0]) * 3600 + (b[1] - a[1]) * 60 + (b[2] - a[2])
assert abs(elapsed - 118 / 60) < 0.05, (a, b)
PY
# The side panel stays as it was; the board darkens under the sign.
drive "$FLIGHT
79 shot $OUT/unpaused.png
80 quit" || fail "run exited $? ($(cat "$OUT/run.log"))"
python3 - <(pixels "$OUT/unpaused.png" 100,500 480,100 650,320) <(pixels "$OUT/paused.png" 100,500 480,100 650,320) <<'PY' ||
import sys
a = [list(map(int, l.split())) for l in open(sys.argv[1])]
b = [list(map(int, l.split())) for l in open(sys.argv[2])]
for i in range(2):
    assert sum(b[i]) < sum(a[i]) * 0.8, ("board point not darker", a[i], b[i])
assert a[2] == b[2], ("the save button changed", a[2], b[2])
PY
    fail "the paused board is not dimmed, or the buttons are"

# ---------------------------------------------------------------- help in flight

drive "$FLIGHT
$(click 16 "$GAME_HELP")
18 dump $OUT/help-open.json
18 shot $OUT/help-first.png
19 shot $OUT/help-game.png
48 dump $OUT/help-later.json
$(click 50 "300 300")
51 dump $OUT/help-closed.json
200 dump $OUT/help-landed.json
201 quit" || fail "run exited $? ($(cat "$OUT/run.log"))"
H="$OUT/help-open.json"
[ "$(json "$H" 'd["scene"], d["phase"]')" = "(3, 6)" ] || fail "help did not open in the game: $(json "$H" 'd["phase"]')"
[ "$(json "$H" 'd["inFlight"] is not None')" = True ] || fail "the flight was over before help opened"
same "$H" "$OUT/help-later.json" 'd["inFlight"]' "half a second of help"
same "$H" "$OUT/help-later.json" 'd["clock"]' "half a second of help"
[ "$(json "$OUT/help-closed.json" 'd["scene"], d["phase"]')" = "(3, 4)" ] || fail "the press did not return to the flight"
landed "$OUT/help-landed.json" "after help"
# The first frame only loads the picture; the next one shows it, whole.
HELP_POINTS="5,5 400,300 120,520 790,590"
[ "$(pixels "$OUT/help-first.png" $HELP_POINTS | sort -u)" = "255 255 255" ] || fail "the first help frame is not blank"
[ "$(pixels "$OUT/help-game.png" $HELP_POINTS)" = "$(pixels "$SOURCE_GAME/image/help.png" $HELP_POINTS)" ] ||
    fail "the help picture is not drawn as it is"

# ---------------------------------------------------------------- settings

# Over the start menu: the effects knob dragged fully left, off the knob on
# the way, then fully right, then back by a quarter of the track (240
# pixels); Cancel keeps the volume. Then the music knob, closed with OK.
DRAG="$(click 2 "$MENU_SETTINGS")
6 dump $OUT/set-start.json
8 mouse $EFFECTS_KNOB_X $EFFECTS_KNOB_Y
9 down"
frame=10; x=$EFFECTS_KNOB_X
while [ "$x" -gt 0 ]; do
    x=$((x - 50)); [ "$x" -lt 0 ] && x=0
    y=$EFFECTS_KNOB_Y; [ "$frame" -ge 13 ] && y=500
    DRAG="$DRAG
$frame mouse $x $y"; frame=$((frame + 1))
done
DRAG="$DRAG
$frame dump $OUT/set-left.json"
while [ "$x" -lt 800 ]; do
    frame=$((frame + 1)); x=$((x + 50))
    DRAG="$DRAG
$frame mouse $x 120"
done
frame=$((frame + 1))
DRAG="$DRAG
$frame dump $OUT/set-right.json
$((frame + 1)) mouse $((x - 60)) 120
$((frame + 2)) dump $OUT/set-quarter.json
$((frame + 2)) shot $OUT/settings-drag.png
$((frame + 3)) up
$((frame + 4)) mouse 100 120
$((frame + 5)) dump $OUT/set-released.json
$(click $((frame + 6)) "$CANCEL")
$((frame + 10)) dump $OUT/set-cancelled.json
$(click $((frame + 12)) "$MENU_SETTINGS")
$((frame + 16)) mouse $MUSIC_KNOB_X $MUSIC_KNOB_Y
$((frame + 17)) down
$((frame + 18)) mouse $((MUSIC_KNOB_X - 60)) $MUSIC_KNOB_Y
$((frame + 19)) mouse $((MUSIC_KNOB_X - 120)) $MUSIC_KNOB_Y
$((frame + 20)) up
$(click $((frame + 22)) "$OK")
$((frame + 26)) dump $OUT/set-music.json
$((frame + 27)) quit"
drive "$DRAG" || fail "run exited $? ($(cat "$OUT/run.log"))"
volumes() { json "$1" 'd["volumes"]["effects"], d["volumes"]["music"]'; }
[ "$(json "$OUT/set-start.json" 'd["scene"]')" = 5 ] || fail "settings did not open from the start menu"
[ "$(volumes "$OUT/set-start.json")" = "(1, 1)" ] || fail "the volumes do not start full: $(volumes "$OUT/set-start.json")"
[ "$(volumes "$OUT/set-left.json")" = "(0, 1)" ] || fail "fully left is not silent: $(volumes "$OUT/set-left.json")"
[ "$(volumes "$OUT/set-right.json")" = "(1, 1)" ] || fail "fully right is not full: $(volumes "$OUT/set-right.json")"
[ "$(volumes "$OUT/set-quarter.json")" = "(0.75, 1)" ] ||
    fail "the knob did not stop at the right end, or did not come back: $(volumes "$OUT/set-quarter.json")"
[ "$(volumes "$OUT/set-released.json")" = "(0.75, 1)" ] || fail "the knob moved after the release"
[ "$(json "$OUT/set-cancelled.json" 'd["scene"], d["volumes"]["effects"]')" = "(2, 0.75)" ] ||
    fail "Cancel did not keep the volume: $(json "$OUT/set-cancelled.json" 'd["scene"], d["volumes"]')"
[ "$(json "$OUT/set-music.json" 'd["scene"], d["volumes"]["effects"], d["volumes"]["music"]')" = "(2, 0.75, 0.5)" ] ||
    fail "the music knob: $(json "$OUT/set-music.json" 'd["scene"], d["volumes"]')"

# In the game: over the board, and back to the game with OK.
drive "$(click 2 "$START")
$(click 8 "$GAME_SETTINGS")
12 dump $OUT/set-game.json
12 shot $OUT/settings-game.png
$(click 14 "$OK")
18 dump $OUT/set-game-closed.json
19 quit" || fail "run exited $? ($(cat "$OUT/run.log"))"
[ "$(json "$OUT/set-game.json" 'd["scene"], d["phase"]')" = "(3, 7)" ] || fail "settings did not open in the game"
[ "$(json "$OUT/set-game-closed.json" 'd["scene"], d["phase"]')" = "(3, 0)" ] || fail "OK did not return to the game"

# Remembered between runs: the volumes left above and the preview switch,
# turned on here, come back in the next run, whose first game shows the
# three next balls.
drive "$(click 2 "$MENU_SETTINGS")
$(click 6 "$SWITCH")
$(click 10 "$OK")
14 quit" || fail "run exited $? ($(cat "$OUT/run.log"))"
drive "$(click 2 "$MENU_SETTINGS")
6 dump $OUT/set-remembered.json
6 shot $OUT/settings-remembered.png
$(click 8 "$OK")
$(click 12 "$START")
18 dump $OUT/next-remembered.json
18 shot $OUT/game-remembered.png
19 quit" || fail "run exited $? ($(cat "$OUT/run.log"))"
REMEMBERED="$XDG_CONFIG_HOME/tavorine/volumes.conf"
[ "$(volumes "$OUT/set-remembered.json")" = "(0.75, 0.5)" ] ||
    fail "the volumes were not remembered: $(volumes "$OUT/set-remembered.json"); $(cat "$REMEMBERED")"
[ "$(json "$OUT/next-remembered.json" 'd["scene"], len(d["next"]), all(1 <= c <= 7 for c in d["next"])')" = "(3, 3, True)" ] ||
    fail "the switch was not remembered, no next balls: $(json "$OUT/next-remembered.json" 'd["next"]'); $(cat "$REMEMBERED")"

# ---------------------------------------------------------------- no help picture

GAME="$OUT/game"
mkdir -p "$GAME/image"
cp "$SOURCE_GAME/tavorine" "$GAME/"
for item in image.dat res script sound tavorine.conf image/icon101.png; do ln -s "$SOURCE_GAME/$item" "$GAME/$item"; done
GAME_DIR="$GAME"
drive "$(click 2 "$MENU_HELP")
6 dump $OUT/nohelp.json
6 shot $OUT/nohelp-1.png
8 shot $OUT/nohelp-2.png
$(click 10 "500 100")
14 dump $OUT/nohelp-closed.json
15 quit" || fail "run exited $? ($(cat "$OUT/run.log"))"
[ "$(json "$OUT/nohelp.json" 'd["scene"]')" = 4 ] || fail "help did not open"
for shot in nohelp-1 nohelp-2; do
    [ "$(pixels "$OUT/$shot.png" $HELP_POINTS 300,200 | sort -u)" = "255 255 255" ] || fail "$shot is not white"
done
[ "$(json "$OUT/nohelp-closed.json" 'd["scene"]')" = 2 ] || fail "without its picture help does not close"

echo "overlays e2e: passed (flight of $STEPS steps paused and resumed, help in flight, sliders, settings remembered, missing help picture)"
