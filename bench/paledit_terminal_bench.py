#!/usr/bin/env python3
"""PALEDIT at a real pseudo-terminal, as a person meets it: bytes written to
the terminal and CPU time of the shell per key, for an arrow key, a color
edit (the color dialog answered by a script), an undo and a redraw (F5), at
80 x 25 and 120 x 40, drawn in frames (a frame each time the program waits)
and, beside it in the same run, a frame after every console write (the way
the view was drawn before, VANTOR_FRAME_PER_WRITE=1).

    bench/paledit_terminal_bench.py [BUILD_DIR] [--keys N]

CPU time is the shell's time on a CPU in nanoseconds (the scheduler's
/proc/PID/task/*/schedstat, all its threads) over N keys of a kind; a key
counts as done when the terminal has been quiet for 40 ms after its output.
The shell's CPU while it waits for a key (idle) is measured over a second
without keys before each kind, and each key's figure is also given net of
that idle rate over the time its measuring took.

Beside them, the floor of any key at this pseudo-terminal: a small C
program (pty_key_floor.c) that only waits for a key, reads it and writes a
frame of the edit's size back, timed the same way.
"""
import argparse
import fcntl
import os
import pty
import select
import struct
import subprocess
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
    """The process's time on a CPU so far, all threads, in seconds."""
    total = 0
    for task in os.listdir("/proc/%d/task" % pid):
        try:
            with open("/proc/%d/task/%s/schedstat" % (pid, task)) as stat:
                total += int(stat.read().split()[0])
        except (OSError, ValueError, IndexError):
            pass  # a thread that ended meanwhile
    return total / 1e9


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
    idles = []
    for kind, sequences in KEYS.items():
        # Idle: the shell waiting for a key, CPU seconds per second, taken
        # just before the keys (the machine's load varies).
        before, start = cpu_seconds(pid), time.monotonic()
        time.sleep(1.0)
        idle = (cpu_seconds(pid) - before) / (time.monotonic() - start)
        idles.append(idle)
        written = 0
        before, start = cpu_seconds(pid), time.monotonic()
        for i in range(count):
            os.write(fd, sequences[i % len(sequences)])
            written += drain(fd, QUIET)
        cpu = cpu_seconds(pid) - before
        elapsed = time.monotonic() - start
        figures[kind] = (written / count, cpu / count * 1e6,
                         max(cpu - idle * elapsed, 0.0) / count * 1e6)
    figures["idle"] = sum(idles) / len(idles)
    # The same keys typed at once (pasted, or faster than the poll): the
    # shell's work per key, a frame each, with no idle polling between.
    for kind, sequences in KEYS.items():
        drain(fd, QUIET)
        before = cpu_seconds(pid)
        os.write(fd, b"".join(sequences[i % len(sequences)] for i in range(count)))
        drain(fd, QUIET)
        figures[kind] += ((cpu_seconds(pid) - before) / count * 1e6,)
    os.write(fd, b"\x1b")
    drain(fd, 0.3)
    try:
        os.waitpid(pid, 0)
    except ChildProcessError:
        pass
    os.close(fd)
    return figures


def key_floor(frame_bytes, count, work):
    """CPU microseconds per key of pty_key_floor, writing `frame_bytes`."""
    here = os.path.dirname(os.path.abspath(__file__))
    program = os.path.join(work, "pty_key_floor")
    subprocess.run(["cc", "-O2", "-o", program, os.path.join(here, "pty_key_floor.c")],
                   check=True)
    result = os.path.join(work, "floor.txt")
    pid, fd = pty.fork()
    if pid == 0:
        os.execv(program, [program, str(frame_bytes), result])
    drain(fd, 0.3)  # its "ready"
    for _ in range(count):
        os.write(fd, b"k")
        got = 0
        while got < frame_bytes:
            got += len(os.read(fd, 65536))
    os.write(fd, b"q")
    drain(fd, 0.1)
    os.waitpid(pid, 0)
    os.close(fd)
    with open(result) as file:
        return float(file.read())


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("build", nargs="?", default="build")
    parser.add_argument("--keys", type=int, default=100)
    arguments = parser.parse_args()
    vantor = os.path.abspath(os.path.join(arguments.build, "vantor"))
    with tempfile.TemporaryDirectory() as home:
        answers = os.path.join(home, "answers.txt")
        with open(answers, "w") as file:
            for i in range(2 * arguments.keys + 10):
                file.write("color: #%06x\n" % (i * 0x010203 & 0xFFFFFF))
        print("PALEDIT at a pseudo-terminal, %d keys of each kind" % arguments.keys)
        print("CPU in microseconds per key; net: less the idle rate over the key's time;")
        print("burst: the keys typed at once, no idle polling between them")
        print("%-8s %-6s %41s %41s %7s" % ("size", "key", "frames: bytes, CPU, net, burst",
                                           "per write: bytes, CPU, net, burst", "bytes"))
        for rows, columns in ((25, 80), (40, 120)):
            frames = run(vantor, rows, columns, False, arguments.keys, answers, home)
            writes = run(vantor, rows, columns, True, arguments.keys, answers, home)
            size = "%dx%d" % (columns, rows)
            print("%-8s %-6s %31s %8.1f us/s %31s %8.1f us/s" %
                  (size, "idle", "", frames["idle"] * 1e6, "", writes["idle"] * 1e6))
            for kind in KEYS:
                (b1, c1, n1, u1), (b2, c2, n2, u2) = frames[kind], writes[kind]
                print("%-8s %-6s %8.0f B %8.1f %8.1f %8.1f us %8.0f B %8.1f %8.1f %8.1f us %6.1fx" %
                      (size, kind, b1, c1, n1, u1, b2, c2, n2, u2, b2 / b1 if b1 else 0))
        edit_bytes = int(round(frames["edit"][0])) or 1
        print("floor: a program that only reads a key and writes %d B back: %.1f us per key" %
              (edit_bytes, key_floor(edit_bytes, 20 * arguments.keys, home)))
    return 0


if __name__ == "__main__":
    sys.exit(main())
