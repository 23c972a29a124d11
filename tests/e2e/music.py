#!/usr/bin/env python3
"""Which of the game's music pieces ends a recording of its sound output.

    music.py MIX.wav SOUND_DIR

MIX.wav is what OpenAL Soft's wave back end mixed during a run. The loudness
envelope (10 ms windows) of the recording's last 0.6 s is matched against
every stretch of "startmenu.ogg" and "back.ogg" up to the recording's length (the
game restarts a piece from its beginning when it switches, so on a busy
machine, where the run takes longer in real time, the piece can be as far
in as the recording is long). Prints, for each
piece, the mismatch of its best stretch relative to the recording's loudness
(0 is a perfect match), and "silent" instead when the recording ends quiet.
"""
import array
import ctypes
import math
import os
import sys

HOP = 441          # 10 ms at 44100 Hz
STRIDE = 22        # tried offsets into a piece, 0.5 ms apart
TAIL = 60          # windows compared: 0.6 s
SKIP = 5           # windows at the very end left out (the device closing)
MIN_SEARCH = 8.0   # seconds of each piece searched at least


class SfInfo(ctypes.Structure):
    _fields_ = [("frames", ctypes.c_int64), ("samplerate", ctypes.c_int), ("channels", ctypes.c_int),
                ("format", ctypes.c_int), ("sections", ctypes.c_int), ("seekable", ctypes.c_int)]


def read_mono(path, seconds=None):
    """Samples of a sound file, channels averaged, and its rate (libsndfile)."""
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
    frames = info.frames if seconds is None else min(info.frames, int(seconds * info.samplerate))
    buf = (ctypes.c_float * (frames * info.channels))()
    got = sf.sf_readf_float(handle, buf, frames)
    sf.sf_close(handle)
    data = array.array("f", bytes(buf))
    ch = info.channels
    return info.samplerate, [sum(data[i * ch:(i + 1) * ch]) / ch for i in range(got)]


def energy_prefix(samples):
    prefix = [0.0]
    for v in samples:
        prefix.append(prefix[-1] + v * v)
    return prefix


def level(prefix, start):
    return math.sqrt(max(prefix[start + HOP] - prefix[start], 0.0) / HOP)


def best_mismatch(tail, piece_prefix):
    """Smallest mean level difference between the tail's windows and any
    stretch of the piece, relative to the tail's mean level."""
    mean = sum(tail) / len(tail)
    last_start = len(piece_prefix) - 1 - HOP * len(tail)
    best = float("inf")
    for offset in range(0, max(last_start, 0) + 1, STRIDE):
        total = 0.0
        for k, v in enumerate(tail):
            total += abs(v - level(piece_prefix, offset + k * HOP))
            if total >= best * mean * len(tail):
                break
        best = min(best, total / len(tail) / mean)
    return best


def main():
    mix_path, sound_dir = sys.argv[1:3]
    rate, mix = read_mono(mix_path)
    if rate != 44100:
        sys.exit("the recording runs at %d Hz, not 44100" % rate)
    mix_prefix = energy_prefix(mix)
    end = len(mix) - SKIP * HOP
    starts = [end - (TAIL - k) * HOP for k in range(TAIL)]
    if starts[0] < 0:
        sys.exit("the recording is too short: %.2f s" % (len(mix) / rate))
    tail = [level(mix_prefix, s) for s in starts]
    if sum(tail) / len(tail) < 0.01:
        print("silent")
        return
    search = max(MIN_SEARCH, len(mix) / rate + 1.0)
    for name in ("startmenu", "back"):
        piece_rate, piece = read_mono(os.path.join(sound_dir, name + ".ogg"), search)
        if piece_rate != rate:
            sys.exit("%s.ogg runs at %d Hz" % (name, piece_rate))
        print(name, "%.3f" % best_mismatch(tail, energy_prefix(piece)))


if __name__ == "__main__":
    main()
