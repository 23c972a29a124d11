#!/usr/bin/env python3
"""Holds every #include of the game's folders to the layers, lowest first.

A folder may include its own layer and the layers below it, never one above.
Only the engine and platform layer includes the system libraries that it
wraps (SDL, OpenAL, libsndfile, libzip, zlib, FreeType, fontconfig, GTK, iconv)
and the operating system's own headers (POSIX: unistd.h, fcntl.h, sys/...).

    layers.py SOURCE_DIR     checks the tree; exit 1 naming each wrong include
    layers.py --self-test    checks that a tree of wrong includes is caught
"""
import os
import re
import sys
import tempfile

# Lowest first; folders in one tuple share a layer and include each other.
LAYERS = [
    ("engine", "platform"),
    ("toolkit",),
    ("text",),
    ("audio",),
    ("board",),
    ("scores", "screens"),
    ("shell",),
]
RANK = {folder: rank for rank, group in enumerate(LAYERS) for folder in group}
# Text and audio stand side by side: neither includes the other.
APART = {("text", "audio"), ("audio", "text")}

SYSTEM = re.compile(
    r"^(SDL[^/]*\.h|AL/|sndfile\.h|zip\.h|zlib\.h|ft2build\.h|freetype/|fontconfig/|gtk/|gdk/|glib|iconv\.h"
    # The operating system: files, processes, memory, dynamic loading.
    r"|unistd\.h|fcntl\.h|sys/|dirent\.h|dlfcn\.h|poll\.h|pthread\.h|signal\.h|spawn\.h|termios\.h|pwd\.h"
    r"|grp\.h|libgen\.h|glob\.h|fnmatch\.h|sched\.h|semaphore\.h|netinet/|arpa/|netdb\.h|linux/)")
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')


def problems(root):
    found = []
    for folder in sorted(RANK):
        base = os.path.join(root, folder)
        if not os.path.isdir(base):
            continue
        for dirpath, _, names in os.walk(base):
            for name in sorted(names):
                if not name.endswith((".h", ".cpp")):
                    continue
                path = os.path.join(dirpath, name)
                where = os.path.relpath(path, root)
                with open(path, encoding="utf-8", errors="replace") as f:
                    for number, line in enumerate(f, 1):
                        m = INCLUDE.match(line)
                        if not m:
                            continue
                        kind, target = m.groups()
                        at = f"{where}:{number}: "
                        if kind == "<":
                            if SYSTEM.match(target) and RANK[folder] > 0:
                                found.append(at + f"<{target}> belongs to the engine and platform layer")
                            continue
                        top = target.split("/", 1)[0] if "/" in target else None
                        if top is None:
                            found.append(at + f'"{target}" names no folder')
                        elif top not in RANK:
                            found.append(at + f'"{target}" is in no layer')
                        elif RANK[top] > RANK[folder] or (folder, top) in APART:
                            found.append(at + f'{folder}/ may not include "{target}" (a layer above)')
    return found


def check(root):
    found = problems(root)
    for p in found:
        print(p)
    if found:
        print(f"{len(found)} include(s) against the layers")
        return 1
    print("every include follows the layers")
    return 0


def self_test():
    wrong = {
        "board/rules.cpp": '#include "screens/game_over.h"\n',
        "board/board.cpp": '#include "shell/shell.h"\n',
        "toolkit/sprite.cpp": '#include "text/gfx_font.h"\n',
        "text/font.cpp": '#include "audio/sound_bank.h"\n',
        "screens/menu.cpp": "#include <SDL.h>\n",
        "scores/table.cpp": "#include <AL/al.h>\n",
        "shell/app.cpp": "#  include <gtk/gtk.h>\n",
        "audio/bank.cpp": '#include "bank.h"\n',
        "scores/score.cpp": "#include <unistd.h>\n",
        "text/glyphs.cpp": "#include <sys/mman.h>\n",
        "board/clock.cpp": "#include <fcntl.h>\n",
        "shell/problem.cpp": "#include <dirent.h>\n",
    }
    right = {
        "engine/engine.cpp": '#include <SDL.h>\n#include "platform/files.h"\n',
        "platform/files.cpp": '#include "engine/hge.h"\n#include <zip.h>\n#include <sys/stat.h>\n',
        "engine/resources.cpp": "#include <fcntl.h>\n#include <unistd.h>\n",
        "screens/start.cpp": '#include "scores/saved_game.h"\n#include "board/board.h"\n#include <string>\n',
        "scores/saved.cpp": '#include "screens/scene.h"\n',
        "shell/shell.cpp": '#include "screens/start_menu.h"\n#include <luabind/luabind.hpp>\n',
    }
    with tempfile.TemporaryDirectory() as root:
        for files in (wrong, right):
            for name, text in files.items():
                os.makedirs(os.path.dirname(os.path.join(root, name)), exist_ok=True)
                with open(os.path.join(root, name), "w") as f:
                    f.write(text)
        found = problems(root)
    caught = {p.split(":", 1)[0] for p in found}
    missed = sorted(set(wrong) - caught)
    flagged = sorted(caught - set(wrong))
    for name in missed:
        print(f"not caught: {name}: {wrong[name].strip()}")
    for name in flagged:
        print(f"wrongly flagged: {name}: {right[name].strip()}")
    if missed or flagged or len(found) != len(wrong):
        print("\n".join(found))
        return 1
    print(f"all {len(wrong)} wrong includes caught, no right one flagged")
    return 0


if __name__ == "__main__":
    if sys.argv[1:] == ["--self-test"]:
        sys.exit(self_test())
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    sys.exit(check(sys.argv[1]))
