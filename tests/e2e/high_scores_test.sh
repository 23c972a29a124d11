#!/usr/bin/env bash
# The high-score table in the real binary: a hand-written GBK score file with
# Chinese and Latin names read at start-up, shown as UTF-8 in the state dump
# and printed in white on the card over the start menu; a press anywhere
# returns to the menu. Without a score file the ten default entries show. A
# code page the system does not know falls back to GBK.
source "$(dirname "$0")/lib.sh"
HERE="$(cd "$(dirname "$0")" && pwd)"
pixels() { python3 "$HERE/pixels.py" "$@"; }

# A private game folder with a script folder of its own for the score file.
SOURCE_GAME="$(cd "$GAME_DIR" && pwd)"
GAME="$OUT/game"
mkdir -p "$GAME"
cp "$SOURCE_GAME/tavorine" "$GAME/"
for item in image.dat res sound image tavorine.conf; do ln -s "$SOURCE_GAME/$item" "$GAME/$item"; done
cp -r "$SOURCE_GAME/script" "$GAME/script"
rm -f "$GAME/script/score"
GAME_DIR="$GAME"

TOP="400 353"
# Points across the first row's name (x 262 on) and score (ending at 570).
NAME_POINTS=$(for y in $(seq 138 2 152); do for x in $(seq 262 1 310); do printf '%s,%s ' "$x" "$y"; done; done)
SCORE_POINTS=$(for y in $(seq 138 2 152); do for x in $(seq 530 1 569); do printf '%s,%s ' "$x" "$y"; done; done)
# white POINTS FILE: how many of the points are white text.
white() { pixels "$2" $1 | awk '$1 > 225 && $2 > 225 && $3 > 225' | wc -l; }

DRIVE="1 mouse ${TOP}
2 down
3 up
6 shot $OUT/table.png
6 dump $OUT/table.json
8 mouse 700 100
9 down
10 up
12 shot $OUT/menu.png
12 dump $OUT/menu.json
13 quit"

# ---------------------------------------------------------------- no file

run_drive "$DRIVE" || fail "run exited $? ($(cat "$OUT/run.log"))"
[ "$(json "$OUT/table.json" 'd["scene"]')" = 6 ] || fail "the top button does not open the table"
[ "$(json "$OUT/table.json" 'len(d["scores"])')" = 10 ] || fail "not ten default entries"
[ "$(json "$OUT/table.json" 'd["scores"][0]')" = "['Zelk小游戏9', 5000]" ] || fail "first default: $(json "$OUT/table.json" 'd["scores"][0]')"
[ "$(json "$OUT/menu.json" 'd["scene"]')" = 2 ] || fail "a press does not return to the start menu"
[ ! -e "$GAME/script/score" ] || fail "reading the defaults created a score file"
mv "$OUT/table.png" "$OUT/defaults.png"

# ------------------------------------------------------- a hand-written file

python3 - "$GAME/script/score" <<'PY'
import sys
rows = [("张三丰", 98765), ("Ada_Lovelace", 54321), ("小龙女", 12000), ("gjpqy", 1500), ("测试Test", 120)]
text = "numplayer %d\n" % len(rows) + "".join("name %s\nscore %d\n" % r for r in rows)
open(sys.argv[1], "wb").write(text.encode("gbk"))
PY
run_drive "$DRIVE" || fail "run exited $? ($(cat "$OUT/run.log"))"
[ "$(json "$OUT/table.json" 'd["scene"]')" = 6 ] || fail "the table did not open"
expected="[['张三丰', 98765], ['Ada_Lovelace', 54321], ['小龙女', 12000], ['gjpqy', 1500], ['测试Test', 120]]"
[ "$(json "$OUT/table.json" 'd["scores"]')" = "$expected" ] || fail "scores: $(json "$OUT/table.json" 'd["scores"]')"

# The names and scores are drawn in white on the card, which the menu lacks.
name_px=$(white "$NAME_POINTS" "$OUT/table.png")
score_px=$(white "$SCORE_POINTS" "$OUT/table.png")
[ "$name_px" -ge 20 ] || fail "the first name is not drawn ($name_px white pixels)"
[ "$score_px" -ge 20 ] || fail "the first score is not drawn ($score_px white pixels)"
[ "$(white "$NAME_POINTS" "$OUT/menu.png")" -lt "$name_px" ] || fail "the menu shows the same text"
# Different names draw differently: the defaults' first row is another text.
[ "$(pixels "$OUT/table.png" $NAME_POINTS | md5sum)" != "$(pixels "$OUT/defaults.png" $NAME_POINTS | md5sum)" ] ||
    fail "the file's first name looks like the default one"
[ "$(json "$OUT/menu.json" 'd["scene"]')" = 2 ] || fail "a press does not return to the start menu"
grep -q "Text face: " "$GAME/tavorine.log" || fail "the log does not name the text face"

# ------------------------------------------- a code page the system lacks

# The table still opens, its GBK names read as GBK (the fallback), and the
# log says once what happened.
cp --remove-destination "$SOURCE_GAME/tavorine.conf" "$GAME/tavorine.conf"
printf '\ncodepage = GBKX\n' >> "$GAME/tavorine.conf"
rm -f "$GAME/tavorine.log"
run_drive "$DRIVE" || fail "with codepage GBKX the run exited $? ($(cat "$OUT/run.log"))"
[ "$(json "$OUT/table.json" 'd["scores"]')" = "$expected" ] || fail "GBKX scores: $(json "$OUT/table.json" 'd["scores"]')"
[ "$(white "$NAME_POINTS" "$OUT/table.png")" = "$name_px" ] || fail "GBKX draws the first name differently"
[ "$(grep -c "Unknown code page GBKX: text uses GBK instead" "$GAME/tavorine.log")" = 1 ] ||
    fail "the log does not say once that GBKX is replaced: $(grep -i "code page" "$GAME/tavorine.log")"
echo "PASS"
