#include "host/terminal/palette.h"

#include <fcntl.h>
#include <linux/kd.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "host/terminal/exit.h"
#include "platform/rgb_spec.h"
#include "platform/sim/world.h"

namespace host {

namespace {

constexpr char kHex[] = "0123456789abcdef";

// OSC sequences end with BEL: screen's passthrough ends at the first ST.
std::string ForRoute(PaletteRoute route, const std::string& sequence) {
  if (route == PaletteRoute::kScreen) return "\x1bP" + sequence + "\x1b\\";
  if (route != PaletteRoute::kTmux) return sequence;
  // tmux passes the wrapped sequence (its escapes doubled) to the terminal
  // outside when the pane's allow-passthrough option lets it, and keeps the
  // colors for its pane from the plain one. The wrapped one goes first:
  // after the plain one tmux was seen to drop it.
  std::string wrapped = "\x1bPtmux;";
  for (char c : sequence) {
    if (c == '\x1b') wrapped += c;
    wrapped += c;
  }
  return wrapped + "\x1b\\" + sequence;
}

std::string Byte(unsigned value) { return {kHex[(value >> 4) & 15], kHex[value & 15]}; }

win::ColorRef ColorRefOf(unsigned red, unsigned green, unsigned blue) {
  return red | (green << 8) | (blue << 16);
}

}  // namespace

PaletteRoute PaletteRouteFor(const char* term, const char* tmux, const char* sty) {
  if (tmux != nullptr && tmux[0] != 0) return PaletteRoute::kTmux;
  if (sty != nullptr && sty[0] != 0) return PaletteRoute::kScreen;
  if (term != nullptr && std::string_view(term) == "linux") return PaletteRoute::kLinuxConsole;
  return PaletteRoute::kPlain;
}

int AnsiIndex(int index) { return sim::TerminalIndex(index); }

bool ParseTerminalColor(std::string_view text, win::ColorRef& color) {
  if (text.rfind("rgb:", 0) == 0) return rgb_spec::ParseColor(text, color);
  unsigned rgb[3];
  if (!text.empty() && text[0] == '#') {
    text.remove_prefix(1);
    if (text.size() % 3 != 0 || text.empty() || text.size() > 12) return false;
    // The old form holds the high bits: #abc is a0/b0/c0.
    size_t width = text.size() / 3;
    for (int i = 0; i < 3; ++i) {
      unsigned value = 0;
      for (size_t k = 0; k < width; ++k) {
        int digit = rgb_spec::HexDigit(text[static_cast<size_t>(i) * width + k]);
        if (digit < 0) return false;
        if (k < 2) value = value * 16 + static_cast<unsigned>(digit);
      }
      rgb[i] = width == 1 ? value << 4 : value;
    }
  } else {
    return false;
  }
  color = ColorRefOf(rgb[0], rgb[1], rgb[2]);
  return true;
}

bool ParsePaletteAnswers(std::string_view bytes, win::ColorRef (&colors)[16], unsigned& answered,
                         int lonelyIndex) {
  bool ended = false;
  for (size_t at = 0; at < bytes.size();) {
    size_t escape = bytes.find('\x1b', at);
    if (escape == std::string_view::npos) break;
    std::string_view rest = bytes.substr(escape);
    if (rest.rfind("\x1b[?", 0) == 0) {
      // The device attributes: ESC [ ? digits and semicolons c.
      size_t end = rest.find_first_not_of("0123456789;", 3);
      if (end != std::string_view::npos && rest[end] == 'c') {
        ended = true;
        at = escape + end + 1;
        continue;
      }
    }
    if (rest.rfind("\x1b]4;", 0) != 0) {
      at = escape + 1;
      continue;
    }
    size_t end = rest.find_first_of("\a\x1b", 4);
    if (end == std::string_view::npos) break;
    std::string_view body = rest.substr(4, end - 4);
    int index = -1;
    size_t semicolon = body.find(';');
    if (semicolon != std::string_view::npos) {
      index = 0;
      for (char c : body.substr(0, semicolon))
        index = c >= '0' && c <= '9' && index < 1000 ? index * 10 + (c - '0') : 1000;
      body.remove_prefix(semicolon + 1);
    } else if (lonelyIndex >= 0 && lonelyIndex < 16) {
      index = AnsiIndex(lonelyIndex);
    }
    win::ColorRef color;
    if (index >= 0 && index < 16 && ParseTerminalColor(body, color)) {
      int console = AnsiIndex(index);  // the mapping is its own inverse
      colors[console] = color;
      answered |= 1u << console;
    }
    at = escape + end + 1;
  }
  return ended;
}

std::string PaletteSetting(PaletteRoute route, const win::ColorRef (&before)[16],
                           const win::ColorRef (&now)[16]) {
  std::string entries;
  std::string linux;
  for (int ansi = 0; ansi < 16; ++ansi) {
    int index = AnsiIndex(ansi);
    if (before[index] == now[index]) continue;
    std::string red = Byte(now[index]), green = Byte(now[index] >> 8),
                blue = Byte(now[index] >> 16);
    entries += ";" + std::to_string(ansi) + ";rgb:" + red + "/" + green + "/" + blue;
    linux += std::string("\x1b]P") + kHex[ansi] + red + green + blue;
  }
  if (entries.empty()) return {};
  if (route == PaletteRoute::kLinuxConsole) return linux;
  return ForRoute(route, "\x1b]4" + entries + "\a");
}

namespace {

class RawTerminal;

struct PaletteSession {
  int fd = -1;
  PaletteRoute route = PaletteRoute::kPlain;
  // Raw while the terminal owes answers to queries passed on to it.
  RawTerminal* answering = nullptr;
  bool defaultsChanged = false;  // OSC 10 or 11 were passed on
  win::ColorRef atStart[16] = {};
  win::ColorRef sent[16] = {};
  unsigned told = 0;     // bits by console index
  unsigned written = 0;  // the entries set on the terminal, by console index
  bool restoreOnSignal = false;
};
PaletteSession* g_palette = nullptr;

void WriteAll(int fd, std::string_view bytes) {
  // Whatever the shell drew before goes first.
  std::fflush(stdout);
  while (!bytes.empty()) {
    ssize_t n = write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    bytes.remove_prefix(static_cast<size_t>(n));
  }
}

// The terminal without line editing, echo or signal keys for as long as the
// answers are read; put back however the reading ends.
class RawTerminal {
 public:
  explicit RawTerminal(int fd) : fd_(fd) {
    if (tcgetattr(fd_, &saved_) != 0) {
      fd_ = -1;
      return;
    }
    termios raw = saved_;
    raw.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO | ISIG | IEXTEN));
    raw.c_cc[VMIN] = 0;
    raw.c_cc[VTIME] = 0;
    tcsetattr(fd_, TCSANOW, &raw);
  }
  ~RawTerminal() {
    if (fd_ >= 0) tcsetattr(fd_, TCSANOW, &saved_);
  }
  RawTerminal(const RawTerminal&) = delete;
  RawTerminal& operator=(const RawTerminal&) = delete;

 private:
  int fd_;
  termios saved_{};
};

// Asks for the entries in `wanted` (bits by console index) and reads the
// answers until the terminal answered the device-attributes query that
// follows them (every terminal answers that one), or the time is up.
bool QueryRound(PaletteSession& session, unsigned wanted, int lonelyIndex, int milliseconds,
                win::ColorRef (&colors)[16], unsigned& answered) {
  std::string queries;
  for (int ansi = 0; ansi < 16; ++ansi)
    if (wanted & (1u << AnsiIndex(ansi))) queries += "\x1b]4;" + std::to_string(ansi) + ";?\a";
  WriteAll(session.fd, ForRoute(session.route == PaletteRoute::kScreen ? PaletteRoute::kScreen
                                                                       : PaletteRoute::kPlain,
                                queries) +
                           "\x1b[c");
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
  std::string bytes;
  for (;;) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                    deadline - std::chrono::steady_clock::now())
                    .count();
    if (left <= 0) break;
    pollfd poll_fd{session.fd, POLLIN, 0};
    int ready = poll(&poll_fd, 1, static_cast<int>(left));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) break;
    char buffer[512];
    ssize_t n = read(session.fd, buffer, sizeof buffer);
    if (n <= 0) break;
    bytes.append(buffer, static_cast<size_t>(n));
    unsigned got = 0;
    win::ColorRef scratch[16];
    if (ParsePaletteAnswers(bytes, scratch, got, lonelyIndex)) break;
  }
  return ParsePaletteAnswers(bytes, colors, answered, lonelyIndex);
}

// The entries the terminal told, as bits by console index.
unsigned ReadPalette(PaletteSession& session, win::ColorRef (&colors)[16]) {
  if (session.route == PaletteRoute::kLinuxConsole) {
    unsigned char map[48];
    if (ioctl(session.fd, GIO_CMAP, map) != 0) return 0;
    for (int ansi = 0; ansi < 16; ++ansi)
      colors[AnsiIndex(ansi)] = ColorRefOf(map[3 * ansi], map[3 * ansi + 1], map[3 * ansi + 2]);
    return 0xFFFF;
  }
  RawTerminal raw(session.fd);
  unsigned answered = 0;
  if (!QueryRound(session, 0xFFFF, -1, 500, colors, answered)) return answered;
  // A terminal that leaves out the index in its answers is asked one entry
  // at a time.
  for (int index = 0; index < 16 && answered != 0xFFFF; ++index)
    if (!(answered & (1u << index)) &&
        !QueryRound(session, 1u << index, index, 300, colors, answered))
      break;
  return answered;
}

// What gives the terminal back the palette it had at the start.
std::string RestoringBytes(const PaletteSession& session) {
  std::string bytes = PaletteSetting(session.route, session.sent, session.atStart);
  // The entries never told but written go back to the terminal's own
  // defaults; those never written were never touched.
  std::string reset;
  unsigned unknown = session.written & ~session.told;
  for (int ansi = 0; ansi < 16; ++ansi)
    if (unknown & (1u << AnsiIndex(ansi))) reset += ";" + std::to_string(ansi);
  if (!reset.empty() && session.route != PaletteRoute::kLinuxConsole)
    bytes += ForRoute(session.route, "\x1b]104" + reset + "\a");
  // The default colors that a pseudo-console passed on go back too.
  if (session.defaultsChanged && session.route != PaletteRoute::kLinuxConsole)
    bytes = ForRoute(session.route, "\x1b]110\a\x1b]111\a") + bytes;
  return bytes;
}

void KeepRestoringBytes(const PaletteSession& session) {
  if (session.restoreOnSignal)
    SetTerminalExitBytes(ExitSlot::kPalette, session.fd, RestoringBytes(session));
}

}  // namespace

int StartTerminalPalette(win::ColorRef (&colors)[16], bool restore) {
  if (g_palette != nullptr) return 16;
  int fd = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return 0;
  auto* session = new PaletteSession{
      fd, PaletteRouteFor(std::getenv("TERM"), std::getenv("TMUX"), std::getenv("STY"))};
  win::ColorRef read[16];
  std::copy(colors, colors + 16, read);
  session->told = ReadPalette(*session, read);
  if (session->told == 0) {
    close(fd);
    delete session;
    return 0;
  }
  int told = 0;
  for (int index = 0; index < 16; ++index) {
    colors[index] = session->atStart[index] = session->sent[index] = read[index];
    // An entry the terminal did not tell is left to it until the table's
    // entry changes: writing it would overwrite what it holds unseen.
    told += (session->told & (1u << index)) ? 1 : 0;
  }
  session->restoreOnSignal = restore;
  g_palette = session;
  return told;
}

void SyncTerminalPalette(const win::ColorRef (&colors)[16]) {
  if (g_palette == nullptr) return;
  std::string setting = PaletteSetting(g_palette->route, g_palette->sent, colors);
  if (setting.empty()) return;
  WriteAll(g_palette->fd, setting);
  for (int index = 0; index < 16; ++index)
    if (g_palette->sent[index] != colors[index]) g_palette->written |= 1u << index;
  std::copy(colors, colors + 16, g_palette->sent);
  KeepRestoringBytes(*g_palette);
}

void SendToTerminal(std::string_view bytes) {
  if (g_palette == nullptr) return;
  if (bytes.find("\x1b]10;") != std::string_view::npos ||
      bytes.find("\x1b]11;") != std::string_view::npos) {
    g_palette->defaultsChanged = true;
    KeepRestoringBytes(*g_palette);
  }
  bool query = bytes.find(";?") != std::string_view::npos || bytes == "\x1b[c";
  if (query && g_palette->answering == nullptr)
    g_palette->answering = new RawTerminal(g_palette->fd);
  WriteAll(g_palette->fd, bytes);
}

std::string ReceiveFromTerminal(int waitMs) {
  std::string bytes;
  if (g_palette == nullptr) return bytes;
  pollfd poll_fd{g_palette->fd, POLLIN, 0};
  if (poll(&poll_fd, 1, waitMs) > 0) {
    char buffer[512];
    ssize_t n = read(g_palette->fd, buffer, sizeof buffer);
    if (n > 0) bytes.assign(buffer, static_cast<size_t>(n));
  }
  // The device attributes end the answers, as does a terminal that says
  // nothing more: the terminal's line mode returns.
  size_t attributes = bytes.find("\x1b[?");
  bool ended = bytes.empty() || (attributes != std::string::npos &&
                                 bytes.find('c', attributes) != std::string::npos);
  if (ended && g_palette->answering != nullptr) {
    delete g_palette->answering;
    g_palette->answering = nullptr;
  }
  return bytes;
}

void StopTerminalPalette(bool restore) {
  if (g_palette == nullptr) return;
  delete g_palette->answering;
  g_palette->answering = nullptr;
  if (restore) WriteAll(g_palette->fd, RestoringBytes(*g_palette));
  SetTerminalExitBytes(ExitSlot::kPalette, -1, {});
  close(g_palette->fd);
  delete g_palette;
  g_palette = nullptr;
}

}  // namespace host
