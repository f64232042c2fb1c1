#!/usr/bin/env python3
"""Writes the border pictures shipped in config/frame/.

Each picture is one tile of a border's top edge: its width is the tile length (and
the number of steps of a rotating border), its height the border's thickness; its
top row lies on the outer edge. The program turns it for the other three edges.

One-colour pictures are pure red on black: the program draws their red pixels in the
border colour the operator picks. Multi-colour and custom pictures use the LED
colours red, green and yellow and are drawn as they are.

Files are named 1.bmp, 2.bmp, ... in each folder: the pickers show "1" until a
picture is chosen, and switching a border on takes the second one-colour picture.

Usage: make_frames.py [config-folder]   (default: ../../config beside this script)
"""

import os
import struct
import sys

COLOURS = {
    ".": (0, 0, 0),
    "R": (255, 0, 0),
    "G": (0, 255, 0),
    "Y": (255, 255, 0),
}

# Rows from the outer edge inwards; one character per pixel.
ONE_COLOR = [
    # 1 dashes, 1 px
    ["RRRR...."],
    # 2 dashes, 2 px (the default when a border is switched on)
    ["RRRRRR..",
     "RRRRRR.."],
    # 3 dots, 2 px
    ["RR..",
     "RR.."],
    # 4 solid line, 1 px
    ["R"],
    # 5 solid line, 2 px
    ["R",
     "R"],
    # 6 double line, 3 px
    ["R",
     ".",
     "R"],
    # 7 double dashes, staggered, 3 px
    ["RRRR....",
     "........",
     "....RRRR"],
    # 8 chevrons, 3 px
    ["RR....",
     ".RR...",
     "RR...."],
    # 9 chevrons, 5 px
    ["RR......",
     ".RR.....",
     "..RR....",
     ".RR.....",
     "RR......"],
    # 10 zigzag, 3 px
    ["R...",
     ".R.R",
     "..R."],
    # 11 rails with sleepers, 4 px
    ["RRRR",
     "R...",
     "R...",
     "RRRR"],
    # 12 checks, 2 px
    ["RR..",
     "..RR"],
    # 13 wave, 4 px
    [".RR.....",
     "R..R....",
     "....R..R",
     ".....RR."],
    # 14 dash and dot, 1 px
    ["RRRRR.R.."],
    # 15 long dashes, 4 px
    ["RRRRRRRRRR......",
     "RRRRRRRRRR......",
     "RRRRRRRRRR......",
     "RRRRRRRRRR......"],
    # 16 beads, 3 px
    [".R....",
     "RRR...",
     ".R...."],
]

MULTI_COLOR = [
    # 1 red and green dashes, 2 px
    ["RRRRGGGG",
     "RRRRGGGG"],
    # 2 red, green and yellow dashes, 2 px
    ["RRRRGGGGYYYY",
     "RRRRGGGGYYYY"],
    # 3 yellow and red chevrons, 5 px
    ["YY......RR......",
     ".YY......RR.....",
     "..YY......RR....",
     ".YY......RR.....",
     "YY......RR......"],
    # 4 red and green double dashes, 3 px
    ["RRRR....",
     "........",
     "....GGGG"],
    # 5 red and green dots, 2 px
    ["RR..GG..",
     "RR..GG.."],
    # 6 barber pole, 3 px
    ["RRRGGG",
     "GRRRGG",
     "GGRRRG"],
    # 7 green rails with lamps, 3 px
    ["GGGGGG",
     "Y..R..",
     "GGGGGG"],
    # 8 yellow line over red dashes, 3 px
    ["YYYYYYYY",
     "........",
     "RRRRR..."],
    # 9 green zigzag with yellow dots, 4 px
    ["G...Y...",
     ".G.G....",
     "..G...G.",
     "Y...G.G."],
]

CUSTOM_COLOR = [
    # 1 hearts, 5 px
    [".RR.RR..",
     "RRRRRRR.",
     ".RRRRR..",
     "..RRR...",
     "...R...."],
    # 2 stars, 5 px
    ["..Y.....",
     "YYYYY...",
     ".YYY....",
     ".Y.Y....",
     "Y...Y..."],
    # 3 arrows, 5 px
    ["....G.....",
     "GGGGGG....",
     "GGGGGGG...",
     "GGGGGG....",
     "....G....."],
    # 4 bricks, 4 px
    ["YYYYYYYY",
     "RRRYRRRR",
     "RRRYRRRR",
     "YYYYYYYY"],
    # 5 string of lights, 4 px
    ["GGGGGGGG",
     ".R...Y..",
     "RRR.YYY.",
     ".R...Y.."],
    # 6 flower chain, 5 px
    ["..Y...",
     ".YRY..",
     "YRGRY.",
     ".YRY..",
     "..Y..."],
    # 7 red and yellow chequers, 4 px
    ["RRYY",
     "RRYY",
     "YYRR",
     "YYRR"],
]


def bmp_bytes(rows):
    """A 24-bit uncompressed Windows bitmap, bottom-up, rows padded to 4 bytes."""
    height = len(rows)
    width = len(rows[0])
    if any(len(r) != width for r in rows):
        raise ValueError("ragged picture: %r" % rows)
    stride = (width * 3 + 3) & ~3
    pixels = bytearray()
    for row in reversed(rows):
        line = bytearray()
        for ch in row:
            r, g, b = COLOURS[ch]
            line += bytes((b, g, r))
        line += b"\0" * (stride - len(line))
        pixels += line
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(pixels), 2835, 2835, 0, 0)
    offset = 14 + len(info)
    header = struct.pack("<2sIHHI", b"BM", offset + len(pixels), 0, 0, offset)
    return header + info + bytes(pixels)


def write_class(folder, pictures, allowed):
    os.makedirs(folder, exist_ok=True)
    for old in os.listdir(folder):
        if old.lower().endswith(".bmp"):
            os.remove(os.path.join(folder, old))
    for number, rows in enumerate(pictures, start=1):
        used = set("".join(rows))
        if not used <= allowed:
            raise ValueError("picture %d of %s uses %s" % (number, folder, used - allowed))
        with open(os.path.join(folder, "%d.bmp" % number), "wb") as f:
            f.write(bmp_bytes(rows))


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    config = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "..", "config")
    frame = os.path.join(config, "frame")
    write_class(os.path.join(frame, "one_color"), ONE_COLOR, set(".R"))
    write_class(os.path.join(frame, "muliti_color"), MULTI_COLOR, set(".RGY"))
    write_class(os.path.join(frame, "custom_color"), CUSTOM_COLOR, set(".RGY"))


if __name__ == "__main__":
    main()
