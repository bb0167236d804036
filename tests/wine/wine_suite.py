#!/usr/bin/python3
"""The Wine suite: the real Tinctor.dll, taken from the release archive, in
the real vantor.exe, in a real console.

Each case runs one command line twice: through vantor.exe inside wineconsole
(started by run_case.exe, our helper, with the standard streams on files, a
pipe or the console) and through the Linux vantor, and compares output,
error output, exit status and the files written. Where the two differ by
design the case says why and checks what can be checked.

Everything it starts is its own: a temporary directory with a 32-bit Wine
prefix (the console's colors and size seeded in its registry), an Xvfb
display chosen by Xvfb itself, a wineserver for that prefix, a loopback
http server. Every run has a time-out, and every process is ended by its id
(the prefix's wineserver ends the Wine processes it holds).

    wine_suite.py --linux-build build --windows-build build-win [--only NAME] [--keep]
"""
import argparse
import os
import re
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import time
import zipfile
from dataclasses import dataclass, field
from typing import Callable, Optional

SOURCE = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))

# The simulated console's colors (COLORREF, 0x00BBGGRR) and size, which the
# prefix's console is given so that listings compare.
COLORS = [0x0C0C0C, 0xDA3700, 0x0EA113, 0xDD963A, 0x1F0FC5, 0x981788, 0x009CC1, 0xCCCCCC,
          0x767676, 0xFF783B, 0x0CC616, 0xD6D661, 0x5648E7, 0x9E00B4, 0xA5F1F9, 0xF2F2F2]
BUFFER = (80, 300)
WINDOW = (80, 25)
ATTRIBUTES, POPUP = 0x07, 0xF5

RUN_TIMEOUT_MS = 15000          # run_case ends vantor.exe after this
CONSOLE_TIMEOUT_S = 45          # and we end wineconsole after this
SUITE_TIMEOUT_S = 900           # no case starts after this

EXAMPLES = {name: open(os.path.join(SOURCE, "examples", name), "rb").read()
            for name in ("dusk.txt", "dusk.ini", "dusk.itermcolors")}
AUTO_COLORS = EXAMPLES["dusk.txt"]


@dataclass
class Result:
    status: str = ""        # the exit status, or "timeout"
    out: bytes = b""
    err: bytes = b""
    files: dict = field(default_factory=dict)
    report: dict = field(default_factory=dict)  # run_case's report (Wine only)
    terminal: bytes = b""   # what the console passed on to its terminal (pseudo-console cases)


@dataclass
class Case:
    name: str
    args: list
    stdin: Optional[tuple] = None     # ("file"|"pipe", bytes) or ("console", keys); else NUL
    stdout: str = "file"              # file, pipe or console
    stderr: str = "file"
    files: dict = field(default_factory=dict)   # written into the working directory first
    compare_files: tuple = ()         # compared byte for byte afterwards
    linux_args: list = field(default_factory=list)  # the Linux side's world needs these
    buffer: Optional[tuple] = None    # the Wine console's buffer size for this run
    clipboard: Optional[str] = None
    autoload: bool = False            # Tinctor.auto beside the shell
    by_design: str = ""               # why the two differ, when they do
    check: Optional[Callable] = None  # check(linux, wine) -> list of problems
    compare_err: bool = True
    compare_out: bool = True
    window_kept: bool = True          # the console window's size is the same afterwards
    answers: Optional[str] = None     # the scripted user's answers file (--answers), both sides
    # In a pseudo-console, with a terminal behind it that "answers" its
    # queries or stays "silent": under Wine a real one that run_case makes,
    # on Linux the simulated console's terminal.
    pseudo: Optional[str] = None


def Dusk(name):
    return {name: EXAMPLES[name]}


# ---- checks for cases that differ by design ----

def SameFirstLine(linux, wine):
    """The first line of the error output: ours up to the system's text."""
    first = [r.err.split(b"\r\n")[0].split(b":")[0] for r in (linux, wine)]
    return [] if first[0] == first[1] and first[0] else [f"error lines {first[0]!r} / {first[1]!r}"]


def WindowGrowsByOne(linux, wine):
    """Wine's console takes a written window rectangle as the read reports
    it: where the buffer is wider and taller than the window it accepts the
    corrected rectangle, and the window grows by a column and a row. The
    module writes the rectangle as the system's console wants it, and by
    intent changes nothing where that first write succeeds."""
    before = [int(v) for v in wine.report.get("before.window", "0,0,0,0").split(",")]
    after = [int(v) for v in wine.report.get("after.window", "0,0,0,0").split(",")]
    grown = [after[0] - before[0], after[1] - before[1], after[2] - before[2], after[3] - before[3]]
    return [] if grown == [0, 0, 1, 1] else [f"window {before} became {after}"]


def ConsolePrompt(linux, wine):
    prompt = "Reading text from the console: (^Z ends)"
    return [] if prompt in wine.report.get("screen", "") else ["no console prompt on the screen"]


def ScreenIsOutput(linux, wine):
    """Output to a console is text on the screen: the same characters as the
    Linux output, line by line."""
    expected = (linux.out + linux.err).decode("utf-8").replace("\r\n", "\n").rstrip("\n")
    screen = wine.report.get("screen", "").replace("\\n", "\n").rstrip("\n")
    return [] if screen == expected else [f"screen {screen!r}, expected {expected!r}"]


def StartUpApplied(linux, wine):
    """Wine's console keeps its own colors whatever is written, so the
    listing after the start-up file shows them; the module loaded with the
    file beside the shell, without an error."""
    banner = b"Tinctor v0.87.4 loaded.\r\nColor 0  :  "
    problems = [] if wine.out.startswith(banner) else [f"output {wine.out[:80]!r}"]
    return problems + ([] if b"28,25,38" in linux.out else ["Linux did not apply the file"])


def PatternOnScreen(linux, wine):
    """The test pattern goes straight to the console, never to the output:
    on Linux into the simulated console, under Wine onto the screen, where
    all 256 attributes show their numbers."""
    cells = wine.report.get("screen", "").replace("\\n", "\n").split()
    missing = [f"{n:02X}" for n in range(256) if f"{n:02X}" not in cells]
    return [f"attributes missing on the screen: {' '.join(missing[:8])}"] if missing else []


def BoxOnScreen(linux, wine):
    """A message box is a window under Wine; the simulated one, answered by
    the script, leaves its text on the error output."""
    problems = [] if b"Error loading file:" in linux.err else [f"Linux error output {linux.err!r}"]
    return problems + ([] if wine.err == b"" else [f"Wine error output {wine.err!r}"])


# The color sequences the module writes to the terminal (OSC 4, 10 and 11,
# sets and queries, each ended by ST or BEL) and the device-attributes request.
TERMINAL_SEQUENCE = re.compile(rb"\x1b\](?:4|10|11);[^\x07\x1b]*(?:\x1b\\|\x07)|\x1b\[c")


def TerminalSequences(result):
    # Wine's console passes on the text of a sequence as it lands in its
    # cells: it breaks it at the end of a line, and draws a row again.
    return TERMINAL_SEQUENCE.findall(result.terminal.replace(b"\r\n", b""))


def SameTerminalSequences(linux, wine):
    """The console passes the module's sequences on to its terminal, in the
    order written. Wine's console passes on the text of a sequence as it
    lands in its cells: it breaks a sequence at the end of a line (the line
    breaks are taken out here) and draws a row again (so a sequence may come
    twice); the Linux side's sequences come in Wine's, in order."""
    a, b = TerminalSequences(linux), TerminalSequences(wine)
    rest = iter(b)
    return [] if a and all(any(x == y for y in rest) for x in a) else \
        [f"terminal sequences: Linux {a!r}, Wine {b!r}"]


def ZirurozInOnePiece(linux, wine):
    """A write of the ziruroz reaches the terminal as one OSC 4 with all
    sixteen entries followed by OSC 10 and OSC 11, each ended by ST (under
    Wine once its console's line breaks are taken out)."""
    piece = re.compile(rb"\x1b\]4(?:;\d+;rgb:[0-9a-f]{2}/[0-9a-f]{2}/[0-9a-f]{2}){16}\x1b\\"
                       rb"\x1b\]10;rgb:[0-9a-f/]{8}\x1b\\\x1b\]11;rgb:[0-9a-f/]{8}\x1b\\")
    problems = SameTerminalSequences(linux, wine)
    return problems + ([] if piece.search(wine.terminal.replace(b"\r\n", b"")) else
                       [f"no ziruroz in one piece in {wine.terminal[:300]!r}"])


def PaletteAskedFor(linux, wine):
    """Wine's pseudo-console keeps no color table: it reads all zero even
    after a write, so the palette the module takes from the terminal's
    answers cannot show in a listing there. Checked: the terminal was asked
    on both sides, in the same order, and the Linux side lists the
    terminal's palette."""
    problems = SameTerminalSequences(linux, wine)
    listed = b"Color 1  :  #0000ee\r\n" in linux.out and b"Color 12 :  #ff0000\r\n" in linux.out
    return problems + ([] if listed else [f"Linux listed {linux.out[:120]!r}"])


def NothingForTheTerminal(linux, wine):
    """With tinctorvt=0 the module writes no sequence: the plain path."""
    found = [TerminalSequences(r) for r in (linux, wine)]
    return [] if found == [[], []] else [f"sequences: Linux {found[0]!r}, Wine {found[1]!r}"]


# ---- the cases ----

def Cases(http_port, refused_port):
    http = f"http://127.0.0.1:{http_port}"
    listing = [Case(f"listing /F:{n}", ["-c", f"ziruroz /F:{n}"]) for n in range(6)]
    changes = []
    for width in (80, 120):
        wide = width > WINDOW[0]
        for name, line in (("/D /V", "ziruroz /D /V"),
                           ("/C", "ziruroz /C1:orange /C9=#3b78ff,#0ff /V"),
                           ("/K", "ziruroz /K0:28,25,38;60,90,160 /V"),
                           ("/R", 'ziruroz /R:"dusk.ini"')):
            changes.append(Case(
                f"{name} in a {width}-column buffer", ["-c", line], files=Dusk("dusk.ini"),
                buffer=(width, 300) if wide else None, window_kept=not wide,
                by_design=WindowGrowsByOne.__doc__ if wide else "",
                check=WindowGrowsByOne if wide else None))
    reads = []
    for name in ("dusk.txt", "dusk.ini", "dusk.itermcolors"):
        reads.append(Case(f"read {name} from a file", ["-c", f'ziruroz /R:"{name}" /V'],
                          files=Dusk(name)))
        reads.append(Case(f"read {name} from a pipe", ["-c", "ziruroz /R:- /V"],
                          stdin=("pipe", EXAMPLES[name])))
    writes = []
    for option, name in (("/ST", "out.txt"), ("/SI", "out.ini"), ("/SX", "out.itermcolors"),
                         ("/S", "out.ini")):
        writes.append(Case(f"write {option} to a file",
                           ["-c", f'ziruroz /Q /R:"dusk.itermcolors" /N:Dusk /A:Me {option}:"{name}"'],
                           files=Dusk("dusk.itermcolors"), compare_files=(name,)))
    for option in ("/ST", "/SI", "/SX"):
        writes.append(Case(f"write {option} to -", ["-c", f"ziruroz /D /Q /N:Dusk {option}:-"]))
        writes.append(Case(f"write {option} to - in a pipe", ["-c", f"ziruroz /D /Q {option}:-"],
                           stdout="pipe"))
    # @PICKCOLOR through the color dialog; the dialog's own title is not
    # on any stream, so a title shows only that the dialog still answers.
    pickcolor = [Case(f"@PICKCOLOR[{a}] answered {answer}", ["-c", f"echo %@PICKCOLOR[{a}]"],
                      answers=f"color: {answer}\n")
                 for a, answer in (("", "#102030"), ("red,2", "aqua"), (",4", "1,2,3"),
                                   ("$3", "cancel"), ("navy,1,Pick one", "#0ff"))]
    pickcolor.append(Case("@PICKCOLOR with no answer left is cancelled",
                          ["-c", "echo %@PICKCOLOR[red,2] %@PICKCOLOR[blue,2]"],
                          answers="color: lime\n"))
    pickcolor += [Case("an unknown key name is refused", ["--keys", "Up Nope", "-c", "echo no"]),
                  Case("an answers file with an unknown kind is refused", ["-c", "echo no"],
                       answers="colour: red\n")]
    # A PALEDIT session: an edit of color 1, its undo and redo, a step of
    # the background, a save through the Save File Info and save dialogs,
    # Esc; the saved file and the standard colors it leaves behind compared.
    paledit = [Case("a scripted PALEDIT session", ["session.btm"],
                    files={"session.btm": b"paledit\r\noption\r\n"},
                    answers="key: 1 Ctrl+Z Ctrl+Y Down S Esc\ncolor: #ff8000\n"
                            "fileinfo: ok | name=Orange | author=Me\nsave: orange.ini\n",
                    linux_args=["--registry", "registry"], compare_files=("orange.ini",)),
               # Loads through the open dialog: a file that is no ziruroz (its
               # message box answered OK), then Dusk, saved as a property list
               # with the Save File Info dialog cancelled.
               Case("a PALEDIT session that loads and saves", ["session.btm"],
                    files={"session.btm": b"paledit\r\noption\r\n", "bad.ini": b"no colors\r\n",
                           **Dusk("dusk.ini")},
                    answers="key: L L S Esc\nopen: bad.ini\nmessage: ok\nopen: dusk.ini\n"
                            "fileinfo: cancel\nsave: out.xml\n",
                    linux_args=["--registry", "registry"], compare_files=("out.xml",),
                    by_design=BoxOnScreen.__doc__, check=BoxOnScreen, compare_err=False),
               # The built-in colors as the editor starts, saved at once: the
               # file holds them on both sides.
               Case("PALEDIT /D saved as it starts", ["session.btm"],
                    files={"session.btm": b"paledit /D\r\noption\r\n"},
                    answers="key: S Esc\nfileinfo: cancel\nsave: defaults.ini\n",
                    linux_args=["--registry", "registry"], compare_files=("defaults.ini",))]
    # Wine's console window is no "Pseudo..." class, so tinctorvt=1 takes the
    # terminal path there; nobody sees the console, so the module warns that
    # changes will not be seen, and the Linux side's console is hidden too.
    pseudo = [
        Case("in a pseudo-console a load sends the ziruroz to the terminal",
             ["--set", "tinctorvt=1", "-c", "ziruroz /D"], pseudo="silent",
             linux_args=["--console-window", "hidden"],
             by_design=ZirurozInOnePiece.__doc__, check=ZirurozInOnePiece),
        Case("in a pseudo-console tinctorvt=0 writes no sequence",
             ["--set", "tinctorvt=0", "-c", "ziruroz /D"], pseudo="silent",
             linux_args=["--console-window", "hidden"],
             by_design=NothingForTheTerminal.__doc__, check=NothingForTheTerminal),
        Case("in a pseudo-console ziruroz lists the palette the terminal told",
             ["--set", "tinctorvt=1", "-c", "ziruroz"], pseudo="answers",
             linux_args=["--console-window", "hidden"],
             by_design=PaletteAskedFor.__doc__, check=PaletteAskedFor, compare_out=False),
    ]
    return [
        *pseudo,
        Case("banner at the prompt", []),
        Case("the prompt reads a pipe", ["--noloadmsg", "1"],
             stdin=("pipe", "echo h\u00e9llo\r\nexit 3\r\necho no\r\n".encode())),
        Case("the prompt reads the console until a Ctrl+Z line", ["--noloadmsg", "1"],
             stdin=("console", "echo h\u00e9llo \u20ac\\n^Z\\necho no\\n"),
             by_design="the Linux side reads the same lines from a pipe"),
        Case("banner with --no-transient", ["--no-transient", "-c", "echo hi"]),
        Case("ziruroz /?", ["-c", "ziruroz /?"]),
        Case("ziruroz /??", ["-c", "ziruroz /??"]),
        *listing,
        *changes,
        Case("the test pattern", ["-c", "ziruroz /T"], by_design=PatternOnScreen.__doc__,
             check=PatternOnScreen),
        Case("a wrong option changes nothing", ["-c", "ziruroz /C1:orange /Y"]),
        Case("@ZIRUROZ in every format",
             ["-c", "echo %@ZIRUROZ[1] %@ZIRUROZ[1,1] %@ZIRUROZ[0x0F,2] %@ZIRUROZ[2,3] "
                    "%@ZIRUROZ[4,4] %@ZIRUROZ[0x0F,5]"]),
        Case("@ZIRUROZ with a bad index", ["-c", "echo %@ZIRUROZ[16]"]),
        Case("@ZIRUROZ with a bad format", ["-c", "echo %@ZIRUROZ[1,x]"]),
        Case("@ZIRUROZ without arguments", ["-c", "echo %@ZIRUROZ[]"]),
        *reads,
        *writes,
        Case("/S to an existing file: File exists",
             ["-c", 'ziruroz /D /Q /SI:"out.ini"'], files={"out.ini": b"keep me\r\n"},
             compare_files=("out.ini",)),
        Case("/X replaces an existing file",
             ["-c", 'ziruroz /D /Q /X /SI:"out.ini"'], files={"out.ini": b"replace me\r\n"},
             compare_files=("out.ini",)),
        Case("download with 200", ["-c", f"ziruroz /R:{http}/files/dusk.ini /V"]),
        Case("download with 404", ["-c", f"ziruroz /R:{http}/files/missing.ini"],
             by_design="the system's text for the failure is worded by each system",
             check=SameFirstLine, compare_err=False),
        Case("download from a refused port",
             ["-c", f"ziruroz /R:http://127.0.0.1:{refused_port}/dusk.ini"],
             by_design="the system's text for the failure is worded by each system",
             check=SameFirstLine, compare_err=False),
        Case("read the clipboard", ["-c", "ziruroz /R:clip: /V"],
             clipboard=EXAMPLES["dusk.txt"].decode(),
             linux_args=["--clipboard", EXAMPLES["dusk.txt"].decode()]),
        Case("the start-up file beside vantor", ["--no-transient", "-c", "ziruroz /F:4"],
             autoload=True, by_design=StartUpApplied.__doc__, check=StartUpApplied,
             compare_out=False),
        Case("console input ended by a Ctrl+Z line", ["-c", "ziruroz /I /R:- /V"],
             stdin=("console", "Color 0 : #1c1926\\nColor 1 : #3c5aa0\\n^Z\\nColor 2 : #fff\\n"),
             by_design="the Linux side reads the same lines from a pipe; the console shows "
                       "the prompt for console input",
             check=ConsolePrompt),
        Case("output to the console", ["-c", "echo h\u00e9llo \u20ac"], stdout="console",
             by_design="the console shows the text; Linux writes it to a file",
             check=ScreenIsOutput, compare_out=False),
        Case("an error to the console", ["-c", "ziruroz /R:a /R:b"], stderr="console",
             by_design="the console shows the text; Linux writes it to a file",
             check=ScreenIsOutput, compare_err=False),
        Case("a non-ASCII command line", ["-c", "echo h\u00e9llo \u20ac \U0001F3A8"]),
        Case("a batch file with a non-ASCII name", ["f\u00e4rg \u20ac.btm"],
             files={"f\u00e4rg \u20ac.btm": "echo gr\u00fc\u00df\r\nziruroz /F:4\r\n".encode()}),
        Case("files with non-ASCII names",
             ["-c", 'ziruroz /Q /R:"d\u00e4mmerung \u20ac.ini" /SX:"\u00fcber \u20ac.xml"'],
             files={"d\u00e4mmerung \u20ac.ini": EXAMPLES["dusk.ini"]},
             compare_files=("\u00fcber \u20ac.xml",)),
        # @PICKCOLOR's argument errors come before its dialog.
        *[Case(f"@PICKCOLOR[{a}] is refused", ["-c", f"echo %@PICKCOLOR[{a}]"])
          for a in ("zzz", "$16", "red,x")],
        # PALEDIT's help and a wrong option come before its screen.
        Case("paledit /?", ["-c", "paledit /?"]),
        Case("paledit with a wrong option", ["-c", "paledit /X"]),
        # The real dialogs, answered by the same --answers file: on Linux by
        # the simulated user, under Wine by vantor.exe's hook.
        *pickcolor,
        *paledit,
    ]


# ---- running one side ----

def WindowsCommandLine(args):
    """The command line that CommandLineToArgvW splits back into `args`."""
    parts = []
    for arg in args:
        if arg and not re.search(r'[\s"]', arg):
            parts.append(arg)
            continue
        quoted, slashes = '"', 0
        for c in arg:
            if c == "\\":
                slashes += 1
            elif c == '"':
                quoted += "\\" * (2 * slashes + 1) + '"'
                slashes = 0
            else:
                quoted += "\\" * slashes + c
                slashes = 0
        parts.append(quoted + "\\" * (2 * slashes) + '"')
    return " ".join(parts)


ANSWERS = "answers.txt"


def Arguments(case):
    """The case's command line, after the answers file where it has one."""
    return (["--answers", ANSWERS] if case.answers is not None else []) + case.args


def WinePath(path):
    return "Z:" + path.replace("/", "\\")


def PrepareDirectory(path, case):
    os.makedirs(path)
    if case.answers is not None:
        with open(os.path.join(path, ANSWERS), "w", encoding="utf-8") as f:
            f.write(case.answers)
    for name, data in case.files.items():
        with open(os.path.join(path, name), "wb") as f:
            f.write(data)


def CollectFiles(path, case):
    files = {}
    for name in case.compare_files:
        full = os.path.join(path, name)
        files[name] = open(full, "rb").read() if os.path.exists(full) else None
    return files


def RunLinux(suite, case, directory):
    PrepareDirectory(directory, case)
    program = os.path.join(suite.linux_auto if case.autoload else suite.linux_bin, "vantor")
    stdin = {"stdin": subprocess.DEVNULL}
    if case.stdin is not None:
        stdin = {"input": case.stdin[1] if case.stdin[0] != "console" else
                 case.stdin[1].split("^Z")[0].replace("\\n", "\n").encode()}
    env = dict(os.environ, no_proxy="127.0.0.1")
    env.pop("DISPLAY", None)
    terminal = []
    if case.pseudo:
        terminal = ["--terminal-replies", case.pseudo, "--terminal-out", directory + ".terminal"]
    try:
        run = subprocess.run([program, "--no-screen", *terminal, *case.linux_args, *Arguments(case)],
                             cwd=directory,
                             **stdin, capture_output=True, timeout=60, env=env)
        status = str(run.returncode)
        out, err = run.stdout, run.stderr
    except subprocess.TimeoutExpired as e:
        status, out, err = "timeout", e.stdout or b"", e.stderr or b""
    result = Result(status, out, err, CollectFiles(directory, case))
    if case.pseudo and os.path.exists(directory + ".terminal"):
        result.terminal = open(directory + ".terminal", "rb").read()
    return result


def RunWine(suite, case, directory):
    PrepareDirectory(directory, case)
    bin_dir = suite.wine_auto if case.autoload else suite.wine_bin
    command = WindowsCommandLine([WinePath(os.path.join(bin_dir, "vantor.exe")), *Arguments(case)])
    settings = [f"command={command}", f"directory={WinePath(directory)}",
            f"timeout={RUN_TIMEOUT_MS}", f"result={WinePath(directory + '.report')}"]
    if case.stdin is None:
        settings.append("stdin=null")
    elif case.stdin[0] == "console":
        settings += ["stdin=console", f"keys={case.stdin[1]}"]
    else:
        with open(directory + ".in", "wb") as f:
            f.write(case.stdin[1])
        settings.append(f"stdin={case.stdin[0]}:{WinePath(directory + '.in')}")
    for stream, how in (("stdout", case.stdout), ("stderr", case.stderr)):
        if how == "console":
            settings.append(f"{stream}=console")
        else:
            settings.append(f"{stream}={how}:{WinePath(directory + '.' + stream)}")
    if case.buffer:
        settings.append(f"buffer={case.buffer[0]},{case.buffer[1]}")
    if case.pseudo:
        settings += [f"pseudoconsole={case.pseudo}",
                     f"terminal={WinePath(directory + '.terminal')}"]
    if case.clipboard is not None:
        settings.append("clipboard=" + case.clipboard.replace("\r\n", "\\n").replace("\n", "\\n"))
    spec_path = directory + ".case"
    with open(spec_path, "w", encoding="utf-8") as f:
        f.write("\n".join(settings) + "\n")
    problem = suite.RunInConsole([os.path.join(suite.wine_bin, "run_case.exe"), WinePath(spec_path)])
    report = {}
    if os.path.exists(directory + ".report"):
        for line in open(directory + ".report", encoding="utf-8", errors="replace"):
            key, _, value = line.rstrip("\n").partition("=")
            report[key] = value
    if problem:
        report["error"] = problem + "; " + report.get("error", "")

    def Read(stream):
        path = directory + "." + stream
        return open(path, "rb").read() if os.path.exists(path) else b""

    return Result(report.get("exit", "none"), Read("stdout"), Read("stderr"),
                  CollectFiles(directory, case), report, Read("terminal"))


def Normalise(data, directory, wine):
    """The case's directory reads as <DIR> in the texts of both sides."""
    text = data.decode("utf-8", errors="replace")
    if wine:
        text = re.sub(re.escape(WinePath(directory)) + r"(\\[^\"\r\n]*)?",
                      lambda m: "<DIR>" + (m.group(1) or "").replace("\\", "/"), text,
                      flags=re.IGNORECASE)
    else:
        text = text.replace(directory, "<DIR>")
    return text


def Difference(a, b):
    """Where two texts part, with a little of what comes before."""
    at = next((i for i, (x, y) in enumerate(zip(a, b)) if x != y), min(len(a), len(b)))
    start = max(0, at - 60)
    return (f"    from character {at}\n    Linux: {a[start:at + 100]!r}\n"
            f"    Wine:  {b[start:at + 100]!r}")


def Compare(case, linux, wine, linux_dir, wine_dir):
    problems = []
    if wine.report.get("error"):
        problems.append("run_case: " + wine.report["error"])
    if linux.status != wine.status:
        problems.append(f"exit status: Linux {linux.status}, Wine {wine.status}")
    for name, wanted, linux_data, wine_data in (("output", case.compare_out, linux.out, wine.out),
                                                 ("error output", case.compare_err, linux.err,
                                                  wine.err)):
        if not wanted:
            continue
        a, b = Normalise(linux_data, linux_dir, False), Normalise(wine_data, wine_dir, True)
        if a != b:
            problems.append(f"{name} differs:\n" + Difference(a, b))
    for name in case.compare_files:
        a, b = linux.files[name], wine.files[name]
        if a is None or b is None:
            problems.append(f"file {name}: Linux {'none' if a is None else len(a)} bytes, "
                            f"Wine {'none' if b is None else len(b)} bytes")
        elif a != b:
            problems.append(f"file {name} differs:\n" + Difference(a.decode("latin-1"),
                                                                   b.decode("latin-1")))
    if case.window_kept and wine.report.get("before.window") != wine.report.get("after.window"):
        problems.append(f"the console window changed: {wine.report.get('before.window')} -> "
                        f"{wine.report.get('after.window')}")
    if case.check is not None:
        problems += case.check(linux, wine)
    return problems


# ---- the suite's own world ----

class Suite:
    def __init__(self, args):
        self.args = args
        self.root = tempfile.mkdtemp(prefix="tinctor-wine-")
        self.processes = []   # (name, Popen) ended by id at the end
        self.env = None

    def Start(self, name, command, **kwargs):
        process = subprocess.Popen(command, start_new_session=True, **kwargs)
        self.processes.append((name, process))
        return process

    def Run(self, command, timeout, **kwargs):
        """Runs `command` in its own process group; the group is ended when
        the time is up. Returns a problem, or ""."""
        process = subprocess.Popen(command, start_new_session=True, stdout=subprocess.DEVNULL,
                                   stderr=subprocess.DEVNULL, **kwargs)
        try:
            process.wait(timeout=timeout)
            return ""
        except subprocess.TimeoutExpired:
            os.killpg(process.pid, signal.SIGKILL)
            process.wait()
            return f"{os.path.basename(command[0])} ended after {timeout} s"

    def RunInConsole(self, command):
        return self.Run(["wineconsole", *command], CONSOLE_TIMEOUT_S, env=self.env)

    def Install(self):
        """The shells and the module, in their own directories: the DLL comes
        from the release archive."""
        archive = [name for name in os.listdir(self.args.windows_build)
                   if re.fullmatch(r"Tinctor-[0-9.]+-x86\.zip", name)]
        if len(archive) != 1:
            raise SystemExit(f"no release archive Tinctor-<version>-x86.zip in "
                             f"{self.args.windows_build}")
        self.wine_bin = os.path.join(self.root, "bin")
        self.wine_auto = os.path.join(self.root, "bin-auto")
        self.linux_bin = os.path.join(self.root, "linux-bin")
        self.linux_auto = os.path.join(self.root, "linux-bin-auto")
        with zipfile.ZipFile(os.path.join(self.args.windows_build, archive[0])) as z:
            folder = archive[0][:-len(".zip")] + "/"
            wanted = ["Tinctor.dll", "README.txt", "LICENSE.txt"] + \
                [f"examples/{name}" for name in EXAMPLES]
            self.archive_problems = [f"{archive[0]} lacks {folder}{name}" for name in wanted
                                     if folder + name not in z.namelist()]
            if folder + "Tinctor.dll" not in z.namelist():
                raise SystemExit(f"{archive[0]} holds no {folder}Tinctor.dll")
            module = z.read(folder + "Tinctor.dll")
        for directory, auto in ((self.wine_bin, False), (self.wine_auto, True)):
            os.makedirs(directory)
            for name in ("vantor.exe", "Vantor.dll", "run_case.exe"):
                shutil.copy(os.path.join(self.args.windows_build, name), directory)
            with open(os.path.join(directory, "Tinctor.dll"), "wb") as f:
                f.write(module)
            if auto:
                with open(os.path.join(directory, "Tinctor.auto"), "wb") as f:
                    f.write(AUTO_COLORS)
        for directory, auto in ((self.linux_bin, False), (self.linux_auto, True)):
            os.makedirs(directory)
            for name in ("vantor", "libTinctor.so"):
                shutil.copy(os.path.join(self.args.linux_build, name), directory)
            if auto:
                with open(os.path.join(directory, "Tinctor.auto"), "wb") as f:
                    f.write(AUTO_COLORS)

    def StartDisplay(self):
        read, write = os.pipe()
        self.Start("Xvfb", ["Xvfb", "-displayfd", str(write), "-screen", "0", "1024x768x24",
                            "-nolisten", "tcp", "-noreset"], pass_fds=(write,),
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write)
        number = b""
        deadline = time.time() + 20
        while not number.endswith(b"\n") and time.time() < deadline:
            chunk = os.read(read, 16)
            if not chunk:
                break
            number += chunk
        os.close(read)
        if not number.strip():
            raise SystemExit("Xvfb did not start")
        return ":" + number.decode().strip()

    def MakePrefix(self, display):
        prefix = os.path.join(self.root, "prefix")
        self.env = dict(os.environ, WINEPREFIX=prefix, WINEARCH="win32", WINEDEBUG="-all",
                        WINEDLLOVERRIDES="mscoree,mshtml=", DISPLAY=display, LC_ALL="C.UTF-8",
                        no_proxy="127.0.0.1", http_proxy="", https_proxy="")
        started = time.time()
        problem = self.Run(["wineboot", "-i"], 180, env=self.env)
        if problem:
            raise SystemExit("creating the Wine prefix: " + problem)
        seed = os.path.join(self.root, "console.reg")
        lines = ["REGEDIT4", "", "[HKEY_CURRENT_USER\\Console]"]
        lines += [f'"ColorTable{i:02d}"=dword:{c:08x}' for i, c in enumerate(COLORS)]
        lines += [f'"ScreenBufferSize"=dword:{BUFFER[1] << 16 | BUFFER[0]:08x}',
                  f'"ScreenColors"=dword:{ATTRIBUTES:08x}', f'"PopupColors"=dword:{POPUP:08x}',
                  f'"WindowSize"=dword:{WINDOW[1] << 16 | WINDOW[0]:08x}',
                  "", "[HKEY_CURRENT_USER\\Software\\Wine\\X11 Driver]", '"Managed"="N"', ""]
        with open(seed, "w") as f:
            f.write("\r\n".join(lines))
        problem = self.Run(["wine", "regedit", "/S", WinePath(seed)], 60, env=self.env)
        if problem:
            raise SystemExit("seeding the registry: " + problem)
        # One wineserver for the whole suite, ended with -k at the end.
        self.Run(["wineserver", "-p"], 30, env=self.env)
        print(f"Wine prefix ready in {time.time() - started:.1f} s", flush=True)

    def StartServer(self):
        root = os.path.join(self.root, "www")
        os.makedirs(root)
        for name, data in EXAMPLES.items():
            with open(os.path.join(root, name), "wb") as f:
                f.write(data)
        server = self.Start("http server", ["/usr/bin/python3",
                                            os.path.join(SOURCE, "tests/servers/http_ftp_server.py"),
                                            root], stdout=subprocess.PIPE,
                            stderr=subprocess.DEVNULL)
        line = server.stdout.readline().decode()
        match = re.match(r"http (\d+) ftp (\d+)", line)
        if not match:
            raise SystemExit("the http server did not start")
        return int(match.group(1))

    def Stop(self):
        if self.env is not None:
            self.Run(["wineserver", "-k"], 30, env=self.env)
        for name, process in reversed(self.processes):
            if process.poll() is None:
                process.terminate()
                try:
                    process.wait(timeout=10)
                except subprocess.TimeoutExpired:
                    process.kill()
                    process.wait()
        if not self.args.keep:
            shutil.rmtree(self.root, ignore_errors=True)
        else:
            print("kept", self.root)


def RefusedPort():
    """A loopback port that nothing listens on: bound, then closed."""
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--linux-build", required=True)
    parser.add_argument("--windows-build", required=True)
    parser.add_argument("--only", default="", help="run the cases whose name holds this text")
    parser.add_argument("--keep", action="store_true", help="keep the temporary directory")
    args = parser.parse_args()
    args.linux_build = os.path.abspath(args.linux_build)
    args.windows_build = os.path.abspath(args.windows_build)

    # A time-out from outside ends the suite through its clean-up.
    signal.signal(signal.SIGTERM, lambda number, frame: sys.exit("ended by SIGTERM"))
    suite = Suite(args)
    passed = failed = 0
    started = time.time()
    try:
        suite.Install()
        display = suite.StartDisplay()
        suite.MakePrefix(display)
        http_port = suite.StartServer()
        if suite.archive_problems:
            failed += 1
            print("FAIL the release archive\n  " + "\n  ".join(suite.archive_problems))
        else:
            passed += 1
            print("ok   the release archive holds the module, the read-me, the licence and "
                  "the examples")
        cases = [c for c in Cases(http_port, RefusedPort()) if args.only in c.name]
        for number, case in enumerate(cases):
            if time.time() - started > SUITE_TIMEOUT_S:
                print(f"FAIL {case.name}: the suite ran out of time")
                failed += 1
                continue
            linux_dir = os.path.join(suite.root, "linux", f"{number:03d}")
            wine_dir = os.path.join(suite.root, "wine", f"{number:03d}")
            linux = RunLinux(suite, case, linux_dir)
            wine = RunWine(suite, case, wine_dir)
            problems = Compare(case, linux, wine, linux_dir, wine_dir)
            if problems:
                failed += 1
                print(f"FAIL {case.name}")
                for problem in problems:
                    print("  " + problem)
            else:
                passed += 1
                note = " (differs by design: checked what can be)" if case.by_design else ""
                print(f"ok   {case.name}{note}", flush=True)
    finally:
        suite.Stop()
    print(f"{passed} passed, {failed} failed ({time.time() - started:.0f} s)")
    return 1 if failed or not passed else 0


if __name__ == "__main__":
    sys.exit(main())
