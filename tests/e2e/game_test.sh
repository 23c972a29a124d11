#!/usr/bin/env bash
# A first move in the real binary: a new game from the start menu, a ball
# selected and sent to a free cell it can reach, checked through the state
# dump and screenshots. A fixed seed makes the board repeat, so a first run
# shows the board and a second run plays on it.
source "$(dirname "$0")/lib.sh"
export TAVORINE_SEED=7341

# Middle of the start menu's new-game button.
START_X=400
START_Y=229
# Board geometry: cell centres.
cell_x() { python3 -c "print(77.5 + 45 * $1)"; }
cell_y() { python3 -c "print(95 + 44 * $1)"; }

run_drive "2 mouse $START_X $START_Y
3 down
4 up
6 dump $OUT/board.json
7 quit" || fail "first run exited $? ($(cat "$OUT/run.log"))"
[ "$(json "$OUT/board.json" 'd["scene"]')" = 3 ] || fail "the start button did not start a game: $(cat "$OUT/board.json")"
[ "$(json "$OUT/board.json" 'd["phase"]')" = 0 ] || fail "a new game is not idle"
[ "$(json "$OUT/board.json" 'd["score"]')" = 0 ] || fail "a new game does not start at 0 points"
[ "$(json "$OUT/board.json" 'sum(1 for c in d["cells"] if c[0])')" = 3 ] || fail "a new game has not three balls"

# The first ball, and the free cell farthest from it along free cells.
read -r BC BR TC TR STEPS _ _ < <(farthest_move "$OUT/board.json")
[ -n "${STEPS:-}" ] || fail "no reachable free cell"
COLOR=$(json "$OUT/board.json" "d['cells'][$BR * d['columns'] + $BC][0]")
BX=$(cell_x "$BC"); BY=$(cell_y "$BR"); TX=$(cell_x "$TC"); TY=$(cell_y "$TR")
# 1000 pixels a second, at most 45 pixels a step: long landed by frame 150.
[ "$STEPS" -le 70 ] || fail "path of $STEPS steps is too long for this run"

run_drive "2 mouse $START_X $START_Y
3 down
4 up
6 dump $OUT/start.json
6 shot $OUT/before.png
8 mouse $BX $BY
9 down
10 up
11 dump $OUT/selected.json
12 mouse $TX $TY
13 down
14 dump $OUT/flying.json
15 up
150 dump $OUT/landed.json
150 shot $OUT/after.png
151 quit" || fail "second run exited $? ($(cat "$OUT/run.log"))"

cmp -s <(json "$OUT/board.json" 'd["cells"]') <(json "$OUT/start.json" 'd["cells"]') ||
    fail "the same seed gave another board"

[ "$(json "$OUT/selected.json" 'd["selected"]')" = "[$BC, $BR]" ] ||
    fail "the ball at $BC,$BR was not selected: $(json "$OUT/selected.json" 'd["selected"]')"

[ "$(json "$OUT/flying.json" 'd["phase"]')" = 4 ] || fail "no flight after clicking $TC,$TR"
[ "$(json "$OUT/flying.json" 'd["inFlight"]["target"]')" = "[$TC, $TR]" ] ||
    fail "the flight goes elsewhere: $(json "$OUT/flying.json" 'd["inFlight"]')"
[ "$(json "$OUT/flying.json" "d['cells'][$BR * d['columns'] + $BC][0]")" = 0 ] ||
    fail "the ball did not leave its cell"

L="$OUT/landed.json"
[ "$(json "$L" 'd["phase"]')" = 0 ] || fail "not idle after the landing: phase $(json "$L" 'd["phase"]')"
[ "$(json "$L" 'd["inFlight"]')" = None ] || fail "still in flight"
[ "$(json "$L" "d['cells'][$TR * d['columns'] + $TC][0]")" = "$COLOR" ] ||
    fail "no ball of colour $COLOR at $TC,$TR: $(json "$L" "d['cells'][$TR * d['columns'] + $TC]")"
BALLS=$(json "$L" 'sum(1 for c in d["cells"] if c[0])')
SCORE=$(json "$L" 'd["score"]')
[ "$BALLS" = 6 ] || [ "$SCORE" -gt 0 ] || fail "neither new balls nor a cleared line ($BALLS balls, $SCORE points)"

# The clock ran from the new game on: 144 frames of 1/60 s between the dumps.
python3 - "$OUT/start.json" "$L" <<'PY' || fail "the clock does not count"
import json, sys
a = json.load(open(sys.argv[1]))["clock"]
b = json.load(open(sys.argv[2]))["clock"]
elapsed = (b[0] - a[0]) * 3600 + (b[1] - a[1]) * 60 + (b[2] - a[2])
assert abs(elapsed - 144 / 60) < 0.05, (a, b)
PY

# On screen: the target cell changed from empty to a ball, and a free cell
# elsewhere looks the same in both shots.
[ "$(pixel "$OUT/before.png" "${TX%.*}" "${TY%.*}")" != "$(pixel "$OUT/after.png" "${TX%.*}" "${TY%.*}")" ] ||
    fail "nothing drawn at the target cell"
read -r FC FR < <(python3 - "$L" "$OUT/start.json" <<'PY'
import json, sys
a = json.load(open(sys.argv[1]))["cells"]
b = json.load(open(sys.argv[2]))["cells"]
i = next(i for i in range(len(a)) if not a[i][0] and not b[i][0])
print(i % 10, i // 10)
PY
)
FX=$(cell_x "$FC"); FY=$(cell_y "$FR")
[ "$(pixel "$OUT/before.png" "${FX%.*}" "${FY%.*}")" = "$(pixel "$OUT/after.png" "${FX%.*}" "${FY%.*}")" ] ||
    fail "an empty cell changed its look"
echo "game e2e: passed (ball $BC,$BR -> $TC,$TR in $STEPS steps, $BALLS balls, $SCORE points)"
