#!/usr/bin/env python3
"""Loads a few hundred .itermcolors files both ways in one run and prints the
CPU time of each and their ratio: a batch file of `ziruroz /Q /R:"FILE"`
lines run by vantor, and Python's plistlib reading the same files and
picking out the sixteen colors.

The files are generated from a seed, of varied layout and size as the
collections of such schemes hold them (key order, indentation, line ends,
comments, extra entries, precision, a byte-order mark or UTF-16 now and
then), or taken from a directory:

    bench/load_bench.py [BUILD_DIR] [--dir DIR | --count N --seed S] [--rounds R]

Both sides are measured without the start of their process, as plistlib's
figure is taken inside the running interpreter: vantor's start and the
module's load (an empty batch) are subtracted from its run; the whole run's
figure and ratio are printed too. The best of R rounds counts for each.
"""
import argparse
import glob
import os
import plistlib
import random
import sys
import tempfile
import time

KEYS = ["Ansi %d Color" % i for i in range(16)]
EXTRA = ["Background Color", "Foreground Color", "Bold Color", "Cursor Color", "Cursor Text Color",
         "Selection Color", "Selected Text Color", "Link Color", "Badge Color",
         "Cursor Guide Color", "Tab Color", "Underline Color"]


def color_dict(rng, indent, newline, style):
    components = [("Red Component", rng.random()), ("Green Component", rng.random()),
                  ("Blue Component", rng.random())]
    entries = []
    if style["alpha"]:
        entries.append(("Alpha Component", "real", "1"))
    if style["space"]:
        entries.append(("Color Space", "string", rng.choice(["sRGB", "Calibrated", "P3"])))
    for key, value in components:
        entries.append((key, "real", style["number"] % value))
    if style["sorted"]:
        entries.sort()
    else:
        rng.shuffle(entries)
    inner = indent * 2
    lines = [indent + "<dict>"]
    for key, kind, value in entries:
        lines.append("%s<key>%s</key>" % (inner, key))
        lines.append("%s<%s>%s</%s>" % (inner, kind, value, kind))
    lines.append(indent + "</dict>")
    return newline.join(lines)


def scheme(rng, number):
    indent = rng.choice(["\t", "  ", "    ", ""])
    newline = rng.choice(["\n", "\n", "\n", "\r\n"])
    style = {
        "alpha": rng.random() < 0.8,
        "space": rng.random() < 0.7,
        "sorted": rng.random() < 0.7,
        "number": rng.choice(["%.17g", "%.10f", "%.16f", "%.6g", "%r"]),
    }
    keys = KEYS + rng.sample(EXTRA, rng.randint(0, len(EXTRA)))
    if style["sorted"]:
        keys.sort()
    else:
        rng.shuffle(keys)
    head = ['<?xml version="1.0" encoding="UTF-8"?>']
    if rng.random() < 0.6:
        head.append('<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" '
                    '"http://www.apple.com/DTDs/PropertyList-1.0.dtd">')
    if rng.random() < 0.3:
        head.append("<!-- Scheme %d, generated for the benchmark -->" % number)
    head.append('<plist version="1.0">')
    head.append("<dict>")
    body = []
    for key in keys:
        body.append("%s<key>%s</key>" % (indent, key))
        body.append(color_dict(rng, indent, newline, style))
    if rng.random() < 0.3:
        body.append("%s<key>Name</key>%s%s<string>Scheme %d</string>" % (indent, newline, indent, number))
    text = newline.join(head + body + ["</dict>", "</plist>", ""])
    kind = rng.random()
    if kind < 0.05:
        return text.replace('encoding="UTF-8"', 'encoding="UTF-16"').encode("utf-16")  # with a BOM
    if kind < 0.15:
        return b"\xef\xbb\xbf" + text.encode("utf-8")
    return text.encode("utf-8")


def generate(directory, count, seed):
    rng = random.Random(seed)
    paths = []
    for number in range(count):
        path = os.path.join(directory, "scheme-%03d.itermcolors" % number)
        with open(path, "wb") as f:
            f.write(scheme(rng, number))
        paths.append(path)
    return paths


def vantor_cpu(vantor, batch):
    """CPU seconds (user + system) of one vantor run of `batch`."""
    with open(os.devnull, "wb") as null:
        pid = os.posix_spawn(vantor, [vantor, "--no-screen", batch], os.environ,
                             file_actions=[(os.POSIX_SPAWN_DUP2, null.fileno(), 1)])
    _, status, usage = os.wait4(pid, 0)
    if status != 0:
        raise SystemExit("vantor failed on %s (status %d)" % (batch, status))
    return usage.ru_utime + usage.ru_stime


def plistlib_cpu(paths):
    """CPU seconds of loading every file with plistlib and taking its colors."""
    start = time.process_time()
    for path in paths:
        with open(path, "rb") as f:
            plist = plistlib.load(f)
        colors = []
        for key in KEYS:
            entry = plist[key]
            colors.append(tuple(int(entry[c + " Component"] * 255) for c in ("Red", "Green", "Blue")))
    return time.process_time() - start


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("build", nargs="?", default=os.path.join(here, "..", "build"))
    parser.add_argument("--dir", help="load the .itermcolors files of this directory")
    parser.add_argument("--count", type=int, default=602)
    parser.add_argument("--seed", type=int, default=9)
    parser.add_argument("--rounds", type=int, default=9)
    args = parser.parse_args()
    vantor = os.path.join(args.build, "vantor")
    with tempfile.TemporaryDirectory() as work:
        if args.dir:
            paths = sorted(glob.glob(os.path.join(args.dir, "*.itermcolors")))
        else:
            paths = generate(work, args.count, args.seed)
        batch = os.path.join(work, "load.btm")
        with open(batch, "w") as f:
            for path in paths:
                # Quoted: a Linux path begins with "/", which would start a new switch.
                f.write('ziruroz /Q /R:"%s"\n' % path)
        empty = os.path.join(work, "empty.btm")
        open(empty, "w").close()
        # Every file must load: a failure would print and make the batch cheap.
        check = os.path.join(work, "check.err")
        with open(check, "wb") as err, open(os.devnull, "wb") as null:
            pid = os.posix_spawn(vantor, [vantor, "--no-screen", batch], os.environ,
                                 file_actions=[(os.POSIX_SPAWN_DUP2, null.fileno(), 1),
                                               (os.POSIX_SPAWN_DUP2, err.fileno(), 2)])
            os.waitpid(pid, 0)
        if os.path.getsize(check) != 0:
            with open(check) as err:
                raise SystemExit("vantor reported errors:\n" + err.read()[:2000])
        total = sum(os.path.getsize(p) for p in paths)
        ours, start, theirs = [], [], []
        for _ in range(args.rounds):
            ours.append(vantor_cpu(vantor, batch))
            start.append(vantor_cpu(vantor, empty))
            theirs.append(plistlib_cpu(paths))
    ours, start, theirs = min(ours), min(start), min(theirs)
    print("files: %d, %.1f MB, best of %d rounds" % (len(paths), total / 1e6, args.rounds))
    net = max(ours - start, 1e-9)
    print("vantor batch     %7.1f ms CPU  (%.0f MB/s), the whole run %.1f ms (start %.1f ms)"
          % (net * 1e3, total / 1e6 / net, ours * 1e3, start * 1e3))
    print("python plistlib  %7.1f ms CPU  (%.0f MB/s)" % (theirs * 1e3, total / 1e6 / theirs))
    print("ratio (plistlib / vantor): %.1fx   (target: at least 20x); with vantor's start %.1fx"
          % (theirs / net, theirs / ours))


if __name__ == "__main__":
    main()
