#!/usr/bin/env python3
"""The game against the floor (a bare SDL2 program drawing the same quads
with the same renderer), in one interleaved run, as ratios of medians.

    run.py FLOOR MALLOC_COUNT_SO PICTURES_DIR GAME_DIR [OLD_GAME_DIR] [--reps N]

With OLD_GAME_DIR, an older build of the game is measured in the same runs
(the "before" column). CPU is user + system time of the process and all its
threads (wait4 / /proc), not wall time; headless (dummy video, null audio).
"""
import os
import shutil
import statistics
import struct
import subprocess
import sys
import tempfile
import time

ENV = dict(os.environ, SDL_VIDEODRIVER="dummy", ALSOFT_DRIVERS="null", TAVORINE_SEED="7341")
ENV.pop("TAVORINE_FAST", None)
TICK = os.sysconf("SC_CLK_TCK")
START, SAVE, CONTINUE = "400 229", "650 315", "400 299"
# The still start menu, a still game with 30 balls, and that game with a
# ball selected (it jumps: every frame is drawn).
SCENES = ("menu", "game", "selected")


def click(frame, where):
    return [f"{frame} mouse {where}", f"{frame + 1} down", f"{frame + 2} up"]


def run(argv, env, cwd, timeout=300):
    """Runs to the end: (cpu seconds, peak RSS MB, wall seconds)."""
    t0 = time.monotonic()
    p = subprocess.Popen(argv, env=env, cwd=cwd, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    _, status, ru = os.wait4(p.pid, 0)
    wall = time.monotonic() - t0
    if status != 0:
        raise SystemExit(f"{argv[0]} exited {status}")
    return ru.ru_utime + ru.ru_stime, ru.ru_maxrss / 1024, wall


def cpu_of(pid):
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / TICK


def idle(argv, env, cwd, settle=2.0, span=4.0):
    """Fraction of a core over `span` seconds once settled, at the frame cap."""
    p = subprocess.Popen(argv, env=env, cwd=cwd, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    time.sleep(settle)
    c0, t0 = cpu_of(p.pid), time.monotonic()
    time.sleep(span)
    c1, t1 = cpu_of(p.pid), time.monotonic()
    p.kill()
    p.wait()
    return (c1 - c0) / (t1 - t0)


class Subject:
    def __init__(self, name, work):
        self.name, self.work = name, work

    def scene_lines(self, scene):
        return self.lines[scene]


class Game(Subject):
    def __init__(self, name, game_dir, work, save):
        super().__init__(name, work)
        self.exe = os.path.join(os.path.abspath(game_dir), "tavorine")
        self.save = save
        self.tag = 0

    def scene(self, scene):
        """Drive lines reaching the scene, and the frame it is steady from."""
        if scene == "menu":
            return [], 5
        lines = click(2, CONTINUE) + [f"4 choose {self.save}"]
        if scene == "selected":  # a jumping ball: every frame changes
            lines += click(20, "77.5 95")
        return lines, 40

    def drive(self, scene, frames, fast, env_extra=None):
        lines, start = self.scene(scene)
        self.tag += 1
        path = os.path.join(self.work, f"{self.name}-{self.tag}.drive")
        with open(path, "w") as f:
            f.write("\n".join(lines + [f"{start + frames} quit"]) + "\n")
        env = dict(ENV, TAVORINE_DRIVE=path)
        if fast:
            env["TAVORINE_FAST"] = "1"
        env.update(env_extra or {})
        return [self.exe], env, start

    def first_frame(self):
        path = os.path.join(self.work, f"{self.name}-first.drive")
        with open(path, "w") as f:
            f.write("0 quit\n")
        return [self.exe], dict(ENV, TAVORINE_DRIVE=path)


class Floor(Subject):
    def __init__(self, exe, pictures, work, quads):
        super().__init__("floor", work)
        self.exe, self.pictures, self.quads = exe, pictures, quads

    def drive(self, scene, frames, fast, env_extra=None):
        start = 5 if scene == "menu" else 40
        return ([self.exe, self.quads[scene], self.pictures, str(start + frames), "0" if fast else "60"],
                dict(ENV, **(env_extra or {})), start)

    def first_frame(self):
        return [self.exe, self.quads["menu"], self.pictures, "1", "0"], dict(ENV)


def make_save(game, work):
    """A saved game with 30 balls, made from a new game the real binary saved."""
    drive = os.path.join(work, "save.drive")
    base = os.path.join(work, "new")
    with open(drive, "w") as f:
        f.write("\n".join(click(2, START) + click(8, SAVE) + [f"10 choose {base}", "12 quit"]) + "\n")
    subprocess.run([game.exe], env=dict(ENV, TAVORINE_DRIVE=drive, TAVORINE_FAST="1"), cwd=work,
                   check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    b = bytearray(open(base + ".tvr", "rb").read())
    for i in range(100):  # cells: x, y (float), state, colour (int)
        struct.pack_into("<ii", b, 12 + 16 * i + 8, 0, 0)
    for n in range(30):
        i = (n * 37) % 100
        struct.pack_into("<ii", b, 12 + 16 * i + 8, 0, 1 + (n * 3) % 7)
    path = os.path.join(work, "balls30.tvr")
    open(path, "wb").write(bytes(b))
    return path


def record_quads(game, work):
    quads = {}
    for scene in SCENES:
        path = os.path.join(work, f"{scene}.quads")
        argv, env, _ = game.drive(scene, 10, True, {"TAVORINE_QUADS": path})
        run(argv, env, work)
        quads[scene] = path
    return quads


def main():
    args = [a for a in sys.argv[1:]]
    reps = 5
    if "--reps" in args:
        i = args.index("--reps")
        reps = int(args[i + 1])
        del args[i:i + 2]
    floor_exe, counter, pictures, game_dir = args[:4]
    old_dir = args[4] if len(args) > 4 else None
    work = tempfile.mkdtemp(prefix="tavorine-floor-")
    game = Game("game", game_dir, work, None)
    game.save = make_save(game, work)
    subjects = [game]
    if old_dir:
        subjects.append(Game("before", old_dir, work, game.save))
    floor = Floor(os.path.abspath(floor_exe), os.path.abspath(pictures), work, record_quads(game, work))
    subjects.append(floor)

    short, long_ = 60, 360
    results = {s.name: {} for s in subjects}

    def add(s, key, value):
        results[s.name].setdefault(key, []).append(value)

    for rep in range(reps):
        order = subjects if rep % 2 == 0 else list(reversed(subjects))
        for scene in SCENES:
            for s in order:
                cpu = {}
                allocs = {}
                for frames in (short, long_):
                    count_file = os.path.join(work, f"count-{s.name}")
                    argv, env, _ = s.drive(scene, frames, True,
                                           {"LD_PRELOAD": os.path.abspath(counter), "MALLOC_COUNT_FILE": count_file})
                    cpu[frames], rss, _ = run(argv, env, work)
                    allocs[frames] = int(open(count_file).read())
                    if scene == "game" and frames == long_:
                        add(s, "peak RSS, game (MB)", rss)
                add(s, f"frame CPU, {scene} (ms)", (cpu[long_] - cpu[short]) / (long_ - short) * 1000)
                add(s, f"allocations per frame, {scene}", (allocs[long_] - allocs[short]) / (long_ - short))
            for s in order if scene != "selected" else []:
                argv, env, _ = s.drive(scene, 100000, False)
                add(s, f"idle CPU at 60 fps, {scene} (% core)", 100 * idle(argv, env, work))
        for s in order:
            argv, env = s.first_frame()
            cpu, _, wall = run(argv, env, work)
            add(s, "exec to first frame, wall (ms)", wall * 1000)
            add(s, "exec to first frame, CPU (ms)", cpu * 1000)
        print(f"rep {rep + 1}/{reps} done", file=sys.stderr)

    keys = list(results["game"].keys())
    names = [s.name for s in subjects]
    head = f"{'median of ' + str(reps):<38}" + "".join(f"{n:>10}" for n in names)
    head += f"{'game/floor':>12}" + (f"{'before/floor':>14}" if old_dir else "")
    print(head)
    for k in keys:
        med = {n: statistics.median(results[n][k]) for n in names}
        row = f"{k:<38}" + "".join(f"{med[n]:>10.2f}" for n in names)

        def ratio(a, b):
            return f"{a / b:.2f}x" if b else ("0 = 0" if a == 0 else "inf")
        row += f"{ratio(med['game'], med['floor']):>12}"
        if old_dir:
            row += f"{ratio(med['before'], med['floor']):>14}"
        print(row)
    shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
