#!/usr/bin/env python3
"""Write the test fixture that gives every section line its own marker text.

    make_marker_fixture.py OUT.inf OUT_expected.tsv

Line L of the S-th section (both counted from 1) carries "S<S>L<L>", followed by
the placeholders of the slot's built-in text so that the reader takes it. The
expected table lists, for every slot a section fills, the marker that must end up
in it (the later line wins where a section fills one slot twice).
"""

import os
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_language_file import HERE, read_sections, read_texts, value_line, write_file  # noqa: E402

CONVERSION = re.compile(r"%(?:%|\.?\d*[dsf])")


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    builtin = read_texts(os.path.join(HERE, "builtin_zh_CN.tsv"))
    lines = []
    expected = {}
    for s, (name, slots) in enumerate(read_sections(), 1):
        lines.append(name)
        for line, slot in enumerate(slots, 1):
            marker = "S%dL%d" % (s, line)
            convs = [c for c in CONVERSION.findall(builtin.get(slot, "")) if c != "%%"]
            if convs:
                marker += " " + "".join(convs)
            lines.append(value_line("K", marker))
            expected[slot] = marker
    lines.append("END")
    write_file(sys.argv[1], lines)
    with open(sys.argv[2], "w", encoding="utf-8", newline="\n") as f:
        for slot in sorted(expected):
            f.write("%d\t%s\n" % (slot, expected[slot]))


if __name__ == "__main__":
    main()
