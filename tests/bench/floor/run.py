#!/usr/bin/env python3
"""The game against the floor (a bare SDL2 program drawing the same quads
with the same software renderer, loading only the pictures it draws, opening
no audio) and the tuned floor (opaque pictures in the window's pixel format,
no clear: the best a full redraw can do), in one interleaved run, as ratios
of medians, with the machine's load.

    run.py FLOOR MALLOC_COUNT_SO PICTURES_DIR GAME_DIR [OLD_GAME_DIR] [--reps N] [--no-x]

With OLD_GAME_DIR, an older build of the game is measured in the same runs
(the "before" column). CPU is user + system time of the process and all its
threads (wait4 / /proc), not wall time. Screens: the dummy video driver, and
an X server (Xvfb, 1920x1080) with an 800x600 window and fullscreen.
"""
import os
import shutil
import statistics
import struct
import subprocess
import sys
import tempfile
import time

ENV = dict(os.environ, ALSOFT_DRIVERS="null", TAVORINE_SEED="7341")
ENV.pop("TAVORINE_FAST", None)
ENV.pop("SDL_RENDER_DRIVER", None)
TICK = os.sysconf("SC_CLK_TCK")
START, SAVE, CONTINUE = "400 229", "650 315", "400 299"
# The still start menu, a still game with 30 balls, and that game with a
# ball selected (it jumps: every frame is drawn).
SCENES = ("menu", "game", "selected")
F11 = 122


def click(frame, where):
    return [f"{frame} mouse {where}", f"{frame + 1} down", f"{frame + 2} up"]


def run(argv, env, cwd):
    """Runs to the end: (cpu seconds, peak RSS MB)."""
    p = subprocess.Popen(argv, env=env, cwd=cwd, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    _, status, ru = os.wait4(p.pid, 0)
    if status != 0:
        raise SystemExit(f"{argv[0]} exited {status}")
    return ru.ru_utime + ru.ru_stime, ru.ru_maxrss / 1024


def until_ready(argv, env, cwd, ready):
    """Wall seconds from exec until `ready` exists (the first frame is presented)."""
    if os.path.exists(ready):
        os.unlink(ready)
    t0 = time.monotonic()
    p = subprocess.Popen(argv, env=env, cwd=cwd, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    while not os.path.exists(ready):
        if p.poll() is not None and not os.path.exists(ready):
            raise SystemExit(f"{argv[0]} exited {p.returncode} before its first frame")
        time.sleep(0.0005)
    wall = time.monotonic() - t0
    p.wait()
    return wall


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


class Screen:
    """Where the subjects draw: name, environment, fullscreen or not."""

    def __init__(self, name, env, fullscreen):
        self.name, self.env, self.fullscreen = name, env, fullscreen


class Game:
    def __init__(self, name, game_dir, work, save):
        self.name, self.work = name, work
        self.exe = os.path.join(os.path.abspath(game_dir), "tavorine")
        self.save = save
        self.tag = 0

    def scene(self, scene, screen):
        """Drive lines reaching the scene, and the frame it is steady from."""
        lines = [f"1 key {F11} down", f"2 key {F11} up"] if screen.fullscreen else []
        if scene == "menu":
            return lines, 5
        lines += click(2, CONTINUE) + [f"4 choose {self.save}"]
        if scene == "selected":  # a jumping ball: every frame changes
            lines += click(20, "77.5 95")
        return lines, 40

    def script(self, lines):
        self.tag += 1
        path = os.path.join(self.work, f"{self.name}-{self.tag}.drive")
        with open(path, "w") as f:
            f.write("\n".join(sorted(lines, key=lambda l: int(l.split()[0]))) + "\n")
        return path

    def drive(self, scene, screen, frames, fast, env_extra=None):
        lines, start = self.scene(scene, screen)
        env = dict(screen.env, TAVORINE_DRIVE=self.script(lines + [f"{start + frames} quit"]))
        if fast:
            env["TAVORINE_FAST"] = "1"
        env.update(env_extra or {})
        return [self.exe], env

    def first_frame(self, screen, ready):
        return [self.exe], dict(screen.env, TAVORINE_DRIVE=self.script([f"0 dump {ready}", "1 quit"]))


class Floor:
    def __init__(self, name, exe, pictures, quads, tuned):
        self.name, self.exe, self.pictures, self.quads = name, exe, pictures, quads
        self.flags = ["tuned"] if tuned else []

    def argv(self, scene, screen, frames, fps, extra=()):
        return ([self.exe, self.quads[scene], self.pictures, str(frames), str(fps)] + self.flags +
                (["fullscreen"] if screen.fullscreen else []) + list(extra))

    def drive(self, scene, screen, frames, fast, env_extra=None):
        start = 5 if scene == "menu" else 40
        return self.argv(scene, screen, start + frames, 0 if fast else 60), dict(screen.env, **(env_extra or {}))

    def first_frame(self, screen, ready):
        return self.argv("menu", screen, 1, 0, [f"ready={ready}"]), dict(screen.env)


def make_save(game, work):
    """A saved game with 30 balls, made from a new game the real binary saved."""
    drive = os.path.join(work, "save.drive")
    base = os.path.join(work, "new")
    with open(drive, "w") as f:
        f.write("\n".join(click(2, START) + click(8, SAVE) + [f"10 choose {base}", "12 quit"]) + "\n")
    subprocess.run([game.exe], env=dict(ENV, SDL_VIDEODRIVER="dummy", TAVORINE_DRIVE=drive, TAVORINE_FAST="1"),
                   cwd=work, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    b = bytearray(open(base + ".tvr", "rb").read())
    for i in range(100):  # cells: x, y (float), state, colour (int)
        struct.pack_into("<ii", b, 12 + 16 * i + 8, 0, 0)
    for n in range(30):
        i = (n * 37) % 100
        struct.pack_into("<ii", b, 12 + 16 * i + 8, 0, 1 + (n * 3) % 7)
    path = os.path.join(work, "balls30.tvr")
    open(path, "wb").write(bytes(b))
    return path


def record_quads(game, screen, work):
    quads = {}
    for scene in SCENES:
        path = os.path.join(work, f"{scene}.quads")
        argv, env = game.drive(scene, screen, 10, True, {"TAVORINE_QUADS": path})
        run(argv, env, work)
        quads[scene] = path
    return quads


def start_x():
    """An X server of 1920x1080 for the run: (process, display)."""
    r, w = os.pipe()
    p = subprocess.Popen(["Xvfb", "-displayfd", str(w), "-screen", "0", "1920x1080x24", "-nolisten", "tcp"],
                         pass_fds=(w,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(w)
    number = b""
    while not number.endswith(b"\n"):
        chunk = os.read(r, 16)
        if not chunk:
            raise SystemExit("Xvfb did not start")
        number += chunk
    os.close(r)
    return p, ":" + number.decode().strip()


def load():
    return " ".join(open("/proc/loadavg").read().split()[:3])


def main():
    args = list(sys.argv[1:])
    reps = 5
    if "--reps" in args:
        i = args.index("--reps")
        reps = int(args[i + 1])
        del args[i:i + 2]
    with_x = "--no-x" not in args
    args = [a for a in args if a != "--no-x"]
    floor_exe, counter, pictures, game_dir = args[:4]
    old_dir = args[4] if len(args) > 4 else None
    work = tempfile.mkdtemp(prefix="tavorine-floor-")
    # The player's folders are scratch folders: a run neither reads an
    # unfinished game or settings of the player's (the scenes would not be
    # the ones measured) nor leaves one.
    for var, sub in (("XDG_CONFIG_HOME", "config"), ("XDG_DATA_HOME", "data"), ("XDG_STATE_HOME", "state")):
        ENV[var] = os.path.join(work, sub)
    loads = [load()]
    dummy = Screen("dummy", dict(ENV, SDL_VIDEODRIVER="dummy"), False)
    screens = [dummy]
    xserver = None
    if with_x:
        xserver, display = start_x()
        xenv = dict(ENV, SDL_VIDEODRIVER="x11", DISPLAY=display)
        screens += [Screen("X 800x600", xenv, False), Screen("X 1920x1080", xenv, True)]
    try:
        game = Game("game", game_dir, work, None)
        game.save = make_save(game, work)
        subjects = [game]
        if old_dir:
            subjects.append(Game("before", old_dir, work, game.save))
        quads = record_quads(game, dummy, work)
        floor, tuned = (Floor("floor", os.path.abspath(floor_exe), os.path.abspath(pictures), quads, False),
                        Floor("tuned", os.path.abspath(floor_exe), os.path.abspath(pictures), quads, True))
        subjects += [floor, tuned]
        results = {s.name: {} for s in subjects}

        def add(s, key, value):
            results[s.name].setdefault(key, []).append(value)

        short, long_ = 60, 360
        for rep in range(reps):
            order = subjects if rep % 2 == 0 else list(reversed(subjects))
            for screen in screens:
                # The game always opens in a window: its first frame is only
                # compared with the floor's in a window too.
                for s in order if not screen.fullscreen else []:
                    ready = os.path.join(work, f"ready-{s.name}")
                    argv, env = s.first_frame(screen, ready)
                    add(s, f"exec to first frame, {screen.name} (ms)", 1000 * until_ready(argv, env, work, ready))
                for scene in SCENES:
                    for s in order:
                        cpu = {}
                        allocs = {}
                        for frames in (short, long_):
                            count_file = os.path.join(work, f"count-{s.name}")
                            argv, env = s.drive(scene, screen, frames, True,
                                                {"LD_PRELOAD": os.path.abspath(counter),
                                                 "MALLOC_COUNT_FILE": count_file})
                            cpu[frames], rss = run(argv, env, work)
                            allocs[frames] = [int(n) for n in open(count_file).read().split()]
                            if scene == "game" and frames == long_:
                                add(s, f"peak RSS, game, {screen.name} (MB)", rss)
                        add(s, f"frame CPU, {scene}, {screen.name} (ms)", (cpu[long_] - cpu[short]) / (long_ - short) * 1000)
                        if screen is dummy:
                            for i, which in enumerate(("main thread", "all threads")):
                                add(s, f"allocations per frame, {scene}, {which}",
                                    (allocs[long_][i] - allocs[short][i]) / (long_ - short))
                    for s in order if scene != "selected" and screen is dummy else []:
                        argv, env = s.drive(scene, screen, 100000, False)
                        add(s, f"idle CPU at 60 fps, {scene} (% core)", 100 * idle(argv, env, work))
            loads.append(load())
            print(f"rep {rep + 1}/{reps} done, load {loads[-1]}", file=sys.stderr)
    finally:
        if xserver:
            xserver.kill()
            xserver.wait()

    keys = list(results["game"].keys())
    names = [s.name for s in subjects]
    print(f"load average (1, 5, 15 min) at the start and after each rep: {' | '.join(loads)}; {os.cpu_count()} cores")
    head = f"{'median of ' + str(reps):<46}" + "".join(f"{n:>9}" for n in names)
    head += f"{'game/floor':>11}{'game/tuned':>11}" + (f"{'before/floor':>13}" if old_dir else "")
    print(head)
    for k in keys:
        med = {n: statistics.median(results[n][k]) for n in names}
        row = f"{k:<46}" + "".join(f"{med[n]:>9.2f}" for n in names)

        def ratio(a, b):
            return f"{a / b:.2f}x" if b else ("0 = 0" if a == 0 else "inf")
        row += f"{ratio(med['game'], med['floor']):>11}{ratio(med['game'], med['tuned']):>11}"
        if old_dir:
            row += f"{ratio(med['before'], med['floor']):>13}"
        print(row)
    shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
