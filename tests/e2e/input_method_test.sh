#!/usr/bin/env bash
# A real input method on a busy machine: an IBus daemon of the test's own with
# the libpinyin engine, in Xvfb with openbox, both cores kept busy by loops
# that never rest. The name entry is reached by a drive script (a saved game
# one move from its end), then the desktop's own keyboard takes over and
# xdotool types "wangxiaoming" and the candidate keys for 王小明, again and
# again: each time the box holds exactly 王小明, without a stray Latin letter
# (the keys the input method takes must never also be typed), and OK
# records it. Skipped where IBus or its pinyin engine is not installed.
#
# TAVORINE_IME_TRIES sets how many names are typed in one run (6);
# TAVORINE_SDL_IME=1 (see below) makes the game use SDL's own IBus support.

# IBus wants a session bus; a private one keeps it away from the desktop's.
if [ -z "${TAVORINE_IME_SESSION:-}" ] && command -v dbus-run-session >/dev/null; then
    TAVORINE_IME_SESSION=1 exec dbus-run-session -- bash "$0" "$@"
fi
source "$(dirname "$0")/lib.sh"
source "$E2E_DIR/xserver.sh"
skip() {
    echo "SKIP: $*"
    exit 77
}
for tool in ibus-daemon ibus Xvfb openbox xdotool; do command -v "$tool" >/dev/null || skip "no $tool"; done
[ -f /usr/share/ibus/component/libpinyin.xml ] || skip "no ibus-libpinyin"
TRIES="${TAVORINE_IME_TRIES:-6}"
export TAVORINE_SEED=7341
private_game script

START="400 229"
CONTINUE="400 299"
SAVE="650 315"
PANEL_SAVE="280 387"
OK="200 365"
cell_at() { python3 -c "print(77.5 + 45 * $1, 95 + 44 * $2)"; }

# ------------------------------------------------ a game one move from its end

# A new game saved, then filled in: every cell but three holds a ball, no two
# neighbours of a colour (so no line can form), and 6000 points, a first
# place. Moving the ball at (3, 0) to (2, 0) leaves three cells free; the
# three new balls fill them and the game is over.
run_drive "$(in_order "$(click 2 "$START")
$(click 8 "$SAVE")
10 choose $OUT/new
12 quit")" || fail "saving a new game: run exited $? ($(cat "$OUT/run.log"))"
[ -f "$OUT/new.tvr" ] || fail "no saved game to start from"
python3 - "$OUT/new.tvr" "$OUT/end.tvr" <<'PY'
import struct, sys
b = bytearray(open(sys.argv[1], "rb").read())
struct.pack_into("<i", b, 0, 6000)
free = {(0, 0), (1, 0), (2, 0)}
for row in range(10):
    for col in range(10):
        at = 12 + 16 * (row * 10 + col)
        struct.pack_into("<ii", b, at + 8, 0, 0 if (col, row) in free else (col + 2 * row) % 7 + 1)
open(sys.argv[2], "wb").write(b)
PY

# ------------------------------------------------ the desktop and the input method

start_x 800x600
LOAD_PIDS=()
IBUS_PID=
# Whatever has already ended, everything else is stopped and the test keeps
# its own verdict.
stop_all() {
    local pid
    for pid in "${LOAD_PIDS[@]}"; do kill "$pid" 2>/dev/null || true; done
    if [ -n "$IBUS_PID" ]; then
        ibus exit >/dev/null 2>&1 || true
        kill "$IBUS_PID" 2>/dev/null || true
    fi
    stop_x || true
}
trap stop_all EXIT
trap "exit 1" TERM INT

# The input method's own files (its bus address, its dictionary of what was
# typed, its settings) in the test's folder: every run starts from the same
# dictionary, so the same keys give the same candidates.
export HOME="$OUT/home" XDG_CACHE_HOME="$OUT/xdg/cache" GSETTINGS_BACKEND=keyfile
mkdir -p "$HOME" "$XDG_CONFIG_HOME/glib-2.0/settings"
printf '[com/github/libpinyin/ibus-libpinyin/libpinyin]\ndynamic-adjust=false\n' \
    >"$XDG_CONFIG_HOME/glib-2.0/settings/keyfile"
ibus-daemon --timeout=120000 --panel=disable --emoji-extension=disable --cache=none >"$OUT/ibus.log" 2>&1 &
IBUS_PID=$!
# Switching the engine works once the daemon answers; asked again only after
# a moment, so as not to crowd a daemon that is still starting.
pinyin_on() {
    local now rc
    ibus engine libpinyin >>"$OUT/ibus-cli.log" 2>&1
    rc=$?
    now="$(ibus engine 2>>"$OUT/ibus-cli.log")"
    echo "switch $rc, engine \"$now\"" >>"$OUT/ibus-cli.log"
    [ "$now" = libpinyin ] && return 0
    sleep 0.5
    return 1
}
wait_for "the pinyin engine" 120 pinyin_on
# The game finds IBus as every client does; SDL's own support would take
# IBUS_ADDRESS for a file name.
[ "${TAVORINE_SDL_IME:-}" = 1 ] || export IBUS_ADDRESS="$(ibus address)"

# Both cores busy from here on, as when the stray letters came.
for _ in 1 2; do
    (while :; do :; done) &
    LOAD_PIDS+=($!)
done

# The saved game loaded, its last move made, the game-over panel's save
# button: the name entry, whose box has the keyboard. Then the desktop's
# input takes over.
cat >"$OUT/entry.drive" <<EOF
$(in_order "$(click 2 "$CONTINUE")
4 choose $OUT/end.tvr
$(click 10 "$(cell_at 3 0)")
$(click 14 "$(cell_at 2 0)")
$(click 60 "$PANEL_SAVE")
70 dump $OUT/entry.json
72 desktop")
EOF
LIVE="$OUT/live.json"
start_game TAVORINE_DRIVE="$OUT/entry.drive" TAVORINE_DUMP="$LIVE"
game_log() { grep -q "$1" "$GAME/tavorine.log" 2>/dev/null; }
wait_for "the end of the drive script" 120 game_log "the desktop's input from here on"
[ "$(json "$OUT/entry.json" 'd["phase"]')" = 8 ] || fail "the name entry did not open: $(cat "$OUT/entry.json")"
# TAVORINE_SDL_IME=1 runs the same test on SDL's own IBus support instead,
# to see the stray letters this test is about.
if [ "${TAVORINE_SDL_IME:-}" != 1 ]; then
    game_log "Input method: IBus" || fail "the game does not ask IBus itself: $(grep -i "input method" "$GAME/tavorine.log")"
fi
xdotool windowactivate --sync "$GAME_WID" >/dev/null 2>&1 || true
wait_live 'd["nameBox"]["focused"]' True "the name box to have the keyboard"

# box_text: the name box's text as the game keeps it.
box_text() { live 'd["nameBox"]["text"]'; }
# The typed name complete, or a wrong one: its last character or too long.
name_done() {
    local t
    t="$(box_text)"
    [[ "$t" == *明 || ${#t} -ge 4 ]]
}

for try in $(seq "$TRIES"); do
    # Ctrl+A and Backspace: the input method leaves both to the game.
    xdotool key --clearmodifiers ctrl+a BackSpace
    wait_live 'd["nameBox"]["text"]' "" "an empty box before name $try"
    xdotool type --delay 15 wangxiaoming
    # The first time the dictionary has 王小 under 4 and then 明 under 2;
    # after that it offers the whole 王小明 first.
    if [ "$try" = 1 ]; then xdotool key 4 2; else xdotool key 1; fi
    wait_for "name $try typed (box: $(box_text))" 120 name_done
    got="$(box_text)"
    [ "$got" = "王小明" ] || fail "name $try: the box holds \"$got\", not 王小明"
    echo "name $try: $got"
done

# OK records it.
xdotool mousemove --window "$GAME_WID" ${OK% *} ${OK#* } click 1
# The table shows over the start menu with the new row lit.
wait_live 'd["scene"]' 6 "the high-score table after OK"
[ "$(json "$LIVE" 'd["scores"][0]')" = "['王小明', 6000]" ] || fail "recorded: $(json "$LIVE" 'd["scores"][0]')"
python3 - "$GAME/script/score" <<'PY' || fail "the score file does not begin with 王小明 6000"
import sys
text = open(sys.argv[1], "rb").read().decode("gbk")
sys.exit(0 if text.split("\n")[1:3] == ["name 王小明", "score 6000"] else text)
PY
echo "PASS"
