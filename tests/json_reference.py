#!/usr/bin/env python3
"""The colors of Windows Terminal scheme files as Python's json reads them,
for comparison with the module's reader. For each file given, one line:
the sixteen colors in console order as COLORREFs (8 hexadecimal digits,
FFFFFFFF for a color the file does not define), or "schemes N" when its
"schemes" list holds N schemes other than one, or "invalid" when it is not
valid JSON."""
import json
import re
import sys

KEYS = ['black', 'red', 'green', 'yellow', 'blue', 'purple', 'cyan', 'white',
        'brightBlack', 'brightRed', 'brightGreen', 'brightYellow',
        'brightBlue', 'brightPurple', 'brightCyan', 'brightWhite']
HEX = re.compile(r'#([0-9a-fA-F]{6}|[0-9a-fA-F]{3})')


def colorref(value):
    if not isinstance(value, str) or not HEX.fullmatch(value):
        return 0xFFFFFFFF
    digits = value[1:]
    if len(digits) == 3:
        digits = ''.join(d * 2 for d in digits)
    r, g, b = (int(digits[i:i + 2], 16) for i in (0, 2, 4))
    return r | g << 8 | b << 16


def describe(path):
    with open(path, 'rb') as f:
        data = f.read()
    try:
        # Bytes: json finds UTF-8, UTF-16 or UTF-32 as the file has it.
        document = json.loads(data)
    except ValueError:
        return 'invalid'
    if not isinstance(document, dict):
        return 'invalid'
    scheme = document
    if isinstance(document.get('schemes'), list):
        schemes = [s for s in document['schemes'] if isinstance(s, dict)]
        if len(schemes) != 1:
            return 'schemes %d' % len(schemes)
        scheme = schemes[0]
    colors = [0xFFFFFFFF] * 16
    for number, key in enumerate(KEYS):
        index = (number & 0b1010) | (number & 1) << 2 | (number >> 2 & 1)
        colors[index] = colorref(scheme.get(key))
    return ' '.join('%08X' % c for c in colors)


for path in sys.argv[1:]:
    print(describe(path))
