#include "host/terminal/keys.h"

#include <poll.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <string>

namespace host {

namespace {

constexpr uint8_t kEsc = 27;
constexpr uint8_t kExtended = 0xE0;
// How long an Esc waits for the rest of an escape sequence.
constexpr int kSequenceWaitMs = 30;
// How long a terminal's string (an answer to a query) may pause between
// bytes, and how long it may be, before the rest is read as keys again.
constexpr int kStringWaitMs = 200;
constexpr size_t kLongestString = 65536;

// ----- raw mode -----

constexpr int kFatalSignals[] = {SIGHUP, SIGINT, SIGQUIT, SIGTERM, SIGSEGV,
                                 SIGBUS, SIGFPE, SIGILL,  SIGABRT};

struct TerminalState {
  bool saved = false;
  std::atomic<bool> raw{false};
  termios original{};
  // What each signal did before, by number: plain storage, read by the handler.
  struct sigaction previous[NSIG] = {};
};
TerminalState g_terminal;

void PutTerminalBack() {
  if (g_terminal.saved && g_terminal.raw.exchange(false))
    tcsetattr(STDIN_FILENO, TCSANOW, &g_terminal.original);
}

// A crash or a kill: the terminal first, then what the signal would have done.
void OnFatalSignal(int signal) {
  PutTerminalBack();
  sigaction(signal, &g_terminal.previous[signal], nullptr);
  raise(signal);
}

void InstallFatalSignalHandlers() {
  // Blocked while they change hands: a signal in between would find no
  // earlier handler to pass on to, and the terminal's other ways back
  // (the screen, the palette) would be skipped.
  sigset_t all, before;
  sigemptyset(&all);
  for (int signal : kFatalSignals) sigaddset(&all, signal);
  pthread_sigmask(SIG_BLOCK, &all, &before);
  for (int signal : kFatalSignals) {
    struct sigaction action {};
    action.sa_handler = OnFatalSignal;
    sigemptyset(&action.sa_mask);
    sigaction(signal, &action, &g_terminal.previous[signal]);
  }
  pthread_sigmask(SIG_SETMASK, &before, nullptr);
}

void EnterRawMode() {
  if (g_terminal.raw) return;
  if (!g_terminal.saved) {
    if (tcgetattr(STDIN_FILENO, &g_terminal.original) != 0) return;
    g_terminal.saved = true;
    std::atexit(PutTerminalBack);
    InstallFatalSignalHandlers();
  }
  termios raw = g_terminal.original;
  // No line editing, no echo; the interrupt and quit keys arrive as
  // characters and become control events, as in the console.
  raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ISIG | IEXTEN);
  raw.c_iflag &= ~static_cast<tcflag_t>(IXON | ICRNL | INLCR);
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  if (tcsetattr(STDIN_FILENO, TCSANOW, &raw) == 0) g_terminal.raw = true;
}

bool StandardInputReady(void*, int waitMs) {
  pollfd fd{STDIN_FILENO, POLLIN, 0};
  return poll(&fd, 1, waitMs) > 0;
}

// -1 at the end of the input.
int ReadStandardInput(void*) {
  unsigned char byte = 0;
  for (;;) {
    ssize_t n = read(STDIN_FILENO, &byte, 1);
    if (n == 1) return byte;
    if (n == 0 || errno != EINTR) return -1;
  }
}

// ----- the decoder -----

// The bytes the decoder reads: the terminal's, or a test's.
const KeySource* g_source = nullptr;

bool ByteReady(int waitMs) { return g_source->ready(g_source->context, waitMs); }
int ReadByte() { return g_source->read(g_source->context); }

// "ESC [ params final" or "ESC O final", the introducer already read; false
// for a sequence of no key we know.
bool ReadSequence(int introducer, uint8_t& lead, uint8_t& code) {
  std::string params;
  int final = -1;
  while (ByteReady(kSequenceWaitMs)) {
    int byte = ReadByte();
    if (byte < 0) break;
    if (byte >= 0x40 && byte <= 0x7E && !(introducer == '[' && params.empty() && byte == '[')) {
      final = byte;
      break;
    }
    params += static_cast<char>(byte);
  }
  static const std::map<int, std::pair<uint8_t, uint8_t>> letters = {
      {'A', {kExtended, 0x48}}, {'B', {kExtended, 0x50}}, {'C', {kExtended, 0x4D}},
      {'D', {kExtended, 0x4B}}, {'H', {kExtended, 0x47}}, {'F', {kExtended, 0x4F}},
      {'P', {0, 0x3B}},         {'Q', {0, 0x3C}},         {'R', {0, 0x3D}},
      {'S', {0, 0x3E}},         {'Z', {0, 0x0F}},
  };
  static const std::map<int, std::pair<uint8_t, uint8_t>> tilde = {
      {1, {kExtended, 0x47}},  {2, {kExtended, 0x52}},  {3, {kExtended, 0x53}},
      {4, {kExtended, 0x4F}},  {5, {kExtended, 0x49}},  {6, {kExtended, 0x51}},
      {7, {kExtended, 0x47}},  {8, {kExtended, 0x4F}},  {11, {0, 0x3B}},
      {12, {0, 0x3C}},         {13, {0, 0x3D}},         {14, {0, 0x3E}},
      {15, {0, 0x3F}},         {17, {0, 0x40}},         {18, {0, 0x41}},
      {19, {0, 0x42}},         {20, {0, 0x43}},         {21, {0, 0x44}},
      {23, {kExtended, 0x85}}, {24, {kExtended, 0x86}},
  };
  // Modifiers ("1;3A") do not change the key.
  auto it = final == '~' ? tilde.find(std::atoi(params.c_str())) : letters.find(final);
  if (it == (final == '~' ? tilde.end() : letters.end())) return false;
  lead = it->second.first;
  code = it->second.second;
  return true;
}

// A UTF-8 character from its first byte on ("?" when it is malformed,
// overlong, a surrogate or beyond Unicode).
char32_t ReadCharacter(int first) {
  if (first < 0x80) return static_cast<char32_t>(first);
  int more = (first & 0xE0) == 0xC0   ? 1
             : (first & 0xF0) == 0xE0 ? 2
             : (first & 0xF8) == 0xF0 ? 3
                                      : 0;
  if (more == 0) return U'?';
  char32_t c = static_cast<char32_t>(first) & (0x3Fu >> more);
  for (int i = 0; i < more; ++i) {
    int byte = ByteReady(kSequenceWaitMs) ? ReadByte() : -1;
    if (byte < 0 || (byte & 0xC0) != 0x80) return U'?';
    c = (c << 6) | (static_cast<char32_t>(byte) & 0x3Fu);
  }
  constexpr char32_t kLeast[4] = {0, 0x80, 0x800, 0x10000};
  if (c < kLeast[more] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return U'?';
  return c;
}

// The introducers, after Esc, of the strings a terminal sends (OSC, DCS,
// APC, PM, SOS): answers to queries, never keys.
bool StartsString(int byte) {
  return byte == ']' || byte == 'P' || byte == '_' || byte == '^' || byte == 'X';
}

// Reads and drops a terminal string up to its end (BEL or ST) or until the
// terminal stops sending: nothing of an answer, late or broken, may be read
// as typed keys.
void SkipString() {
  bool escape = false;
  for (size_t length = 0; length < kLongestString && ByteReady(kStringWaitMs); ++length) {
    int byte = ReadByte();
    if (byte < 0 || byte == 0x07 || (escape && byte == '\\')) return;
    escape = byte == kEsc;
  }
}

// A C1 control is no typed character: the 8-bit CSI starts a key's
// sequence, the introducers of strings start an answer that is dropped.
void NoControlTyped(TerminalKey& key) {
  char32_t c = key.character;
  if (c < 0x80 || c >= 0xA0) return;
  if (c == 0x9B && !key.alt) {
    key.kind = ReadSequence('[', key.lead, key.code) ? TerminalKey::Kind::kExtended
                                                     : TerminalKey::Kind::kNone;
    return;
  }
  if (c == 0x90 || c == 0x98 || c == 0x9D || c == 0x9E || c == 0x9F) SkipString();
  key.kind = TerminalKey::Kind::kNone;
}

TerminalKey DecodeKey(const KeySource& source, int waitMs) {
  TerminalKey key;
  if (!ByteReady(waitMs)) return key;
  int byte = ReadByte();
  if (byte < 0) {
    key.kind = TerminalKey::Kind::kEnd;
  } else if (byte == source.interrupt) {
    key.kind = TerminalKey::Kind::kInterrupt;
  } else if (byte == source.quit) {
    key.kind = TerminalKey::Kind::kQuit;
  } else if (byte == kEsc) {
    key.kind = TerminalKey::Kind::kCharacter;
    key.character = kEsc;
    if (!ByteReady(kSequenceWaitMs)) return key;
    int next = ReadByte();
    if (next == '[' || next == 'O') {
      key.kind = ReadSequence(next, key.lead, key.code) ? TerminalKey::Kind::kExtended
                                                        : TerminalKey::Kind::kNone;
    } else if (StartsString(next)) {
      SkipString();
      key.kind = TerminalKey::Kind::kNone;
    } else if (next >= 0) {
      key.character = ReadCharacter(next);
      key.alt = true;
      NoControlTyped(key);
    }
  } else if (byte == 0x7F) {
    key.kind = TerminalKey::Kind::kCharacter;
    key.character = 8;
  } else {
    key.kind = TerminalKey::Kind::kCharacter;
    key.character = ReadCharacter(byte);
    NoControlTyped(key);
  }
  return key;
}

// One key from the terminal as the console's entries; false once the input
// ended (nobody is left to type).
bool ReadConsoleKey(int waitMs, std::deque<sim::KeyEntry>& keys) {
  TerminalKey key = ReadTerminalInput(waitMs);
  switch (key.kind) {
    case TerminalKey::Kind::kNone: return true;
    case TerminalKey::Kind::kEnd: return false;
    case TerminalKey::Kind::kInterrupt:
      keys.push_back({0, false, static_cast<int>(win::kCtrlCEvent)});
      return true;
    case TerminalKey::Kind::kQuit:
      keys.push_back({0, false, static_cast<int>(win::kCtrlBreakEvent)});
      return true;
    case TerminalKey::Kind::kExtended:
      keys.push_back({key.lead, false, -1});
      keys.push_back({key.code, false, -1});
      return true;
    case TerminalKey::Kind::kCharacter: {
      uint8_t code = key.character <= 0xFF ? static_cast<uint8_t>(key.character) : '?';
      keys.push_back({code, key.alt, -1});
      return true;
    }
  }
  return true;
}

}  // namespace

TerminalKey DecodeTerminalKey(const KeySource& source, int waitMs) {
  const KeySource* before = g_source;
  g_source = &source;
  TerminalKey key = DecodeKey(source, waitMs);
  g_source = before;
  return key;
}

TerminalKey ReadTerminalInput(int waitMs) {
  // Raw mode before the frame: once what waits for the key shows, a key
  // typed reaches it as a key.
  EnterRawMode();
  sim::Waiting();
  KeySource terminal{StandardInputReady, ReadStandardInput, nullptr};
  if (g_terminal.saved) {
    terminal.interrupt = g_terminal.original.c_cc[VINTR];
    terminal.quit = g_terminal.original.c_cc[VQUIT];
  }
  return DecodeTerminalKey(terminal, waitMs);
}

bool TerminalIsRaw() { return g_terminal.raw; }

void RestoreTerminal() { PutTerminalBack(); }

void ConnectTerminalKeyboard(sim::Keyboard& keyboard) {
  keyboard.readTerminal = ReadConsoleKey;
  keyboard.releaseTerminal = PutTerminalBack;
}

}  // namespace host
