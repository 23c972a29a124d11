#!/usr/bin/env bash
# The built game folder $1 holds the executable and every item of its data;
# the end-to-end tests run only when it does.
set -euo pipefail
missing=()
[ -x "$1/tavorine" ] || missing+=(tavorine)
for item in image.dat tavorine.conf res script sound image; do
    [ -e "$1/$item" ] || missing+=("$item")
done
if [ ${#missing[@]} -gt 0 ]; then
    echo "FAIL: the game folder $1 lacks: ${missing[*]}; build the game first (cmake --build)" >&2
    exit 1
fi
