#!/usr/bin/env python3
"""Games that go on in another process: a seeded game played N moves, left
(saved through the save button, or by closing the window, which keeps it as
the unfinished game), picked up in a new process through the continue
button and played M more moves must end exactly as the same game played
without the break: board, score, next balls, selection and the rest of the
state dump, the clock aside.

    resume.py GAME_DIR OUT_DIR MODE N M

MODE is "save" or "close". The moves are chosen from the state dumps as
play.py chooses them, one run of the game per move. Prints what it compared;
exits non-zero naming the first difference.
"""
import json
import os
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import play  # noqa: E402

CONTINUE = (400, 299)
SAVE = (650, 315)


class Runner:
    def __init__(self, game_dir, out):
        self.game_dir = os.path.abspath(game_dir)
        self.out = os.path.abspath(out)
        self.runs = 0

    def run(self, lines, name):
        """Runs a drive script; returns the dump written at its end."""
        self.runs += 1
        path = os.path.join(self.out, name + ".drive")
        dump = os.path.join(self.out, name + ".json")
        if os.path.exists(dump):
            os.remove(dump)
        with open(path, "w") as f:
            f.write("\n".join(lines) + "\n")
        env = dict(os.environ, TAVORINE_DRIVE=path)
        with open(os.path.join(self.out, name + ".log"), "w") as log:
            code = subprocess.call([os.path.join(self.game_dir, "tavorine")], env=env, cwd=self.out, stdout=log,
                                   stderr=subprocess.STDOUT, timeout=120)
        if code != 0:
            sys.exit("%s: the game exited %d (see %s.log)" % (name, code, name))
        return dump


def click(frame, xy):
    return ["%d mouse %g %g" % (frame, xy[0], xy[1]), "%d down" % (frame + 1), "%d up" % (frame + 2)]


def plan(runner, moves_wanted):
    """The moves of a seeded game from its start, each chosen on the board it
    meets; the drive lines (without a dump or quit) and the frame after them."""
    game = play.Game(runner.game_dir, runner.out)
    lines = list(game.lines)
    frame = 5
    moves = []
    for k in range(moves_wanted):
        dump = runner.run(lines + ["%d dump %s" % (frame, os.path.join(runner.out, "plan.json")), "%d quit" % (frame + 1)],
                          "plan")
        with open(dump) as f:
            state = json.load(f)
        if state["phase"] != 0:
            sys.exit("the game ended after %d moves; choose another seed" % k)
        move = play.choose_move(state, "fill")
        if move is None:
            sys.exit("no move after %d moves" % k)
        more, frame = game.move_lines(frame, *move)
        lines += more
        moves.append(move)
    return lines, frame, moves


def compared(state):
    """The dump without what a break may change: the clock."""
    return {k: v for k, v in state.items() if k != "clock"}


def main():
    game_dir, out, mode, n, m = sys.argv[1], sys.argv[2], sys.argv[3], int(sys.argv[4]), int(sys.argv[5])
    runner = Runner(game_dir, out)
    lines, frame, moves = plan(runner, n + m)

    # The first N moves' lines end where the (N+1)th move's lines begin.
    split = 5 + sum(6 + play.flight_frames(steps) for _, _, steps in moves[:n])
    first = [line for line in lines if int(line.split()[0]) <= split]
    rest = [line for line in lines if int(line.split()[0]) > split]

    whole = runner.run(lines + ["%d dump %s/whole.json" % (frame, runner.out), "%d quit" % (frame + 1)], "whole")

    saved = os.path.join(runner.out, "left.tvr")
    # The mouse off the board, so that no ball is lit under it.
    leave = ["%d mouse 790 590" % split, "%d dump %s/left.json" % (split, runner.out)]
    if mode == "save":
        leave += click(split + 1, SAVE) + ["%d choose %s" % (split + 3, saved), "%d quit" % (split + 6)]
    else:
        leave += ["%d close" % (split + 1)]
        saved = os.path.join(os.environ["XDG_STATE_HOME"], "tavorine", "unfinished.tvr")
    runner.run(first + leave, "leave")
    if not os.path.exists(saved):
        sys.exit("nothing was kept in %s" % saved)

    # The new process: continue, the chooser answered with the kept file,
    # then the rest of the moves shifted to follow.
    resume = click(2, CONTINUE) + ["4 choose %s" % saved, "5 mouse 790 590", "8 dump %s/resumed.json" % runner.out]
    shift = 8 - split
    for line in rest:
        f, cmd = line.split(" ", 1)
        resume.append("%d %s" % (int(f) + shift, cmd))
    resume += ["%d dump %s/ended.json" % (frame + shift, runner.out), "%d quit" % (frame + shift + 1)]
    runner.run(resume, "resume")

    states = {}
    for name in ("whole", "left", "resumed", "ended"):
        with open(os.path.join(runner.out, name + ".json")) as f:
            states[name] = compared(json.load(f))
    for a, b in (("left", "resumed"), ("whole", "ended")):
        if states[a] != states[b]:
            diff = [k for k in states[a] if states[a].get(k) != states[b].get(k)]
            sys.exit("%s and %s differ in %s: %s / %s" % (a, b, diff, [states[a][k] for k in diff],
                                                           [states[b].get(k) for k in diff]))
    print("%s: %d + %d moves, score %d, next %s, %d runs: the game went on as if never left" %
          (mode, n, m, states["ended"]["score"], states["ended"]["next"], runner.runs))


if __name__ == "__main__":
    main()
