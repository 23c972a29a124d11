#!/usr/bin/env bash
# Every screen shot twice in one run, on the same drive scripts: with the
# engine's drawing shortcuts (unchanged frames not drawn again, opaque
# pictures copied without blending, drawing hidden under the full-screen
# background left out, pictures on the renderer at their own size) and with
# TAVORINE_PLAIN_DRAW=1 (every frame drawn whole, every quad blended,
# pictures padded to powers of two). The two must match pixel for pixel.
source "$(dirname "$0")/lib.sh"
HERE="$(cd "$(dirname "$0")" && pwd)"
export TAVORINE_SEED=7341

# Its own score file: the default table decides which game-over panel shows.
private_game script
rm -f "$GAME/script/score"
LOG="$GAME/tavorine.log"

START="400 229"; CONTINUE="400 299"; TOP="400 353"
MENU_SETTINGS="400 410"; MENU_HELP="304 475"; PAUSE="755 36"
GAME_SETTINGS="650 372"; GAME_HELP="650 429"; SAVE="650 315"; PANEL_SAVE="280 387"

# Saved games made from one the game saved: 30 balls; and a board full but
# for the last row's three right cells, in colours that make no line, with a
# score that takes no place and one that does.
run_drive "$(click 2 "$START")
$(click 8 "$SAVE")
10 choose $OUT/new
12 quit" || fail "saving a game exited $? ($(cat "$OUT/run.log"))"
python3 - "$OUT" <<'PY' || fail "could not make the saved games"
import struct, sys
out = sys.argv[1]
base = open(out + "/new.tvr", "rb").read()
def save(name, score, colour):
    b = bytearray(base)
    struct.pack_into("<i", b, 0, score)
    for i in range(100):
        struct.pack_into("<ii", b, 12 + 16 * i + 8, 0, colour(i % 10, i // 10))
    open(out + "/" + name, "wb").write(bytes(b))
save("balls.tvr", 0, lambda x, y: 1 + (x + 3 * y) % 7 if (y * 10 + x) * 3 % 10 < 3 else 0)
full = lambda x, y: 0 if y == 9 and x >= 7 else 1 + (x + 2 * y) % 7
save("full-lose.tvr", 0, full)
save("full-win.tvr", 1000, full)
PY

# Continue a saved game, move the ball on the last row into the free cell
# beside it: three new balls fill the board.
fill() { printf '%s\n4 choose %s\n%s\n%s' "$(click 2 "$CONTINUE")" "$OUT/$1" "$(click 20 "347.5 491")" \
         "$(click 30 "392.5 491")"; }
declare -A TOUR=(
  [menu]="5 mouse 10 10"
  [menu-hover]="5 mouse $START"
  [top]="$(click 2 "$TOP")"
  [settings]="$(click 2 "$MENU_SETTINGS")"
  [help]="$(click 2 "$MENU_HELP")"
  [game]="$(click 2 "$START")"
  [game-later]="$(click 2 "$START")"
  [balls]="$(click 2 "$CONTINUE")
4 choose $OUT/balls.tvr"
  [selected]="$(click 2 "$CONTINUE")
4 choose $OUT/balls.tvr
$(click 20 "77.5 95")"
  [pause]="$(click 2 "$START")
$(click 10 "$PAUSE")"
  [game-settings]="$(click 2 "$START")
$(click 10 "$GAME_SETTINGS")"
  [game-help]="$(click 2 "$START")
$(click 10 "$GAME_HELP")"
  [game-over]="$(fill full-lose.tvr)"
  [game-over-place]="$(fill full-win.tvr)"
  [name-entry]="$(fill full-win.tvr)
$(click 300 "$PANEL_SAVE")"
)
# The frame each is shot on: after the animations it waits for, or in the
# middle of one (the selected ball's jump, the clock).
declare -A AT=([game-later]=200 [selected]=45 [game-over]=280 [game-over-place]=280 [name-entry]=340)
for screen in "${!TOUR[@]}"; do
    at="${AT[$screen]:-40}"
    for way in plain shortcuts; do
        plain=0; [[ $way == plain ]] && plain=1
        run_drive "$(in_order "${TOUR[$screen]}
$at shot $OUT/$screen-$way.png
$((at + 1)) quit")" TAVORINE_PLAIN_DRAW=$plain || fail "$screen ($way) exited $? ($(cat "$OUT/run.log"))"
    done
done
[ "$(grep -c "Plain drawing:" "$LOG")" = "${#TOUR[@]}" ] || fail "the plain runs did not all draw plainly"

python3 - "$HERE" "$OUT" "${!TOUR[@]}" <<'PY'
import hashlib, struct, sys, zlib
sys.path.insert(0, sys.argv[1])
from pixels import rows
out, screens = sys.argv[2], sys.argv[3:]

def image(path):
    """The header and the decompressed rows: for shots written by one
    encoder, the same exactly when the pixels are."""
    data, pos, head, idat = open(path, "rb").read(), 8, b"", b""
    while pos < len(data):
        n, = struct.unpack(">I", data[pos:pos + 4])
        kind, body = data[pos + 4:pos + 8], data[pos + 8:pos + 8 + n]
        if kind == b"IHDR": head = body
        if kind == b"IDAT": idat += body
        pos += 12 + n
    return head, zlib.decompress(idat)

failed, seen = [], {}
for s in sorted(screens):
    plain, fast = (f"{out}/{s}-{way}.png" for way in ("plain", "shortcuts"))
    a, b = image(plain), image(fast)
    if a[0] != b[0] or struct.unpack(">II", a[0][:8]) != (800, 600):
        failed.append(f"{s}: sizes {struct.unpack('>II', a[0][:8])} and {struct.unpack('>II', b[0][:8])}")
    elif a != b:
        ra, bpp = rows(plain, 599)
        rb, _ = rows(fast, 599)
        diff = [(x, y) for y in range(600) for x in range(800)
                if ra[y][x * bpp:x * bpp + 3] != rb[y][x * bpp:x * bpp + 3]]
        x, y = diff[0]
        failed.append(f"{s}: {len(diff)} pixels differ, first at {x},{y}: plain "
                      f"{tuple(ra[y][x * bpp:x * bpp + 3])}, with shortcuts {tuple(rb[y][x * bpp:x * bpp + 3])}")
    # A picture for every screen: the tour reached them all.
    seen.setdefault(hashlib.sha1(b[1]).hexdigest(), []).append(s)
    print(("same      " if a == b else "DIFFERENT ") + s)
# The help covers everything, whichever screen opened it.
for names in seen.values():
    if len(names) > 1 and sorted(names) != ["game-help", "help"]:
        failed.append("the same picture for " + ", ".join(names))
if failed:
    sys.exit("FAIL: " + "; ".join(failed))
PY
