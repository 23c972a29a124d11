#!/usr/bin/env bash
# Every screen shot by two builds of the game on the same drive scripts, in
# the same run, compared pixel for pixel (a drawing change that must not
# change what is seen).
#   tests/bench/floor/compare_shots.sh OLD_GAME_DIR NEW_GAME_DIR OUT_DIR
# Both games keep their scores in their own folders: with recorded scores,
# the game-over screens may differ between them for that reason alone.
set -euo pipefail
OLD="$(cd "$1" && pwd)"; NEW="$(cd "$2" && pwd)"; OUT="$3"
rm -rf "$OUT"; mkdir -p "$OUT"; OUT="$(cd "$OUT" && pwd)"
export SDL_VIDEODRIVER=dummy ALSOFT_DRIVERS=null TAVORINE_FAST=1 TAVORINE_SEED=7341
source "$(dirname "$0")/../../e2e/screens_tour.sh"
make_tour_saves "$NEW/tavorine" "$OUT"
tour_lines "$OUT"
fails=0
for screen in "${!TOUR[@]}"; do
    at="${AT[$screen]:-40}"
    for build in old new; do
        dir="$OLD"; [[ $build == new ]] && dir="$NEW"
        printf '%s\n%s shot %s\n%s quit\n' "${TOUR[$screen]}" "$at" "$OUT/$screen-$build.png" "$((at + 1))" |
            sort -s -n -k1,1 > "$OUT/$screen.drive"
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
