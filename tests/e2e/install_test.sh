#!/usr/bin/env bash
# Installed like a desktop game: cmake --install into a scratch prefix puts
# the executable, the game's data, the desktop entry, the icons, the
# AppStream metainfo and the manual page in their places, and the entry and
# the metainfo pass their validators. Then the installed game, copied so
# that nobody may write to it, is played by an ordinary user (not root) from
# another folder: a game played to a score that earns a place, recorded in
# the player's XDG data folder, the log in the XDG state folder, the volumes
# in the XDG config folder, and not a byte written into the game.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/player.sh"
HERE="$(cd "$(dirname "$0")" && pwd)"
BUILD="$(cd "$GAME_DIR/.." && pwd)"
export TAVORINE_SEED=7341
APP=org.example.tavorine

# ---------------------------------------------------------------- the install

PREFIX="$OUT/prefix"
cmake --install "$BUILD" --prefix "$PREFIX" >"$OUT/install.log" 2>&1 || fail "cmake --install failed: $(cat "$OUT/install.log")"
[ -x "$PREFIX/bin/tavorine" ] || fail "no executable in bin/"
# The dialogs module, which the game loads from lib/tavorine/ beside bin/.
compgen -G "$PREFIX/lib*/tavorine/tavorine-dialogs.so" >/dev/null ||
    fail "the dialogs module is not installed in lib/tavorine/"
for f in image.dat tavorine.conf res/start.pak script/hge.luac script/start.luac sound/back.ogg image/help.png \
         image/icon101.png; do
    [ -f "$PREFIX/share/tavorine/$f" ] || fail "share/tavorine/$f is not installed"
done
[ "$(stat -c %a "$PREFIX/share/tavorine/tavorine.conf")" = 644 ] || fail "the settings file is not readable by every player"
# Only the game's own data: nothing a run of the build left behind.
extra=$(cd "$PREFIX/share/tavorine" && find . -type f ! -name '*.pak' ! -name '*.luac' ! -name '*.wav' \
        ! -name '*.ogg' ! -name '*.png' ! -name image.dat ! -name tavorine.conf ! -name manual.html)
[ -z "$extra" ] || fail "installed files that are not game data: $extra"
for size in 48 128 256; do
    icon="$PREFIX/share/icons/hicolor/${size}x${size}/apps/$APP.png"
    [ -f "$icon" ] || fail "no ${size}px icon"
    [ "$(python3 -c "import struct; d=open('$icon','rb').read(24); print('%dx%d' % struct.unpack('>II', d[16:24]))")" = "${size}x${size}" ] ||
        fail "the ${size}px icon has the wrong size"
done
DESKTOP="$PREFIX/share/applications/$APP.desktop"
METAINFO="$PREFIX/share/metainfo/$APP.metainfo.xml"
MAN="$PREFIX/share/man/man6/tavorine.6"
[ -f "$DESKTOP" ] && [ -f "$METAINFO" ] && [ -f "$MAN" ] || fail "desktop entry, metainfo or manual page missing"
command -v appstreamcli >/dev/null || fail "appstreamcli is missing (scripts/setup.sh installs appstream)"
appstreamcli validate --no-net --pedantic "$METAINFO" >"$OUT/appstream.txt" 2>&1 ||
    fail "the metainfo does not validate: $(cat "$OUT/appstream.txt")"
command -v desktop-file-validate >/dev/null || fail "desktop-file-validate is missing (scripts/setup.sh installs desktop-file-utils)"
desktop-file-validate "$DESKTOP" >"$OUT/desktop.txt" 2>&1 || fail "the desktop entry does not validate: $(cat "$OUT/desktop.txt")"
grep -qx "Icon=$APP" "$DESKTOP" && grep -qx "Exec=tavorine %f" "$DESKTOP" || fail "the desktop entry does not start the game with its icon"
grep -qx "MimeType=application/x-tavorine-saved-game;" "$DESKTOP" || fail "the desktop entry does not open saved games"
MANWIDTH=80 man --warnings -l "$MAN" >"$OUT/man.txt" 2>"$OUT/man-warnings.txt" || fail "the manual page does not format"
[ ! -s "$OUT/man-warnings.txt" ] || fail "the manual page has warnings: $(cat "$OUT/man-warnings.txt")"
grep -q "Escape" "$OUT/man.txt" || fail "the manual page does not tell the keys"
[ -s "$PREFIX/share/tavorine/manual.html" ] || fail "the manual the More button opens is not installed"

# Saved games are a type of their own, opened with the game: the type's
# database is updated by the install, and the desktop (here GNOME's gio,
# which xdg-mime asks there) names the type and the game for a .tvr file.
[ -f "$PREFIX/share/mime/packages/$APP.xml" ] || fail "the saved-game type is not installed"
[ -f "$PREFIX/share/mime/mime.cache" ] || fail "the install did not update the type database"
command -v xdg-mime >/dev/null || fail "xdg-mime is missing (scripts/setup.sh installs xdg-utils)"
printf 'not even a game' >"$OUT/probe.tvr"
desktop_says() { XDG_DATA_DIRS="$PREFIX/share:/usr/share" XDG_CURRENT_DESKTOP=GNOME xdg-mime query "$@"; }
[ "$(desktop_says filetype "$OUT/probe.tvr")" = application/x-tavorine-saved-game ] ||
    fail "the desktop does not know a .tvr file: $(desktop_says filetype "$OUT/probe.tvr")"
[ "$(desktop_says default application/x-tavorine-saved-game)" = "$APP.desktop" ] ||
    fail "the desktop does not open saved games with the game: $(desktop_says default application/x-tavorine-saved-game)"

# The command line: --help and --version print and end; an unknown option
# prints the usage on standard error and ends with 2.
"$PREFIX/bin/tavorine" --help >"$OUT/help.txt" 2>/dev/null || fail "--help failed"
grep -q "^Usage: tavorine \[OPTION\] \[FILE.tvr\]" "$OUT/help.txt" || fail "--help printed $(cat "$OUT/help.txt")"
[ "$("$PREFIX/bin/tavorine" --version 2>/dev/null)" = "Tavorine $(sed -n 's/^project(Tavorine VERSION \([0-9.]*\).*/\1/p' "$HERE/../../CMakeLists.txt")" ] ||
    fail "--version printed $("$PREFIX/bin/tavorine" --version 2>/dev/null)"
set +e
"$PREFIX/bin/tavorine" --frobnicate >"$OUT/bad.out" 2>"$OUT/bad.err"
code=$?
set -e
[ "$code" = 2 ] && [ ! -s "$OUT/bad.out" ] && grep -q "unknown option '--frobnicate'" "$OUT/bad.err" &&
    grep -q "^Usage: tavorine" "$OUT/bad.err" || fail "an unknown option gave $code: $(cat "$OUT/bad.out" "$OUT/bad.err")"

# ---------------------------------------------------------------- a read-only copy, played by a player

setup_player
RO="$OUT/read-only"
rm -rf "$RO"
cp -a "$PREFIX" "$RO"
chmod -R a-w,a+rX "$RO"
find "$RO" -printf '%p %s %T@\n' | sort >"$OUT/before.txt"
PLAY="$OUT/play"
mkdir -p "$PLAY"
[ "$(id -u)" = 0 ] && chown "$PLAYER" "$PLAY"

# play DRIVE: the installed game under a drive script, run by the player
# from a folder of its own.
play() {
    printf '%s\n' "$1" >"$PLAY/drive.txt"
    chmod a+r "$PLAY/drive.txt"
    (cd "$PLAY" && as_player env TAVORINE_DRIVE="$PLAY/drive.txt" TAVORINE_FAST=1 timeout 120 "$RO/bin/tavorine") \
        >"$OUT/run.log" 2>&1 || fail "the installed game exited $? ($(cat "$OUT/run.log"))"
}
play "$(click 2 "400 229")
6 dump $PLAY/board.json
7 quit"
read -r BC BR TC TR STEPS _ _ < <(farthest_move "$PLAY/board.json")
[ -n "${STEPS:-}" ] || fail "no move on the installed game's board"
# The settings panel from the start menu, closed with OK: the volumes are
# remembered.
play "$(click 2 "400 410")
$(click 6 "320 471")
10 quit"

# A game to a score that earns a place, found by the end-to-end player, then
# recorded under the name the box offers.
as_player python3 "$HERE/play.py" "$RO/bin" "$PLAY" score >"$PLAY/play.txt" 2>"$OUT/play.err" ||
    fail "the player could not finish a game on the installed game: $(cat "$OUT/play.err")"
read -r F _ SCORE _ _ <"$PLAY/play.txt"
play "$(in_order "$(cat "$PLAY/game.drive")
$(click $((F + 2)) "280 387")
$(click $((F + 10)) "200 365")
$((F + 16)) dump $PLAY/recorded.json
$((F + 17)) quit")"
[ "$(json "$PLAY/recorded.json" 'd["scene"]')" = 6 ] || fail "the name entry did not record and show the table"

DATA="$PLAYER_HOME/.local/share/tavorine"
STATE="$PLAYER_HOME/.local/state/tavorine"
CONFIG="$PLAYER_HOME/.config/tavorine"
[ -f "$DATA/score" ] || fail "no score file in the player's data folder: $(ls -la "$PLAYER_HOME"/.local/share/tavorine 2>&1)"
grep -qx "score $SCORE" "$DATA/score" || fail "the score $SCORE is not in $DATA/score: $(cat "$DATA/score")"
grep -q "Tavorine engine log opened: $STATE/tavorine.log" "$STATE/tavorine.log" ||
    fail "no log in the player's state folder"
grep -q "Resource pack $RO/share/tavorine/image.dat attached" "$STATE/tavorine.log" ||
    fail "the installed game did not find its data: $(tail -5 "$STATE/tavorine.log")"
grep -q "^effects = " "$CONFIG/volumes.conf" || fail "the volumes were not remembered in $CONFIG"
if [ "$(id -u)" = 0 ]; then
    [ "$(stat -c %U "$DATA/score")" = "$PLAYER" ] || fail "the score file is not the player's"
fi
find "$RO" -printf '%p %s %T@\n' | sort >"$OUT/after.txt"
diff "$OUT/before.txt" "$OUT/after.txt" >"$OUT/changed.txt" || fail "the game wrote into its installed folder: $(cat "$OUT/changed.txt")"
echo "install e2e: passed (as $(as_player id -un); a score of $SCORE recorded in $DATA)"
