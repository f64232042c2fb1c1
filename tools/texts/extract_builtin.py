#!/usr/bin/env python3
"""Pull the built-in UI texts and the language-file section layout out of the
design document (markdown) and write them as plain data files.

Run by hand when the document changes; the build never reads the document.

    extract_builtin.py DESIGN.md [OUT_DIR]

Writes into OUT_DIR (default: this script's folder):
  builtin_zh_CN.tsv  slot <TAB> text, one line per slot that has a built-in text;
                     the text escapes tab, line feed and backslash as \\t \\n \\\\
  sections.tsv       section name <TAB> line count <TAB> comma-separated slots of
                     lines 1..N, in the order the reader tests them
"""

import os
import re
import sys

FIRST_SLOT, LAST_SLOT = 5, 1281

# The document leaves a few wordings to us; these are ours.
MODEL_MARK_1 = "(A型)"  # slot 1057
MODEL_MARK_2 = "(B型)"  # slots 1052, 1059, 1067
WHOLE_TEXT = {
    583: "KORVA LED显示屏节目编辑软件 1.0版",
    584: "版权所有 (C) KORVA 开发组",
}
# "... followed by ..." lines: what follows the quoted text.
TAILS = {
    1052: MODEL_MARK_2,
    1057: MODEL_MARK_1,
    1059: MODEL_MARK_2,
    1067: MODEL_MARK_2,
}
# Where the document's "\n" and "\t" are control characters; elsewhere a
# backslash is a real one (the relative GIF path).
LINE_FEED_SLOTS = set(range(176, 185))
TAB_SLOTS = {965, 966, 967, 971, 972, 973, 974}
REAL_BACKSLASH_SLOTS = {161, 482}

ITEM = re.compile(r"^- (\d+): (.*)$")


def fail(msg):
    sys.exit("extract_builtin: " + msg)


def chapter(lines, title_pattern):
    """Lines of the chapter whose '# ' heading matches title_pattern."""
    start = None
    for i, line in enumerate(lines):
        if line.startswith("# "):
            if start is not None:
                return lines[start:i]
            if re.search(title_pattern, line):
                start = i + 1
    if start is None:
        fail("no chapter matching " + title_pattern)
    return lines[start:]


def parse_ranges(text):
    """'57-66, 73-79, 160' -> [57, ..., 66, 73, ..., 160] in the given order."""
    out = []
    text = re.sub(r"\s*\([^)]*\)", "", text)
    for part in re.split(r",\s*|\s+and\s+", text.strip().rstrip(".")):
        part = part.strip()
        if not part:
            continue
        m = re.fullmatch(r"(\d+)(?:-(\d+))?", part)
        if not m:
            fail("bad slot range %r" % part)
        a = int(m.group(1))
        b = int(m.group(2) or a)
        if b < a:
            fail("falling range %r" % part)
        out.extend(range(a, b + 1))
    return out


def quoted_texts(rest, slot):
    """Split '"a", "b" followed by ...' into (["a", "b"], tail_description)."""
    texts = []
    pos = 0
    while True:
        if pos >= len(rest) or rest[pos] != '"':
            break
        end = rest.find('"', pos + 1)
        if end < 0:
            fail("slot %d: unterminated quote" % slot)
        texts.append(rest[pos + 1:end])
        pos = end + 1
        if rest.startswith(", ", pos) and rest.startswith('"', pos + 2):
            pos += 2
            continue
        break
    return texts, rest[pos:].strip()


def unescape(slot, text):
    if "\\" not in text:
        return text
    if slot in LINE_FEED_SLOTS:
        if not text.endswith("\\n") or "\\" in text[:-2]:
            fail("slot %d: unexpected backslash" % slot)
        return text[:-2] + "\n"
    if slot in TAB_SLOTS:
        if text.count("\\t") != 1 or text.replace("\\t", "").count("\\"):
            fail("slot %d: unexpected backslash" % slot)
        return text.replace("\\t", "\t")
    if slot in REAL_BACKSLASH_SLOTS:
        return text
    fail("slot %d: backslash in a text that should have none: %r" % (slot, text))


def builtin_texts(lines):
    texts = {}
    body = chapter(lines, r"Built-in texts, slots 5 to") + chapter(lines, r"Built-in texts, slots 582 to")
    for line in body:
        m = ITEM.match(line)
        if not m:
            continue
        first = int(m.group(1))
        rest = m.group(2)
        if first in WHOLE_TEXT:
            items, tail = [WHOLE_TEXT[first]], ""
        else:
            items, tail = quoted_texts(rest, first)
            if not items:
                fail("slot %d: no quoted text in %r" % (first, line))
            last = first + len(items) - 1
            if tail and last == 581:
                # No telephone number is ours to give: the text ends with the request.
                items[-1] = items[-1].removesuffix("联系电话:")
            elif tail:
                if not tail.startswith("followed by") or last not in TAILS:
                    fail("slot %d: unexpected tail %r" % (first, tail))
                items[-1] += TAILS[last]
        if len(items) > 10:
            fail("slot %d: more than ten texts on one line" % first)
        for i, text in enumerate(items):
            slot = first + i
            if not FIRST_SLOT <= slot <= LAST_SLOT:
                fail("slot %d out of range" % slot)
            if slot in texts:
                fail("slot %d given twice" % slot)
            texts[slot] = unescape(slot, text)
    return texts


def empty_slots(lines):
    """The table chapter's own list of slots that hold no text."""
    for line in chapter(lines, r"UI text table"):
        m = re.match(r"Slots that hold no text at all: (.*?)\. ", line)
        if m:
            return set(parse_ranges(m.group(1)))
    fail("no list of empty slots")


def sections(lines):
    body = chapter(lines, r"Language files")
    out = []
    korvaview = None
    unloaded = None
    for line in body:
        m = re.match(r"^\| `(DT_[A-Z_]+)` \| (\d+) \| ([^|]+) \|", line)
        if m:
            out.append([m.group(1), int(m.group(2)), m.group(3).strip()])
        m = re.match(r"^`DT_KORVAVIEW`, lines 1 to (\d+) in order: (.*?)\. Lines", line)
        if m:
            korvaview = parse_ranges(m.group(2))
        m = re.match(r"^No section fills the slots (.*?); they keep", line)
        if m:
            unloaded = set(parse_ranges(m.group(1)))
    if korvaview is None or unloaded is None:
        fail("no DT_KORVAVIEW line list or no list of unloaded slots")
    result = []
    for name, count, slots_text in out:
        slots = korvaview if slots_text == "see below" else parse_ranges(slots_text)
        if len(slots) != count:
            fail("%s: %d lines but %d slots" % (name, count, len(slots)))
        result.append((name, count, slots))
    if len(result) != 67:
        fail("expected 67 sections, found %d" % len(result))
    # Every slot is loaded by exactly one section line or by none; DT_KORVAVIEW
    # alone fills slot 576 twice.
    loaded = [s for _, _, slots in result for s in slots]
    twice = sorted(s for s in set(loaded) if loaded.count(s) > 1)
    if twice != [576] or set(loaded) & unloaded:
        fail("section slots overlap: %s" % twice)
    if set(loaded) | unloaded != set(range(FIRST_SLOT, LAST_SLOT + 1)):
        fail("slots neither loaded nor listed as unloaded")
    return result


def escape(text):
    return text.replace("\\", "\\\\").replace("\t", "\\t").replace("\n", "\\n")


def main():
    if len(sys.argv) not in (2, 3):
        fail("usage: extract_builtin.py DESIGN.md [OUT_DIR]")
    out_dir = sys.argv[2] if len(sys.argv) == 3 else os.path.dirname(os.path.abspath(__file__))
    with open(sys.argv[1], encoding="utf-8") as f:
        lines = f.read().split("\n")

    texts = builtin_texts(lines)
    empty = empty_slots(lines)
    filled = set(texts)
    every = set(range(FIRST_SLOT, LAST_SLOT + 1))
    if filled & empty:
        fail("slots both filled and listed empty: %s" % sorted(filled & empty))
    if every - filled - empty:
        fail("slots neither filled nor listed empty: %s" % sorted(every - filled - empty))
    for slot, text in texts.items():
        try:
            text.encode("gbk")
        except UnicodeEncodeError:
            fail("slot %d not encodable in code page 936: %r" % (slot, text))

    with open(os.path.join(out_dir, "builtin_zh_CN.tsv"), "w", encoding="utf-8", newline="\n") as f:
        for slot in sorted(texts):
            f.write("%d\t%s\n" % (slot, escape(texts[slot])))

    secs = sections(lines)
    with open(os.path.join(out_dir, "sections.tsv"), "w", encoding="utf-8", newline="\n") as f:
        for name, count, slots in secs:
            f.write("%s\t%d\t%s\n" % (name, count, ",".join(map(str, slots))))

    print("%d slots with a built-in text, %d without; %d sections" % (len(filled), len(empty), len(secs)))


if __name__ == "__main__":
    main()
