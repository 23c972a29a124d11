#!/usr/bin/env bash
# A game that cannot start says why instead of showing a white window: a
# wrong pack password, a settings file the player cannot read, a missing
# pack and a missing data folder each end the run (exit code 1) with a
# message naming the file, on standard error and in the log. Under a drive
# script that is all; in a real X server the same text comes in a message
# box, which the test finds, photographs and closes.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/player.sh"
SOURCE_GAME="$(cd "$GAME_DIR" && pwd)"
setup_player

# game_copy NAME ITEM...: a game folder beside the test's own output, its
# items linked to the built game's except those named, which are left out.
game_copy() {
    local dir="$OUT/$1"; shift
    mkdir -p "$dir"
    cp "$SOURCE_GAME/tavorine" "$dir/"
    for item in image.dat res script sound image tavorine.conf; do
        case " $* " in *" $item "*) continue;; esac
        ln -s "$SOURCE_GAME/$item" "$dir/$item"
    done
    chmod -R a+rX "$dir"
    echo "$dir"
}

WRONG=$(game_copy wrong-password tavorine.conf)
sed 's/^pack_password *=.*/pack_password = NotThePassword/' "$SOURCE_GAME/tavorine.conf" >"$WRONG/tavorine.conf"
UNREADABLE=$(game_copy unreadable-settings tavorine.conf)
cp "$SOURCE_GAME/tavorine.conf" "$UNREADABLE/tavorine.conf"
# Not the player's, and not for the player to read (as an old build wrote it).
if [ "$(id -u)" = 0 ]; then chmod 600 "$UNREADABLE/tavorine.conf"; else chmod 000 "$UNREADABLE/tavorine.conf"; fi
NOPACK=$(game_copy no-pack image.dat)
NORES=$(game_copy no-res res)

# expect_failure DIR WHAT TEXT...: the game in DIR, run by the player under a
# drive script, ends with exit code 1 and every TEXT on standard error and
# in the log.
expect_failure() {
    local dir="$1" what="$2"; shift 2
    printf '5 quit\n' >"$OUT/drive.txt"
    chmod a+r "$OUT/drive.txt"
    rm -rf "$PLAYER_HOME/.local/state"
    local code=0
    as_player env TAVORINE_DRIVE="$OUT/drive.txt" timeout 60 "$dir/tavorine" >"$OUT/$what.out" 2>&1 || code=$?
    [ "$code" = 1 ] || fail "$what: exit code $code, not 1: $(cat "$OUT/$what.out")"
    local log="$PLAYER_HOME/.local/state/tavorine/tavorine.log"
    [ -f "$log" ] || log="$dir/tavorine.log"
    for text in "$@"; do
        grep -qF -- "$text" "$OUT/$what.out" || fail "$what: standard error does not say \"$text\": $(cat "$OUT/$what.out")"
        grep -qF -- "$text" "$log" || fail "$what: the log does not say \"$text\": $(cat "$log")"
    done
    if grep -q "Renderer:" "$log"; then fail "$what: the game opened its window anyway"; fi
}

expect_failure "$WRONG" wrong-password "picture pack can't be opened (wrong password" "    $WRONG/image.dat" \
    "pack_password line of" "    $WRONG/tavorine.conf"
expect_failure "$UNREADABLE" unreadable-settings "settings file can't be read (Permission denied)" \
    "    $UNREADABLE/tavorine.conf"
expect_failure "$NOPACK" no-pack "picture pack can't be opened (No such file or directory)" "    $NOPACK/image.dat"
expect_failure "$NORES" no-res "data folders are missing" "$NORES/res"

# ---------------------------------------------------------------- the message box

source "$(dirname "$0")/xserver.sh"
start_x 1280x800
xhost +local: >/dev/null 2>&1 || true

# message_box DIR WHAT: the game in DIR, run by the player, shows a box with
# the caption "Tavorine"; it is photographed and closed with Enter, and the
# game then ends with exit code 1.
message_box() {
    local dir="$1" what="$2"
    as_player env DISPLAY="$DISPLAY" "$dir/tavorine" >"$OUT/$what-box.out" 2>&1 &
    GAME_PID=$!
    GAME_WID=
    wait_for "the message box of $what ($(cat "$OUT/$what-box.out"))" 60 find_box
    xdotool windowactivate --sync "$GAME_WID" >/dev/null 2>&1 || true
    import -window "$GAME_WID" "$OUT/$what-box.png"
    xdotool key --window "$GAME_WID" Return
    local code=0
    wait "$GAME_PID" || code=$?
    GAME_PID=
    [ "$code" = 1 ] || fail "$what: exit code $code after the box, not 1"
}
# Any window with the box's caption will do, as the game makes no other
# window here. (xdotool's search does not see the box's name.)
find_box() {
    kill -0 "$GAME_PID" 2>/dev/null || fail "the game ended without a box: $(cat "$OUT"/*-box.out)"
    GAME_WID=$(xwininfo -root -tree 2>/dev/null | awk '$2 == "\"Tavorine\":" {print $1; exit}') || true
    [ -n "$GAME_WID" ]
}
message_box "$WRONG" wrong-password
message_box "$UNREADABLE" unreadable-settings
echo "failures e2e: passed (wrong password, unreadable settings, no pack, no data folder; boxes in $OUT)"
