#!/usr/bin/env python3
"""Writes the saved-game fixtures of this folder: small files, each with one
thing that no game of ours writes, and a few that must load.

    python3 make_fixtures.py     (from anywhere; writes beside itself)
"""
import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))


def cx(column):
    return 77.5 + 45 * column


def cy(row):
    return 95.0 + 44 * row


def game(score=0, cells=None, flight=None, clock=(0, 0, 0)):
    """cells: {(column, row): (colour, state)}; flight: (x, y, colour, vx, vy,
    [(column, row), ...])."""
    cells = cells or {}
    out = struct.pack("<iii", score, 10, 10)
    for row in range(10):
        for column in range(10):
            colour, state = cells.get((column, row), (0, 0))
            out += struct.pack("<ffii", cx(column), cy(row), state, colour)
    if flight is None:
        out += struct.pack("<i", 0)
    else:
        x, y, colour, vx, vy, points = flight
        out += struct.pack("<iffiiffi", 1, x, y, colour, 0, vx, vy, len(points))
        for column, row in points:
            out += struct.pack("<ff", cx(column), cy(row))
    return out + struct.pack("<iii", *clock)


def block(version=1, count=3, colours=(2, 5, 7), generator=b"1 2 3", damage_checksum=False):
    payload = struct.pack("<iiiiI", count, *colours, len(generator)) + generator
    head = b"TVRX" + struct.pack("<II", version, len(payload)) + payload
    crc = zlib.crc32(head) ^ (1 if damage_checksum else 0)
    return head + struct.pack("<I", crc)


def write(name, data):
    with open(os.path.join(HERE, name), "wb") as f:
        f.write(data)


# No two neighbours in any direction share a colour: no line anywhere.
FULL = {(c, r): ((c + 2 * r) % 7 + 1, 0) for r in range(10) for c in range(10)}
SOME = {(0, 0): (1, 0), (4, 4): (2, 0), (9, 9): (7, 0)}

write("full_board.tvr", game(score=120, cells=FULL, clock=(3, 5, 0)))
write("flight_nowhere.tvr", game(cells=SOME, flight=(cx(2), cy(0), 2, 1000.0, 0.0, [])))
write("flight_still.tvr", game(cells=SOME, flight=(cx(2), cy(0), 2, 0.0, 0.0, [(5, 0)])))
write("flight_crawling.tvr", game(cells=SOME, flight=(cx(2), cy(0), 2, 1e-20, 0.0, [(5, 0)])))
write("flight_far_off.tvr", game(cells=SOME, flight=(1e30, cy(0), 2, -1000.0, 0.0, [(5, 0)])))
write("flight_onto_a_ball.tvr", game(cells=dict(SOME, **{}) | {(5, 0): (4, 0)},
                                      flight=(cx(2), cy(0), 2, 1000.0, 0.0, [(5, 0)])))
write("two_selected.tvr", game(cells=SOME | {(1, 1): (3, 3), (2, 2): (6, 3)}))
write("negative_score.tvr", game(score=-2147483648, cells=SOME))
write("sixty_seconds.tvr", game(cells=SOME, clock=(60, 0, 0)))
# Four of colour 1 in row 0 and a selected fifth at (4, 2): one move makes a
# line of five, 50 points, on a score 9 short of the largest.
write("score_near_the_top.tvr",
      game(score=2147483638, cells={(c, 0): (1, 0) for c in range(4)} | {(4, 2): (1, 3), (9, 9): (5, 0)}))
write("garbage_after.tvr", game(score=77, cells=SOME) + b"not a block, just bytes\n")
write("bad_checksum.tvr", game(score=78, cells=SOME) + block(damage_checksum=True))
