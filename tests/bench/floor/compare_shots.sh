#!/usr/bin/env bash
# Every screen shot by two builds of the game on the same drive scripts, in
# the same run, compared pixel for pixel (a drawing change that must not
# change what is seen).
#   tests/bench/floor/compare_shots.sh OLD_GAME_DIR NEW_GAME_DIR OUT_DIR
set -euo pipefail
OLD="$(cd "$1" && pwd)"; NEW="$(cd "$2" && pwd)"; OUT="$3"
rm -rf "$OUT"; mkdir -p "$OUT"
export SDL_VIDEODRIVER=dummy ALSOFT_DRIVERS=null TAVORINE_FAST=1 TAVORINE_SEED=7341
click() { printf '%s mouse %s\n%s down\n%s up\n' "$1" "$2" "$(($1 + 1))" "$(($1 + 2))"; }
START="400 229"; CONTINUE="400 299"; TOP="400 353"
MENU_SETTINGS="400 410"; MENU_HELP="304 475"; PAUSE="755 36"
GAME_SETTINGS="650 372"; GAME_HELP="650 429"; SAVE="650 315"

# A saved game with 30 balls for the board full of balls.
{ click 2 "$START"; click 8 "$SAVE"; printf '10 choose %s\n12 quit\n' "$OUT/new"; } > "$OUT/save.drive"
(cd "$OUT" && TAVORINE_DRIVE="$OUT/save.drive" "$NEW/tavorine" >/dev/null 2>&1)
python3 - "$OUT/new.tvr" "$OUT/balls.tvr" <<'PY'
import struct, sys
b = bytearray(open(sys.argv[1], "rb").read())
for n in range(30):
    i = (n * 37) % 100
    struct.pack_into("<ii", b, 12 + 16 * i + 8, 0, 1 + (n * 3) % 7)
open(sys.argv[2], "wb").write(bytes(b))
PY

declare -A TOUR=(
  [menu]="5 mouse 10 10"
  [menu-hover]="5 mouse $START"
  [top]="$(click 2 "$TOP")"
  [settings]="$(click 2 "$MENU_SETTINGS")"
  [help]="$(click 2 "$MENU_HELP")"
  [game]="$(click 2 "$START")"
  [game-later]="$(click 2 "$START")"
  [balls]="$(click 2 "$CONTINUE")
4 choose $OUT/balls.tvr"
  [pause]="$(click 2 "$START")
$(click 10 "$PAUSE")"
  [game-settings]="$(click 2 "$START")
$(click 10 "$GAME_SETTINGS")"
  [game-help]="$(click 2 "$START")
$(click 10 "$GAME_HELP")"
  [selected]="$(click 2 "$CONTINUE")
4 choose $OUT/balls.tvr
$(click 20 "77.5 95")"
)
declare -A AT=([game-later]=200 [selected]=45)
fails=0
for screen in "${!TOUR[@]}"; do
    at="${AT[$screen]:-40}"
    for build in old new; do
        dir="$OLD"; [[ $build == new ]] && dir="$NEW"
        printf '%s\n%s shot %s\n%s quit\n' "${TOUR[$screen]}" "$at" "$OUT/$screen-$build.png" "$((at + 1))" \
            > "$OUT/$screen.drive"
        (cd "$OUT" && TAVORINE_DRIVE="$OUT/$screen.drive" "$dir/tavorine" >/dev/null 2>&1) || true
    done
    if python3 - "$OUT/$screen-old.png" "$OUT/$screen-new.png" <<'PY'
import sys, zlib, struct
def pixels(path):
    data = open(path, "rb").read()
    chunks, i = [], 8
    while i < len(data):
        n = struct.unpack(">I", data[i:i + 4])[0]
        kind = data[i + 4:i + 8]
        if kind == b"IHDR": head = data[i + 8:i + 8 + n]
        if kind == b"IDAT": chunks.append(data[i + 8:i + 8 + n])
        i += 12 + n
    return head, zlib.decompress(b"".join(chunks))
a, b = pixels(sys.argv[1]), pixels(sys.argv[2])
sys.exit(0 if a == b else 1)
PY
    then echo "same      $screen"
    else echo "DIFFERENT $screen"; fails=$((fails + 1)); fi
done
exit $fails
