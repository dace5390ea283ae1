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


# The title's letters, five by seven, a row a string ("#" set).
LETTERS = {
    "Q": [".###.", "#...#", "#...#", "#...#", "#.#.#", "#..#.", ".##.#"],
    "U": ["#...#", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."],
    "E": ["#####", "#....", "#....", "####.", "#....", "#....", "#####"],
    "L": ["#....", "#....", "#....", "#....", "#....", "#....", "#####"],
    "M": ["#...#", "##.##", "#.#.#", "#.#.#", "#...#", "#...#", "#...#"],
    "A": [".###.", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"],
    "R": ["####.", "#...#", "#...#", "####.", "#.#..", "#..#.", "#...#"],
    "C": [".###.", "#...#", "#....", "#....", "#....", "#...#", ".###."],
    "H": ["#...#", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"],
}
TITLE = "QUELMARCH"
TITLE_SCALE = 2  # picture pixels per letter pixel


def title_pixel(x, y):
    border, gold, ink = (120, 60, 20, 255), (230, 180, 60, 255), (70, 30, 10, 255)
    if not (4 <= x < 124 and 4 <= y < 28):
        return border
    # Letters six font pixels apart, centred on the bar.
    width = (len(TITLE) * 6 - 1) * TITLE_SCALE
    left, top = (128 - width) // 2, (32 - 7 * TITLE_SCALE) // 2
    fx, fy = (x - left) // TITLE_SCALE, (y - top) // TITLE_SCALE
    if x < left or y < top or fy >= 7:
        return gold
    index, column = divmod(fx, 6)
    if index < len(TITLE) and column < 5 and LETTERS[TITLE[index]][fy][column] == "#":
        return ink
    return gold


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
    # The title: the game's name in dark letters on a gold bar, framed in brown.
    png(os.path.join(out, "Title.png"), 128, 32, title_pixel)


if __name__ == "__main__":
    main()
