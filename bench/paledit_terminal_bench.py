#!/usr/bin/env python3
"""PALEDIT at a real pseudo-terminal, as a person meets it: bytes written to
the terminal and CPU time of the shell per key, for an arrow key, a color
edit (the color dialog answered by a script), an undo and a redraw (F5), at
80 x 25 and 120 x 40, drawn in frames (a frame each time the program waits)
and, beside it in the same run, a frame after every console write (the way
the view was drawn before, VANTOR_FRAME_PER_WRITE=1).

    bench/paledit_terminal_bench.py [BUILD_DIR] [--keys N]

CPU time is the shell's user and system time from /proc over N keys of a
kind (clock ticks of 10 ms, so N should be a hundred or more); a key counts
as done when the terminal has been quiet for 40 ms after its output.
"""
import argparse
import fcntl
import os
import pty
import select
import struct
import sys
import tempfile
import termios
import time

KEYS = {
    "arrow": [b"\x1b[B", b"\x1b[A"],  # Down, Up: the editor's background
    "edit": [b"1"],                   # color 1 through the answered dialog
    "undo": [b"\x1a"],                # Ctrl+Z, after as many edits
    "F5": [b"\x1b[15~"],
}
QUIET = 0.04


def cpu_seconds(pid):
    with open("/proc/%d/stat" % pid) as stat:
        fields = stat.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def drain(fd, quiet):
    """Reads until the terminal has been quiet for `quiet` seconds."""
    total = 0
    while True:
        ready, _, _ = select.select([fd], [], [], quiet)
        if not ready:
            return total
        try:
            chunk = os.read(fd, 65536)
        except OSError:
            return total
        if not chunk:
            return total
        total += len(chunk)


def run(vantor, rows, columns, per_write, count, answers, home):
    environment = dict(os.environ, TERM="xterm", HOME=home)
    environment.pop("VANTOR_TERMINAL_PALETTE", None)
    if per_write:
        environment["VANTOR_FRAME_PER_WRITE"] = "1"
    pid, fd = pty.fork()
    if pid == 0:
        os.execve(vantor, [vantor, "--noloadmsg", "1", "--answers", answers,
                           "--registry", os.path.join(home, "registry"), "-c", "paledit"],
                  environment)
    fcntl.ioctl(fd, termios.TIOCSWINSZ, struct.pack("HHHH", rows, columns, 0, 0))
    drain(fd, 0.5)
    figures = {}
    for kind, sequences in KEYS.items():
        written = 0
        before = cpu_seconds(pid)
        for i in range(count):
            os.write(fd, sequences[i % len(sequences)])
            written += drain(fd, QUIET)
        figures[kind] = (written / count, (cpu_seconds(pid) - before) / count * 1000)
    os.write(fd, b"\x1b")
    drain(fd, 0.3)
    try:
        os.waitpid(pid, 0)
    except ChildProcessError:
        pass
    os.close(fd)
    return figures


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("build", nargs="?", default="build")
    parser.add_argument("--keys", type=int, default=100)
    arguments = parser.parse_args()
    vantor = os.path.abspath(os.path.join(arguments.build, "vantor"))
    with tempfile.TemporaryDirectory() as home:
        answers = os.path.join(home, "answers.txt")
        with open(answers, "w") as file:
            for i in range(arguments.keys + 10):
                file.write("color: #%06x\n" % (i * 0x010203 & 0xFFFFFF))
        print("PALEDIT at a pseudo-terminal, %d keys of each kind" % arguments.keys)
        print("%-8s %-6s %22s %22s %8s" % ("size", "key", "frames: bytes, CPU ms",
                                          "per write: bytes, CPU", "ratio"))
        for rows, columns in ((25, 80), (40, 120)):
            frames = run(vantor, rows, columns, False, arguments.keys, answers, home)
            writes = run(vantor, rows, columns, True, arguments.keys, answers, home)
            for kind in KEYS:
                (b1, c1), (b2, c2) = frames[kind], writes[kind]
                print("%-8s %-6s %10.0f B %7.3f ms %10.0f B %7.3f ms %7.1fx" %
                      ("%dx%d" % (columns, rows), kind, b1, c1, b2, c2, b2 / b1 if b1 else 0))
    return 0


if __name__ == "__main__":
    sys.exit(main())
