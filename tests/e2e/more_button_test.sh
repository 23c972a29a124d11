#!/usr/bin/env bash
# The start menu's More button, pressed by keys: the manual installed with
# the game handed to the desktop's opener as a file address; when the
# opener finds no browser, when none is installed, and when no address is
# set, a notice says so on the start menu (screenshots kept) and the log
# names the address.
source "$(dirname "$0")/lib.sh"
private_game tavorine.conf
DOWN=40 ENTER=13
[ -s "$GAME_DIR/manual.html" ] || fail "no manual in the game folder"

# more SHOT [WAITS]: Down six times to the More button, Enter; then dumps
# every frame, WAITS of them 50 ms apart (the opener runs beside the game).
more() {
    local lines="" f=2 i
    for i in 1 2 3 4 5 6; do lines+="$f key $DOWN down"$'\n'"$((f + 1)) key $DOWN up"$'\n'; f=$((f + 2)); done
    lines+="$f key $ENTER down"$'\n'"$((f + 1)) key $ENTER up"$'\n'
    f=$((f + 3))
    for i in $(seq 1 "${2:-1}"); do lines+="$f dump $OUT/$1-$i.json"$'\n'"$f wait 50"$'\n'; f=$((f + 1)); done
    lines+="$f shot $OUT/$1.png"$'\n'"$f dump $OUT/$1.json"$'\n'"$((f + 1)) quit"
    printf '%s\n' "$lines"
}
notice() { json "$1" 'd["notice"]'; }

# A stand-in opener that finds no browser, as xdg-open on a bare desktop.
mkdir -p "$OUT/bin"
cat >"$OUT/bin/xdg-open" <<SH
#!/bin/sh
printf '%s' "\$1" > "$OUT/asked"
exit 3
SH
chmod +x "$OUT/bin/xdg-open"
run_drive "$(more no-browser 200)" PATH="$OUT/bin:/usr/bin:/bin" || fail "run exited $? ($(cat "$OUT/run.log"))"
[ "$(cat "$OUT/asked")" = "file://$(cd "$GAME_DIR" && pwd)/manual.html" ] || fail "the opener was asked for $(cat "$OUT/asked")"
[ "$(notice "$OUT/no-browser.json")" = "The More page cannot be opened
No web browser is set up on this desktop." ] || fail "no notice when no browser is set up: $(notice "$OUT/no-browser.json")"
grep -q "manual.html was not opened: No web browser" "$GAME_DIR/tavorine.log" || fail "the log does not name the page"

# A PATH with nothing on it but what starts the game.
mkdir -p "$OUT/bare"
ln -sf "$(command -v timeout)" "$OUT/bare/timeout"
run_drive "$(more no-opener)" PATH="$OUT/bare" || fail "run exited $? ($(cat "$OUT/run.log"))"
[ "$(notice "$OUT/no-opener.json")" = "The More page cannot be opened
No program to open web pages is installed (xdg-open)." ] || fail "no notice without an opener: $(notice "$OUT/no-opener.json")"

sed -i 's/^homepage *=.*/homepage =/' "$GAME_DIR/tavorine.conf"
run_drive "$(more no-address)" || fail "run exited $? ($(cat "$OUT/run.log"))"
[ "$(notice "$OUT/no-address.json")" = "The More page cannot be opened
No address is set for it (homepage in tavorine.conf)." ] || fail "no notice without an address: $(notice "$OUT/no-address.json")"
[ "$(json "$OUT/no-address.json" 'd["scene"]')" = 2 ] || fail "the start menu did not stay"
echo "more button: passed"
