#!/usr/bin/env python3
"""Loads a few hundred scheme files, as .itermcolors property lists and as
Windows Terminal JSON, in one run, and prints the CPU time of each way
beside the floor of any loader: a small C program (read_floor.c) that only
opens, reads and closes the same files. Each way:

  - vantor running a batch file of `ziruroz /Q /R:"FILE"` lines, every file
    REPEAT times;
  - read_floor over the same list, REPEAT times;
  - Python's plistlib or json reading each file once and picking out the
    sixteen colors.

The files are generated from a seed, of varied layout and size as the
collections of such schemes hold them (key order, indentation, line ends,
comments, extra entries, precision, a color space, a byte-order mark or
UTF-16 now and then; JSON as single schemes or inside a settings file), or
the property lists are taken from a directory:

    bench/load_bench.py [BUILD_DIR] [--dir DIR | --count N --seed S] [--rounds R] [--repeat N]

vantor's start and the module's load (an empty batch), and read_floor's own
start (an empty list), are subtracted; times are per pass over the files.
The best of R rounds counts for each.
"""
import argparse
import glob
import json
import os
import plistlib
import random
import subprocess
import sys
import tempfile
import time

KEYS = ["Ansi %d Color" % i for i in range(16)]
EXTRA = ["Background Color", "Foreground Color", "Bold Color", "Cursor Color", "Cursor Text Color",
         "Selection Color", "Selected Text Color", "Link Color", "Badge Color",
         "Cursor Guide Color", "Tab Color", "Underline Color"]
JSON_KEYS = ["black", "red", "green", "yellow", "blue", "purple", "cyan", "white",
             "brightBlack", "brightRed", "brightGreen", "brightYellow",
             "brightBlue", "brightPurple", "brightCyan", "brightWhite"]
JSON_EXTRA = ["background", "foreground", "cursorColor", "selectionBackground"]


def color_dict(rng, indent, newline, style):
    components = [("Red Component", rng.random()), ("Green Component", rng.random()),
                  ("Blue Component", rng.random())]
    entries = []
    if style["alpha"]:
        entries.append(("Alpha Component", "real", "1"))
    if style["space"]:
        entries.append(("Color Space", "string", style["space"]))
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


def plist_scheme(rng, number):
    indent = rng.choice(["\t", "  ", "    ", ""])
    newline = rng.choice(["\n", "\n", "\n", "\r\n"])
    # As in the public collections: most name sRGB, a few Display P3.
    space = None
    if rng.random() < 0.7:
        space = "P3" if rng.random() < 0.08 else rng.choice(["sRGB", "sRGB", "Calibrated"])
    style = {
        "alpha": rng.random() < 0.8,
        "space": space,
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
    return encode(rng, text.replace('encoding="UTF-8"', 'encoding="UTF-16"'), text)


def json_scheme(rng, number):
    scheme = {"name": "Scheme %d" % number}
    upper = rng.random() < 0.5
    keys = JSON_KEYS + rng.sample(JSON_EXTRA, rng.randint(0, len(JSON_EXTRA)))
    if rng.random() < 0.6:
        keys.sort()
    else:
        rng.shuffle(keys)
    for key in keys:
        value = "#%06x" % rng.randrange(1 << 24)
        scheme[key] = value.upper() if upper else value
    indent = rng.choice([2, 4, "\t", None])
    if rng.random() < 0.15:
        # A settings file with this one scheme among other settings.
        document = {"$help": "https://aka.ms/terminal-documentation", "copyOnSelect": False,
                    "profiles": {"defaults": {"opacity": 90},
                                 "list": [{"name": "Shell %d" % i, "hidden": i % 2 == 0}
                                          for i in range(rng.randint(1, 6))]},
                    "schemes": [scheme], "actions": [{"keys": "ctrl+c", "command": "copy"}]}
    else:
        document = scheme
    text = json.dumps(document, indent=indent, ensure_ascii=rng.random() < 0.5) + "\n"
    if rng.random() < 0.2:
        text = text.replace("\n", "\r\n")
    return encode(rng, text, text)


def encode(rng, wide, narrow):
    kind = rng.random()
    if kind < 0.05:
        return wide.encode("utf-16")  # with a byte-order mark
    if kind < 0.15:
        return b"\xef\xbb\xbf" + narrow.encode("utf-8")
    return narrow.encode("utf-8")


def generate(directory, count, seed):
    rng = random.Random(seed)
    plists, jsons = [], []
    for number in range(count):
        for paths, suffix, make in ((plists, "itermcolors", plist_scheme), (jsons, "json", json_scheme)):
            path = os.path.join(directory, "scheme-%03d.%s" % (number, suffix))
            with open(path, "wb") as f:
                f.write(make(rng, number))
            paths.append(path)
    return plists, jsons


def cpu(argv):
    """CPU seconds (user + system) of one run of `argv`, its output dropped."""
    with open(os.devnull, "wb") as null:
        pid = os.posix_spawn(argv[0], argv, os.environ,
                             file_actions=[(os.POSIX_SPAWN_DUP2, null.fileno(), 1)])
    _, status, usage = os.wait4(pid, 0)
    if status != 0:
        raise SystemExit("%s failed (status %d)" % (" ".join(argv), status))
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


def json_cpu(paths):
    """CPU seconds of loading every file with json and taking its colors."""
    start = time.process_time()
    for path in paths:
        with open(path, "rb") as f:
            document = json.load(f)
        scheme = document["schemes"][0] if "schemes" in document else document
        colors = [int(scheme[key][1:], 16) for key in JSON_KEYS]
    return time.process_time() - start


def check_loads(vantor, batch, work):
    """Every file must load: a failure would print and make the batch cheap."""
    check = os.path.join(work, "check.err")
    with open(check, "wb") as err, open(os.devnull, "wb") as null:
        pid = os.posix_spawn(vantor, [vantor, "--no-screen", batch], os.environ,
                             file_actions=[(os.POSIX_SPAWN_DUP2, null.fileno(), 1),
                                           (os.POSIX_SPAWN_DUP2, err.fileno(), 2)])
        os.waitpid(pid, 0)
    if os.path.getsize(check) != 0:
        with open(check) as err:
            raise SystemExit("vantor reported errors:\n" + err.read()[:2000])


def measure(label, paths, python, args, vantor, floor, work):
    batch = os.path.join(work, label + ".btm")
    with open(batch, "w") as f:
        for _ in range(args.repeat):
            for path in paths:
                # Quoted: a Linux path begins with "/", which would start a new switch.
                f.write('ziruroz /Q /R:"%s"\n' % path)
    listing = os.path.join(work, label + ".list")
    with open(listing, "w") as f:
        f.write("\n".join(paths) + "\n")
    empty = os.path.join(work, "empty")
    open(empty, "w").close()
    check_loads(vantor, batch, work)
    ours, start, low, low_start, theirs = [], [], [], [], []
    for _ in range(args.rounds):
        ours.append(cpu([vantor, "--no-screen", batch]))
        start.append(cpu([vantor, "--no-screen", empty]))
        low.append(cpu([floor, listing, str(args.repeat)]))
        low_start.append(cpu([floor, empty, str(args.repeat)]))
        theirs.append(python(paths))
    total = sum(os.path.getsize(p) for p in paths) / 1e6
    net = max(min(ours) - min(start), 1e-9) / args.repeat
    floor_net = max(min(low) - min(low_start), 1e-9) / args.repeat
    theirs = min(theirs)
    return total, net, floor_net, theirs, min(start)


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("build", nargs="?", default=os.path.join(here, "..", "build"))
    parser.add_argument("--dir", help="load the .itermcolors files of this directory")
    parser.add_argument("--count", type=int, default=602)
    parser.add_argument("--seed", type=int, default=9)
    parser.add_argument("--rounds", type=int, default=9)
    parser.add_argument("--repeat", type=int, default=20)
    args = parser.parse_args()
    vantor = os.path.join(args.build, "vantor")
    with tempfile.TemporaryDirectory() as work:
        floor = os.path.join(work, "read_floor")
        subprocess.run(["cc", "-O2", "-o", floor, os.path.join(here, "read_floor.c")], check=True)
        plists, jsons = generate(work, args.count, args.seed)
        if args.dir:
            plists = sorted(glob.glob(os.path.join(args.dir, "*.itermcolors")))
        rows = [("property lists", "plistlib", measure("plist", plists, plistlib_cpu, args, vantor,
                                                       floor, work))]
        if not args.dir:
            rows.append(("JSON", "json", measure("json", jsons, json_cpu, args, vantor, floor, work)))
    print("%d files of each kind, each loaded %d times a run, best of %d runs; CPU time a pass:"
          % (len(plists), args.repeat, args.rounds))
    for label, library, (total, net, floor_net, theirs, start) in rows:
        print("%s (%.2f MB a pass):" % (label, total))
        print("  read floor (C)    %7.2f ms  (%5.0f MB/s)" % (floor_net * 1e3, total / floor_net))
        print("  vantor batch      %7.2f ms  (%5.0f MB/s)  %.1fx the floor   (goal: 3x or less)"
              % (net * 1e3, total / net, net / floor_net))
        print("  python %-9s  %7.2f ms  (%5.0f MB/s)  %.1fx vantor" % (library, theirs * 1e3,
                                                                       total / theirs, theirs / net))
    print("vantor's own start and the module's load: %.1f ms a run, not counted" % (start * 1e3))


if __name__ == "__main__":
    main()
