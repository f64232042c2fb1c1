#!/usr/bin/env python3
"""Draws the four 16 x 16 program-tree pictures into config/images/ with ImageMagick.

    python3 tools/images/make_icons.py

xm.jpg    the project: an LED screen with red dots on a stand
jm.jpg    a program: a blue page with a play mark
clild.jpg an area or border item: a small window
photo.jpg the main-window area of a program: the window marked with a gold star
"""
import pathlib
import subprocess

OUT = pathlib.Path(__file__).resolve().parents[2] / "config" / "images"

PICTURES = {
    "xm.jpg": [
        "-fill", "#1e1e24", "-stroke", "#50586a", "-draw", "roundrectangle 0,1 15,11 2,2",
        "-stroke", "none", "-fill", "#e8302a",
        "-draw", "rectangle 3,4 4,5", "-draw", "rectangle 7,4 8,5", "-draw", "rectangle 11,4 12,5",
        "-draw", "rectangle 3,7 4,8", "-draw", "rectangle 7,7 8,8", "-draw", "rectangle 11,7 12,8",
        "-fill", "#50586a", "-draw", "rectangle 7,12 8,13", "-draw", "rectangle 4,14 11,15",
    ],
    "jm.jpg": [
        "-fill", "#2a6ec8", "-stroke", "#173f78", "-draw", "roundrectangle 1,1 14,14 3,3",
        "-stroke", "none", "-fill", "white", "-draw", "polygon 6,4 11,7.5 6,11",
    ],
    "clild.jpg": [
        "-fill", "#f4f4f0", "-stroke", "#606878", "-draw", "rectangle 1,2 14,13",
        "-stroke", "none", "-fill", "#4a8ad8", "-draw", "rectangle 2,3 13,5",
        "-fill", "#9aa4b4", "-draw", "rectangle 4,8 11,8", "-draw", "rectangle 4,10 9,10",
    ],
    "photo.jpg": [
        "-fill", "#f4f4f0", "-stroke", "#606878", "-draw", "rectangle 1,2 14,13",
        "-stroke", "none", "-fill", "#e07020", "-draw", "rectangle 2,3 13,5",
        "-fill", "#f0b020", "-stroke", "#a06a00",
        "-draw", "polygon 8,6.5 9.2,9 12,9.3 9.9,11 10.5,13.6 8,12.3 5.5,13.6 6.1,11 4,9.3 6.8,9",
    ],
}


def main():
    OUT.mkdir(parents=True, exist_ok=True)
    for name, draw in PICTURES.items():
        subprocess.run(["convert", "-size", "16x16", "xc:white", "-strokewidth", "1", *draw,
                        "-quality", "95", "-sampling-factor", "1x1", str(OUT / name)], check=True)
        print(OUT / name)


if __name__ == "__main__":
    main()
