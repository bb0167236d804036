// PALEDIT: the console as a ziruroz editor. The grid of all 256 attributes
// shows every change at once; keys edit colors in the color dialog, load and
// save files, walk the history (unlimited undo and redo) and change the
// editor's own colors, which become the shell's standard colors on leaving.
#include "editor/paledit_cmd.h"

#include <atomic>

#include "base/arguments.h"
#include "base/memory.h"
#include "base/messages.h"
#include "base/module_state.h"
#include "base/paths.h"
#include "base/results.h"
#include "base/text.h"
#include "color/color_value.h"
#include "color/console_ziruroz.h"
#include "color/terminal_ziruroz.h"
#include "commands/help_texts.h"
#include "editor/editor_dialogs.h"
#include "editor/editor_screen.h"
#include "files/ziruroz_loader.h"
#include "platform/console.h"
#include "platform/host_api.h"
#include "platform/keyboard.h"
#include "platform/system.h"
#include "platform/wide_format.h"
#include "platform/window.h"

namespace {

constexpr const char16_t* kEditorRevision = u"0.99.7";
constexpr win::Dword kKeyPollMs = 10;

constexpr int kEsc = 27;
constexpr int kExtendedKey = 0x10000;
constexpr int kAltKey = 0x80000;
constexpr int kKeyF5 = 0x1003F;
constexpr int kKeyF8 = 0x10042;
constexpr int kKeyUp = 0x10048;
constexpr int kKeyLeft = 0x1004B;
constexpr int kKeyRight = 0x1004D;
constexpr int kKeyDown = 0x10050;

constexpr int Ctrl(char letter) { return letter & 0x1F; }

// Set by the control handler on the system's thread, polled by the key loop.
std::atomic<bool> BreakRequested{false};

struct HistoryNode {
  HistoryNode* prev;
  HistoryNode* next;
  int32_t sequence;
  ZirurozColors colors;
};

// One run of the editor. Module-wide, like the argument table: the source
// name and the information texts are far too large for the host's stack.
struct EditorState {
  char16_t source[kPathCapacity];
  ZirurozFlags loadFlags;
  win::ConsoleInfoEx record;
  int foreground;
  int background;
  HistoryNode base;
  HistoryNode* current;
  int32_t latest;
  FileInfoRecord info;
  int result;
};
EditorState g_editor;

int ArgumentError(const char16_t* format, char16_t* argument) {
  ReportArgumentError(format, argument);
  return ToInt(CommandResult::kError);
}

// -1 to go on; otherwise the command's result.
int TakeArguments(char16_t* text) {
  // After an overflow (reported by the splitter) the table is empty.
  SplitArguments(SplitFlags::kWhiteSpace | SplitFlags::kSwitches, text);
  for (int i = 0; i < ArgCount; ++i) {
    char16_t* argument = ArgValues[i];
    if (argument[0] == u'/' && argument[1] == u'?') {
      PrintEditorUsage(argument[2] == u'?');
      return ToInt(CommandResult::kSuccess);
    }
    if (EqualsIgnoreCase(argument, u"/D")) {
      BoundedFormat(g_editor.source, kPathCapacity, u"%s", u"<defaults>");
    } else if (EqualsIgnoreCase(argument, u"/I")) {
      g_editor.loadFlags = g_editor.loadFlags | ZirurozFlags::kAllowIncomplete;
    } else if (argument[0] == u'/') {
      return ArgumentError(u"Unknown option: \"%s\"\r\n", argument);
    } else if (g_editor.source[0] != 0) {
      return ArgumentError(u"Syntax error: \"%s\"\r\n", argument);
    } else {
      QueryTrueName(argument, g_editor.source);
      if (g_editor.source[0] == 0) return ArgumentError(u"Bad filename: \"%s\"\r\n", argument);
    }
  }
  return -1;
}

win::Word DisplayAttribute() {
  return static_cast<win::Word>(g_editor.background * 16 + g_editor.foreground);
}

void Redraw() { DrawEditorScreen(g_editor.record, DisplayAttribute()); }

ZirurozColors CurrentColors() { return ColorsOf(g_editor.record); }

// Makes `node` the current state and writes it to the console.
void MoveTo(HistoryNode* node) {
  g_editor.current = node;
  ApplyEditorZiruroz(node->colors, g_editor.record);
  ShowHistoryStatus(g_editor.latest, node->sequence);
}

void FreeAfter(HistoryNode* node) {
  HistoryNode* next = node->next;
  node->next = nullptr;
  while (next != nullptr) {
    HistoryNode* after = next->next;
    FreeMemory(next);
    next = after;
  }
}

// Room for a new state behind the current one, the states after the current
// one gone; null when memory ran out (reported; the loop ends).
HistoryNode* NewStep() {
  FreeAfter(g_editor.current);
  auto* node = AllocateZeroed<HistoryNode>();
  if (node == nullptr) {
    ReportError(u"Out of memory\r\n");
    g_editor.result = ToInt(CommandResult::kFailure);
  }
  return node;
}

// Makes `node` the latest state, with the colors the console holds now.
void PushStep(HistoryNode* node) {
  node->prev = g_editor.current;
  node->next = nullptr;
  node->sequence = g_editor.current->sequence + 1;
  node->colors = CurrentColors();
  g_editor.current->next = node;
  g_editor.current = node;
  g_editor.latest = node->sequence;
}

// A color edit: console color `index` (0 to 15) becomes `color`. False when
// memory ran out.
bool RecordEdit(int index, win::ColorRef color) {
  HistoryNode* node = NewStep();
  if (node == nullptr) return false;
  ApplyEditorColor(index, color, g_editor.record);
  PushStep(node);
  ShowStatus(nullptr);
  return true;
}

// A load: the console already holds the file's colors, and the descriptive
// texts of the file before are no longer the ziruroz's. False when memory
// ran out.
bool RecordLoad() {
  HistoryNode* node = NewStep();
  if (node == nullptr) return false;
  PushStep(node);
  g_editor.info.Name[0] = g_editor.info.Author[0] = 0;
  g_editor.info.URL[0] = g_editor.info.License[0] = 0;
  return true;
}

int HexDigitValue(int code) {
  if (code >= u'0' && code <= u'9') return code - u'0';
  if (code >= u'A' && code <= u'F') return code - u'A' + 10;
  return -1;
}

void ChangeBackground(int step) {
  g_editor.background = (g_editor.background + step) & 0x0F;
  g_editor.foreground = ContrastForeground(CurrentColors(), g_editor.background);
  Redraw();
}

void ChangeForeground(int step) {
  g_editor.foreground = (g_editor.foreground + step) & 0x0F;
  if (g_editor.foreground == g_editor.background)
    g_editor.foreground = (g_editor.foreground + step) & 0x0F;
  Redraw();
}

// Handles one key; false when the loop ends.
bool HandleKey(int key) {
  if (key == kEsc) return false;
  const int digit = HexDigitValue(key);
  if (digit >= 0) {
    const win::ColorRef chosen = EditColor(g_editor.record, digit);
    return !IsRealColor(chosen) || RecordEdit(digit, chosen);
  }
  switch (key) {
    case u'S':
    case Ctrl('S'): {
      AskFileInfo(&g_editor.info);
      // The file names the colors the screen shows now: the arrows change
      // the console's attribute without an edit of the record.
      win::ConsoleInfoEx shown{};
      if (ReadConsoleZiruroz(&shown)) g_editor.record.wAttributes = shown.wAttributes;
      SaveFromDialog(&g_editor.info, g_editor.record);
      return true;
    }
    case u'L':
    case Ctrl('L'): return !LoadFromDialog(&g_editor.record) || RecordLoad();
    case Ctrl('Y'):
      if (g_editor.current->next != nullptr) MoveTo(g_editor.current->next);
      return true;
    case Ctrl('Z'):
      if (g_editor.current->prev != nullptr) MoveTo(g_editor.current->prev);
      return true;
    case u'I': ShowFileInfoDialog(&g_editor.info); return true;
    case u'R':
    case kKeyF5:
      Redraw();
      RefreshConsole();
      return true;
    case kKeyF8:
      if (g_editor.current != &g_editor.base) MoveTo(&g_editor.base);
      return true;
    case kKeyUp: ChangeBackground(-1); return true;
    case kKeyDown: ChangeBackground(1); return true;
    case kKeyLeft: ChangeForeground(-1); return true;
    case kKeyRight: ChangeForeground(1); return true;
    default: return true;  // Alt+letters and every other key do nothing
  }
}

// The way out of every run that got past start-up: the handler goes, the
// history is freed, and the shell takes the editor's colors as its own.
int Leave() {
  win::SetConsoleCtrlHandler(EditorCtrlHandler, 0);
  FreeAfter(&g_editor.base);
  char16_t command[kMessageCapacity];
  BoundedFormat(command, kMessageCapacity, u"option //stdcolors=%s on %s",
                ConsoleColorNames[g_editor.foreground], ConsoleColorNames[g_editor.background]);
  Command(command, 0);
  // The shell's colors are the editor's now: the terminal's default colors
  // follow them. A failure here is not reported, as no editor write is.
  win::ConsoleInfoEx info;
  if (OnTerminalPath(ReadTerminalUse()) && ReadConsoleZiruroz(&info))
    (void)WriteTerminalZiruroz(&info);
  return g_editor.result;
}

// The start-up's failures after the handler was installed.
int FailStart(const char16_t* message) {
  win::SetConsoleCtrlHandler(EditorCtrlHandler, 0);
  if (message != nullptr) ReportError(message);
  return ToInt(CommandResult::kFailure);
}

}  // namespace

int PrintEditorUsage(bool withVersion) {
  NoteOutput(QPuts(FindCommandHelp(u"paledit")));
  if (withVersion) {
    NoteOutput(Printf(u"\r\n\t\t\t\t%s  %u.%u.%u.%u (%s)\r\n", kPluginName, kVersionMajor,
                      kVersionMinor, kVersionBuild, kVersionRevision, u"x86"));
    char16_t source[kMessageCapacity];
    BoundedFormat(source, kMessageCapacity, u"%s", u"" __FILE__);
    NoteOutput(Printf(u"\t\t\t\t%s  %s\r\n", FileNamePart(source), kEditorRevision));
  }
  return 0;
}

win::Bool PLAT_STDCALL EditorCtrlHandler(win::Dword event) noexcept {
  if (event != win::kCtrlCEvent && event != win::kCtrlBreakEvent) return 0;
  BreakRequested = true;
  return 1;
}

int HighlightAttribute() {
  static constexpr win::Word kNotice[16] = {0x0E, 0x1B, 0x2B, 0x3E, 0x4B, 0x5B, 0x6B, 0x79,
                                            0x8B, 0x9B, 0xA9, 0xB9, 0xC0, 0xDE, 0xEC, 0xF0};
  static constexpr win::Word kOther[16] = {0x0F, 0x1F, 0x2F, 0x3F, 0x4F, 0x5F, 0x6F, 0x70,
                                           0x8F, 0x9F, 0xA0, 0xB0, 0xCF, 0xD0, 0xE0, 0xF2};
  win::ConsoleInfo info{};
  // Without the attributes nothing is changed, so nothing needs restoring.
  if (!win::GetConsoleScreenBufferInfo(PluginState.ConsoleOutput, &info)) return -1;
  const int background = (info.wAttributes >> 4) & 0x0F;
  const int foreground = info.wAttributes & 0x0F;
  win::Word notice = kNotice[background];
  if (foreground == (notice & 0x0F)) notice = kOther[background];
  win::SetConsoleTextAttribute(PluginState.ConsoleOutput, notice);
  return info.wAttributes;
}

int ReadEditorKey() {
  while (!BreakRequested) {
    if (win::KeyWaiting()) {
      int code = win::ReadKey();
      // Input that cannot be read gives no key; Ctrl+C still ends the editor.
      if (code < 0) {
        win::Sleep(kKeyPollMs);
        continue;
      }
      if (code == 0 || code == 0xE0) return win::ReadKey() + kExtendedKey;
      if (code >= u'a' && code <= u'z') code -= 0x20;
      if (win::GetAsyncKeyState(win::kVkMenu) & 0x8000) code += kAltKey;
      return code;
    }
    win::Sleep(kKeyPollMs);
  }
  const int before = HighlightAttribute();
  win::WriteConsoleDirect(u"\r ^C\r\n");
  if (before >= 0)
    win::SetConsoleTextAttribute(PluginState.ConsoleOutput, static_cast<win::Word>(before));
  return kEsc;
}

PLUGIN_EXPORT int PLAT_STDCALL paledit(char16_t* text) noexcept {
  if (text == nullptr) return -1;
  g_editor.source[0] = 0;
  g_editor.loadFlags = ZirurozFlags::kNoSuccessMessage;
  g_editor.result = ToInt(CommandResult::kSuccess);
  BeginOutput();
  if (int done = TakeArguments(text); done >= 0) return EndOutput(done);

  if (!IsConsoleSeen()) {
    ReportError(u"The console window is not visible!\r\n");
    return ToInt(CommandResult::kFailure);
  }
  BreakRequested = false;
  win::SetConsoleCtrlHandler(EditorCtrlHandler, 1);
  if (!ReadConsoleZiruroz(&g_editor.record))
    return FailStart(u"Unable to get console buffer info\r\n");
  const bool loading = g_editor.source[0] != 0;
  if (loading) {
    ZirurozColors loaded;
    if (LoadZiruroz(g_editor.source, &loaded, g_editor.loadFlags) != 0) return FailStart(nullptr);
    // Colors an incomplete file (/I) leaves out keep the console's own.
    ApplyEditorZiruroz(loaded, g_editor.record);
  }
  g_editor.foreground = g_editor.record.wAttributes & 0x0F;
  g_editor.background = (g_editor.record.wAttributes >> 4) & 0x0F;
  g_editor.base = HistoryNode{nullptr, nullptr, 0, CurrentColors()};
  g_editor.current = &g_editor.base;
  g_editor.latest = 0;
  g_editor.info = FileInfoRecord{};
  g_editor.info.Attributes = static_cast<uint16_t>(g_editor.record.wAttributes & 0xFF);
  g_editor.info.mode = ReadSfiMode();
  Redraw();
  if (loading) {
    ShowFileStatus(g_editor.source, u"File loaded:  ");
    g_editor.source[0] = 0;
  }
  while (HandleKey(ReadEditorKey())) {
  }
  return Leave();
}
