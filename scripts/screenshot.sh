#!/usr/bin/env bash
# Refreshes docs/screenshot.png, the README's picture of the game: a seeded
# game played part of the way by the end-to-end player, photographed with
# the game's own shot hook, then made small.
#
#   bash scripts/screenshot.sh [BUILD_DIR]
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$(cd "${1:-$here/build}" && pwd)"
game="$build/game"
[ -x "$game/tavorine" ] || { echo "no game in $build: build it first (scripts/build.sh)" >&2; exit 1; }
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
export SDL_VIDEODRIVER=dummy ALSOFT_DRIVERS=null TAVORINE_SEED=7341
export XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data" XDG_STATE_HOME="$work/state"

# A game that scores: its moves as drive lines, from the player of the tests.
python3 "$here/tests/e2e/play.py" "$game" "$work" score >"$work/play.txt"
read -r last _ _ _ _ <"$work/play.txt"
# Two thirds of the way through, with the keyboard's cursor on a ball.
stop=$((last * 2 / 3))
awk -v stop="$stop" '$1 < stop' "$work/game.drive" >"$work/drive.txt"
{
    echo "$stop mouse 790 590"
    echo "$((stop + 1)) key 38 down"
    echo "$((stop + 2)) key 38 up"
    echo "$((stop + 40)) shot $work/shot.png"
    echo "$((stop + 41)) quit"
} >>"$work/drive.txt"
TAVORINE_DRIVE="$work/drive.txt" TAVORINE_FAST=1 "$game/tavorine" >"$work/run.log" 2>&1 ||
    { cat "$work/run.log" >&2; exit 1; }
# Three quarters of the size, in a palette: small enough to keep in git.
convert "$work/shot.png" -resize 75% -dither FloydSteinberg -colors 255 "PNG8:$here/docs/screenshot.png"
echo "docs/screenshot.png: $(stat -c %s "$here/docs/screenshot.png") bytes"
