#!/usr/bin/env python3
"""Make zh_TW.tsv, the Traditional Chinese texts, from builtin_zh_CN.tsv.

A one-time generation step, not part of the build. Needs the opencc command
(Debian package "opencc"); converts with the Taiwan phrase profile, then applies
the corrections below, found by reading the converted texts.

    make_zh_tw.py [builtin_zh_CN.tsv] [zh_TW.tsv]
"""

import os
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))

# Face names are looked up in the font alias table, which knows the Simplified
# names: a font-name slot keeps its text.
KEEP_AS_IS = {"宋体"}

# Phrase fixes after opencc, applied in order to every converted text.
PHRASE_FIXES = [
    ("影象", "影像"),          # picture, not "image" in the optics sense
    ("引數", "參數"),          # parameters of a screen, not function arguments
    ("型別", "類型"),          # kind, not a programming type
    ("控制元件", "控制項"),
    ("下劃線", "底線"),
    ("重新整理頻率", "更新頻率"),
    ("控制卡程序", "控制卡程式"),
    ("單元格", "儲存格"),
    ("時間效驗", "時間校驗"),
    ("幫助文件", "說明文件"),
    ("幫助(&H)", "說明(&H)"),
    ("畫卷開啟", "畫卷展開"),
]

# Texts whose spacing split a phrase, so opencc took the characters one by one.
WHOLE_FIXES = {
    "復  制": "複  製",
    "粘  貼": "貼  上",
    "剪　切": "剪　下",
    "表     盤(&B)": "錶     盤(&B)",
}


def read_tsv(path):
    rows = []
    with open(path, encoding="utf-8") as f:
        for line in f:
            line = line.rstrip("\n")
            if line:
                slot, text = line.split("\t", 1)
                rows.append((int(slot), text))
    return rows


def main():
    src = sys.argv[1] if len(sys.argv) > 1 else os.path.join(HERE, "builtin_zh_CN.tsv")
    dst = sys.argv[2] if len(sys.argv) > 2 else os.path.join(HERE, "zh_TW.tsv")
    rows = read_tsv(src)
    # One text per line; escaped control characters keep each text on its line.
    joined = "\n".join(text for _, text in rows) + "\n"
    converted = subprocess.run(["opencc", "-c", "s2twp.json"], input=joined.encode("utf-8"),
                               stdout=subprocess.PIPE, check=True).stdout.decode("utf-8").split("\n")
    if len(converted) != len(rows) + 1:
        sys.exit("make_zh_tw: opencc changed the line count")

    out = []
    for (slot, text), tw in zip(rows, converted):
        if text in KEEP_AS_IS:
            tw = text
        else:
            for old, new in PHRASE_FIXES:
                tw = tw.replace(old, new)
            tw = WHOLE_FIXES.get(tw, tw)
        try:
            tw.replace("\\t", "\t").encode("gbk")
        except UnicodeEncodeError:
            sys.exit("make_zh_tw: slot %d not encodable in code page 936: %r" % (slot, tw))
        out.append((slot, tw))

    with open(dst, "w", encoding="utf-8", newline="\n") as f:
        for slot, tw in out:
            f.write("%d\t%s\n" % (slot, tw))


if __name__ == "__main__":
    main()
