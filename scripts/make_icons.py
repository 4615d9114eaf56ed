#!/usr/bin/env python3
"""Regenerates packaging/icons/SIZE.png, the desktop icon: the player's blue capsule on green ground
under a sky, with a cannonball flying at it. Plain Python (zlib), no image tools needed. The results
are committed; run this only to change them."""
import math
import os
import struct
import zlib

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "packaging", "icons")
SIZES = [16, 32, 48, 64, 128, 256]
SAMPLES = 4  # per axis, for smooth edges


def inside_rounded_square(x, y, r):
    cx = min(max(x, r), 1 - r)
    cy = min(max(y, r), 1 - r)
    return (x - cx) ** 2 + (y - cy) ** 2 <= r * r


def inside_capsule(x, y, cx, top, bottom, radius):
    cy = min(max(y, top), bottom)
    return (x - cx) ** 2 + (y - cy) ** 2 <= radius * radius


def colour(x, y):
    """RGBA of the point (x, y), both 0..1 from the top left."""
    if not inside_rounded_square(x, y, 0.18):
        return (0, 0, 0, 0)
    if (x - 0.73) ** 2 + (y - 0.33) ** 2 <= 0.11 ** 2:  # the cannonball, lit from the top left
        shade = 0.55 + 0.45 * max(0.0, 1 - math.hypot(x - 0.70, y - 0.30) / 0.12)
        return (int(230 * shade), int(60 * shade), int(50 * shade), 255)
    if inside_capsule(x, y, 0.38, 0.42, 0.64, 0.13):  # the player
        shade = 0.7 + 0.3 * max(0.0, 1 - abs(x - 0.34) / 0.13)
        return (int(50 * shade), int(115 * shade), int(240 * shade), 255)
    if y > 0.74:  # the ground
        return (92, 158, 77, 255)
    t = y / 0.74  # the sky, darker at the top
    return (int(80 + 140 * t), int(140 + 80 * t), int(235 + 15 * t), 255)


def png(width, height, rows):
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xffffffff)
    raw = b"".join(b"\0" + bytes(row) for row in rows)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def icon(size):
    rows = []
    for py in range(size):
        row = []
        for px in range(size):
            acc = [0, 0, 0, 0]
            for sy in range(SAMPLES):
                for sx in range(SAMPLES):
                    c = colour((px + (sx + 0.5) / SAMPLES) / size, (py + (sy + 0.5) / SAMPLES) / size)
                    for i in range(3):
                        acc[i] += c[i] * c[3]
                    acc[3] += c[3]
            n = SAMPLES * SAMPLES
            alpha = acc[3] / n
            row += [int(acc[i] / acc[3]) if acc[3] else 0 for i in range(3)] + [int(alpha)]
        rows.append(row)
    return png(size, size, rows)


def main():
    os.makedirs(OUT, exist_ok=True)
    for size in SIZES:
        with open(os.path.join(OUT, "%d.png" % size), "wb") as f:
            f.write(icon(size))


if __name__ == "__main__":
    main()
