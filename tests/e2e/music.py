#!/usr/bin/env python3
"""Which of the game's music pieces ends a recording of its sound output.

    music.py MIX.wav SOUND_DIR

MIX.wav is what OpenAL Soft's wave back end mixed during a run. The loudness
envelope (10 ms windows) of the last 0.6 s of the recording that holds sound
throughout is matched against every stretch of "startmenu.ogg" and
"back.ogg", from their beginning as far in as the recording is long (the
game restarts a piece from its beginning when it switches, so on a busy
machine, where the run takes longer in real time, the piece can be that far
in), and round the loop when the recording is longer than the piece. A stretch with a moment of silence in it (the
device closing, or a machine too busy to keep the music fed for a moment)
is passed over for an earlier one, at most LOOKBACK seconds before the end.

Prints, for each piece, the mismatch of its best stretch relative to the
recording's loudness (0 is a perfect match), or "silent" when no stretch
near the end holds sound throughout.
"""
import array
import ctypes
import math
import os
import sys
from itertools import accumulate
from operator import add, mul

HOP = 441            # 10 ms at 44100 Hz
SUBSTEPS = 21        # offsets tried within a window, 0.5 ms apart
STRETCH = 60         # windows compared: 0.6 s
LOOKBACK = 150       # windows before the end a stretch may start: 1.5 s
STEP = 10            # windows between the stretches tried
WRAP = 2.0           # seconds of a piece's start appended, for the loop
QUIET = 0.01         # a stretch quieter than this on average is silent
GAP = 0.1            # a window below this share of the mean is a gap


class SfInfo(ctypes.Structure):
    _fields_ = [("frames", ctypes.c_int64), ("samplerate", ctypes.c_int), ("channels", ctypes.c_int),
                ("format", ctypes.c_int), ("sections", ctypes.c_int), ("seekable", ctypes.c_int)]


def read_energy(path, seconds=None):
    """Running sum of squared samples (channels averaged) and the rate; with
    `seconds`, only that much of the start is read, and when the file is
    shorter, WRAP seconds of its start are appended at the end."""
    sf = ctypes.CDLL("libsndfile.so.1")
    sf.sf_open.restype = ctypes.c_void_p
    sf.sf_open.argtypes = [ctypes.c_char_p, ctypes.c_int, ctypes.POINTER(SfInfo)]
    sf.sf_readf_float.restype = ctypes.c_int64
    sf.sf_readf_float.argtypes = [ctypes.c_void_p, ctypes.c_void_p, ctypes.c_int64]
    sf.sf_close.argtypes = [ctypes.c_void_p]
    info = SfInfo()
    handle = sf.sf_open(path.encode(), 0x10, ctypes.byref(info))  # SFM_READ
    if not handle:
        sys.exit("cannot read %s" % path)
    frames = info.frames
    if seconds is not None:
        frames = min(frames, int(seconds * info.samplerate))
    buf = (ctypes.c_float * (frames * info.channels))()
    got = sf.sf_readf_float(handle, buf, frames)
    sf.sf_close(handle)
    data = array.array("f", bytes(buf))[:got * info.channels]
    ch = info.channels
    if ch == 1:
        mono = list(data)
    else:
        mono = list(data[0::ch])
        for c in range(1, ch):
            mono = list(map(add, mono, data[c::ch]))
        mono = [v / ch for v in mono]
    if seconds is not None and seconds * info.samplerate > info.frames:
        mono += mono[:int(WRAP * info.samplerate)]
    prefix = [0.0]
    prefix += accumulate(map(mul, mono, mono))
    return info.samplerate, prefix


def level(prefix, start):
    return math.sqrt(max(prefix[start + HOP] - prefix[start], 0.0) / HOP)


def envelopes(prefix):
    """The piece's window levels, one list per sub-step offset."""
    count = (len(prefix) - 1 - HOP) // HOP
    return [[level(prefix, s * HOP // SUBSTEPS + i * HOP) for i in range(count - 1)] for s in range(SUBSTEPS)]


def best_mismatch(stretch, piece):
    """Smallest mean level difference between the stretch's windows and any
    stretch of the piece, relative to the stretch's mean level."""
    n = len(stretch)
    mean = sum(stretch) / n
    limit = float("inf")
    for env in piece:
        for i in range(len(env) - n):
            total = 0.0
            for k in range(n):
                total += abs(stretch[k] - env[i + k])
                if total >= limit:
                    break
            else:
                limit = total
    return limit / n / mean


def last_sounding_stretch(mix):
    """The latest stretch near the end whose every window holds sound."""
    windows = (len(mix) - 1) // HOP
    for back in range(0, LOOKBACK - STRETCH + 1, STEP):
        first = windows - STRETCH - back
        if first < 0:
            break
        levels = [level(mix, (first + k) * HOP) for k in range(STRETCH)]
        mean = sum(levels) / STRETCH
        if mean >= QUIET and min(levels) >= GAP * mean:
            return levels
    return None


def main():
    mix_path, sound_dir = sys.argv[1:3]
    rate, mix = read_energy(mix_path)
    if rate != 44100:
        sys.exit("the recording runs at %d Hz, not 44100" % rate)
    stretch = last_sounding_stretch(mix)
    if stretch is None:
        print("silent")
        return
    search = (len(mix) - 1) / rate + 1.0
    for name in ("startmenu", "back"):
        piece_rate, piece = read_energy(os.path.join(sound_dir, name + ".ogg"), search)
        if piece_rate != rate:
            sys.exit("%s.ogg runs at %d Hz" % (name, piece_rate))
        print(name, "%.3f" % best_mismatch(stretch, envelopes(piece)))


if __name__ == "__main__":
    main()
