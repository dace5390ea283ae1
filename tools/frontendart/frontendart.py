#!/usr/bin/env python3
"""Draws the front end's pictures: the screen backdrop, the box frame, the parchment, the
button in its four states, the text entry box, its caret and the title. Small PNG files that
the asset library stretches to their size on screen. Usage: frontendart.py OUTPUT_FOLDER"""
import os
import struct
import sys
import zlib


def png(path, width, height, pixel):
    rows = b""
    for y in range(height):
        rows += b"\0" + b"".join(bytes(pixel(x, y)) for x in range(width))
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
    with open(path, "wb") as out:
        out.write(b"\x89PNG\r\n\x1a\n")
        out.write(chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)))
        out.write(chunk(b"IDAT", zlib.compress(rows)))
        out.write(chunk(b"IEND", b""))


def framed(fill, edge, width, height, border=2):
    def pixel(x, y):
        inside = border <= x < width - border and border <= y < height - border
        return fill if inside else edge
    return pixel


# Every picture is a power of two wide and high: the texture loader stretches any other size
# up to one, and the assets' source rectangles would then cut off the right and lower edges.
def main():
    out = sys.argv[1] if len(sys.argv) > 1 else "."
    os.makedirs(out, exist_ok=True)
    # A dusk gradient behind the main menu.
    png(os.path.join(out, "Backdrop.png"), 64, 64,
        lambda x, y: (20 + y * 3 // 4, 16 + y * 3 // 8, 40 + y * 3 // 2, 255))
    png(os.path.join(out, "Box.png"), 64, 32, framed((52, 40, 28, 245), (190, 150, 80, 255), 64, 32))
    png(os.path.join(out, "Parchment.png"), 32, 32,
        lambda x, y: (222 - (x * 7 + y * 3) % 12, 200 - (x * 5 + y * 11) % 10, 150, 255))
    states = {"Active": (120, 40, 30), "Highlight": (170, 70, 40), "Pressed": (90, 25, 20), "Grayed": (80, 80, 80)}
    for name, fill in states.items():
        png(os.path.join(out, "Button%s.png" % name), 32, 8, framed(fill + (255,), (220, 180, 90, 255), 32, 8, 1))
    png(os.path.join(out, "EditBox.png"), 32, 4, framed((15, 12, 10, 255), (190, 150, 80, 255), 32, 4, 1))
    png(os.path.join(out, "Caret.png"), 1, 4, lambda x, y: (255, 230, 120, 255))
    # The title: a gold bar with a darker band.
    png(os.path.join(out, "Title.png"), 64, 16,
        lambda x, y: (230, 180, 60, 255) if 4 <= y < 12 and 4 <= x < 60 else (120, 60, 20, 255))


if __name__ == "__main__":
    main()
