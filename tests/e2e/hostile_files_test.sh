#!/usr/bin/env bash
# The player's own files replaced by what no file of the game can be: the
# score file, the remembered volumes and the settings file each in turn a
# link to /dev/zero, a pipe nobody writes to and a sparse file of 100 GB.
# Each run must end or start at once (a hang meets the timeout), in bounded
# memory, with a line in the log naming the file. Only without readable
# settings (they hold the pack's password) may the game stop, saying why.
source "$(dirname "$0")/lib.sh"
private_game script
VOLUMES="$XDG_CONFIG_HOME/tavorine/volumes.conf"
mkdir -p "$(dirname "$VOLUMES")"
SOURCE_SETTINGS="$(readlink -f "$GAME_DIR/tavorine.conf")"
rm -f "$GAME_DIR/tavorine.conf"
cp "$SOURCE_SETTINGS" "$GAME_DIR/tavorine.conf"

# hostile PATH KIND: puts a thing of that kind at path.
hostile() {
    rm -f "$1"
    case "$2" in
        zero) ln -s /dev/zero "$1" ;;
        fifo) mkfifo "$1" ;;
        sparse) truncate -s 100G "$1" ;;
    esac
}

count=0
for target in "$GAME_DIR/script/score" "$VOLUMES" "$GAME_DIR/tavorine.conf"; do
    for kind in zero fifo sparse; do
        what="$(basename "$target") as $kind"
        hostile "$target" "$kind"
        rm -f "$GAME_DIR/tavorine.log" "$OUT/state.json"
        status=0
        run_drive "3 dump $OUT/state.json
4 quit" /usr/bin/time -f "rss %M" -o "$OUT/time.txt" || status=$?
        [ "$status" != 124 ] || fail "$what: the game hung until the timeout"
        rss=$(sed -n 's/^rss //p' "$OUT/time.txt")
        # A game that starts takes some 100-300 MB with its pictures; the
        # faults this guards against took gigabytes.
        [ "${rss:-0}" -lt 1000000 ] || fail "$what: $rss KB of memory"
        log="$GAME_DIR/tavorine.log"
        if [ "$target" = "$GAME_DIR/tavorine.conf" ]; then
            # Without settings there is no pack password: the game says why.
            [ "$status" = 1 ] || fail "$what: exit $status ($(tail -n 5 "$OUT/run.log"))"
            grep -q "settings file can't be read" "$OUT/run.log" || fail "$what: no reason given: $(cat "$OUT/run.log")"
            grep -qF "$target" "$log" || fail "$what: the log does not name the file"
        else
            [ "$status" = 0 ] || fail "$what: exit $status ($(tail -n 5 "$OUT/run.log"))"
            [ "$(json "$OUT/state.json" 'd["scene"]')" = 2 ] || fail "$what: the start menu was not reached"
            grep -F "$target" "$log" | grep "not read" > /dev/null ||
                fail "$what: the log does not say the file was not read: $(cat "$log")"
        fi
        count=$((count + 1))
        rm -f "$target"
    done
    [ "$target" != "$GAME_DIR/tavorine.conf" ] || cp "$SOURCE_SETTINGS" "$target"
done
echo "hostile files e2e: passed ($count runs, each ended or started at once in bounded memory and logged the file)"
