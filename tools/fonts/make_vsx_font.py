#!/usr/bin/python3
"""Writes vsx.ttf, the poster editor's glyph font "Vessa".

The font holds 128 simple patterns, four pages of 32. Pattern k of page p sits at the
character that the code-page-936 pair (0xB0 + p, 0xA0 + k) decodes to: the poster
editor puts those characters on its glyph buttons and in a box whose font is "Vessa".

Every pattern is drawn on an 8 by 8 grid that fills the em square: a lit cell is a
square of 128 units, the grid runs from the descender (-128) to the ascender (896),
and the advance is the full em (1024). The average character width is half the em,
as in the Chinese system faces, so that a width asked for in a logical font scales
the patterns the same way it scales Chinese text.

Page 0 is drawn below by hand; page 1 is page 0 inverted, page 2 the outline of each
page-0 pattern (its lit cells that touch an unlit cell or the edge), page 3 page 0
turned a quarter to the right.

Usage: make_vsx_font.py <output.ttf>
Needs python3-fonttools (Debian).
"""

import sys

from fontTools.fontBuilder import FontBuilder
from fontTools.pens.ttGlyphPen import TTGlyphPen

EM = 1024
CELL = 128
ASCENT = 896
DESCENT = 128
GRID = 8

# Page 0, one string of 8 rows of 8 cells per pattern, top row first ('#' lit).
PAGE0 = [
    # 0 full block
    "######## ######## ######## ######## ######## ######## ######## ########",
    # 1 upper half
    "######## ######## ######## ######## ........ ........ ........ ........",
    # 2 lower half
    "........ ........ ........ ........ ######## ######## ######## ########",
    # 3 left half
    "####.... ####.... ####.... ####.... ####.... ####.... ####.... ####....",
    # 4 right half
    "....#### ....#### ....#### ....#### ....#### ....#### ....#### ....####",
    # 5 centre square
    "........ ........ ..####.. ..####.. ..####.. ..####.. ........ ........",
    # 6 frame
    "######## #......# #......# #......# #......# #......# #......# ########",
    # 7 diamond
    "...##... ..####.. .######. ######## ######## .######. ..####.. ...##...",
    # 8 disc
    "..####.. .######. ######## ######## ######## ######## .######. ..####..",
    # 9 ring
    "..####.. .##..##. ##....## #......# #......# ##....## .##..##. ..####..",
    # 10 triangle up
    "...##... ...##... ..####.. ..####.. .######. .######. ######## ########",
    # 11 triangle down
    "######## ######## .######. .######. ..####.. ..####.. ...##... ...##...",
    # 12 triangle left
    "......## ....#### ..###### ######## ######## ..###### ....#### ......##",
    # 13 triangle right
    "##...... ####.... ######.. ######## ######## ######.. ####.... ##......",
    # 14 arrow up
    "...##... ..####.. .######. ######## ...##... ...##... ...##... ...##...",
    # 15 arrow down
    "...##... ...##... ...##... ...##... ######## .######. ..####.. ...##...",
    # 16 arrow left
    "...#.... ..##.... .###.... ######## ######## .###.... ..##.... ...#....",
    # 17 arrow right
    "....#... ....##.. ....###. ######## ######## ....###. ....##.. ....#...",
    # 18 plus
    "...##... ...##... ...##... ######## ######## ...##... ...##... ...##...",
    # 19 cross
    "##....## ###..### .######. ..####.. ..####.. .######. ###..### ##....##",
    # 20 heart
    ".##..##. ######## ######## ######## .######. ..####.. ...##... ........",
    # 21 star
    "...##... ...##... ######## .######. ..####.. .######. .##..##. ##....##",
    # 22 fine checker
    "#.#.#.#. .#.#.#.# #.#.#.#. .#.#.#.# #.#.#.#. .#.#.#.# #.#.#.#. .#.#.#.#",
    # 23 coarse checker
    "##..##.. ##..##.. ..##..## ..##..## ##..##.. ##..##.. ..##..## ..##..##",
    # 24 horizontal stripes
    "######## ........ ######## ........ ######## ........ ######## ........",
    # 25 vertical stripes
    "#.#.#.#. #.#.#.#. #.#.#.#. #.#.#.#. #.#.#.#. #.#.#.#. #.#.#.#. #.#.#.#.",
    # 26 rising diagonal stripes
    "...#...# ..#...#. .#...#.. #...#... ...#...# ..#...#. .#...#.. #...#...",
    # 27 falling diagonal stripes
    "#...#... .#...#.. ..#...#. ...#...# #...#... .#...#.. ..#...#. ...#...#",
    # 28 dots
    "........ .#..#..# ........ ........ .#..#..# ........ ........ .#..#..#",
    # 29 face
    "..####.. .#....#. #.#..#.# #......# #.#..#.# #..##..# .#....#. ..####..",
    # 30 house
    "...##... ..####.. .######. ######## .#....#. .#.##.#. .#.##.#. .######.",
    # 31 exclamation mark
    "...##... ...##... ...##... ...##... ...##... ........ ...##... ...##...",
]


def parse(text):
    rows = text.split()
    assert len(rows) == GRID and all(len(r) == GRID for r in rows), text
    return [[c == "#" for c in r] for r in rows]


def inverted(p):
    return [[not c for c in row] for row in p]


def outline(p):
    def lit(x, y):
        return 0 <= x < GRID and 0 <= y < GRID and p[y][x]

    return [[p[y][x] and not (lit(x - 1, y) and lit(x + 1, y) and lit(x, y - 1) and lit(x, y + 1))
             for x in range(GRID)] for y in range(GRID)]


def turned(p):
    # A quarter to the right: the new row y is the old column y read bottom-up.
    return [[p[GRID - 1 - x][y] for x in range(GRID)] for y in range(GRID)]


def pages():
    base = [parse(t) for t in PAGE0]
    assert len(base) == 32
    return [base, [inverted(p) for p in base], [outline(p) for p in base], [turned(p) for p in base]]


def character(page, k):
    return bytes([0xB0 + page, 0xA0 + k]).decode("gbk")


def draw(pattern):
    pen = TTGlyphPen(None)
    for y, row in enumerate(pattern):
        top = ASCENT - y * CELL
        x = 0
        while x < GRID:
            if not row[x]:
                x += 1
                continue
            start = x
            while x < GRID and row[x]:
                x += 1
            # One clockwise rectangle per run of lit cells.
            left, right, bottom = start * CELL, x * CELL, top - CELL
            pen.moveTo((left, bottom))
            pen.lineTo((left, top))
            pen.lineTo((right, top))
            pen.lineTo((right, bottom))
            pen.closePath()
    return pen.glyph()


def build(path):
    order = [".notdef", "space"]
    glyphs = {".notdef": draw(parse("######## #......# #......# #......# #......# #......# #......# ########")),
              "space": TTGlyphPen(None).glyph()}
    metrics = {".notdef": (EM, 0), "space": (EM // 2, 0)}
    cmap = {0x20: "space"}
    for p, patterns in enumerate(pages()):
        for k, pattern in enumerate(patterns):
            name = "vsx%d_%02d" % (p, k)
            order.append(name)
            glyphs[name] = draw(pattern)
            metrics[name] = (EM, 0)
            cmap[ord(character(p, k))] = name

    fb = FontBuilder(EM, isTTF=True)
    fb.setupGlyphOrder(order)
    fb.setupCharacterMap(cmap)
    fb.setupGlyf(glyphs)
    # The left side bearing is the glyph's left edge, or renderers shift the pattern.
    glyf = fb.font["glyf"]
    for name in order:
        g = glyf[name]
        metrics[name] = (metrics[name][0], g.xMin if g.numberOfContours else 0)
    fb.setupHorizontalMetrics(metrics)
    fb.setupHorizontalHeader(ascent=ASCENT, descent=-DESCENT, lineGap=0)
    fb.setupNameTable({"familyName": "Vessa", "styleName": "Regular",
                       "uniqueFontIdentifier": "Vessa Regular 1.0", "fullName": "Vessa",
                       "psName": "Vessa-Regular", "version": "Version 1.0"})
    fb.setupOS2(sTypoAscender=ASCENT, sTypoDescender=-DESCENT, sTypoLineGap=0,
                usWinAscent=ASCENT, usWinDescent=DESCENT, xAvgCharWidth=EM // 2,
                ulCodePageRange1=1 << 18)  # code page 936
    fb.setupPost()
    fb.save(path)


if __name__ == "__main__":
    if len(sys.argv) != 2:
        sys.exit("usage: make_vsx_font.py <output.ttf>")
    build(sys.argv[1])
