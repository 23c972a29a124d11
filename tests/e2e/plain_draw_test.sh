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

source "$HERE/screens_tour.sh"
make_tour_saves "$GAME_DIR/tavorine" "$OUT" || fail "saving a game failed ($(cat "$OUT/save.log"))"
tour_lines "$OUT"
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

# compare SUFFIX WIDTH HEIGHT SCREEN...: the shots of those screens, plain
# and with the shortcuts, the same and of that size.
compare() {
python3 - "$HERE" "$OUT" "$@" <<'PY'
import hashlib, struct, sys, zlib
sys.path.insert(0, sys.argv[1])
from pixels import rows
out, suffix, W, H, screens = sys.argv[2], sys.argv[3], int(sys.argv[4]), int(sys.argv[5]), sys.argv[6:]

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
    plain, fast = (f"{out}/{s}-{way}{suffix}.png" for way in ("plain", "shortcuts"))
    a, b = image(plain), image(fast)
    if a[0] != b[0] or struct.unpack(">II", a[0][:8]) != (W, H):
        failed.append(f"{s}: sizes {struct.unpack('>II', a[0][:8])} and {struct.unpack('>II', b[0][:8])}")
    elif a != b:
        ra, bpp = rows(plain, H - 1)
        rb, _ = rows(fast, H - 1)
        diff = [(x, y) for y in range(H) for x in range(W)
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
}
compare "" 800 600 "${!TOUR[@]}"

# Fullscreen on a larger screen: the picture scaled by 1.8, filtered, with
# bars beside it. The shortcuts must hold there too, in picture coordinates:
# the screens with a background of their own and the overlays over a game.
FULLSCREEN=(menu game selected pause settings game-over help)
if ! command -v Xvfb >/dev/null; then
    echo "no Xvfb: fullscreen not compared"
    exit 0
fi
exec {XFD}< <(exec Xvfb -displayfd 1 -screen 0 1920x1080x24 -nolisten tcp 2>"$OUT/xvfb.log")
XVFB_PID=$!
trap 'kill "$XVFB_PID" 2>/dev/null' EXIT
read -r -t 60 display <&"$XFD" || fail "Xvfb did not start: $(cat "$OUT/xvfb.log")"
for screen in "${FULLSCREEN[@]}"; do
    at="${AT[$screen]:-40}"
    for way in plain shortcuts; do
        plain=0; [[ $way == plain ]] && plain=1
        run_drive "$(in_order "1 key 122 down
2 key 122 up
${TOUR[$screen]}
$at shot $OUT/$screen-$way-fullscreen.png
$((at + 1)) quit")" TAVORINE_PLAIN_DRAW=$plain SDL_VIDEODRIVER=x11 DISPLAY=":$display" ||
            fail "$screen ($way, fullscreen) exited $? ($(cat "$OUT/run.log"))"
    done
done
compare -fullscreen 1920 1080 "${FULLSCREEN[@]}"
