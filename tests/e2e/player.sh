# Runs the game as an ordinary player would: not as root, with a home of its
# own. Sourced after lib.sh.
#
# as_player CMD...: runs CMD as the user "tavorine-player" (made when
# missing) when the tests run as root, else as the user running them. HOME
# and the XDG folders point into $PLAYER_HOME, which that user owns.
PLAYER=tavorine-player
PLAYER_HOME="$OUT/player-home"

setup_player() {
    mkdir -p "$PLAYER_HOME"
    if [ "$(id -u)" = 0 ]; then
        if ! id "$PLAYER" >/dev/null 2>&1; then
            command -v useradd >/dev/null || { echo "SKIP: no useradd to make a player account"; exit 77; }
            useradd --system --no-create-home --home-dir /nonexistent --shell /usr/sbin/nologin "$PLAYER" 2>/dev/null ||
                id "$PLAYER" >/dev/null 2>&1 || fail "can't make the user $PLAYER"
        fi
        chown -R "$PLAYER" "$PLAYER_HOME"
        # The player must reach the test's folders to read the drive script
        # and write the dumps.
        local d="$OUT"
        while [ "$d" != / ]; do chmod o+x "$d" 2>/dev/null || true; d=$(dirname "$d"); done
    fi
}

as_player() {
    local env=(HOME="$PLAYER_HOME" XDG_CONFIG_HOME="$PLAYER_HOME/.config"
               XDG_DATA_HOME="$PLAYER_HOME/.local/share" XDG_STATE_HOME="$PLAYER_HOME/.local/state")
    if [ "$(id -u)" = 0 ]; then
        runuser -u "$PLAYER" -- env "${env[@]}" "$@"
    else
        env "${env[@]}" "$@"
    fi
}
