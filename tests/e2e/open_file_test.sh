#!/usr/bin/env bash
# A saved game named on the command line, as the desktop's "Exec=tavorine %f"
# passes it: the game starts in it, from an absolute or a relative name; a
# file that is not a saved game is refused with the continue button's
# message, the start menu staying.
source "$(dirname "$0")/lib.sh"
export TAVORINE_SEED=7341

START="400 229"
SAVE="650 310"
click() { printf '%s mouse %s\n%s down\n%s up' "$1" "$2" "$(($1 + 1))" "$(($1 + 2))"; }

# A game one click old, saved.
GAME_FILE="$OUT/games/first.tvr"
mkdir -p "$OUT/games"
run_drive "$(click 2 "$START")
8 choose $GAME_FILE
$(click 8 "$SAVE")
14 dump $OUT/saved.json
15 quit" || fail "run exited $? ($(cat "$OUT/run.log"))"
[ -s "$GAME_FILE" ] || fail "no saved game to open: $(cat "$OUT/run.log")"

# open NAME DUMP [DIR]: the game started on NAME from DIR (default $OUT),
# its state dumped once it runs.
open() {
    printf '3 dump %s\n4 quit\n' "$2" >"$OUT/open.drive"
    (cd "${3:-$OUT}" && env TAVORINE_DRIVE="$OUT/open.drive" TAVORINE_SEED=99 timeout 120 "$GAME_DIR/tavorine" "$1") \
        >"$OUT/open.log" 2>&1 || fail "tavorine $1 exited $? ($(cat "$OUT/open.log"))"
}
same_game() { python3 - "$1" "$OUT/saved.json" <<'PY'
import json, sys
a, b = (json.load(open(p)) for p in sys.argv[1:3])
sys.exit(0 if (a["scene"], a["cells"], a["score"]) == (3, b["cells"], b["score"]) else "%s\n%s" % (a, b))
PY
}

open "$GAME_FILE" "$OUT/absolute.json"
same_game "$OUT/absolute.json" || fail "the game named by its full path was not opened"
open first.tvr "$OUT/relative.json" "$OUT/games"
same_game "$OUT/relative.json" || fail "the game named relative to the folder it was started from was not opened"

printf 'not a saved game' >"$OUT/games/broken.tvr"
open "$OUT/games/broken.tvr" "$OUT/refused.json"
[ "$(json "$OUT/refused.json" 'd["scene"]')" = 2 ] || fail "a refused file left the start menu"
grep -q "This file is not a saved game" "$OUT/open.log" || fail "a refused file was not said: $(cat "$OUT/open.log")"
open "$OUT/games/missing.tvr" "$OUT/missing.json"
[ "$(json "$OUT/missing.json" 'd["scene"]')" = 2 ] || fail "a missing file left the start menu"
grep -q "missing.tvr" "$OUT/open.log" || fail "a missing file was not named: $(cat "$OUT/open.log")"
echo "open file: passed"
