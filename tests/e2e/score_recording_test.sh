#!/usr/bin/env bash
# Recording a score where it cannot be written: on a full disk and in
# read-only folders (the game folder's and the player's data folder) the
# name-entry screen stays, the player is told why, the log says the same and
# the old score file stays whole; Cancel still leaves. Two games recording
# at once both keep their entry. Needs root for the small file systems
# (mount -t tmpfs); skipped (77) where it cannot mount.
source "$(dirname "$0")/lib.sh"
export TAVORINE_SEED=7341
private_game script

probe="$OUT/probe"
mkdir -p "$probe"
if ! mount -t tmpfs -o size=64k tmpfs "$probe" 2>/dev/null; then
    echo "score recording e2e: skipped (cannot mount a tmpfs here)"
    exit 77
fi
umount "$probe"
MOUNTS=()
cleanup() { for m in "${MOUNTS[@]}"; do umount "$m" 2>/dev/null || true; done; }
trap cleanup EXIT

PANEL_SAVE="280 387"
OK="200 365"
CANCEL="360 365"
OLD=$'numplayer 1\nname Old\nscore 3\n'

python3 "$E2E_DIR/play.py" "$GAME_DIR" "$OUT" score > "$OUT/play.txt" || fail "the scoring player could not finish"
read -r F _ SCORE _ < "$OUT/play.txt"
GAME_LINES="$(cat "$OUT/game.drive")"

# small_fs DIR SIZE: a tmpfs of that size at DIR.
small_fs() {
    mkdir -p "$1"
    mount -t tmpfs -o "size=$2" tmpfs "$1" || fail "cannot mount $1"
    MOUNTS=("$1" "${MOUNTS[@]}")
}

# refused NAME SCORE_FILE REASON: a run that presses OK where the score
# cannot be written, then Cancel.
refused() {
    local name="$1" file="$2" reason="$3"
    rm -f "$GAME_DIR/tavorine.log"
    run_drive "$(in_order "$GAME_LINES
$(click $((F + 2)) "$PANEL_SAVE")
$(click $((F + 10)) "$OK")
$((F + 16)) dump $OUT/$name-ok.json
$((F + 16)) shot $OUT/$name-ok.png
$(click $((F + 20)) "$CANCEL")
$((F + 26)) dump $OUT/$name-cancel.json
$((F + 27)) quit")" || fail "$name: run exited $? ($(cat "$OUT/run.log"))"
    cp "$OUT/run.log" "$OUT/$name-run.log"
    [ "$(json "$OUT/$name-ok.json" 'd["scene"], d["phase"]')" = "(3, 8)" ] ||
        fail "$name: OK left the name entry although nothing was recorded"
    grep -q "Your score could not be recorded" "$OUT/run.log" || fail "$name: the player was not told: $(cat "$OUT/run.log")"
    grep -qF "$file" "$OUT/run.log" || fail "$name: the message does not name the file"
    grep -qF "$reason" "$OUT/run.log" || fail "$name: the message does not say \"$reason\""
    grep -F "Score not recorded in $file: $reason" "$GAME_DIR/tavorine.log" >/dev/null ||
        fail "$name: the log does not say why: $(cat "$GAME_DIR/tavorine.log")"
    [ "$(cat "$file")" = "${OLD%$'\n'}" ] || fail "$name: the old score file changed: $(cat "$file")"
    [ "$(json "$OUT/$name-cancel.json" 'd["scene"], d["phase"]')" = "(2, 8)" ] || fail "$name: Cancel did not leave"
}

# ---------------------------------------------------------------- a full disk

# The game's script folder on a small file system, filled to the brim.
SCRIPTS="$(readlink -f "$GAME_DIR/script")"
small_fs "$OUT/full" 256k
cp -r "$SCRIPTS/." "$OUT/full/"
rm -f "$OUT/full/score"
printf '%s' "$OLD" > "$OUT/full/score"
dd if=/dev/zero of="$OUT/full/filler" bs=4k 2>/dev/null || true
mv "$GAME_DIR/script" "$OUT/script.kept"
ln -s "$OUT/full" "$GAME_DIR/script"
refused full "$GAME_DIR/script/score" "No space left on device"

# ---------------------------------------------------------------- read-only

# The script folder read-only sends the score to the player's data folder;
# that one read-only too.
mount -o remount,ro "$OUT/full"
DATA="$XDG_DATA_HOME"
small_fs "$DATA" 256k
mkdir -p "$DATA/tavorine"
printf '%s' "$OLD" > "$DATA/tavorine/score"
mount -o remount,ro "$DATA"
refused read-only "$DATA/tavorine/score" "Read-only file system"

# ---------------------------------------------------------------- at once

# Two games of the same seed, each recording its own name at the same frame.
rm -f "$GAME_DIR/script"
mv "$OUT/script.kept" "$GAME_DIR/script"
rm -f "$GAME_DIR/script/score"
together() {
    local name="$1"
    printf '%s\n' "$(in_order "$GAME_LINES
$(click $((F + 2)) "$PANEL_SAVE")
$((F + 10)) key 17 down
$((F + 10)) key 65 down
$((F + 11)) key 65 up
$((F + 11)) key 17 up
$((F + 12)) text $name
$(click $((F + 14)) "$OK")
$((F + 20)) dump $OUT/$name.json
$((F + 21)) quit")" > "$OUT/$name.drive"
    (cd "$OUT" && env TAVORINE_DRIVE="$OUT/$name.drive" timeout 120 "$GAME_DIR/tavorine") > "$OUT/$name.out" 2>&1
}
together Ann & ann=$!
together Bob & bob=$!
wait $ann || fail "the first game exited $?: $(cat "$OUT/Ann.out")"
wait $bob || fail "the second game exited $?: $(cat "$OUT/Bob.out")"
for name in Ann Bob; do
    # Recorded: the high-score table shows over the start menu.
    [ "$(json "$OUT/$name.json" 'd["scene"]')" = 6 ] || fail "$name was not recorded: $(cat "$OUT/$name.out")"
    grep -qx "name $name" "$GAME_DIR/script/score" || fail "$name's entry is lost: $(cat "$GAME_DIR/script/score")"
done
echo "score recording e2e: passed (full disk and read-only folders told and kept the old file; two games kept both entries)"
