#!/usr/bin/env python3
"""Writes char_width_table.h, the columns that terminals give characters,
from the Unicode data that Debian's unicode-data package ships:

    python3 dialogue/lineeditor/make_width_table.py /usr/share/unicode > dialogue/lineeditor/char_width_table.h

Two columns: East Asian Wide (W) and Fullwidth (F) characters, and the
circled numbers U+3248 to U+324F and the Yijing hexagrams U+4DC0 to U+4DFF,
which stand among wide characters and are drawn as wide.
No column: the marks that combine with the character before (Mn, Me), the
format characters (Cf) but the soft hyphen and the prepended concatenation
marks, which show, and the Hangul medial vowels and final consonants
(U+1160 to U+11FF, U+D7B0 to U+D7FF), which join the syllable before.
One column: the rest. These are the C library's rules (glibc's wcwidth).
"""
import os
import sys


def ranges(code_points):
    """Sorted, merged [first, last] ranges of a set of code points."""
    result = []
    for code in sorted(code_points):
        if result and result[-1][1] == code - 1:
            result[-1][1] = code
        else:
            result.append([code, code])
    return result


def read_fields(path):
    with open(path, encoding="utf-8") as lines:
        for line in lines:
            line = line.split("#", 1)[0].strip()
            if line:
                yield [field.strip() for field in line.split(";")]


def code_range(text):
    first, _, last = text.partition("..")
    return range(int(first, 16), int(last or first, 16) + 1)


def main(folder):
    categories = {}
    start = None
    for fields in read_fields(os.path.join(folder, "UnicodeData.txt")):
        code, name, category = int(fields[0], 16), fields[1], fields[2]
        if name.endswith(", First>"):
            start = code
            continue
        for c in range(start if name.endswith(", Last>") else code, code + 1):
            categories[c] = category
        start = None

    prepended = set()
    for fields in read_fields(os.path.join(folder, "PropList.txt")):
        if fields[1] == "Prepended_Concatenation_Mark":
            prepended.update(code_range(fields[0]))

    wide = set()
    for fields in read_fields(os.path.join(folder, "EastAsianWidth.txt")):
        if fields[1] in ("W", "F"):
            wide.update(code_range(fields[0]))
    wide.update(c for c in list(range(0x3248, 0x3250)) + list(range(0x4DC0, 0x4E00)) if c in categories)

    zero = {c for c, category in categories.items() if category in ("Mn", "Me", "Cf")}
    zero -= prepended
    zero.discard(0x00AD)  # the soft hyphen shows where a line breaks at it
    zero.update(range(0x1160, 0x1200))
    zero.update(c for c in range(0xD7B0, 0xD800) if c in categories)
    wide -= zero

    def table(name, code_points):
        rows = [f"    Range{{0x{first:04X}, 0x{last:04X}}}," for first, last in ranges(code_points)]
        return f"inline constexpr Range {name}[] = {{\n" + "\n".join(rows) + "\n};\n"

    with open(os.path.join(folder, "EastAsianWidth.txt"), encoding="utf-8") as source:
        version = source.readline().strip("# \n")
    sys.stdout.write(
        "// The columns that terminals give characters, from the Unicode data\n"
        f"// ({version}). Written by make_width_table.py beside this file:\n"
        "//\n"
        "//   python3 dialogue/lineeditor/make_width_table.py /usr/share/unicode > dialogue/lineeditor/char_width_table.h\n"
        "#pragma once\n\n"
        "#include <utility>\n\n"
        "namespace lineeditor::width_table {\n\n"
        "using Range = std::pair<char32_t, char32_t>;\n\n"
        "// Characters that take no column of their own.\n"
        + table("kZero", zero)
        + "\n// Characters that take two columns.\n"
        + table("kWide", wide)
        + "\n}  // namespace lineeditor::width_table\n"
    )


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else "/usr/share/unicode")
