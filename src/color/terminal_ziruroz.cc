#include "color/terminal_ziruroz.h"

#include <string_view>

#include "base/module_state.h"
#include "base/results.h"
#include "base/text.h"
#include "color/ziruroz.h"
#include "platform/console.h"
#include "platform/files.h"
#include "platform/rgb_spec.h"
#include "platform/system.h"
#include "platform/wide_format.h"

namespace {

constexpr char16_t kEsc = 0x1B;
constexpr char16_t kBel = 0x07;
constexpr int kReadBatch = 64;
constexpr int kMostDrainedBatches = 256;
constexpr win::Dword kAltPressed = 0x0003;  // RIGHT_ALT_PRESSED | LEFT_ALT_PRESSED
// Key repeats beyond this are no answer of a terminal.
constexpr unsigned kMostRepeats = 16;

enum ReplyState {
  kGround,
  kEscape,
  kCsi,
  kOsc,
  kOscEscape,
  kOtherString,  // DCS, APC, PM, SOS: dropped to their end
  kOtherStringEscape,
};

// "4;n;rgb:...[;n;rgb:...]": taken only when every pair is sound.
void TakePaletteAnswer(TerminalReplies* replies, std::u16string_view body) {
  if (body.substr(0, 2) != u"4;") return;
  body.remove_prefix(2);
  win::ColorRef colors[16];
  unsigned answered = 0;
  while (!body.empty()) {
    size_t semicolon = body.find(u';');
    if (semicolon == std::u16string_view::npos || semicolon == 0 || semicolon > 2) return;
    int index = 0;
    for (char16_t c : body.substr(0, semicolon)) {
      if (!IsDecimalDigit(c)) return;
      index = index * 10 + (c - u'0');
    }
    if (index > 15) return;
    body.remove_prefix(semicolon + 1);
    size_t end = body.find(u';');
    win::ColorRef color = 0;
    if (!rgb_spec::ParseColor(body.substr(0, end), color)) return;
    int console = TerminalIndex(index);
    colors[console] = color;
    answered |= 1u << console;
    body.remove_prefix(end == std::u16string_view::npos ? body.size() : end + 1);
  }
  for (int i = 0; i < 16; ++i)
    if (answered & (1u << i)) replies->colors[i] = colors[i];
  replies->answered |= answered;
}

// "?digits;digits..." before the final c.
bool IsDeviceAttributes(std::u16string_view body) {
  if (body.size() < 2 || body[0] != u'?') return false;
  for (char16_t c : body.substr(1))
    if (!IsDecimalDigit(c) && c != u';') return false;
  return true;
}

void Collect(TerminalReplies* replies, char16_t c) {
  if (replies->length < kReplyBodyCapacity)
    replies->body[replies->length++] = c;
  else
    replies->overflow = true;
}

std::u16string_view Body(const TerminalReplies* replies) {
  return {replies->body, static_cast<size_t>(replies->length)};
}

// The escape's second character: which kind of sequence begins.
void AfterEscape(TerminalReplies* replies, char16_t c) {
  replies->length = 0;
  replies->overflow = false;
  if (c == u'[')
    replies->state = kCsi;
  else if (c == u']')
    replies->state = kOsc;
  else if (c == u'P' || c == u'_' || c == u'^' || c == u'X')
    replies->state = kOtherString;
  else
    replies->state = c == kEsc ? kEscape : kGround;
}

// The end of an OSC: an answer when it is one, else nothing.
void EndOsc(TerminalReplies* replies) {
  if (!replies->overflow) TakePaletteAnswer(replies, Body(replies));
  replies->state = kGround;
}

// Whether VT processing is on for the console buffer now, by its mode.
bool ModeHasTerminal(win::Dword mode) {
  return (mode & win::kEnableVirtualTerminalProcessing) != 0;
}

char16_t* AppendColor(char16_t* out, const char16_t* end, win::ColorRef color) {
  int n = BoundedFormat(out, static_cast<size_t>(end - out), u"rgb:%02x/%02x/%02x", color & 0xFF,
                        (color >> 8) & 0xFF, (color >> 16) & 0xFF);
  return out + (n > 0 ? n : 0);
}

char16_t* AppendText(char16_t* out, const char16_t* end, const char16_t* text) {
  while (*text != 0 && out + 1 < end) *out++ = *text++;
  *out = 0;
  return out;
}

// Writes all of `text` to the console buffer.
bool WriteAll(const char16_t* text, int length) {
  win::Dword written = 0;
  if (!win::WriteConsole(PluginState.ConsoleOutput, text, static_cast<win::Dword>(length),
                         &written))
    return false;
  if (written == static_cast<win::Dword>(length)) return true;
  win::SetLastError(win::kErrorWriteFault);
  return false;
}

// Feeds the characters of the key events in `records` to `replies`.
void FeedRecords(const win::InputRecord* records, win::Dword count, TerminalReplies* replies) {
  for (win::Dword i = 0; i < count && i < kReadBatch; ++i) {
    const win::InputRecord& record = records[i];
    if (record.EventType != win::kKeyEvent || !record.Event.KeyEvent.bKeyDown) continue;
    char16_t c = record.Event.KeyEvent.UnicodeChar;
    if (c == 0) continue;  // a modifier key alone
    unsigned repeats = record.Event.KeyEvent.wRepeatCount;
    if (repeats == 0) repeats = 1;
    if (repeats > kMostRepeats) repeats = kMostRepeats;
    // A console that reads the terminal's ESC and the character after it
    // as that character typed with Alt (Wine's does) gets its ESC back.
    bool alt = (record.Event.KeyEvent.dwControlKeyState & kAltPressed) != 0;
    for (unsigned k = 0; k < repeats; ++k) {
      if (alt) FeedTerminalReply(replies, kEsc);
      FeedTerminalReply(replies, c);
    }
  }
}

// Reads the terminal's answers from `input` until the device attributes
// came or the time is up, then whatever else is waiting already, so that no
// rest of an answer stays behind for the shell to read as typed text. False
// when the console input could not be read: what was read of the answers
// may then lack a part.
bool ReadAnswers(win::Handle input, TerminalReplies* replies) {
  win::Dword start = win::GetTickCount();
  win::InputRecord records[kReadBatch];
  bool sound = true;
  while (sound && !replies->ended) {
    win::Dword spent = win::GetTickCount() - start;
    if (spent >= kTerminalAnswerMs) break;
    win::Dword waited = win::WaitForConsoleInput(input, kTerminalAnswerMs - spent);
    if (waited == win::kWaitTimeout) break;
    win::Dword count = 0;
    sound =
        waited == win::kWaitObject0 && win::ReadConsoleInput(input, records, kReadBatch, &count);
    if (sound) FeedRecords(records, count, replies);
  }
  // A flood ends with the batches, however long it goes on.
  for (int batch = 0; batch < kMostDrainedBatches; ++batch) {
    win::Dword count = 0;
    if (win::WaitForConsoleInput(input, 0) != win::kWaitObject0 ||
        !win::ReadConsoleInput(input, records, kReadBatch, &count) || count == 0)
      break;
    if (sound) FeedRecords(records, count, replies);
  }
  return sound;
}

// The queries: each palette entry, then the device attributes, whose answer
// comes after the others and so ends the wait.
int FormatPaletteQuery(char16_t* buffer, int capacity) {
  char16_t* out = buffer;
  const char16_t* end = buffer + capacity;
  for (int index = 0; index < 16; ++index) {
    int n = BoundedFormat(out, static_cast<size_t>(end - out), u"\x1B]4;%d;?\x1B\\", index);
    out += n > 0 ? n : 0;
  }
  out = AppendText(out, end, u"\x1B[c");
  return static_cast<int>(out - buffer);
}

}  // namespace

TerminalUse ReadTerminalUse() {
  char16_t value[kMessageCapacity];
  ExpandHostVariables(value, u"%[tinctorvt]");
  std::u16string_view setting(value);
  if (setting == u"0") return TerminalUse::kNever;
  if (setting == u"1") return TerminalUse::kAlways;
  return TerminalUse::kAutomatic;
}

bool OnTerminalPath(TerminalUse use) {
  if (use == TerminalUse::kAlways) return true;
  return use == TerminalUse::kAutomatic && PluginState.PseudoConsole;
}

bool EnableTerminalOutput() {
  if (PluginState.TerminalOutput) return true;
  win::Dword mode = 0;
  if (!win::GetConsoleMode(PluginState.ConsoleOutput, &mode)) return false;
  if (!ModeHasTerminal(mode) &&
      !win::SetConsoleMode(PluginState.ConsoleOutput, mode | win::kEnableVirtualTerminalProcessing))
    return false;
  PluginState.TerminalOutput = true;
  return true;
}

int FormatTerminalZiruroz(const win::ColorRef (&colors)[16], win::Word attributes,
                          char16_t* buffer) {
  char16_t* out = buffer;
  const char16_t* end = buffer + kTerminalZirurozCapacity;
  out = AppendText(out, end, u"\x1B]4");
  for (int index = 0; index < 16; ++index) {
    int n = BoundedFormat(out, static_cast<size_t>(end - out), u";%d;", index);
    out = AppendColor(out + (n > 0 ? n : 0), end, colors[TerminalIndex(index)]);
  }
  out = AppendText(out, end, u"\x1B\\\x1B]10;");
  out = AppendColor(out, end, colors[attributes & 0x0F]);
  out = AppendText(out, end, u"\x1B\\\x1B]11;");
  out = AppendColor(out, end, colors[(attributes >> 4) & 0x0F]);
  out = AppendText(out, end, u"\x1B\\");
  return static_cast<int>(out - buffer);
}

win::Bool WriteTerminalZiruroz(const win::ConsoleInfoEx* info) {
  if (info == nullptr) {
    win::SetLastError(win::kErrorInvalidParameter);
    return 0;
  }
  if (!EnableTerminalOutput()) return 0;
  char16_t text[kTerminalZirurozCapacity];
  int length = FormatTerminalZiruroz(info->ColorTable, info->wAttributes, text);
  return WriteAll(text, length) ? 1 : 0;
}

void StartTerminalReplies(TerminalReplies* replies) { *replies = TerminalReplies{}; }

void FeedTerminalReply(TerminalReplies* replies, char16_t c) {
  switch (replies->state) {
    case kGround:
      // Text outside a sequence is no answer.
      if (c == kEsc) replies->state = kEscape;
      return;
    case kEscape: AfterEscape(replies, c); return;
    case kCsi:
      if (c >= 0x40 && c <= 0x7E) {
        if (c == u'c' && !replies->overflow && IsDeviceAttributes(Body(replies)))
          replies->ended = true;
        replies->state = kGround;
      } else if (c >= 0x20 && c <= 0x3F) {
        Collect(replies, c);
      } else {
        replies->state = c == kEsc ? kEscape : kGround;
      }
      return;
    case kOsc:
      if (c == kBel) {
        EndOsc(replies);
      } else if (c == kEsc) {
        replies->state = kOscEscape;
      } else if (c < 0x20 || c == 0x7F) {
        replies->state = kGround;  // a control character breaks the answer
      } else {
        Collect(replies, c);
      }
      return;
    case kOscEscape:
      if (c == u'\\')
        EndOsc(replies);
      else
        AfterEscape(replies, c);
      return;
    case kOtherString:
      if (c == kBel) replies->state = kGround;
      if (c == kEsc) replies->state = kOtherStringEscape;
      return;
    case kOtherStringEscape:
      if (c == u'\\')
        replies->state = kGround;
      else
        AfterEscape(replies, c);
      return;
    default: replies->state = kGround; return;
  }
}

unsigned ReadTerminalPalette(win::ColorRef (&colors)[16]) {
  win::Handle input =
      win::CreateFile(u"conin$", win::kGenericRead | win::kGenericWrite,
                      win::kFileShareRead | win::kFileShareWrite, win::kOpenExisting, 0);
  if (!win::IsUsableHandle(input)) return 0;
  TerminalReplies replies;
  StartTerminalReplies(&replies);
  win::Dword mode = 0;
  if (win::GetConsoleMode(input, &mode) &&
      win::SetConsoleMode(input, mode | win::kEnableVirtualTerminalInput)) {
    char16_t query[kTerminalZirurozCapacity];
    int length = FormatPaletteQuery(query, kTerminalZirurozCapacity);
    if (EnableTerminalOutput() && WriteAll(query, length) && !ReadAnswers(input, &replies))
      replies.answered = 0;
    // The answers are read; what the terminal sends from now on is the
    // console's to read as before.
    win::SetConsoleMode(input, mode);
  }
  win::CloseHandle(input);
  for (int i = 0; i < 16; ++i)
    if (replies.answered & (1u << i)) colors[i] = replies.colors[i];
  return replies.answered;
}
