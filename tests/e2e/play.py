#!/usr/bin/env python3
"""A player for the end-to-end tests: plays a seeded game in the real binary
to its end, choosing each move from the state dump.

The board repeats for the same TAVORINE_SEED and the same clicks, so every run
replays the moves found so far from the new-game click on, then tries a few
moves planned ahead, dumping the state after each. The first of them was
chosen on the real board; each later one counts only if the new balls left
it possible as planned, and the next run goes on from the last move that
counted. The moves that led to the end are written as drive lines, ready to
be replayed and extended by the calling test.

    play.py GAME_DIR OUT_DIR STRATEGY [keys [INTERLUDE]]

STRATEGY "fill" avoids completing lines, so the board fills quickly; "score"
builds lines first and fills once the score passed 50. Writes
OUT_DIR/game.drive (the drive lines of the whole game, without a quit) and
OUT_DIR/game.json (the state after the last move, dumped at the last frame),
and prints "<last frame> <moves> <score> <runs> <frame before the last
move>".

With "keys" the game is played from the keyboard alone: the start menu's
new-game button by Down and Enter, each move by the board's cursor (arrow
keys) and Enter; the drive lines hold no mouse event. INTERLUDE, a file of
drive lines whose frames count from 1, is played after the first move; it
must leave the game idle with the cursor showing in the board's middle.
"""
import json
import os
import subprocess
import sys
from collections import deque

START = (400, 229)  # middle of the start menu's new-game button
VK_ENTER, VK_LEFT, VK_UP, VK_RIGHT, VK_DOWN = 13, 37, 38, 39, 40
COLS = ROWS = 10


def cell_centre(col, row):
    return 77.5 + 45 * col, 95 + 44 * row


def reachable(cells, start):
    """Free cells reachable from start by orthogonal steps, with distances."""
    dist = {}
    queue = deque([(start, 0)])
    seen = {start}
    while queue:
        i, d = queue.popleft()
        c, r = i % COLS, i // COLS
        for dc, dr in ((1, 0), (-1, 0), (0, 1), (0, -1)):
            x, y = c + dc, r + dr
            j = y * COLS + x
            if 0 <= x < COLS and 0 <= y < ROWS and j not in seen and not cells[j][0]:
                seen.add(j)
                dist[j] = d + 1
                queue.append((j, d + 1))
    return dist


def longest_run(colours, index, colour):
    """Longest line of `colour` through `index` in the four directions."""
    c0, r0 = index % COLS, index // COLS
    best = 0
    for dc, dr in ((1, 0), (0, 1), (1, 1), (1, -1)):
        n = 1
        for sign in (1, -1):
            c, r = c0 + sign * dc, r0 + sign * dr
            while 0 <= c < COLS and 0 <= r < ROWS and colours[r * COLS + c] == colour:
                n += 1
                c, r = c + sign * dc, r + sign * dr
        best = max(best, n)
    return best


def choose_move(state, strategy):
    """(ball, target, steps) for the next move, or None when there is none."""
    cells = state["cells"]
    colours = [c[0] for c in cells]
    seeking = strategy == "score" and state["score"] <= 50
    best = None
    for ball, (colour, ball_state) in enumerate(cells):
        # Vanishing balls (state 2) cannot be picked up.
        if not colour or ball_state == 2:
            continue
        moved = list(colours)
        moved[ball] = 0
        for target, steps in reachable(cells, ball).items():
            run = longest_run(moved, target, colour)
            if seeking:
                key = (-run, steps, ball, target)
            else:
                # A completed line would free cells and prolong the game.
                key = (run >= 5, steps, ball, target)
            if best is None or key < best[0]:
                best = (key, ball, target, steps)
    return None if best is None else best[1:]


def flight_frames(steps):
    # 1000 pixels a second at 60 frames a second; a step is at most 45 pixels.
    return steps * 3 + 3


def apply_move(state, ball, target):
    """The board after the move as far as it can be known in advance: the
    ball moved, new balls unknown, completed lines still in place."""
    cells = [list(c) for c in state["cells"]]
    cells[target] = [cells[ball][0], 0]
    cells[ball] = [0, 0]
    return dict(state, cells=cells)


def still_legal(state, move, strategy):
    """Whether a move planned in advance does on the real board what was
    planned: the same ball, a free target at the same distance, and for
    "fill" still no completed line."""
    ball, target, steps = move
    colour, ball_state = state["cells"][ball]
    if not colour or ball_state == 2 or state["phase"] != 0 or state["inFlight"] is not None:
        return False
    if reachable(state["cells"], ball).get(target) != steps:
        return False
    if strategy == "fill" or state["score"] > 50:
        moved = [c[0] for c in state["cells"]]
        moved[ball] = 0
        return longest_run(moved, target, colour) < 5
    return True


class Game:
    # Moves planned ahead per run; a move stays when the board it met is
    # the one it was planned for.
    AHEAD = 4

    def __init__(self, game_dir, out_dir, keys=False):
        self.game_dir = os.path.abspath(game_dir)
        self.out = os.path.abspath(out_dir)
        self.keys = keys
        # The board's cursor, (column, row) once it shows (keys only).
        self.cursor = None
        if keys:
            # The first Down shows the ring on the new-game button; Enter
            # presses it, the game starting on the release.
            self.lines = ["2 key %d down" % VK_DOWN, "3 key %d up" % VK_DOWN,
                          "4 key %d down" % VK_ENTER, "5 key %d up" % VK_ENTER]
            self.frame = 7
        else:
            self.lines = ["2 mouse %d %d" % START, "3 down", "4 up"]
            self.frame = 5  # the state is dumped here, the next move starts after it
        self.before_last = self.frame  # the same for the board before the last move

    @staticmethod
    def tap(frame, key):
        return ["%d key %d down" % (frame, key), "%d key %d up" % (frame + 1, key)]

    @staticmethod
    def cursor_to(frame, cursor, cell):
        """Taps from `frame` that bring the cursor (None: hidden) to the cell
        and press Enter there; the lines and the frame after them."""
        lines, f = [], frame
        if cursor is None:
            # The first arrow only shows the cursor, in the board's middle.
            lines += Game.tap(f, VK_DOWN)
            f += 2
            cursor = (COLS // 2, ROWS // 2)
        c, r = cursor
        tc, tr = cell % COLS, cell // COLS
        for key, n in ((VK_RIGHT, tc - c), (VK_LEFT, c - tc), (VK_DOWN, tr - r), (VK_UP, r - tr)):
            for _ in range(max(n, 0)):
                lines += Game.tap(f, key)
                f += 2
        lines += Game.tap(f, VK_ENTER)
        return lines, f + 2

    def move_lines(self, frame, ball, target, steps, cursor=None):
        """Drive lines of a move after `frame`, and the frame its result is
        dumped at."""
        if self.keys:
            lines, f = self.cursor_to(frame + 1, cursor, ball)
            more, f = self.cursor_to(f, (ball % COLS, ball // COLS), target)
            return lines + more, f + flight_frames(steps)
        f = frame + 1
        bx, by = cell_centre(ball % COLS, ball // COLS)
        tx, ty = cell_centre(target % COLS, target // COLS)
        lines = [
            "%d mouse %g %g" % (f, bx, by), "%d down" % (f + 1), "%d up" % (f + 2),
            "%d mouse %g %g" % (f + 3, tx, ty), "%d down" % (f + 4), "%d up" % (f + 5),
        ]
        return lines, f + 5 + flight_frames(steps)

    def run(self, extra):
        """Runs the moves so far plus extra lines; returns the exit code."""
        path = os.path.join(self.out, "play.drive")
        with open(path, "w") as f:
            f.write("\n".join(self.lines + extra) + "\n")
        env = dict(os.environ, TAVORINE_DRIVE=path)
        with open(os.path.join(self.out, "play.log"), "w") as log:
            return subprocess.call([os.path.join(self.game_dir, "tavorine")], env=env, cwd=self.out,
                                   stdout=log, stderr=subprocess.STDOUT, timeout=120)

    def try_moves(self, moves):
        """Plays the moves after the ones so far, dumping after each; returns
        the states reached."""
        extra, frame, dumps, cursor = [], self.frame, [], self.cursor
        for i, move in enumerate(moves):
            lines, frame = self.move_lines(frame, *move, cursor=cursor)
            cursor = (move[1] % COLS, move[1] // COLS)
            dump = os.path.join(self.out, "state%d.json" % i)
            if os.path.exists(dump):
                os.remove(dump)
            extra += lines + ["%d dump %s" % (frame, dump)]
            dumps.append(dump)
        if not moves:
            dumps.append(os.path.join(self.out, "state0.json"))
            extra.append("%d dump %s" % (frame, dumps[0]))
        code = self.run(extra + ["%d quit" % (frame + 1)])
        states = []
        for d in dumps:
            # Keys planned past the game's end act on the panels after it
            # (and may well quit from the start menu): what follows the end
            # does not count.
            if states and states[-1]["phase"] != 0:
                break
            if code != 0 or not os.path.exists(d):
                sys.exit("the game exited %d without its dumps (see %s/play.log)" % (code, self.out))
            with open(d) as f:
                states.append(json.load(f))
        return states

    def keep(self, move):
        self.before_last = self.frame
        lines, self.frame = self.move_lines(self.frame, *move, cursor=self.cursor)
        self.cursor = (move[1] % COLS, move[1] // COLS)
        self.lines += lines

    def interlude(self, lines):
        """Lines played from the next frame on (their frames count from 1)."""
        last = 0
        for line in lines:
            frame, rest = line.split(" ", 1)
            self.lines.append("%d %s" % (self.frame + int(frame), rest))
            last = max(last, int(frame))
        self.frame += last + 1
        self.cursor = (COLS // 2, ROWS // 2)


def main():
    game_dir, out_dir, strategy = sys.argv[1:4]
    game = Game(game_dir, out_dir, keys=sys.argv[4:5] == ["keys"])
    interlude = None
    if len(sys.argv) > 5:
        with open(sys.argv[5]) as f:
            interlude = [line.strip() for line in f if line.strip()]
    moves = runs = 0
    state = game.try_moves([])[0]
    while state["phase"] != 3:
        if state["phase"] != 0 or state["inFlight"] is not None:
            sys.exit("after %d moves the game is in phase %d, not idle" % (moves, state["phase"]))
        if moves >= 150 or runs >= 100:
            sys.exit("no end after %d moves in %d runs" % (moves, runs))
        planned, sim = [], state
        for _ in range(Game.AHEAD):
            move = choose_move(sim, strategy)
            if move is None:
                break
            planned.append(move)
            sim = apply_move(sim, move[0], move[1])
        if not planned:
            sys.exit("no legal move on a board that is not over: %s" % state["cells"])
        runs += 1
        results = game.try_moves(planned)
        for move, after in zip(planned, results):
            # The first move was chosen on the real board; a later one only
            # counts when the board it met still allowed it as planned.
            if move is not planned[0] and not still_legal(state, move, strategy):
                break
            if after["cells"] == state["cells"] and after["score"] == state["score"]:
                sys.exit("move %d (%s) changed nothing" % (moves + 1, move))
            game.keep(move)
            moves += 1
            state = after
            if state["phase"] != 0:
                break
            if moves == 1 and interlude:
                game.interlude(interlude)
                interlude = None
                state = game.try_moves([])[0]
                break
    with open(os.path.join(out_dir, "game.drive"), "w") as f:
        f.write("\n".join(game.lines) + "\n")
    with open(os.path.join(out_dir, "game.json"), "w") as f:
        json.dump(state, f)
    print(game.frame, moves, state["score"], runs, game.before_last)


if __name__ == "__main__":
    main()
