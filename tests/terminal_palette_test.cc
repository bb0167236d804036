// The terminal's palette as the console's color table. A pseudo-terminal
// plays the terminal: it answers the palette queries with a palette of its
// own (or not at all) and records everything the shell sends; tmux plays a
// real one.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "host/terminal/palette.h"
#include "tests/test_support.h"

extern char** environ;

namespace {

using host::AnsiIndex;
using host::PaletteRoute;

std::string Hex(unsigned value) {
  char text[8];
  std::snprintf(text, sizeof text, "%02x", value & 0xFF);
  return text;
}

TEST(TerminalPaletteTest, ColorsAsTerminalsWriteThem) {
  struct Case {
    const char* text;
    win::ColorRef color;  // 0xFFFFFFFF: not a color
  };
  const Case cases[] = {
      {"rgb:ffff/8080/0000", 0x0080FF},
      {"rgb:ff/80/00", 0x0080FF},
      {"rgb:f/8/0", 0x0088FF},
      {"rgb:fff/800/000", 0x0080FF},
      {"rgb:FFFF/0000/1", 0x1100FF},
      {"#f80", 0x0080F0},
      {"#ff8000", 0x0080FF},
      {"#fff800000", 0x0080FF},
      {"#ffff80000000", 0x0080FF},
      {"rgb:ff/80", 0xFFFFFFFF},
      {"rgb:gg/00/00", 0xFFFFFFFF},
      {"rgb:12345/0/0", 0xFFFFFFFF},
      {"rgb://0", 0xFFFFFFFF},
      {"#abcd", 0xFFFFFFFF},
      {"", 0xFFFFFFFF},
      {"rgbi:1/1/1", 0xFFFFFFFF},
  };
  for (const Case& c : cases) {
    win::ColorRef color = 0xFFFFFFFF;
    bool parsed = host::ParseTerminalColor(c.text, color);
    EXPECT_EQ(parsed, c.color != 0xFFFFFFFF) << c.text;
    if (parsed) {
      EXPECT_EQ(color, c.color) << c.text;
    }
  }
}

TEST(TerminalPaletteTest, ConsoleOrderIsTheTerminalsWithRedAndBlueSwapped) {
  const int ansi[16] = {0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15};
  for (int index = 0; index < 16; ++index) EXPECT_EQ(AnsiIndex(index), ansi[index]) << index;
}

TEST(TerminalPaletteTest, AnswersInBothEndingsAndWithoutAnIndex) {
  win::ColorRef colors[16] = {};
  unsigned answered = 0;
  // Terminal index 4 is console index 1; a garbled answer and an index past
  // 15 change nothing; nothing ends the round before the attributes.
  EXPECT_FALSE(host::ParsePaletteAnswers(
      "\x1b]4;4;rgb:1111/2222/3333\x1b\\x\x1b]4;1;rgb:44/55/66\a\x1b]4;16;rgb:1/1/1\a"
      "\x1b]4;2;rgb:zz/0/0\a",
      colors, answered));
  EXPECT_EQ(answered, (1u << 1) | (1u << 4));
  EXPECT_EQ(colors[1], 0x332211u);
  EXPECT_EQ(colors[4], 0x665544u);
  // tmux 3.3 leaves the index out: it counts for the one entry asked for.
  answered = 0;
  EXPECT_TRUE(
      host::ParsePaletteAnswers("\x1b]4;rgb:12/34/56\x1b\\\x1b[?1;2c", colors, answered, 9));
  EXPECT_EQ(answered, 1u << 9);
  EXPECT_EQ(colors[9], 0x563412u);
}

TEST(TerminalPaletteTest, OneSequenceForTheChangedEntriesOnEachRoute) {
  win::ColorRef before[16] = {}, now[16] = {};
  now[1] = 0x0080FF;  // console blue is the terminal's 4
  now[12] = 0x010203;
  const std::string osc = "\x1b]4;4;rgb:ff/80/00;9;rgb:03/02/01\a";
  struct Case {
    PaletteRoute route;
    std::string sequence;
  };
  const Case cases[] = {
      {PaletteRoute::kPlain, osc},
      // The wrapped sequence first: after the plain one tmux drops it.
      {PaletteRoute::kTmux, "\x1bPtmux;\x1b\x1b]4;4;rgb:ff/80/00;9;rgb:03/02/01\a\x1b\\" + osc},
      {PaletteRoute::kScreen, "\x1bP" + osc + "\x1b\\"},
      {PaletteRoute::kLinuxConsole, "\x1b]P4ff8000\x1b]P9030201"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(host::PaletteSetting(c.route, before, now), c.sequence) << int(c.route);
  EXPECT_EQ(host::PaletteSetting(PaletteRoute::kPlain, now, now), "");
  EXPECT_EQ(host::PaletteRouteFor("linux", nullptr, nullptr), PaletteRoute::kLinuxConsole);
  EXPECT_EQ(host::PaletteRouteFor("screen", "", "1.pts"), PaletteRoute::kScreen);
  EXPECT_EQ(host::PaletteRouteFor("linux", "/tmp/t,1,0", "1.pts"), PaletteRoute::kTmux);
  EXPECT_EQ(host::PaletteRouteFor(nullptr, nullptr, nullptr), PaletteRoute::kPlain);
}

// The terminal's palette in the pseudo-terminal: terminal index n is
// (17n, 128, 255 - 17n).
std::string TerminalColor(int ansi) {
  return Hex(17u * static_cast<unsigned>(ansi)) + "80" +
         Hex(255u - 17u * static_cast<unsigned>(ansi));
}
// The colors of the scheme file, by console index.
std::string FileColor(int index) {
  return Hex(0xF0u - static_cast<unsigned>(index)) + Hex(0x40u + static_cast<unsigned>(index)) +
         Hex(0x10u * static_cast<unsigned>(index));
}
// One OSC 4 setting of all sixteen entries, in the terminal's order.
std::string SettingOfAll(std::string (*color)(int), bool byAnsi) {
  std::string sequence = "\x1b]4";
  for (int ansi = 0; ansi < 16; ++ansi) {
    std::string rgb = color(byAnsi ? ansi : AnsiIndex(ansi));
    sequence += ";" + std::to_string(ansi) + ";rgb:" + rgb.substr(0, 2) + "/" + rgb.substr(2, 2) +
                "/" + rgb.substr(4, 2);
  }
  return sequence + "\a";
}

size_t Count(const std::string& text, const std::string& part) {
  size_t count = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

struct TerminalRun {
  std::string sent;  // everything the shell wrote to the terminal
  bool modesBack;    // line mode and echo on again at the end
};

// Runs vantor on a pseudo-terminal that answers palette and attribute
// queries when `answers` is set (odd entries end with BEL, even with ST, as
// terminals differ; only the first `told` entries), with `environment` added
// to ours (TERM=xterm unless `environment` begins with a TERM). With a
// `signal`, that signal is sent once the shell wrote `signalAfter`.
TerminalRun RunOnFakeTerminal(std::vector<std::string> arguments, bool answers,
                              const std::vector<std::string>& environment = {}, int told = 16,
                              const std::string& signalAfter = "", int signal = 0) {
  std::string program = testing_support::BinaryDir() + "/vantor";
  arguments.insert(arguments.begin(), program);
  std::vector<char*> argv;
  for (std::string& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);
  std::vector<std::string> variables = environment;
  if (environment.empty() || environment[0].rfind("TERM=", 0) != 0)
    variables.push_back("TERM=xterm");
  for (char** variable = environ; *variable != nullptr; ++variable) {
    std::string text = *variable;
    std::string name = text.substr(0, text.find('='));
    if (name != "TERM" && name != "TMUX" && name != "STY" && name != "VANTOR_TERMINAL_PALETTE")
      variables.push_back(text);
  }
  std::vector<char*> envp;
  for (std::string& variable : variables) envp.push_back(variable.data());
  envp.push_back(nullptr);

  TerminalRun run{"", false};
  winsize size{};
  size.ws_row = 30;
  size.ws_col = 100;
  int master = -1;
  pid_t pid = forkpty(&master, nullptr, nullptr, &size);
  if (pid == 0) {
    execve(program.c_str(), argv.data(), envp.data());
    _exit(127);
  }
  if (pid < 0) return run;
  size_t scanned = 0;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (std::chrono::steady_clock::now() < deadline) {
    pollfd ready{master, POLLIN, 0};
    if (poll(&ready, 1, 100) <= 0) continue;
    char buffer[4096];
    ssize_t n = read(master, buffer, sizeof buffer);
    if (n <= 0) break;  // EIO once the shell has closed the terminal
    run.sent.append(buffer, static_cast<size_t>(n));
    if (signal != 0 && run.sent.find(signalAfter) != std::string::npos) {
      kill(pid, signal);
      signal = 0;
    }
    // Answer every complete query seen so far.
    for (;;) {
      size_t escape = run.sent.find('\x1b', scanned);
      if (escape == std::string::npos || run.sent.size() - escape < 3) break;
      std::string reply;
      size_t next = escape + 1;
      if (run.sent.compare(escape, 3, "\x1b[c") == 0) {
        reply = "\x1b[?62;22c";
        next = escape + 3;
      } else if (run.sent.size() - escape < 4) {
        break;
      } else if (run.sent.compare(escape, 4, "\x1b]4;") == 0) {
        // Ended by BEL or by ST.
        size_t end = run.sent.find_first_of("\a\x1b", escape + 1);
        if (end == std::string::npos || end + 1 >= run.sent.size()) break;
        std::string body = run.sent.substr(escape + 4, end - escape - 4);
        if (run.sent[end] == '\x1b') ++end;
        if (body.size() > 2 && body.compare(body.size() - 2, 2, ";?") == 0 &&
            std::atoi(body.c_str()) < told) {
          int ansi = std::atoi(body.c_str());
          std::string rgb = TerminalColor(ansi);
          reply = "\x1b]4;" + std::to_string(ansi) + ";rgb:" + rgb.substr(0, 2) + rgb.substr(0, 2) +
                  "/8080/" + rgb.substr(4, 2) + rgb.substr(4, 2) + (ansi % 2 ? "\a" : "\x1b\\");
        }
        next = end + 1;
      }
      scanned = next;
      if (answers && !reply.empty()) (void)!write(master, reply.data(), reply.size());
    }
  }
  termios modes{};
  run.modesBack = tcgetattr(master, &modes) == 0 && (modes.c_lflag & ICANON) &&
                  (modes.c_lflag & ECHO) && (modes.c_lflag & ISIG);
  close(master);
  waitpid(pid, nullptr, 0);
  return run;
}

class TerminalPaletteRunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = testing_support::MakeTempDir();
    scheme_ = dir_ + "/x.itermcolors";
    std::string colors;
    for (int index = 0; index < 16; ++index) colors += (index ? ",#" : "#") + FileColor(index);
    testing_support::RunResult made = testing_support::RunVantor(
        {"--no-screen", "-c", "ziruroz /C0:" + colors + " /S:\"" + scheme_ + "\""});
    ASSERT_EQ(made.status, 0) << made.out << made.err;
  }
  void TearDown() override { testing_support::RemoveTree(dir_); }
  std::string dir_;
  std::string scheme_;
};

TEST_F(TerminalPaletteRunTest, ListsAndSavesWhatTheTerminalHasAndGivesTheModesBack) {
  for (const char* command : {"ziruroz", "ziruroz /S:-"}) {
    TerminalRun run = RunOnFakeTerminal({"--terminal-palette", "--no-screen", "-c", command}, true);
    for (int index = 0; index < 16; ++index)
      EXPECT_NE(run.sent.find(" :  #" + TerminalColor(AnsiIndex(index))), std::string::npos)
          << command << " " << index << "\n"
          << run.sent;
    // Nothing changed, so nothing is set.
    EXPECT_EQ(run.sent.find(";rgb:"), std::string::npos) << run.sent;
    EXPECT_TRUE(run.modesBack);
  }
}

// The terminal behind a simulated pseudo-console is the real one: the
// module's queries reach it and are answered, its writes set it.
TEST_F(TerminalPaletteRunTest, APseudoConsolesTerminalIsTheRealOne) {
  TerminalRun run = RunOnFakeTerminal(
      {"--terminal-palette", "--no-screen", "--pseudo-console", "-c", "ziruroz /C1:#102030"}, true);
  EXPECT_NE(run.sent.find("\x1b]4;0;?\x1b\\"), std::string::npos) << run.sent;
  EXPECT_NE(run.sent.find("\x1b]4;15;?\x1b\\\x1b[c"), std::string::npos) << run.sent;
  // Console 1 is the terminal's 4.
  EXPECT_NE(run.sent.find(";4;rgb:10/20/30;"), std::string::npos) << run.sent;
  EXPECT_NE(run.sent.find("\x1b]10;rgb:"), std::string::npos) << run.sent;
  EXPECT_NE(run.sent.find("\x1b]11;rgb:"), std::string::npos) << run.sent;
  EXPECT_TRUE(run.modesBack);
}

TEST_F(TerminalPaletteRunTest, ASchemeFileSetsTheSixteenEntriesInOneSequence) {
  struct Case {
    std::vector<std::string> options;
    std::vector<std::string> environment;
    size_t settings;       // of all sixteen entries
    std::string expected;  // after the scheme's
  };
  const std::string file = SettingOfAll(FileColor, false);
  std::string wrapped;
  for (char c : file) wrapped += c == '\x1b' ? "\x1b\x1b" : std::string(1, c);
  const Case cases[] = {
      {{}, {}, 1, ""},
      {{}, {"TMUX=/tmp/tmux-0/default,1,0"}, 2, "\x1bPtmux;" + wrapped + "\x1b\\" + file},
      {{"--restore-palette"}, {}, 2, SettingOfAll(TerminalColor, true)},
  };
  for (const Case& c : cases) {
    std::vector<std::string> arguments = c.options;
    for (const char* argument : {"--terminal-palette", "--no-screen", "-c"})
      arguments.push_back(argument);
    arguments.push_back("ziruroz /R:\"" + scheme_ + "\"");
    TerminalRun run = RunOnFakeTerminal(arguments, true, c.environment);
    ASSERT_NE(run.sent.find(file), std::string::npos) << run.sent;
    EXPECT_EQ(Count(run.sent, "]4;0;rgb:"), c.settings) << run.sent;
    EXPECT_EQ(Count(run.sent, ";rgb:"), 16 * c.settings) << run.sent;
    if (!c.expected.empty()) {
      EXPECT_NE(run.sent.find(c.expected), std::string::npos) << run.sent;
      EXPECT_GE(run.sent.rfind(c.expected) + c.expected.size(), run.sent.rfind(file) + file.size());
    }
  }
}

// Entries the terminal did not tell are never written unless the table's
// entry changes, and only those written are given back to its defaults.
TEST_F(TerminalPaletteRunTest, EntriesNotToldAreLeftAlone) {
  TerminalRun run =
      RunOnFakeTerminal({"--terminal-palette", "--no-screen", "-c", "ziruroz"}, true, {}, 8);
  EXPECT_EQ(run.sent.find(";rgb:"), std::string::npos) << run.sent;
  EXPECT_EQ(run.sent.find("]104"), std::string::npos) << run.sent;
  run = RunOnFakeTerminal(
      {"--terminal-palette", "--restore-palette", "--no-screen", "-c", "ziruroz /C9:red"}, true, {},
      8);
  EXPECT_NE(run.sent.find("\x1b]4;12;rgb:ff/00/00"), std::string::npos) << run.sent;
  EXPECT_NE(run.sent.find("\x1b]104;12\a"), std::string::npos) << run.sent;
}

// A signal in the middle of PALEDIT: the terminal gets its modes, its
// colors, its cursor and (when asked for) its palette back.
TEST_F(TerminalPaletteRunTest, ASignalGivesTheTerminalBack) {
  for (int signal : {SIGTERM, SIGHUP, SIGINT, SIGQUIT}) {
    std::string scheme = scheme_;
    std::replace(scheme.begin(), scheme.end(), '/', '\\');
    TerminalRun run =
        RunOnFakeTerminal({"--terminal-palette", "--restore-palette", "-c", "paledit " + scheme},
                          true, {}, 16, "Exit", signal);
    EXPECT_TRUE(run.modesBack) << signal;
    ASSERT_NE(run.sent.find(SettingOfAll(FileColor, false)), std::string::npos) << run.sent;
    // The main screen back with the colors reset (SIGINT is the break,
    // which ends the editor and then the shell as a command's end does).
    size_t leave = run.sent.rfind("\x1b[0m\x1b[?1049l");
    ASSERT_NE(leave, std::string::npos) << signal << run.sent;
    EXPECT_EQ(run.sent.find("38;2;", leave), std::string::npos) << signal;
    EXPECT_NE(run.sent.find(SettingOfAll(TerminalColor, true), leave), std::string::npos)
        << signal << run.sent.substr(leave);
  }
}

TEST_F(TerminalPaletteRunTest, ViewDrawsWithPaletteIndicesOrFallsBackWhenNotAnswered) {
  // Answered: the view uses the sixteen indices (light gray on black is 37;40).
  TerminalRun run =
      RunOnFakeTerminal({"--terminal-palette", "-c", "ziruroz /R:\"" + scheme_ + "\""}, true);
  EXPECT_NE(run.sent.find("\x1b[0;37;40m"), std::string::npos) << run.sent;
  EXPECT_EQ(run.sent.find("38;2;"), std::string::npos) << run.sent;
  EXPECT_EQ(Count(run.sent, SettingOfAll(FileColor, false)), 1u) << run.sent;

  // Not answered, also when asked by the environment: the built-in table,
  // drawn in 24-bit color, the terminal's palette untouched, said once.
  run = RunOnFakeTerminal({"-c", "ziruroz /R:\"" + scheme_ + "\""}, false,
                          {"VANTOR_TERMINAL_PALETTE=1"});
  EXPECT_EQ(Count(run.sent, "the terminal did not tell its palette"), 1u) << run.sent;
  EXPECT_NE(run.sent.find("38;2;"), std::string::npos) << run.sent;
  EXPECT_EQ(run.sent.find(";rgb:"), std::string::npos) << run.sent;
  EXPECT_TRUE(run.modesBack);
  run = RunOnFakeTerminal({"--no-screen", "-c", "ziruroz"}, false, {"VANTOR_TERMINAL_PALETTE=1"});
  EXPECT_NE(run.sent.find("Color 1  :  #0037da"), std::string::npos) << run.sent;
  // TERM=linux on something other than a virtual console: the kernel has no
  // palette to tell, and the console's own sequence is never sent.
  run = RunOnFakeTerminal({"--terminal-palette", "--no-screen", "-c", "ziruroz /D"}, true,
                          {"TERM=linux"});
  EXPECT_EQ(Count(run.sent, "the terminal did not tell its palette"), 1u) << run.sent;
  EXPECT_EQ(run.sent.find("\x1b]P"), std::string::npos) << run.sent;

  // Without the mode nothing is asked.
  run = RunOnFakeTerminal({"--no-screen", "-c", "ziruroz"}, true);
  EXPECT_EQ(run.sent.find("\x1b]4;"), std::string::npos) << run.sent;
}

// tmux plays the terminal: its pane was given a palette (so that tmux 3.3,
// which answers without the index, has one to tell), and after ziruroz /D
// the pane holds palette colors, not RGB ones.
TEST(TerminalPaletteTmuxTest, TheViewInTmuxUsesPaletteIndices) {
  if (!testing_support::Tmux::Available()) GTEST_SKIP() << "no tmux";
  std::string palette = "printf '\\033]4";
  for (int ansi = 0; ansi < 16; ++ansi)
    palette += ";" + std::to_string(ansi) + ";rgb:" + TerminalColor(ansi).substr(0, 2) + "/80/" +
               TerminalColor(ansi).substr(4, 2);
  palette += "\\007'";
  const std::string script = palette + "; " + testing_support::BinaryDir() +
                             "/vantor --noloadmsg 1 --terminal-palette; sleep 60";
  const testing_support::Tmux tmux("palette");
  ASSERT_TRUE(tmux.Start(script, 100, 30));
  auto screen = [&] { return tmux.Screen(true); };
  EXPECT_TRUE(tmux.WaitFor(">", true));
  tmux.Keys("'ziruroz /D' Enter 'ziruroz' Enter");
  EXPECT_TRUE(tmux.WaitFor("Color 15 :", true)) << screen();
  const std::string shown = screen();
  EXPECT_EQ(shown.find("38;2;"), std::string::npos) << shown;
  EXPECT_EQ(shown.find("48;2;"), std::string::npos) << shown;
  EXPECT_EQ(shown.find("did not tell"), std::string::npos) << shown;
  EXPECT_NE(shown.find("told 8 of its 16 colors"), std::string::npos) << shown;
  EXPECT_TRUE(shown.find("\x1b[37m") != std::string::npos ||
              shown.find("\x1b[37;") != std::string::npos)
      << shown;
}

}  // namespace
