#!/usr/bin/python3
"""Writes the C++ source of the 24 single-byte code page tables to stdout.

The mappings come from the code page codecs of Python's standard library.
A byte that a code page leaves undefined, or that it assigns to a C1 control
character (U+0080-U+009F), maps to U+FFFD.

    /usr/bin/python3 tools/gen_codepage_tables.py > src/input/codepage_tables.cc
"""

import sys

# (code page, codec, description), in the order of the table index.
CODE_PAGES = [
    (1252, "cp1252", "Windows Western European"),
    (1250, "cp1250", "Windows Central European"),
    (1251, "cp1251", "Windows Cyrillic"),
    (1253, "cp1253", "Windows Greek"),
    (1254, "cp1254", "Windows Turkish"),
    (1255, "cp1255", "Windows Hebrew"),
    (1256, "cp1256", "Windows Arabic"),
    (1257, "cp1257", "Windows Baltic"),
    (1258, "cp1258", "Windows Vietnamese"),
    (437, "cp437", "OEM United States"),
    (720, "cp720", "OEM Arabic"),
    (737, "cp737", "OEM Greek"),
    (775, "cp775", "OEM Baltic"),
    (850, "cp850", "OEM Multilingual Latin 1"),
    (852, "cp852", "OEM Latin 2"),
    (855, "cp855", "OEM Cyrillic"),
    (857, "cp857", "OEM Turkish"),
    (858, "cp858", "OEM Multilingual Latin 1 with euro"),
    (862, "cp862", "OEM Hebrew"),
    (866, "cp866", "OEM Russian"),
    (874, "cp874", "Thai"),
    (10000, "mac_roman", "Macintosh Roman"),
    (20866, "koi8_r", "KOI8-R"),
    (21866, "koi8_u", "KOI8-U"),
]

REPLACEMENT = 0xFFFD


def character_of(codec, byte):
    """The UTF-16 unit of one byte 0x80-0xFF, with the U+FFFD rules applied."""
    try:
        text = bytes([byte]).decode(codec)
    except UnicodeDecodeError:
        return REPLACEMENT
    if len(text) != 1 or ord(text) > 0xFFFF:
        return REPLACEMENT
    if 0x80 <= ord(text) <= 0x9F:
        return REPLACEMENT
    return ord(text)


def table_of(codec):
    return [character_of(codec, byte) for byte in range(0x80, 0x100)]


def main():
    out = sys.stdout
    out.write("// Generated; do not edit. Regenerate with:\n")
    out.write("//   /usr/bin/python3 tools/gen_codepage_tables.py > src/input/codepage_tables.cc\n")
    out.write("//\n")
    out.write("// Entry b of a table is the character of byte 0x80 + b. Bytes that a code\n")
    out.write("// page leaves undefined or assigns to a C1 control read as U+FFFD.\n")
    out.write("//\n")
    out.write("// Byte 0xF0 of 10000 keeps its published character, the private-use U+F8FF:\n")
    out.write("// it is what the system's own conversion of that code page gives, so text\n")
    out.write("// reads the same here as anywhere else on the machine, and the table stays\n")
    out.write("// a plain copy of the published mapping.\n")
    out.write("\n")
    out.write('#include "input/codepage_tables.h"\n')
    out.write("\n")
    out.write("// clang-format off\n")
    out.write("const uint32_t AnsiCodePages[kAnsiTableCount] = {\n")
    numbers = [str(page) for page, _, _ in CODE_PAGES]
    for start in range(0, len(numbers), 12):
        out.write("    " + ", ".join(numbers[start:start + 12]) + ",\n")
    out.write("};\n")
    out.write("\n")
    out.write("const char16_t AnsiCodePageTables[kAnsiTableCount][128] = {\n")
    for index, (page, codec, description) in enumerate(CODE_PAGES):
        out.write("    // %d: %d %s\n" % (index, page, description))
        out.write("    {\n")
        table = table_of(codec)
        for row in range(0, 128, 8):
            units = ", ".join("0x%04X" % unit for unit in table[row:row + 8])
            out.write("        %s,  // %02X\n" % (units, 0x80 + row))
        out.write("    },\n")
    out.write("};\n")
    out.write("// clang-format on\n")


if __name__ == "__main__":
    main()
