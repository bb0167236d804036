/*
 * Simulates the virtual-terminal side of the console. Complete escape sequences are applied to the
 * console's cells, cursor, attributes and color table where the console knows them, and OSC and
 * device-attributes requests are passed on to a terminal model behind it. That terminal either
 * forwards the bytes to a real terminal through its forward callback, or answers itself in a round
 * whose kind comes from the script's next "terminal:" answer or from its replies setting. Its
 * answers are queued in terminal.input, stamped with the simulated time they arrive.
 * TakeArrivedInput drains that queue up to the clock, dropping escape sequences unless virtual
 * terminal input is on, and PumpTerminalInput, WaitForConsoleInput and ReadConsoleInput hand the
 * result on, moving world.clockMs forward as their waits require.
 */
#include "platform/sim/console_terminal.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "platform/console.h"
#include "platform/sim/handles.h"
#include "platform/system.h"

namespace sim {

namespace {

constexpr char16_t kEsc = 0x1B;
constexpr char16_t kBel = 0x07;
// An answer of a "late" terminal comes this long after the question: after
// any reader that waits half a second has given up.
constexpr uint64_t kLateMs = 800;

// Narrows UTF-16 to bytes for the terminal: ASCII passes and every code unit at or above 0x80
// becomes '?', so a surrogate pair gives two '?'.
std::string Bytes(std::u16string_view text) {
  std::string bytes;
  for (char16_t c : text) bytes += c < 0x80 ? static_cast<char>(c) : '?';
  return bytes;
}

// The value 0..15 of a hex digit in either case; -1 for anything else, which the caller treats as
// a failed parse.
int HexDigit(char16_t c) {
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (c >= u'a' && c <= u'f') return c - u'a' + 10;
  if (c >= u'A' && c <= u'F') return c - u'A' + 10;
  return -1;
}

// rgb:R/G/B with one to four hex digits each, as a terminal takes it.
bool ParseColorText(std::u16string_view text, win::ColorRef& color) {
  // Only the rgb: form is taken; anything else, such as #123456, fails and leaves color as it was.
  if (text.substr(0, 4) != u"rgb:") return false;
  text.remove_prefix(4);
  unsigned channels[3];
  for (int i = 0; i < 3; ++i) {
    // The first two channels end at a slash and the last at the end of the text, so a trailing
    // "/4" fails as a non-hex digit.
    size_t end = i < 2 ? text.find(u'/') : text.size();
    // A channel of zero or more than four digits fails; four digits at most keep value below
    // 65536, so value * 255 stays well inside unsigned.
    if (end == std::u16string_view::npos || end == 0 || end > 4) return false;
    unsigned value = 0;
    for (size_t k = 0; k < end; ++k) {
      int digit = HexDigit(text[k]);
      if (digit < 0) return false;
      value = value * 16 + static_cast<unsigned>(digit);
    }
    // Scales the channel from its own digit count to 0..255 with rounding, top being 15, 255, 4095
    // or 65535: one digit 8 gives (8*255+7)/15 = 136, two digits ff give 255.
    unsigned top = (1u << (4 * end)) - 1;
    channels[i] = (value * 255 + top / 2) / top;
    // Skips the slash after the first two channels; a missing slash has already failed above.
    text.remove_prefix(i < 2 ? end + 1 : end);
  }
  // color is written only after all three channels parse, red in the low byte, then green, then
  // blue, so a failed parse leaves the entry unchanged.
  color = channels[0] | channels[1] << 8 | channels[2] << 16;
  return true;
}

// A color as xterm answers it: rgb:rrrr/gggg/bbbb.
std::string AnswerColorText(win::ColorRef color) {
  char text[32];
  // Each 8-bit channel is written twice to make four hex digits: red 0x1A becomes 1a1a, which
  // ParseColorText scales back to exactly 0x1A.
  unsigned r = color & 0xFF, g = (color >> 8) & 0xFF, b = (color >> 16) & 0xFF;
  std::snprintf(text, sizeof text, "rgb:%02x%02x/%02x%02x/%02x%02x", r, r, g, g, b, b);
  return text;
}

// The parts of "a;b;c" (empty parts kept).
std::vector<std::u16string_view> Split(std::u16string_view text) {
  std::vector<std::u16string_view> parts;
  for (;;) {
    size_t semicolon = text.find(u';');
    // At least one part is pushed even for empty text, so callers may read parts[0] without a
    // check; "a;;b" gives a, an empty part, b.
    parts.push_back(text.substr(0, semicolon));
    if (semicolon == std::u16string_view::npos) return parts;
    text.remove_prefix(semicolon + 1);
  }
}

// One to four decimal digits; empty, longer or non-digit text gives fallback, so results stay
// within 0..9999.
int Number(std::u16string_view text, int fallback) {
  if (text.empty() || text.size() > 4) return fallback;
  int value = 0;
  for (char16_t c : text) {
    if (c < u'0' || c > u'9') return fallback;
    value = value * 10 + (c - u'0');
  }
  return value;
}

// Each byte is widened as unsigned, so 0x80..0xFF do not turn negative before VisibleSequence
// shows them.
std::string VisibleBytes(const std::string& bytes) {
  std::u16string text;
  for (char c : bytes) text += static_cast<char16_t>(static_cast<uint8_t>(c));
  return VisibleSequence(text);
}

// Queues each byte as one input character stamped with its arrival time; TakeArrivedInput leaves a
// character queued until the clock reaches its stamp.
void Arrive(ConsoleTerminal& terminal, const std::string& bytes, uint64_t at) {
  // A stamp past the clock marks a late answer in the log; empty bytes neither log nor queue
  // anything.
  if (!bytes.empty())
    LogUi("from the terminal" + (at > TheWorld().clockMs ? " later" : std::string()) + ": " +
          VisibleBytes(bytes));
  for (char c : bytes)
    terminal.input.push_back({at, static_cast<char16_t>(static_cast<uint8_t>(c))});
}

// The way the round of queries under way is answered: the script's next
// "terminal:" answer when it has one, else the terminal's own way.
const std::string& RoundKind(ConsoleTerminal& terminal) {
  // The kind is chosen at a round's first question and kept until TerminalAttributes clears it, so
  // every answer in one round behaves alike.
  if (terminal.round.empty()) {
    World& world = TheWorld();
    std::string answer;
    auto it = world.answers.find(answers::Kind::kTerminal);
    // A scripted answer is used only while one is queued and TakeAnswer succeeds; otherwise the
    // terminal's replies setting decides.
    bool scripted = it != world.answers.end() && !it->second.empty();
    terminal.round = scripted && TakeAnswer(answers::Kind::kTerminal, answer, "terminal")
                         ? answer
                         : terminal.replies;
  }
  return terminal.round;
}

// What a terminal of the round's kind sends for an answer `text`.
void Answer(ConsoleTerminal& terminal, const std::string& text, int index) {
  // "answers" answers now, "late" after kLateMs, "garbage" sends a malformed answer instead, and
  // any other kind sends nothing, as a silent terminal would.
  const std::string& kind = RoundKind(terminal);
  uint64_t now = TheWorld().clockMs;
  if (kind == "answers") return Arrive(terminal, text, now);
  if (kind == "late") return Arrive(terminal, text, now + kLateMs);
  if (kind != "garbage") return;
  static const char* const kMalformed[] = {
      "\x1b]4;%d;rgb:zz/00/00\x1b\\", "\x1b]4;%d;rgb:12345/0/0\x1b\\", "\x1b]4;%d;rgb:1/2\a",
      "\x1b]4;9%d;rgb:1/2/3\x1b\\",   "\x1b]4;%d;#123456\x1b\\",       "\x1b]4;%d;rgb:1/2/3/4\a",
  };
  char bad[64];
  // Cycles through the six malformed forms by index: index 13 takes form 1 (13 % 6 = 1), a
  // five-digit channel, with 13 as its color number.
  std::snprintf(bad, sizeof bad, kMalformed[index % 6], index);
  Arrive(terminal, bad, now);
}

// The terminal's side of an OSC it was passed: palette and default colors
// set, or asked for.
void TerminalOsc(ConsoleTerminal& terminal, int command, std::vector<std::u16string_view>& parts) {
  // OSC 4 carries index and spec pairs after the command; a trailing unpaired part is ignored and
  // indexes outside 0..15 are skipped.
  if (command == 4) {
    for (size_t i = 1; i + 1 < parts.size(); i += 2) {
      int ansi = Number(parts[i], -1);
      if (ansi < 0 || ansi > 15) continue;
      // The entry is a reference into the terminal's palette, so a set below changes it in place.
      win::ColorRef& entry = terminal.palette[TerminalIndex(ansi)];
      // A "?" spec is a query, answered with the entry's current color; any other spec sets it,
      // and one that fails to parse leaves it as it was.
      if (parts[i + 1] == u"?")
        Answer(terminal, "\x1b]4;" + std::to_string(ansi) + ";" + AnswerColorText(entry) + "\x1b\\",
               ansi);
      else
        ParseColorText(parts[i + 1], entry);
    }
    return;
  }
  // Only OSC 10 and 11, the default foreground and background, are handled besides 4; other
  // commands, or one without a spec, are ignored.
  if ((command != 10 && command != 11) || parts.size() < 2) return;
  win::ColorRef& entry = command == 10 ? terminal.foreground : terminal.background;
  if (parts[1] == u"?")
    Answer(terminal, "\x1b]" + std::to_string(command) + ";" + AnswerColorText(entry) + "\x1b\\",
           command);
  else
    ParseColorText(parts[1], entry);
}

// The terminal's answer to the device-attributes request, which ends a round.
void TerminalAttributes(ConsoleTerminal& terminal) {
  // The "answers" and "late" kinds send a device-attributes report, and "garbage" sends the
  // problem input below; every kind then clears round, so the next query starts a new round.
  const std::string& kind = RoundKind(terminal);
  uint64_t now = TheWorld().clockMs;
  if (kind == "answers") Arrive(terminal, "\x1b[?61;4c", now);
  if (kind == "late") Arrive(terminal, "\x1b[?61;4c", now + kLateMs);
  if (kind == "garbage") {
    // Stray text, a flood inside one answer, and an answer that never ends.
    Arrive(terminal, "dir\r", now);
    // An otherwise well-formed answer with a 4000-digit channel inside it.
    Arrive(terminal, "\x1b]4;2;rgb:" + std::string(4000, '0') + "\x1b\\", now);
    Arrive(terminal, "\x1b]4;3;rgb:12/34", now);
  }
  terminal.round.clear();
}

// Every sequence is recorded in received; with a forward callback the bytes go to the real
// terminal, which answers through receive, and the model below does nothing.
void PassOn(Console& console, std::u16string_view sequence) {
  ConsoleTerminal& terminal = console.terminal;
  std::string bytes = Bytes(sequence);
  terminal.received += bytes;
  if (terminal.forward) {
    terminal.forward(bytes);
    return;
  }
  if (sequence.size() >= 2 && sequence[1] == u']') {
    size_t end = sequence.back() == kBel ? sequence.size() - 1 : sequence.size() - 2;
    std::vector<std::u16string_view> parts = Split(sequence.substr(2, end - 2));
    TerminalOsc(terminal, Number(parts[0], -1), parts);
  } else if (sequence.back() == u'c') {
    TerminalAttributes(terminal);
  }
}

// What the console itself does with an OSC: OSC 4 sets its color table.
void ConsoleOsc(Console& console, std::u16string_view body) {
  // The console keeps its own color table apart from the terminal's palette; only an index in
  // 0..15 with a spec that parses changes it, queries are left to the terminal, and onChange fires
  // even when nothing changed.
  std::vector<std::u16string_view> parts = Split(body);
  if (Number(parts[0], -1) != 4) return;
  for (size_t i = 1; i + 1 < parts.size(); i += 2) {
    int ansi = Number(parts[i], -1);
    win::ColorRef color = 0;
    if (ansi >= 0 && ansi <= 15 && ParseColorText(parts[i + 1], color))
      console.colors[TerminalIndex(ansi)] = color;
  }
  if (console.onChange) console.onChange();
}

// Blanks cells in [from, to) with the current attributes; to is clamped to the buffer, so a range
// past its end clears only up to it.
void Clear(Console& console, size_t from, size_t to) {
  to = std::min(to, console.cells.size());
  for (size_t i = from; i < to; ++i) console.cells[i] = Cell{u' ', console.attributes};
}

// Select graphic rendition: the console's attribute from the terminal's
// colors.
void ApplySgr(Console& console, const std::vector<std::u16string_view>& parts) {
  // Works on a copy and applies the parts in order, so a later part overrides an earlier one on
  // the same field; an empty or non-numeric part counts as 0, so "" and "0" both reset to
  // foreground 7 on background 0.
  win::Word attributes = console.attributes;
  for (std::u16string_view part : parts) {
    int n = Number(part, 0);
    win::Word foreground = attributes & 0x0F, background = (attributes >> 4) & 0x0F;
    if (n == 0) foreground = 7, background = 0;
    if (n == 1) foreground |= 8;
    // The 30 and 40 ranges map through TerminalIndex, and the 90 and 100 bright ranges add the
    // intensity bit 8.
    if (n >= 30 && n <= 37) foreground = static_cast<win::Word>(TerminalIndex(n - 30));
    if (n >= 90 && n <= 97) foreground = static_cast<win::Word>(TerminalIndex(n - 90) | 8);
    if (n >= 40 && n <= 47) background = static_cast<win::Word>(TerminalIndex(n - 40));
    if (n >= 100 && n <= 107) background = static_cast<win::Word>(TerminalIndex(n - 100) | 8);
    if (n == 39) foreground = 7;
    if (n == 49) background = 0;
    // The high byte of the attribute word is kept; only the two color nibbles change.
    attributes = static_cast<win::Word>((attributes & 0xFF00) | background << 4 | foreground);
  }
  console.attributes = attributes;
}

// The CSI sequences the console knows: colors, cursor moves and erasing.
void ApplyCsi(Console& console, std::u16string_view params, char16_t final) {
  std::vector<std::u16string_view> parts = Split(params);
  // A missing or empty first parameter counts as 1 for moves; J and K read it again with 0 as
  // their default.
  int first = Number(parts[0], 1);
  int16_t top = console.window.Top;
  // Moves past an edge stop at that edge rather than wrapping.
  auto clampRow = [&](int row) {
    return static_cast<int16_t>(std::clamp(row, 0, static_cast<int>(console.height) - 1));
  };
  auto clampColumn = [&](int column) {
    return static_cast<int16_t>(std::clamp(column, 0, static_cast<int>(console.width) - 1));
  };
  // The cursor's cell index, row-major with the buffer width.
  size_t cursor = static_cast<size_t>(console.cursor.Y) * static_cast<size_t>(console.width) +
                  static_cast<size_t>(console.cursor.X);
  size_t width = static_cast<size_t>(console.width);
  switch (final) {
    case u'm': ApplySgr(console, parts); break;
    case u'H':
    case u'f':
      // H and f count rows from the window's top, 1-based: ESC[3;5H with the window's top at 100
      // puts the cursor on row 102, column 4; without a column it goes to column 0.
      console.cursor.Y = clampRow(top + Number(parts[0], 1) - 1);
      console.cursor.X = clampColumn(parts.size() > 1 ? Number(parts[1], 1) - 1 : 0);
      break;
    case u'A': console.cursor.Y = clampRow(console.cursor.Y - first); break;
    case u'B': console.cursor.Y = clampRow(console.cursor.Y + first); break;
    case u'C': console.cursor.X = clampColumn(console.cursor.X + first); break;
    case u'D': console.cursor.X = clampColumn(console.cursor.X - first); break;
    case u'J':
      // 2J clears only the window's rows, 0J clears from the cursor to the end of the buffer, and
      // 1J and other values do nothing.
      if (Number(parts[0], 0) == 2)
        Clear(console, static_cast<size_t>(top) * width,
              static_cast<size_t>(console.window.Bottom + 1) * width);
      else if (Number(parts[0], 0) == 0)
        Clear(console, cursor, console.cells.size());
      break;
    case u'K':
      // 0K clears from the cursor to the end of its row; other K variants do nothing.
      if (Number(parts[0], 0) == 0) Clear(console, cursor, (cursor / width + 1) * width);
      break;
    default: break;
  }
  // onChange fires for every CSI taken, including one whose final byte is unknown.
  if (console.onChange) console.onChange();
}

bool IsStringIntroducer(char16_t c) {
  return c == u']' || c == u'P' || c == u'_' || c == u'^' || c == u'X';
}

}  // namespace

// Characters at or above 0x80 show only their low byte, so different characters can look the same
// in the log.
std::string VisibleSequence(std::u16string_view sequence) {
  std::string text;
  for (char16_t c : sequence) {
    if (c == kEsc) {
      text += "\\e";
    } else if (c == kBel) {
      text += "\\a";
    } else if (c < 0x20 || c == 0x7F || c >= 0x80) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", static_cast<unsigned>(c & 0xFF));
      text += hex;
    } else {
      text += static_cast<char>(c);
    }
  }
  return text;
}

bool SequenceComplete(std::u16string_view sequence) {
  if (sequence.size() < 2) return false;
  char16_t kind = sequence[1];
  // A CSI needs at least one character after ESC [ and ends at any byte 0x40..0x7E, so ESC[31 is
  // incomplete and ESC[31m complete.
  if (kind == u'[') {
    char16_t last = sequence.back();
    return sequence.size() > 2 && last >= 0x40 && last <= 0x7E;
  }
  if (IsStringIntroducer(kind)) {
    if (sequence.size() > 2 && sequence.back() == kBel) return true;
    return sequence.size() > 3 && sequence.back() == u'\\' && sequence[sequence.size() - 2] == kEsc;
  }
  // Any other escape is complete at its second character.
  return true;
}

void TakeSequence(Console& console, std::u16string_view sequence) {
  // Every sequence is logged, even one too short to act on.
  LogUi("console sequence: " + VisibleSequence(sequence));
  if (sequence.size() < 2) return;
  if (sequence[1] == u']') {
    // An OSC is applied to the console's table and then passed on, so the console and the terminal
    // both see palette changes.
    size_t end = sequence.back() == kBel ? sequence.size() - 1 : sequence.size() - 2;
    ConsoleOsc(console, sequence.substr(2, end - 2));
    PassOn(console, sequence);
    return;
  }
  if (sequence[1] != u'[') return;
  // The parameters lie between ESC [ and the final byte.
  std::u16string_view params = sequence.substr(2, sequence.size() - 3);
  char16_t final = sequence.back();
  // The device-attributes request is the terminal's to answer.
  if (final == u'c' && (params.empty() || params == u"0")) {
    PassOn(console, sequence);
    return;
  }
  // Sequences with private (?) or secondary (>) parameters change nothing on the console.
  if (!params.empty() && (params[0] == u'?' || params[0] == u'>')) return;
  ApplyCsi(console, params, final);
}

// Stops at the first character stamped after the clock and keeps order, so a late answer also
// holds back everything queued behind it.
std::u16string TakeArrivedInput(Console& console, size_t most) {
  ConsoleTerminal& terminal = console.terminal;
  uint64_t now = TheWorld().clockMs;
  // With virtual terminal input on, sequences reach the caller whole for it to parse.
  bool raw = (console.inputMode & win::kEnableVirtualTerminalInput) != 0;
  std::u16string taken;
  while (!terminal.input.empty() && terminal.input.front().at <= now && taken.size() < most) {
    char16_t c = terminal.input.front().ch;
    terminal.input.pop_front();
    if (raw) {
      taken += c;
      continue;
    }
    // The console's own reading: the terminal's sequences are no keys.
    int& state = terminal.inputState;
    // inputState lives on the terminal, so a sequence split across calls is still dropped whole: 0
    // is text, 1 after ESC, 2 inside a CSI, 3 inside a string, 4 at an ESC within a string.
    if (state == 0) {
      if (c == kEsc)
        state = 1;
      else
        taken += c;
    } else if (state == 1) {
      // ESC followed by anything that opens neither a CSI nor a string drops both characters; a
      // CSI ends at a final byte 0x40..0x7E.
      state = c == u'[' ? 2 : IsStringIntroducer(c) ? 3 : 0;
    } else if (state == 2) {
      if (c >= 0x40 && c <= 0x7E) state = 0;
    } else if (state == 3) {
      if (c == kBel) state = 0;
      if (c == kEsc) state = 4;
    } else {
      state = c == u'\\' ? 0 : 3;
    }
  }
  return taken;
}

void PumpTerminalInput() {
  World& world = TheWorld();
  if (world.console.terminal.input.empty()) return;
  // Nothing moves while virtual terminal input is on; the reader then gets the raw characters
  // through ReadConsoleInput instead.
  if (world.console.inputMode & win::kEnableVirtualTerminalInput) return;
  for (char16_t c : TakeArrivedInput(world.console, SIZE_MAX)) {
    LogUi("key from the terminal: " + VisibleSequence(std::u16string_view(&c, 1)));
    // A character above 0xFF goes into the key's byte as '?'.
    world.keyboard.keys.push_back({static_cast<uint8_t>(c <= 0xFF ? c : '?'), false, -1});
  }
}

}  // namespace sim

namespace win {

namespace {

// The console behind a screen-buffer or input handle; null (error set)
// for any other handle.
sim::Console* ConsoleBehind(Handle handle, sim::HandleKind kind) {
  sim::HandleEntry* entry = sim::FindHandle(handle);
  sim::Console& console = sim::TheWorld().console;
  // A handle of the right kind still fails as invalid when the console does not exist.
  if (entry == nullptr || entry->kind != kind || !console.exists) {
    SetLastError(kErrorInvalidHandle);
    return nullptr;
  }
  return &console;
}

constexpr Dword kOutputModes = 0x1F;  // processed, wrap, terminal, no auto return, grid
// Only the low ten bits are accepted as input modes; any other bit makes SetConsoleMode fail.
constexpr Dword kInputModes = 0x3FF;

// Brings what a real terminal sent in since the last look into the input.
void ReceiveFromTerminal(sim::ConsoleTerminal& terminal, int waitMs) {
  // Without a receive callback nothing is polled; receive gets the wait in milliseconds, and its
  // bytes count as arrived at the current clock.
  if (!terminal.receive) return;
  std::string bytes = terminal.receive(waitMs);
  sim::Arrive(terminal, bytes, sim::TheWorld().clockMs);
}

}  // namespace

Bool SetConsoleMode(Handle handle, Dword mode) {
  if (sim::CallFails(sim::Call::SetConsoleMode)) return 0;
  sim::HandleEntry* entry = sim::FindHandle(handle);
  // The handle's kind picks which mode is checked and set; an unknown handle goes to the output
  // check, which rejects it.
  bool input = entry != nullptr && entry->kind == sim::HandleKind::ConsoleInput;
  sim::Console* console =
      ConsoleBehind(handle, input ? sim::HandleKind::ConsoleInput : sim::HandleKind::Console);
  if (console == nullptr) return 0;
  // Any bit outside the allowed mask fails the whole call and leaves the mode unchanged.
  if (mode & ~(input ? kInputModes : kOutputModes)) {
    SetLastError(kErrorInvalidParameter);
    return 0;
  }
  (input ? console->inputMode : console->outputMode) = mode;
  return 1;
}

Dword WaitForConsoleInput(Handle handle, Dword ms) {
  if (sim::CallFails(sim::Call::WaitForSingleObject)) return kWaitFailed;
  sim::Console* console = ConsoleBehind(handle, sim::HandleKind::ConsoleInput);
  if (console == nullptr) return kWaitFailed;
  sim::World& world = sim::TheWorld();
  sim::ConsoleTerminal& terminal = console->terminal;
  // A real terminal is asked only when nothing is queued.
  if (terminal.input.empty()) ReceiveFromTerminal(terminal, static_cast<int>(ms));
  // Input arriving within the wait moves the clock to its arrival and signals; otherwise the whole
  // wait passes. With the clock at 1000 and an answer stamped 1800, a 500 ms wait times out at
  // 1500 and a 1000 ms wait signals at 1800.
  if (!terminal.input.empty() && terminal.input.front().at <= world.clockMs + ms) {
    world.clockMs = std::max(world.clockMs, terminal.input.front().at);
    return kWaitObject0;
  }
  world.clockMs += ms;
  return kWaitTimeout;
}

Bool ReadConsoleInput(Handle handle, InputRecord* records, Dword count, Dword* read) {
  if (sim::CallFails(sim::Call::ReadConsoleInputW)) return 0;
  sim::Console* console = ConsoleBehind(handle, sim::HandleKind::ConsoleInput);
  if (console == nullptr) return 0;
  if (records == nullptr || count == 0) {
    SetLastError(kErrorInvalidParameter);
    return 0;
  }
  sim::World& world = sim::TheWorld();
  sim::ConsoleTerminal& terminal = console->terminal;
  // The read waits for the first event.
  if (!terminal.input.empty()) world.clockMs = std::max(world.clockMs, terminal.input.front().at);
  // At most count characters are taken, so the count records are not overrun; characters stamped
  // after the first one's time stay queued for a later read.
  std::u16string chars = sim::TakeArrivedInput(*console, count);
  Dword n = 0;
  for (size_t i = 0; i < chars.size(); ++i) {
    InputRecord& record = records[n++];
    record = InputRecord{};
    record.EventType = kKeyEvent;
    record.Event.KeyEvent.bKeyDown = 1;
    record.Event.KeyEvent.wRepeatCount = 1;
    record.Event.KeyEvent.UnicodeChar = chars[i];
    // With escapeAsAlt, ESC followed by another taken character becomes one record of that
    // character with left Alt held; an ESC that ends the batch stays a plain ESC key.
    if (console->escapeAsAlt && chars[i] == 0x1B && i + 1 < chars.size()) {
      record.Event.KeyEvent.UnicodeChar = chars[++i];
      record.Event.KeyEvent.dwControlKeyState = 0x0002;  // LEFT_ALT_PRESSED
    }
  }
  // read is optional, and with nothing arrived the call still succeeds with zero records.
  if (read != nullptr) *read = n;
  return 1;
}

}  // namespace win
