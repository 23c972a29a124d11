# Helpers for tests that run the real binary in a real X server (Xvfb) with a
# window manager (openbox), driven by xdotool. Sourced after lib.sh. Every
# wait polls for the event it needs, with a deadline; nothing sleeps a fixed
# time.

# start_x [WxH]: an X server on a free display and openbox on it; sets
# DISPLAY. Both are stopped when the test script exits.
start_x() {
    local size="${1:-1280x800}"
    command -v Xvfb >/dev/null && command -v openbox >/dev/null && command -v xdotool >/dev/null ||
        fail "Xvfb, openbox and xdotool are needed"
    exec {XFD}< <(exec Xvfb -displayfd 1 -screen 0 "${size}x24" -nolisten tcp 2>"$OUT/xvfb.log")
    XVFB_PID=$!
    local display
    read -r -t 60 display <&"$XFD" || fail "Xvfb did not start: $(cat "$OUT/xvfb.log")"
    export DISPLAY=":$display"
    unset WAYLAND_DISPLAY
    # Openbox's own settings, plus a key for its fullscreen (it has none by
    # default) and Alt+F4 to close, as desktops have.
    cat >"$OUT/openbox.xml" <<'XML'
<?xml version="1.0"?>
<openbox_config xmlns="http://openbox.org/3.4/rc">
  <keyboard>
    <keybind key="W-f"><action name="ToggleFullscreen"/></keybind>
    <keybind key="A-F4"><action name="Close"/></keybind>
  </keyboard>
</openbox_config>
XML
    openbox --sm-disable --config-file "$OUT/openbox.xml" >"$OUT/openbox.log" 2>&1 &
    WM_PID=$!
    trap stop_x EXIT
    # openbox announces itself on the root window once it manages windows.
    wait_for "the window manager" 60 wm_running
    export SDL_VIDEODRIVER=x11
}

wm_running() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep > /dev/null 'window id'; }

stop_x() {
    [ -n "${GAME_PID:-}" ] && kill "$GAME_PID" 2>/dev/null
    [ -n "${WM_PID:-}" ] && kill "$WM_PID" 2>/dev/null
    [ -n "${XVFB_PID:-}" ] && kill "$XVFB_PID" 2>/dev/null
    wait 2>/dev/null
    return 0
}

# wait_for WHAT SECONDS COMMAND...: polls COMMAND until it succeeds.
wait_for() {
    local what="$1" seconds="$2"; shift 2
    local deadline=$((SECONDS + seconds))
    until "$@"; do
        if [ "$SECONDS" -ge "$deadline" ]; then
            import -window root "$OUT/timeout.png" 2>/dev/null || true
            fail "timed out waiting for $what (screen in $OUT/timeout.png)"
        fi
        sleep 0.02
    done
}

# start_game [ENV=VALUE...]: starts the game in the background (GAME_PID)
# and waits for its window (GAME_WID).
start_game() {
    (cd "$OUT" && exec env "$@" "$GAME_DIR/tavorine") >"$OUT/game.out" 2>&1 &
    GAME_PID=$!
    GAME_WID=
    wait_for "the game window ($(cat "$OUT/game.out"))" 60 find_game_window
    # An inactive game stands still: make sure it has the focus.
    xdotool windowactivate --sync "$GAME_WID" >/dev/null 2>&1 || true
}

# One look for a visible window of the game's process. xdotool gives up
# when a window vanishes while it walks the tree (SDL makes and drops a few
# at start-up), hence the polling rather than its own --sync.
find_game_window() {
    kill -0 "$GAME_PID" 2>/dev/null || fail "the game exited: $(cat "$OUT/game.out")"
    GAME_WID=$(xdotool search --onlyvisible --pid "$GAME_PID" 2>/dev/null | head -n1) || true
    [ -n "$GAME_WID" ]
}

# live KEY: a value of the state file the game keeps current (TAVORINE_DUMP).
live() { [ -s "$LIVE" ] && json "$LIVE" "$1" 2>/dev/null; }
# wait_live EXPR VALUE [WHAT]: polls the state file until EXPR gives VALUE.
wait_live() {
    LIVE_EXPR="$1" LIVE_VALUE="$2"
    wait_for "${3:-$1 == $2} (last: $(live "$1"))" 60 live_is
}
live_is() { [ "$(live "$LIVE_EXPR")" = "$LIVE_VALUE" ]; }

# window_pixel X Y: "r g b" of one pixel of the game window.
window_pixel() {
    import -window "$GAME_WID" -crop "1x1+$1+$2" -depth 8 txt:- 2>/dev/null |
        sed -n 's/.*(\([0-9]*\),\([0-9]*\),\([0-9]*\).*/\1 \2 \3/p' | head -n1
}
