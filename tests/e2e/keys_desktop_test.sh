#!/usr/bin/env bash
# Keys typed into the real window (Xvfb, openbox, xdotool), as a player
# types them: Down and Return start a game from the start menu's ring, Tab
# takes the ring to the buttons beside the board and round back to the
# board's cursor, Escape pauses and resumes, F1 and Right show the keys page,
# and the More button, with no browser to open its page, says so on the
# start menu. The game keeps its state in a file the test polls; the screens
# are kept as PNGs in the output.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/xserver.sh"
unset TAVORINE_FAST
start_x 1024x768
LIVE="$OUT/live.json"
# No program to open pages: a PATH with nothing of the desktop's on it.
mkdir -p "$OUT/bare"
start_game TAVORINE_DUMP="$LIVE" TAVORINE_SEED=7341 PATH="$OUT/bare"
wait_live 'd["scene"]' 2 "the start menu"
press() { xdotool key --window "$GAME_WID" --delay 60 "$@"; }
shot() { import -window "$GAME_WID" "$OUT/$1.png"; }

press Down
press Return
wait_live 'd["scene"], d["phase"]' "(3, 0)" "a game started by Down and Return"
press Down
# The cursor comes up on the cell under the pointer, or in the middle.
wait_live 'd["cursor"] is not None' True "the board's cursor shown by an arrow"
CURSOR=$(live 'd["cursor"]')
press Tab
wait_live 'd["cursor"]' None "the ring on the buttons (the cursor hidden)"
shot ring-buttons
# Settings, Help, Back, Undo, Hint, Pause, then the board.
press Tab Tab Tab Tab Tab Tab Tab
wait_live 'd["cursor"]' "$CURSOR" "Tab round the buttons back to the board"
press Escape
wait_live 'd["phase"]' 5 "Escape pausing"
shot paused
press Escape
wait_live 'd["phase"]' 0 "Escape resuming"
press F1
wait_live 'd["phase"]' 6 "F1 opening help"
press Right
# The keys page has no state of its own in the dump: its picture shows.
shot help-keys
press Escape
wait_live 'd["phase"]' 0 "Escape closing help"
press Tab Down Down Down Return
wait_live 'd["scene"]' 2 "the back button by keys"
# The ring on the start menu, shown afresh once the mouse has moved: Down
# to More (start, continue, scores, settings, help, more), Return.
xdotool mousemove --window "$GAME_WID" 5 5
press Down Down Down Down Down Down
shot ring-more
press Return
wait_live 'd["notice"]' "The More page cannot be opened
No program to open web pages is installed (xdg-open)." "the More button's message"
shot more-message
echo "keys on the desktop: passed"
