#!/usr/bin/env python3
"""Writes gif/tel.gif, the animation a new animation area starts with: a telephone
ringing, 64 x 32, four frames. Our own drawing, written by this script alone.

    python3 tools/gif/make_tel_gif.py gif/tel.gif
"""
import math
import struct
import sys

W, H = 64, 32
BLACK, RED, GREEN, YELLOW = 0, 1, 2, 3
PALETTE = [(0, 0, 0), (255, 0, 0), (0, 255, 0), (255, 255, 0)]

# 5 x 7 letters.
GLYPHS = {
    "T": ["11111", "00100", "00100", "00100", "00100", "00100", "00100"],
    "E": ["11111", "10000", "10000", "11110", "10000", "10000", "11111"],
    "L": ["10000", "10000", "10000", "10000", "10000", "10000", "11111"],
}


def blank():
    return [[BLACK] * W for _ in range(H)]


def put(img, x, y, c):
    if 0 <= x < W and 0 <= y < H:
        img[y][x] = c


def handset(img, dx, dy):
    # Ear piece, grip and mouth piece of a handset lying on its back.
    for x in range(6, 22):
        for y in range(14, 17):
            put(img, x + dx, y + dy, GREEN)
    for x in range(2, 10):
        for y in range(17, 22):
            put(img, x + dx, y + dy, GREEN)
    for x in range(18, 26):
        for y in range(17, 22):
            put(img, x + dx, y + dy, GREEN)
    # Base.
    for x in range(4, 25):
        for y in range(24, 30):
            put(img, x + dx, y + dy, GREEN)


def waves(img, n):
    # Up to three arcs above the handset.
    for k in range(n):
        r = 4 + 4 * k
        for step in range(64):
            a = math.pi * (0.15 + 0.7 * step / 63)
            put(img, 14 + round(r * math.cos(a)), 12 - round(r * math.sin(a)), RED)


def text(img, word, x0, y0):
    for i, ch in enumerate(word):
        for y, row in enumerate(GLYPHS[ch]):
            for x, bit in enumerate(row):
                if bit == "1":
                    put(img, x0 + i * 7 + x, y0 + y, YELLOW)


def frames():
    out = []
    for n in range(4):
        img = blank()
        shake = (0, -1, 0, 1)[n]
        handset(img, 0, shake)
        waves(img, n)
        text(img, "TEL", 36, 12)
        out.append(img)
    return out


def lzw(pixels, min_code_size):
    clear = 1 << min_code_size
    end = clear + 1
    codes = []
    table = {(i,): i for i in range(clear)}
    next_code = end + 1
    size = min_code_size + 1
    codes.append((clear, size))
    w = ()
    for p in pixels:
        wp = w + (p,)
        if wp in table:
            w = wp
            continue
        codes.append((table[w], size))
        if next_code < 4096:
            table[wp] = next_code
            next_code += 1
            if next_code - 1 == (1 << size) and size < 12:
                size += 1
        else:
            codes.append((clear, size))
            table = {(i,): i for i in range(clear)}
            next_code = end + 1
            size = min_code_size + 1
        w = (p,)
    if w:
        codes.append((table[w], size))
    codes.append((end, size))
    bits = 0
    nbits = 0
    data = bytearray()
    for code, n in codes:
        bits |= code << nbits
        nbits += n
        while nbits >= 8:
            data.append(bits & 0xFF)
            bits >>= 8
            nbits -= 8
    if nbits:
        data.append(bits & 0xFF)
    return bytes(data)


def sub_blocks(data):
    out = bytearray()
    for i in range(0, len(data), 255):
        chunk = data[i:i + 255]
        out.append(len(chunk))
        out += chunk
    out.append(0)
    return bytes(out)


def gif(images, delay_cs=25):
    out = bytearray(b"GIF89a")
    # Logical screen with a global table of 4 colours.
    out += struct.pack("<HHBBB", W, H, 0x80 | 0x01, 0, 0)
    for r, g, b in PALETTE:
        out += bytes((r, g, b))
    # Loop for ever.
    out += b"\x21\xFF\x0BNETSCAPE2.0\x03\x01\x00\x00\x00"
    for img in images:
        out += b"\x21\xF9\x04" + struct.pack("<BHB", 0x04, delay_cs, 0) + b"\x00"
        out += b"\x2C" + struct.pack("<HHHHB", 0, 0, W, H, 0)
        out.append(2)
        out += sub_blocks(lzw([c for row in img for c in row], 2))
    out.append(0x3B)
    return bytes(out)


if __name__ == "__main__":
    path = sys.argv[1] if len(sys.argv) > 1 else "gif/tel.gif"
    with open(path, "wb") as f:
        f.write(gif(frames()))
