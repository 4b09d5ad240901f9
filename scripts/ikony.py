#!/usr/bin/env python3
"""Draws the app's icons (static/ikona-*.png): the barbell of favicon.svg,
white on the blue of the header, as PNG with nothing but the standard library.

  scripts/ikony.py [DIR]        (default: static)

ikona-192.png and ikona-512.png have the favicon's rounded corners;
ikona-maskowalna-512.png fills the whole square and keeps the barbell inside
the middle three quarters (its corners within the circle of 80 % that every
launcher's mask leaves whole).
"""
import os
import struct
import sys
import zlib

BLUE = (0x1D, 0x4E, 0xD8)
WHITE = (0xFF, 0xFF, 0xFF)
# The favicon's shapes on its 32 x 32 grid: x, y, width, height, corner radius.
BARBELL = [(4, 15, 24, 2, 0), (6, 9, 3, 14, 1), (23, 9, 3, 14, 1), (10, 11, 2, 10, 1), (20, 11, 2, 10, 1)]


def inside(px, py, x, y, w, h, r):
    """Whether the point lies in the rounded rectangle (all in one unit)."""
    if px < x or px > x + w or py < y or py > y + h:
        return False
    cx = min(max(px, x + r), x + w - r)
    cy = min(max(py, y + r), y + h - r)
    return (px - cx) ** 2 + (py - cy) ** 2 <= r * r


def draw(size, maskable):
    # The barbell's grid square: the whole icon, or its middle 60 % when masked.
    scale = size / 32 * (0.75 if maskable else 1)
    offset = size * 0.125 if maskable else 0
    ss = 4  # samples per pixel side, for smooth edges
    rows = []
    for j in range(size):
        row = bytearray([0])  # filter: none
        for i in range(size):
            bg = fg = 0
            for sj in range(ss):
                for si in range(ss):
                    px, py = i + (si + 0.5) / ss, j + (sj + 0.5) / ss
                    if maskable or inside(px, py, 0, 0, size, size, size * 6 / 32):
                        bg += 1
                        gx, gy = (px - offset) / scale, (py - offset) / scale
                        if any(inside(gx, gy, *s) for s in BARBELL):
                            fg += 1
            n = ss * ss
            a = bg / n
            t = fg / bg if bg else 0
            rgb = [round(BLUE[k] * (1 - t) + WHITE[k] * t) for k in range(3)]
            row += bytes(rgb + [round(a * 255)])
        rows.append(bytes(row))
    return png(size, b"".join(rows))


def png(size, raw):
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    ihdr = struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)  # 8-bit RGBA
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", ihdr) + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "static")
    for name, size, maskable in [("ikona-192.png", 192, False), ("ikona-512.png", 512, False),
                                 ("ikona-maskowalna-512.png", 512, True)]:
        with open(os.path.join(out, name), "wb") as f:
            f.write(draw(size, maskable))


if __name__ == "__main__":
    main()
