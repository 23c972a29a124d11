#!/usr/bin/env bash
# Saved games in the real binary, the file dialogs answered by the drive
# script's "choose": a new game's file byte by byte, a flight saved in mid-air
# and landing in the next run, a vanishing ball and a selection read back,
# damaged files refused with the game left as it was, cancels that change
# nothing, and save -> load -> save giving the same bytes.
source "$(dirname "$0")/lib.sh"
export TAVORINE_SEED=7341

START="400 229"
CONTINUE="400 299"
SAVE="650 315"
BACK="650 486"
cell_x() { python3 -c "print(77.5 + 45 * $1)"; }
cell_y() { python3 -c "print(95 + 44 * $1)"; }

# drive LINES: run_drive with the lines in frame order, keeping the order of
# a frame's own lines.
drive() { run_drive "$(printf '%s\n' "$1" | sort -s -n -k1,1)"; }
# click FRAME "X Y": a press and a release there.
click() { printf '%s mouse %s\n%s down\n%s up' "$1" "$2" "$(($1 + 1))" "$(($1 + 2))"; }
# load FRAME PATH: the continue button, its dialog answered with PATH.
load() { printf '%s\n%s choose %s' "$(click "$1" "$CONTINUE")" "$(($1 + 2))" "$2"; }
# save FRAME PATH: the in-game save button, its dialog answered with PATH.
save() { printf '%s\n%s choose %s' "$(click "$1" "$SAVE")" "$(($1 + 2))" "$2"; }

# field FILE OFFSET TYPE: one little-endian field (i int32, f float32).
field() { python3 -c "import struct,sys; b=open(sys.argv[1],'rb').read(); print(struct.unpack_from('<'+sys.argv[3], b, int(sys.argv[2]))[0])" "$@"; }
# patch IN OUT OFFSET TYPE VALUE: a copy with one field changed.
patch() {
    python3 -c "import struct,sys; b=bytearray(open(sys.argv[1],'rb').read()); t=sys.argv[4]; struct.pack_into('<'+t, b, int(sys.argv[3]), (float if t=='f' else int)(sys.argv[5])); open(sys.argv[2],'wb').write(b)" "$@"
}
size() { stat -c %s "$1"; }
# The extension block after the game: header, next colours, the generator's
# 2500 bytes, checksum.
BLOCK=$((12 + 20 + 2500 + 4))
cell() { echo $((12 + 16 * ($2 * 10 + $1))); }  # offset of column $1, row $2
ran() { fail "run exited $? ($(cat "$OUT/run.log"))"; }

# ---------------------------------------------------------------- a new game

drive "$(click 2 "$START")
$(save 8 "$OUT/new")
10 dump $OUT/new.json
11 quit" || ran
N="$OUT/new.tvr"
[ -f "$N" ] || fail "no new.tvr: the name was not given the extension ($(ls "$OUT"))"
[ ! -e "$OUT/new" ] || fail "a file without the extension was written"
[ "$(size "$N")" = $((1628 + BLOCK)) ] || fail "a new game is $(size "$N") bytes"
[ "$(head -c 1632 "$N" | tail -c 4)" = TVRX ] || fail "no extension block after the game"
[ "$(field "$N" 4 i) $(field "$N" 8 i)" = "10 10" ] || fail "bytes 4..11 do not hold 10 and 10"
[ "$(field "$N" 12 f) $(field "$N" 16 f)" = "77.5 95.0" ] || fail "cell 0,0 is not at 77.5, 95.0"
# Every cell's colour and state as the game has them.
python3 - "$N" "$OUT/new.json" <<'PY' || fail "the cells in the file are not the board's"
import json, struct, sys
b = open(sys.argv[1], "rb").read()
cells = json.load(open(sys.argv[2]))["cells"]
for i, (color, state) in enumerate(cells):
    x, y, s, c = struct.unpack_from("<ffii", b, 12 + 16 * i)
    assert (c, s) == (color, state), (i, c, s, color, state)
    assert (x, y) == (77.5 + 45 * (i % 10), 95 + 44 * (i // 10)), (i, x, y)
PY
[ "$(od -An -t d4 -j 1616 -N 12 "$N" | xargs)" = "0 0 0" ] || fail "the last twelve bytes are not the clock of a new game"

# ---------------------------------------------------------------- a flight in mid-air

read -r BC BR TC TR STEPS _ _ < <(farthest_move "$OUT/new.json")
[ "${STEPS:-0}" -ge 5 ] || fail "the longest path is too short for a save in mid-flight: ${STEPS:-none}"
COLOR=$(json "$OUT/new.json" "d['cells'][$BR * 10 + $BC][0]")
drive "$(click 2 "$START")
$(click 8 "$(cell_x "$BC") $(cell_y "$BR")")
$(click 12 "$(cell_x "$TC") $(cell_y "$TR")")
$(save 16 "$OUT/flight.tvr")
18 dump $OUT/flight.json
19 quit" || ran
F="$OUT/flight.tvr"
[ "$(json "$OUT/flight.json" 'd["phase"]')" = 4 ] || fail "the flight was over before the save"
[ "$(field "$F" 1612 i)" = 1 ] || fail "no flight in the file"
WAYPOINTS=$(field "$F" 1640 i)
[ "$(size "$F")" = $((1656 + 8 * WAYPOINTS + BLOCK)) ] || fail "a flight with $WAYPOINTS waypoints is $(size "$F") bytes"
[ "$(field "$F" 1624 i)" = "$COLOR" ] || fail "the ball in flight is not colour $COLOR"

# A new run goes on with it: still in the air, then landed on its cell.
drive "$(load 2 "$F")
4 dump $OUT/resumed.json
300 dump $OUT/landed.json
301 quit" || ran
[ "$(json "$OUT/resumed.json" 'd["scene"], d["phase"]')" = "(3, 4)" ] || fail "the flight did not resume"
[ "$(json "$OUT/resumed.json" 'd["inFlight"]["target"]')" = "[$TC, $TR]" ] || fail "the flight goes elsewhere"
[ "$(json "$OUT/landed.json" 'd["inFlight"]')" = None ] || fail "the ball never landed"
[ "$(json "$OUT/landed.json" "d['cells'][$TR * 10 + $TC][0]")" = "$COLOR" ] || fail "the ball is not on $TC,$TR"

# ---------------------------------------------------------------- a vanishing ball, a selection

read -r SC SR OC OR < <(python3 - "$OUT/new.json" <<'PY'
import json, sys
cells = json.load(open(sys.argv[1]))["cells"]
balls = [i for i, c in enumerate(cells) if c[0]]
print(balls[0] % 10, balls[0] // 10, balls[1] % 10, balls[1] // 10)
PY
)
patch "$N" "$OUT/remove.tvr" "$(($(cell "$OC" "$OR") + 8))" i 2
patch "$OUT/remove.tvr" "$OUT/select.tvr" "$(($(cell "$SC" "$SR") + 8))" i 3
patch "$N" "$OUT/two.tvr" 1612 i 2
drive "$(load 2 "$OUT/select.tvr")
4 dump $OUT/select.json
120 dump $OUT/vanished.json
$(click 122 "$(cell_x "$TC") $(cell_y "$TR")")
126 dump $OUT/moving.json
127 quit" || ran
[ "$(json "$OUT/select.json" "d['cells'][$OR * 10 + $OC][1]")" = 2 ] || fail "the ball was not vanishing after the load"
[ "$(json "$OUT/vanished.json" "d['cells'][$OR * 10 + $OC][0]")" = 0 ] || fail "the vanishing ball did not vanish"
[ "$(json "$OUT/select.json" 'd["selected"]')" = "[$SC, $SR]" ] || fail "the selection was not read back"
[ "$(json "$OUT/moving.json" 'd["phase"]')" = 4 ] || fail "the selected ball did not fly when a cell was clicked"

drive "$(load 2 "$OUT/two.tvr")
4 dump $OUT/two.json
5 quit" || ran
[ "$(json "$OUT/two.json" 'd["scene"], d["phase"], d["inFlight"]')" = "(3, 0, None)" ] || fail "inFlight 2 did not load idle"

# ---------------------------------------------------------------- refused files

head -c 1000 "$N" > "$OUT/short.tvr"
patch "$N" "$OUT/colour.tvr" "$(($(cell 3 3) + 12))" i 9
mkdir -p "$OUT/folder.tvr"
# One after another from the start menu of one run.
drive "3 dump $OUT/before.json
$(load 4 "$OUT/short.tvr")
8 dump $OUT/after-short.json
$(load 10 "$OUT/colour.tvr")
14 dump $OUT/after-colour.json
$(load 16 "$OUT/folder.tvr")
20 dump $OUT/after-folder.json
21 quit" || ran
for bad in short colour folder; do
    A="$OUT/after-$bad.json"
    [ "$(json "$A" 'd["scene"]')" = 2 ] || fail "$bad.tvr: the start menu was left"
    cmp -s <(json "$OUT/before.json" 'd["cells"], d["score"], d["clock"]') \
        <(json "$A" 'd["cells"], d["score"], d["clock"]') || fail "$bad.tvr: the game in progress changed"
    grep -q "$OUT/$bad.tvr" "$OUT/run.log" || fail "$bad.tvr: the player was not told"
done
[ "$(grep -c "This file is not a saved game." "$OUT/run.log")" = 3 ] || fail "not every refusal was told: $(cat "$OUT/run.log")"

# ---------------------------------------------------------------- cancels

cp "$N" "$OUT/kept.tvr"
drive "$(click 2 "$START")
$(save 8 "$OUT/kept.tvr")
$(save 80 cancel)
$(click 84 "$BACK")
$(load 90 cancel)
94 dump $OUT/cancelled.json
95 quit" || ran
python3 -c "import sys; sys.exit(open(sys.argv[1],'rb').read()[1616:1628] != bytes(12))" "$OUT/kept.tvr" ||
    fail "the cancelled save wrote the file"
[ "$(json "$OUT/cancelled.json" 'd["scene"]')" = 2 ] || fail "the cancelled load left the start menu"

# ---------------------------------------------------------------- save, load, save

drive "$(load 2 "$N")
$(save 8 "$OUT/again")
10 quit" || ran
cmp "$N" "$OUT/again.tvr" || fail "save, load, save changed the bytes"

echo "saved game e2e: passed ($WAYPOINTS waypoints in flight)"
