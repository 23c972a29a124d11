#!/usr/bin/env python3
"""Several pixels of one PNG screenshot, decoded once.

    pixels.py FILE X,Y [X,Y ...]

Prints "r g b" for each point, one line each, in the order given.
"""
import struct
import sys
import zlib


def rows(path, last_row):
    data = open(path, "rb").read()
    pos, idat = 8, b""
    width = colour_type = 0
    while pos < len(data):
        n, = struct.unpack(">I", data[pos:pos + 4])
        kind, body = data[pos + 4:pos + 8], data[pos + 8:pos + 8 + n]
        if kind == b"IHDR":
            width, _, depth, colour_type, _, _, interlace = struct.unpack(">IIBBBBB", body)
            if depth != 8 or interlace:
                sys.exit("%s: only 8-bit, non-interlaced pictures" % path)
        elif kind == b"IDAT":
            idat += body
        pos += 12 + n
    bpp = {2: 3, 6: 4}[colour_type]
    raw = zlib.decompress(idat)
    stride = width * bpp
    prev = bytearray(stride)
    out = []
    for r in range(last_row + 1):
        start = r * (stride + 1)
        kind = raw[start]
        line = bytearray(raw[start + 1:start + 1 + stride])
        if kind == 1:
            for k in range(bpp, stride):
                line[k] = (line[k] + line[k - bpp]) & 255
        elif kind == 2:
            line = bytearray((a + b) & 255 for a, b in zip(line, prev))
        elif kind == 3:
            for k in range(stride):
                left = line[k - bpp] if k >= bpp else 0
                line[k] = (line[k] + ((left + prev[k]) >> 1)) & 255
        elif kind == 4:
            for k in range(stride):
                a = line[k - bpp] if k >= bpp else 0
                b = prev[k]
                c = prev[k - bpp] if k >= bpp else 0
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[k] = (line[k] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        out.append(line)
        prev = line
    return out, bpp


def main():
    path = sys.argv[1]
    points = [tuple(int(v) for v in p.split(",")) for p in sys.argv[2:]]
    decoded, bpp = rows(path, max(y for _, y in points))
    for x, y in points:
        px = decoded[y][x * bpp:x * bpp + 3]
        print(px[0], px[1], px[2])


if __name__ == "__main__":
    main()
