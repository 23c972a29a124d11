# Helpers for end-to-end tests of the real binary, sourced by *_test.sh.
# $1 is the game folder, $2 an output folder.
set -euo pipefail
GAME_DIR="$1"
OUT="$2/$(basename "$0" .sh)"
rm -rf "$OUT"
mkdir -p "$OUT"
export SDL_VIDEODRIVER=dummy ALSOFT_DRIVERS=null TAVORINE_FAST=1
# Each test has folders of its own for the player's files (volumes, log, ...).
export XDG_CONFIG_HOME="$OUT/xdg/config" XDG_DATA_HOME="$OUT/xdg/data" XDG_STATE_HOME="$OUT/xdg/state"

E2E_DIR="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"

fail() { echo "FAIL: $*" >&2; exit 1; }

# private_game [ITEM...]: a game folder of this test's own in $OUT/game, so
# that the engine's log (and the score file, when "script" is named) are its
# own: the executable and the named items copied, the rest linked.
private_game() {
    local source item
    source="$(cd "$GAME_DIR" && pwd)"
    GAME="$OUT/game"
    mkdir -p "$GAME"
    cp "$source/tavorine" "$GAME/"
    for item in image.dat res script sound image tavorine.conf manual.html; do
        if [[ " $* " == *" $item "* ]]; then cp -r "$source/$item" "$GAME/$item"
        else ln -s "$source/$item" "$GAME/$item"; fi
    done
    GAME_DIR="$GAME"
}


# run_drive SCRIPT [ENV=VALUE...]: runs the game on a drive script written
# to $OUT/drive.txt; output in $OUT/run.log.
run_drive() {
    local script="$1"; shift
    printf '%s\n' "$script" > "$OUT/drive.txt"
    (cd "$OUT" && env TAVORINE_DRIVE="$OUT/drive.txt" "$@" timeout 120 "$GAME_DIR/tavorine") > "$OUT/run.log" 2>&1
}

# wave_env FILE: the environment that has OpenAL Soft write what it mixes to
# $OUT/FILE (44.1 kHz stereo float32).
wave_env() {
    cat > "$OUT/alsoft.conf" <<EOF
[general]
frequency = 44100
channels = stereo
sample-type = float32
[wave]
file = $OUT/$1
EOF
    echo "ALSOFT_DRIVERS=wave ALSOFT_CONF=$OUT/alsoft.conf"
}

# json FILE EXPR: evaluates a Python expression on the parsed JSON as `d`.
json() {
    python3 -c 'import json,sys; d=json.load(open(sys.argv[1])); print(eval(sys.argv[2]))' "$1" "$2"
}

# pixel FILE X Y: "r g b" of one pixel of a PNG.
pixel() {
    python3 - "$@" <<'PY'
import sys, zlib, struct
path, x, y = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
data = open(path, 'rb').read()
pos, chunks = 8, []
w = h = 0; ct = 0; idat = b''
while pos < len(data):
    n, = struct.unpack('>I', data[pos:pos+4]); kind = data[pos+4:pos+8]; body = data[pos+8:pos+8+n]
    if kind == b'IHDR': w, h, bd, ct = struct.unpack('>IIBB', body[:10])
    if kind == b'IDAT': idat += body
    pos += 12 + n
raw = zlib.decompress(idat)
bpp = {2: 3, 6: 4}[ct]
stride = w * bpp
rows, prev = [], bytearray(stride)
i = 0
for r in range(h):
    f = raw[i]; line = bytearray(raw[i+1:i+1+stride]); i += 1 + stride
    for k in range(stride):
        a = line[k-bpp] if k >= bpp else 0; b = prev[k]; c = prev[k-bpp] if k >= bpp else 0
        if f == 1: line[k] = (line[k] + a) & 255
        elif f == 2: line[k] = (line[k] + b) & 255
        elif f == 3: line[k] = (line[k] + (a + b) // 2) & 255
        elif f == 4:
            p = a + b - c; pa, pb, pc = abs(p-a), abs(p-b), abs(p-c)
            line[k] = (line[k] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
    rows.append(line); prev = line
px = rows[y][x*bpp:x*bpp+3]
print(px[0], px[1], px[2])
PY
}

# farthest_move FILE: from a state dump, the first ball, the free cell
# farthest from it along free cells, the steps between them, and the second
# ball ("-1 -1" when there is none): "BC BR TC TR STEPS OC OR".
farthest_move() {
    python3 - "$1" <<'PY'
import json, sys
from collections import deque
d = json.load(open(sys.argv[1]))
cols, rows, cells = d["columns"], d["rows"], d["cells"]
balls = [i for i, c in enumerate(cells) if c[0]]
start = balls[0]
dist = {start: 0}
queue = deque([start])
while queue:
    i = queue.popleft()
    c, r = i % cols, i // cols
    for dc, dr in ((1, 0), (-1, 0), (0, 1), (0, -1)):
        x, y = c + dc, r + dr
        j = y * cols + x
        if 0 <= x < cols and 0 <= y < rows and j not in dist and not cells[j][0]:
            dist[j] = dist[i] + 1
            queue.append(j)
reachable = [j for j in dist if j != start]
if not reachable:
    sys.exit(0)
target = max(reachable, key=lambda j: (dist[j], -j))
other = balls[1] if len(balls) > 1 else None
print(start % cols, start // cols, target % cols, target // cols, dist[target],
      other % cols if other is not None else -1, other // cols if other is not None else -1)
PY
}

# in_order LINES: drive lines sorted by frame, keeping the order of a frame's
# own lines.
in_order() { printf '%s\n' "$1" | sort -s -n -k1,1; }

# click FRAME "X Y": drive lines pressing and releasing there.
click() { printf '%s mouse %s\n%s down\n%s up' "$1" "$2" "$(($1 + 1))" "$(($1 + 2))"; }

# music RECORDING: the music piece the recording ends with ("silent" when
# none), after checking that it matches one piece clearly and not the other.
# On a busy machine the mixed sound is a little rough (mismatches up to about
# 0.09 against the right piece, 0.2 and more against the other one), so the
# bar is what tells the pieces apart, not a perfect match.
music() {
    python3 "$E2E_DIR/music.py" "$1" "$GAME_DIR/sound" > "$OUT/music.txt" || fail "music.py failed"
    python3 - "$OUT/music.txt" <<'PY'
import sys
lines = open(sys.argv[1]).read().split()
if lines == ["silent"]:
    print("silent"); sys.exit()
score = dict(zip(lines[0::2], map(float, lines[1::2])))
best = min(score, key=score.get)
other = max(score, key=score.get)
print(best if score[best] < 0.12 and score[other] > 2 * score[best] else "unclear %s" % score)
PY
}
