#!/usr/bin/env bash
# The desktop's real file chooser, in a real X server (Xvfb, with openbox as
# the window manager when it is installed), driven with xdotool as a player
# would: the in-game save button opens GTK's chooser over the game window,
# the music goes on while it is open, a name typed without an extension is
# saved with ".tvr", and typed again it is not replaced without asking; the
# continue button's chooser starts at that file and loads it; a fresh
# chooser offers only saved games. Skipped (exit 77) when
# Xvfb is not installed.
source "$(dirname "$0")/lib.sh"
if ! command -v Xvfb > /dev/null; then
    echo "SKIP: Xvfb is not installed, so the real file chooser cannot be shown"
    exit 77
fi
command -v xdotool > /dev/null || fail "xdotool is missing (scripts/setup.sh installs it)"
command -v xprop > /dev/null || fail "xprop is missing (scripts/setup.sh installs x11-utils)"
export TAVORINE_SEED=7341

START="400 229"
CONTINUE="400 299"
SAVE="650 315"
BACK="650 486"
NAME=mygame  # after "aaa.txt" in the folder's order

PIDS=()
cleanup() {
    local pid
    for pid in "${PIDS[@]}"; do kill -9 "$pid" 2> /dev/null || true; done
}
trap cleanup EXIT

# A display of our own: Xvfb picks a free number and tells it on its stdout.
Xvfb -displayfd 1 -screen 0 1024x768x24 -nolisten tcp > "$OUT/display" 2> "$OUT/xvfb.log" &
PIDS+=($!)
for _ in $(seq 300); do [ -s "$OUT/display" ] && break; sleep 0.1; done
[ -s "$OUT/display" ] || fail "Xvfb did not start: $(cat "$OUT/xvfb.log")"
export DISPLAY=":$(head -n1 "$OUT/display")"

export HOME="$OUT/home"
mkdir -p "$HOME"
export XDG_CONFIG_HOME="$HOME/.config" XDG_DATA_HOME="$HOME/.local/share" XDG_CACHE_HOME="$HOME/.cache"
# GTK without the accessibility bus, dconf or a portal: nothing outside the test.
export NO_AT_BRIDGE=1 GSETTINGS_BACKEND=memory GDK_BACKEND=x11

WM=none
if command -v openbox > /dev/null; then
    openbox --startup "touch $OUT/wm-ready" > "$OUT/openbox.log" 2>&1 &
    PIDS+=($!)
    for _ in $(seq 300); do [ -e "$OUT/wm-ready" ] && break; sleep 0.1; done
    [ -e "$OUT/wm-ready" ] || fail "openbox did not start: $(cat "$OUT/openbox.log")"
    WM=openbox
fi

# find_window NAME: the id of the window with exactly this title, once it is
# there (60 s at most). A search can trip over a window closing meanwhile:
# it is then asked again.
find_window() {
    local end=$((SECONDS + 60)) id
    while [ $SECONDS -lt $end ]; do
        id=$(timeout 10 xdotool search --sync --onlyvisible --name "^$1\$" 2> /dev/null | head -n1) || true
        [ -n "$id" ] && { echo "$id"; return 0; }
        kill -0 "$GAME" 2> /dev/null || return 1
    done
    return 1
}

# answer ID [KEY]: presses the key (Enter) in the window until the window
# is gone (GTK may still be reading the folder when the first press arrives).
answer() {
    local tries end
    for tries in $(seq 10); do
        xdotool key --clearmodifiers "${2:-Return}"
        end=$((SECONDS + 3))
        while [ $SECONDS -lt $end ]; do
            xwininfo -id "$1" 2> /dev/null | grep > /dev/null "IsViewable" || return 0
            sleep 0.1
        done
    done
    fail "window $1 did not take the answer ${2:-Return}"
}

focus() {
    if [ "$WM" = openbox ]; then xdotool windowactivate --sync "$1"; else xdotool windowfocus --sync "$1"; fi
}

# start_game DRIVE WAVE: the game on the display, in the background, with its
# mixed sound written to $OUT/WAVE.
start_game() {
    printf '%s\n' "$1" > "$OUT/drive.txt"
    (cd "$OUT" && exec env SDL_VIDEODRIVER=x11 $(wave_env "$2") \
        TAVORINE_DRIVE="$OUT/drive.txt" timeout -k 5 120 "$GAME_DIR/tavorine") > "$OUT/run.log" 2>&1 &
    GAME=$!
    PIDS+=("$GAME")
}

finish_game() {
    local rc=0
    wait "$GAME" || rc=$?
    [ "$rc" = 0 ] || fail "the game exited $rc ($(cat "$OUT/run.log"))"
}

# ---------------------------------------------------------------- save, then load

echo "not a saved game" > "$HOME/aaa.txt"
start_game "2 mouse $START
3 down
4 up
8 dump $OUT/board.json
10 mouse $SAVE
11 down
12 up
80 mouse $SAVE
81 down
82 up
86 mouse $BACK
87 down
88 up
92 mouse $CONTINUE
93 down
94 up
94 dump $OUT/loaded.json
95 quit" save.wav

SAVER=$(find_window "Save Game") || fail "no save chooser appeared ($(cat "$OUT/run.log"))"
GAME_WINDOW=$(find_window Tavorine) || fail "no game window"

# Over the game: transient for its window, modal, and inside it.
xprop -id "$SAVER" WM_TRANSIENT_FOR | grep -i > /dev/null "$(printf '0x%x' "$GAME_WINDOW")" ||
    fail "the chooser is not transient for the game window: $(xprop -id "$SAVER" WM_TRANSIENT_FOR)"
xprop -id "$SAVER" _NET_WM_STATE | grep > /dev/null _NET_WM_STATE_MODAL || fail "the chooser is not modal"
python3 - "$(xwininfo -id "$GAME_WINDOW")" "$(xwininfo -id "$SAVER")" <<'PY' || fail "the chooser is not over the game window"
import re, sys
def box(info):
    get = lambda key: int(re.search(key + r":\s+(-?\d+)", info).group(1))
    x, y = get("Absolute upper-left X"), get("Absolute upper-left Y")
    return x, y, x + get("Width"), y + get("Height")
game, chooser = box(sys.argv[1]), box(sys.argv[2])
assert game[0] <= chooser[0] and game[1] <= chooser[1] and chooser[2] <= game[2] and chooser[3] <= game[3], (game, chooser)
PY

# The music goes on while the chooser holds the game: a second more of it
# is mixed, and it is not silence.
python3 - "$OUT/save.wav" "$SAVER" <<'PY' || fail "the music stopped while the chooser was open"
import array, math, os, subprocess, sys, time
path, window = sys.argv[1], sys.argv[2]
second = 44100 * 2 * 4  # stereo float32
start = os.path.getsize(path)
deadline = time.time() + 60
while os.path.getsize(path) < start + second and time.time() < deadline:
    time.sleep(0.05)
assert os.path.getsize(path) >= start + second, "the mixer stalled"
subprocess.run(["xdotool", "getwindowname", window], check=True, stdout=subprocess.DEVNULL)
data = open(path, "rb").read()
begin = data.index(b"data") + 8
first = begin + ((start - begin) // 8 + 1) * 8
samples = array.array("f", data[first:first + second])
rms = math.sqrt(sum(v * v for v in samples) / len(samples))
print("music level while the chooser was open: %.3f" % rms)
assert rms > 0.01, rms
PY

focus "$SAVER"
xdotool type --delay 30 "$NAME"
import -window root "$OUT/chooser.png"
answer "$SAVER"
for _ in $(seq 100); do [ -f "$HOME/$NAME.tvr" ] && break; sleep 0.1; done
[ -f "$HOME/$NAME.tvr" ] || fail "no $NAME.tvr was written: $(ls -a "$HOME")"
[ ! -e "$HOME/$NAME" ] || fail "the file was saved without its extension"
[ "$(stat -c %s "$HOME/$NAME.tvr")" = $((1628 + 12 + 20 + 2500 + 4)) ] || fail "$NAME.tvr is $(stat -c %s "$HOME/$NAME.tvr") bytes"
cp "$HOME/$NAME.tvr" "$OUT/first.tvr"

# Saved again a second later under the name typed bare: that name with
# ".tvr" is taken, so the game asks before replacing it. No keeps the file
# and goes back to the chooser; yes replaces it.
SAVER=$(find_window "Save Game") || fail "no second save chooser appeared"
focus "$SAVER"
xdotool key --clearmodifiers ctrl+a
xdotool type --delay 30 "$NAME"
answer "$SAVER"
ASK=$(find_window "Replace Saved Game") || fail "no question before replacing $NAME.tvr"
import -window root "$OUT/replace.png"
answer "$ASK" Escape
cmp -s "$HOME/$NAME.tvr" "$OUT/first.tvr" || fail "$NAME.tvr changed although the player said no"
SAVER=$(find_window "Save Game") || fail "the chooser did not come back after the player said no"
focus "$SAVER"
answer "$SAVER"
ASK=$(find_window "Replace Saved Game") || fail "no question the second time"
focus "$ASK"
answer "$ASK" alt+r

OPENER=$(find_window "Open Saved Game") || fail "no open chooser appeared ($(cat "$OUT/run.log"))"
import -window root "$OUT/open-chooser.png"
focus "$OPENER"
# It starts at the file just saved: Enter opens it.
answer "$OPENER"
finish_game

# The replaced file holds the game a second on.
[ "$(od -An -t d4 -j 1616 -N 12 "$HOME/$NAME.tvr" | xargs)" = "1 0 0" ] ||
    fail "$NAME.tvr was not replaced: clock $(od -An -t d4 -j 1616 -N 12 "$HOME/$NAME.tvr" | xargs)"
[ ! -e "$HOME/$NAME" ] || fail "a file without the extension appeared"
[ "$(json "$OUT/loaded.json" 'd["scene"], d["phase"], d["clock"]')" = "(3, 0, [0, 0, 1])" ] ||
    fail "the saved game was not loaded: $(json "$OUT/loaded.json" 'd["scene"], d["phase"], d["clock"]')"
# Colours only: the pointer may rest on a ball, which is then highlighted.
colours='[c[0] for c in d["cells"]]'
[ "$(json "$OUT/loaded.json" "$colours")" = "$(json "$OUT/board.json" "$colours")" ] ||
    fail "the loaded board is not the saved one"

# ---------------------------------------------------------------- only saved games on offer

# A fresh run's chooser opens on the home folder and selects its first
# entry: "aaa.txt" comes first unless the filter hides it.
start_game "2 mouse $CONTINUE
3 down
4 up
8 dump $OUT/filtered.json
9 quit" filter.wav
OPENER=$(find_window "Open Saved Game") || fail "no open chooser appeared ($(cat "$OUT/run.log"))"
focus "$OPENER"
answer "$OPENER"
finish_game
[ "$(json "$OUT/filtered.json" 'd["scene"]')" = 3 ] ||
    fail "the first file on offer was not the saved game: $(grep -i "saved game\|not loaded" "$OUT/run.log")"

echo "chooser e2e: passed (window manager: $WM, $DISPLAY)"
