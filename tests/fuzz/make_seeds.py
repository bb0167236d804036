#!/usr/bin/env python3
"""Writes the hand-made seeds of corpus/NAME. Inputs that once failed are
added to corpus/NAME by hand, named after what they show, and are never
removed; what longer runs learn is merged in by tools/fuzz.sh under names
that are hashes of the contents.

With --fixtures NAME DIRECTORY it writes instead the test fixtures and
examples as that fuzzer reads them (with its selector bytes in front) into
DIRECTORY, for tools/fuzz.sh to start from and to merge what they add."""
import os
import struct
import sys

HERE = os.path.dirname(os.path.abspath(__file__))


def seed(fuzzer, name, data):
    directory = os.path.join(HERE, "corpus", fuzzer)
    os.makedirs(directory, exist_ok=True)
    with open(os.path.join(directory, name), "wb") as f:
        f.write(data if isinstance(data, bytes) else data.encode("utf-8"))


def i32(v):
    return struct.pack("<i", v)


def f64(v):
    return struct.pack("<d", v)


def formats():
    # capacity byte, the format, NUL, the arguments in order
    seed("format", "in-use-color-line", b"\x40Color %-2u :  #%06x\r\n\0" + i32(3) + i32(0x12AB))
    seed("format", "in-use-ini-line", b"\xffdark_black     = %u,%u,%u\0" + i32(0) + i32(1) + i32(255))
    seed("format", "in-use-real", b"\x40\t\t<real>%.10f</real>\n\0" + f64(128 / 255))
    seed("format", "in-use-temp-name", b"\x40%s-%04x.tmp\0" + b"\x07" + b"T\0i\0n\0c\0t\0o\0r\0" + i32(0x1F3C))
    seed("format", "flags-and-sizes", b"\xff%+d % i %#x %#X %-8.3o %hhd %hu %lld %zu %5c\0" +
         i32(-7) + i32(7) + i32(255) + i32(255) + i32(8) + i32(300) + i32(70000) +
         struct.pack("<q", -2**63) + struct.pack("<Q", 2**64 - 1) + i32(65))
    seed("format", "floats", b"\xff%e %E %g %G %#g %F %+.3f % 012.4e %-10g|\0" +
         f64(1e-300) + f64(-0.0) + f64(float("inf")) + f64(float("nan")) + f64(100000) +
         f64(1e300) + f64(3.14159) + f64(-2.5) + f64(5e-324))
    # Regressions: a * width of INT_MAX built the whole field before cutting
    # it; INT_MIN was negated as an int; "#" with "o" gave no leading 0.
    seed("format", "regression-star-width-int-max", b"\x3f%*d\0" + i32(2**31 - 1) + i32(5))
    seed("format", "regression-star-width-int-min", b"\x3f%*d|\0" + i32(-2**31) + i32(5))
    seed("format", "regression-star-precision-int-max", b"\x3f%.*f\0" + i32(2**31 - 1) + f64(1))
    seed("format", "regression-alt-octal", b"\x3f%#o %#.0o %#5o\0" + i32(8) + i32(0) + i32(1))


def lines():
    # encoding byte (0 ANSI, 1 UTF-16LE, 2 BE, 3 UTF-8, 4 UTF-32LE, 5 BE), code page byte
    text = "color 0 = #000000\r\n\r\n  \n\x85x\ry\n\r \x00z\u00e9\u20ac end"
    seed("read_line", "utf8", b"\x03\x00" + text.encode("utf-8"))
    seed("read_line", "utf16le", b"\x01\x00" + text.encode("utf-16-le"))
    seed("read_line", "utf32be", b"\x05\x00" + text.encode("utf-32-be"))
    seed("read_line", "ansi866", b"\x00\x13" + bytes(range(256)))
    seed("read_line", "long-line", b"\x03\x00" + b"x" * 9000 + b"\r\n" + b" " * 8200 + b"y\n")
    seed("read_line", "cut-utf8", b"\x03\x00abc\xe2\x82")


def colors():
    for name, text in [("name", "LightGoldenrodYellowk"), ("grey", "dark-slate grey"),
                       ("hex3", "#abc"), ("hex6", "#A0b1C2"), ("number", "0x1F"),
                       ("spaced", " \t light coral \u3000"), ("real-half", " 0.50196078431372550"),
                       ("real-long", "-0.1529411764705882352e0")]:
        seed("color_values", name, b"\x10\x20\x30" + text.encode("latin-1", "replace"))


def arguments():
    for flags, name, text in [(5, "url", '/R:http://a/b/c /S:"x/y z" /Q'),
                              (7, "commas", 'a,b c,"d,e" /x/y'),
                              (0x87, "upper", "/c1:red /k0:1,2,3;4,5,6"),
                              (1, "quotes", '"unclosed /a "" b')]:
        seed("arguments", name, bytes([flags]) + text.encode("latin-1"))


def commands():
    for name, text in [("colors", "/C1:orange /C9=#3b78ff,#0ff /V"),
                       ("decimal", "/K0:28,25,38;60,90,160 /V /F:4"),
                       ("defaults", "/D /C1:red /V /F:3"), ("pattern", "/T /Z /W"),
                       ("help", "/??"), ("errors", "/C16:red /K0:256,0,0 /F:x /Y word")]:
        seed("command", name, text)


def files():
    # selector: parser in bits 0-1 (0: as recognised), encoding bits 2-4 (6, 7: detect)
    plist = ('<?xml version="1.0"?><plist><dict><key>Ansi 1 Color</key><dict>'
             '<key>Alpha Component</key><real>1</real><key>Red Component</key><real>0.5</real>'
             '<key>Green Component</key><real>1e-1</real><key>Blue Component</key>'
             '<real> 1.0</real></dict><key>Background Color</key><dict/></dict></plist>')
    seed("parsers", "plist", bytes([0x18]) + plist.encode())
    # Decimals around the lengths read eight digits at a time (8, 16, 19 and
    # 20 digits), keys in odd case and with white space, in UTF-8.
    values = ["0.12345678", "0.1234567", "0.123456789", "0.1234567890123456",
              "0.123456789012345678", "0.1234567890123456789", "1.00000000", "00000000.99999999"]
    dicts = []
    for n in range(8):
        red, green, blue = values[n], values[(n + 3) % 8], values[(n + 5) % 8]
        dicts.append('<key>ANSI %d color</key><dict><key>red\tCOMPONENT</key><real>%s</real>'
                     '<key>Green Component</key><real>%s</real><key>blue component</key>'
                     '<real>\n%s</real></dict>' % (n, red, green, blue))
    long_decimals = '<plist><dict>%s</dict></plist>' % "".join(dicts)
    seed("parsers", "plist-long-decimals", bytes([0x0F]) + long_decimals.encode())
    seed("parsers", "plist-utf16le", bytes([0x07]) + long_decimals.encode("utf-16-le"))
    # Display P3 colors: the color space before and after the components,
    # another space, and a stray string; as bytes and as UTF-16 units.
    p3 = ('<?xml version="1.0"?><plist><dict><key>Ansi 1 Color</key><dict>'
          '<key>Color Space</key><string>P3</string><key>Red Component</key><real>1</real>'
          '<key>Green Component</key><real>0.04045</real><key>Blue Component</key>'
          '<real>0.0031308</real></dict><key>Ansi 2 Color</key><dict><key>Blue Component</key>'
          '<real>0.5</real><key>Green Component</key><real>1</real><key>Red Component</key>'
          '<real>0</real><key>color space</key><string>P3</string></dict>'
          '<key>Ansi 3 Color</key><dict><key>Color Space</key><string>sRGB</string>'
          '<string>P3</string><key>Red Component</key><real>1</real><key>Green Component</key>'
          '<real>1</real><key>Blue Component</key><real>1</real></dict></dict></plist>')
    seed("parsers", "plist-display-p3", bytes([0x0F]) + p3.encode())
    seed("parsers", "plist-display-p3-utf16le", bytes([0x07]) + p3.encode("utf-16-le"))
    seed("parsers", "ini", bytes([0x1A]) + b"[ table ]\r\nDark_Red = 153 ; 0, 0 ; x\r\n")
    seed("parsers", "text", bytes([0x19]) + b"COLOR 0x4 #990000\ncolor 7 = light coral ; x\n")
    seed("load", "plist-utf16", plist.encode("utf-16"))
    seed("load", "text", "color 3 : #123456\r\n")


def json_schemes():
    # selector: encoding in bits 0-2 (0 ANSI, 1 UTF-16LE, 2 BE, 3 UTF-8, 4 UTF-32LE,
    # 5 BE; 6, 7: detect), bit 3: code page 65001
    scheme = ('{"name": "Sea \\u00b7 \\"x\\"", "black": "#001b2e", "red": "#D0343E",\r\n'
              ' "green": "#3b6", "yellow": 1, "blue": null, "purple": [true, false],\n'
              ' "cyan": {"a": -0.5e+3}, "white": "#c8d0d8", "brightBlack": "#40586e"}\n')
    settings = ('{"profiles": {"list": [{"black": "#111"}]},\n "schemes": [\n  %s,\n  {"name": "b"}\n ]}'
                % scheme.strip())
    one = '{"schemes": [%s], "black": "#222"}' % scheme.strip()
    seed("json", "scheme", b"\x06" + scheme.encode())
    seed("json", "settings-two-schemes", b"\x03" + settings.encode())
    seed("json", "settings-one-scheme-utf16le", b"\x01" + one.encode("utf-16-le"))
    seed("json", "errors", b"\x0b" + b'{"a": [1, 2,\r\n\r\n], "b": "\\x", "c": 01}')
    seed("json", "deep", b"\x03" + b'{"a": ' + b"[" * 600 + b"]" * 600 + b"}")


# The encoding of a fixture by its suffix, as read_line's encoding byte.
ENCODINGS = {"ansi1252": 0, "utf16le": 1, "utf16be": 2, "utf8": 3, "utf8bom": 3,
             "utf32le": 4, "utf32be": 5, "txt": 3, "ini": 3, "itermcolors": 3, "json": 3}


def fixture_seeds(fuzzer, directory):
    root = os.path.dirname(os.path.dirname(HERE))
    sources = [os.path.join(root, "tests", "fixtures"), os.path.join(root, "examples")]
    os.makedirs(directory, exist_ok=True)
    for source in sources:
        for name in sorted(os.listdir(source)):
            suffix = name.rsplit(".", 1)[-1]
            if suffix not in ENCODINGS:
                continue
            with open(os.path.join(source, name), "rb") as f:
                data = f.read()
            if fuzzer == "parsers":
                # Parser as recognised, encoding detected; code page 1252 and 65001.
                prefixes = [b"\x18", b"\x38"]
            elif fuzzer == "read_line":
                # The file's own encoding, code page table 0 (1252).
                prefixes = [bytes([ENCODINGS[suffix], 0])]
            elif fuzzer == "load":
                prefixes = [b""]  # whole files, as they are
            else:
                return  # the other fuzzers read no ziruroz files
            for n, prefix in enumerate(prefixes):
                with open(os.path.join(directory, "%s-%d" % (name, n)), "wb") as f:
                    f.write(prefix + data)


if __name__ == "__main__":
    if len(sys.argv) == 4 and sys.argv[1] == "--fixtures":
        fixture_seeds(sys.argv[2], sys.argv[3])
        sys.exit(0)
    formats()
    lines()
    colors()
    arguments()
    commands()
    files()
    json_schemes()
