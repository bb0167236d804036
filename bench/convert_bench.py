#!/usr/bin/env python3
"""Times a whole conversion by the shell against the same conversion in Python.

Alternates, in one run, `vantor -c "ZIRUROZ /Q /R:x.itermcolors /SI:y.ini /X"`
with a short script that reads the same property list with the standard
library's plistlib and writes the same INI file, and prints the median wall
time of each, their ratio, and each process's peak memory (maximum RSS).
The shell's save is safe against a crash: the new file reaches the disk
before it replaces the old one, which the Python script does not do.

    bench/convert_bench.py [BUILD_DIR] [ROUNDS]
"""
import os
import statistics
import subprocess
import sys
import tempfile
import time

PYTHON_CONVERTER = r'''
import plistlib, sys
keys = ["Ansi 0 Color", "Ansi 4 Color", "Ansi 2 Color", "Ansi 6 Color", "Ansi 1 Color",
        "Ansi 5 Color", "Ansi 3 Color", "Ansi 7 Color", "Ansi 8 Color", "Ansi 12 Color",
        "Ansi 10 Color", "Ansi 14 Color", "Ansi 9 Color", "Ansi 13 Color", "Ansi 11 Color",
        "Ansi 15 Color"]
names = ["dark_black", "dark_blue", "dark_green", "dark_cyan", "dark_red", "dark_magenta",
         "dark_yellow", "dark_white", "bright_black", "bright_blue", "bright_green",
         "bright_cyan", "bright_red", "bright_magenta", "bright_yellow", "bright_white"]
with open(sys.argv[1], "rb") as f:
    plist = plistlib.load(f)
lines = ["[Table]"]
for key, name in zip(keys, names):
    c = plist[key]
    rgb = [round(c[k + " Component"] * 255) for k in ("Red", "Green", "Blue")]
    lines.append(("%-14s = %u,%u,%u" % (name, *rgb)).upper())
with open(sys.argv[2], "w", newline="") as f:
    f.write("\r\n".join(lines) + "\r\n\r\n")
'''


def write_plist(path):
    keys = [0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15]
    parts = ['<?xml version="1.0" encoding="UTF-8"?>\n<plist version="1.0">\n<dict>\n']
    for index, ansi in enumerate(keys):
        parts.append("\t<key>Ansi %d Color</key>\n\t<dict>\n" % ansi)
        for n, component in enumerate(("Red", "Green", "Blue")):
            value = ((index * 37 + n * 91) % 256) / 255.0
            parts.append("\t\t<key>%s Component</key>\n\t\t<real>%.10f</real>\n" % (component, value))
        parts.append("\t</dict>\n")
    parts.append("</dict>\n</plist>\n")
    with open(path, "w") as f:
        f.write("".join(parts))


def run(command):
    """Wall time of one run; posix_spawn keeps our own overhead small."""
    start = time.perf_counter()
    pid = os.posix_spawn(command[0], command, os.environ)
    _, status = os.waitpid(pid, 0)
    elapsed = time.perf_counter() - start
    if status != 0:
        raise SystemExit("failed: %s" % " ".join(command))
    return elapsed


def peak_memory(command):
    """Peak RSS in KiB, measured by /usr/bin/time: a process started from this
    interpreter would count the interpreter's own memory as its peak."""
    result = subprocess.run(["/usr/bin/time", "-f", "%M"] + command, stdout=subprocess.DEVNULL,
                            stderr=subprocess.PIPE, text=True, check=True)
    return int(result.stderr.strip().splitlines()[-1])


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    build = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "build")
    rounds = int(sys.argv[2]) if len(sys.argv) > 2 else 30
    vantor = os.path.join(build, "vantor")
    with tempfile.TemporaryDirectory() as work:
        source = os.path.join(work, "x.itermcolors")
        write_plist(source)
        ours_out = os.path.join(work, "y.ini")
        theirs_out = os.path.join(work, "z.ini")
        script = os.path.join(work, "convert.py")
        with open(script, "w") as f:
            f.write(PYTHON_CONVERTER)
        # Quoted: a Linux path begins with "/", which would start a new switch.
        ours_cmd = [vantor, "-c", 'ZIRUROZ /Q /R:"%s" /SI:"%s" /X' % (source, ours_out)]
        theirs_cmd = ["/usr/bin/python3", script, source, theirs_out]
        ours, theirs = [], []
        for _ in range(rounds):
            ours.append(run(ours_cmd))
            theirs.append(run(theirs_cmd))
        ours_rss = peak_memory(ours_cmd)
        theirs_rss = peak_memory(theirs_cmd)
        with open(ours_out, "rb") as a, open(theirs_out, "rb") as b:
            same = a.read() == b.read()
    ours_median = statistics.median(ours)
    theirs_median = statistics.median(theirs)
    print("rounds: %d (alternating)" % rounds)
    print("vantor ZIRUROZ  median %.2f ms  peak RSS %d KiB" % (ours_median * 1e3, ours_rss))
    print("python plistlib median %.2f ms  peak RSS %d KiB" % (theirs_median * 1e3, theirs_rss))
    print("ratio (python / vantor): %.1fx   (target: at least 10x)" % (theirs_median / ours_median))
    print("same INI bytes: %s" % ("yes" if same else "NO"))


if __name__ == "__main__":
    main()
