#!/usr/bin/env python3
"""Write a complete language file (.inf) from a table of texts.

    make_language_file.py TEXTS.tsv OUT.inf [--fallback FALLBACK.tsv]

TEXTS.tsv has one line per slot: slot number, TAB, text, with \\t \\n \\\\ standing
for tab, line feed and backslash (the format of builtin_zh_CN.tsv). A slot that
TEXTS.tsv lacks takes its text from FALLBACK.tsv (default: builtin_zh_CN.tsv beside
this script, with added_zh_CN.tsv) and is reported; a slot that neither has gets an
empty text.

The file holds every section in the order the reader tests them, one line
"IDS_<slot> = <text>" per section line (the reader ignores the key), then the keyed
section DT_SLOTS with one "IDS_<slot> = <text>" line (the key names the slot) for
every slot with a built-in or added text that no positional section holds, a blank line
between sections, code page 936, LF line ends and "END" last. A line cannot carry a
line feed, so a text's line feeds are left out.
"""

import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
KEYED_SECTION = "DT_SLOTS"


def unescape(text):
    out = []
    i = 0
    while i < len(text):
        c = text[i]
        if c == "\\" and i + 1 < len(text):
            nxt = text[i + 1]
            if nxt in "tn\\":
                out.append({"t": "\t", "n": "\n", "\\": "\\"}[nxt])
                i += 2
                continue
        out.append(c)
        i += 1
    return "".join(out)


def read_texts(path):
    texts = {}
    with open(path, encoding="utf-8") as f:
        for number, line in enumerate(f, 1):
            line = line.rstrip("\n")
            if not line:
                continue
            slot, sep, text = line.partition("\t")
            if not sep or not slot.isdigit():
                sys.exit("%s:%d: expected <slot> TAB <text>" % (path, number))
            texts[int(slot)] = unescape(text)
    return texts


def read_sections(path=os.path.join(HERE, "sections.tsv")):
    sections = []
    with open(path, encoding="utf-8") as f:
        for line in f:
            name, count, slots = line.rstrip("\n").split("\t")
            slots = [int(s) for s in slots.split(",")]
            assert len(slots) == int(count)
            sections.append((name, slots))
    return sections


def value_line(key, text):
    text = text.replace("\n", "").replace("\r", "")
    return "%s = %s" % (key, text)


def write_file(path, lines):
    data = ("\n".join(lines) + "\n").encode("gbk")
    with open(path, "wb") as f:
        f.write(data)


def main():
    args = sys.argv[1:]
    fallback_path = os.path.join(HERE, "builtin_zh_CN.tsv")
    if "--fallback" in args:
        i = args.index("--fallback")
        fallback_path = args[i + 1]
        del args[i:i + 2]
    if len(args) != 2:
        sys.exit(__doc__)
    texts = read_texts(args[0])
    fallback = read_texts(fallback_path)
    added = read_texts(os.path.join(HERE, "added_zh_CN.tsv"))
    for slot, text in added.items():
        fallback.setdefault(slot, text)

    lines = []
    fell_back = set()

    def text_of(slot):
        if slot in texts:
            return texts[slot]
        if slot in fallback:
            fell_back.add(slot)
        return fallback.get(slot, "")

    sections = read_sections()
    for name, slots in sections:
        if lines:
            lines.append("")
        lines.append(name)
        for slot in slots:
            lines.append(value_line("IDS_%04d" % slot, text_of(slot)))
    positional = {slot for _, slots in sections for slot in slots}
    builtin = read_texts(os.path.join(HERE, "builtin_zh_CN.tsv"))
    builtin.update(added)
    lines.append("")
    lines.append(KEYED_SECTION)
    for slot in sorted(set(builtin) - positional):
        lines.append(value_line("IDS_%04d" % slot, text_of(slot)))
    lines.append("END")
    try:
        write_file(args[1], lines)
    except UnicodeEncodeError as e:
        sys.exit("make_language_file: text not encodable in code page 936: %s" % e)
    if fell_back:
        print("make_language_file: %d slots from %s: %s" % (
            len(fell_back), os.path.basename(fallback_path), ",".join(map(str, sorted(fell_back)))),
            file=sys.stderr)


if __name__ == "__main__":
    main()
