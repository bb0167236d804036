// The simulated Windows world: plain state that tests and the vantor shell
// set up directly, a log of what the user interface showed, a queue of
// scripted answers, and failure switches by call name and count.
#pragma once

#include <cstdint>
#include <deque>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/answers.h"
#include "platform/dialogs.h"
#include "platform/keyboard.h"
#include "platform/sim/failure_switches.h"
#include "platform/sim/handles.h"
#include "platform/types.h"
#include "platform/window.h"

namespace sim {

struct Cell {
  char16_t ch = u' ';
  win::Word attr = 0x07;
};

// A character that the console's terminal sends into the console input,
// and the time of the clock at which it arrives.
struct TerminalInput {
  uint64_t at = 0;
  char16_t ch = 0;
};

// The terminal behind the console (a pseudo-console's), as far as the
// console passes sequences on to it: a record of what it got, the palette
// and default colors those sequences gave it, and how it answers queries.
struct ConsoleTerminal {
  std::string received;  // every sequence passed on, in order, as UTF-8
  // Console order, as the console's own table; the terminal's index n is
  // the console's with bits 0 and 2 exchanged.
  win::ColorRef palette[16] = {0x000000, 0xEE0000, 0x00CD00, 0xCDCD00, 0x0000CD, 0xCD00CD,
                               0x00CDCD, 0xE5E5E5, 0x7F7F7F, 0xFF5C5C, 0x00FF00, 0xFFFF00,
                               0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF};
  win::ColorRef foreground = 0xE5E5E5;  // its default colors (OSC 10, 11)
  win::ColorRef background = 0x000000;
  // How it answers a palette query and the device-attributes request that
  // ends it: "answers" at once, "late" (after the reader gave up), "garbage"
  // (malformed answers, stray text, a flood, a sequence left half), or
  // "silent". A "terminal:" answer of the script decides one round each.
  std::string replies = "answers";
  std::string round;                // how the round of queries under way is answered
  std::deque<TerminalInput> input;  // on its way into the console input
  // The console's reading of the terminal's input with virtual terminal
  // input off: inside a sequence (which it drops) or not.
  int inputState = 0;
  // A real terminal (vantor's own, with --terminal-palette): what is passed
  // on goes to it, and its answers come back within `waitMs`.
  std::function<void(std::string_view bytes)> forward;
  std::function<std::string(int waitMs)> receive;
};

struct Console {
  bool exists = true;
  int16_t width = 80;  // buffer size
  int16_t height = 300;
  win::SmallRect window{0, 0, 79, 24};  // inclusive, as the read reports it
  win::Coord cursor{0, 0};
  win::Word attributes = 0x07;
  win::Word popupAttributes = 0xF5;
  win::ColorRef colors[16] = {0x0C0C0C, 0xDA3700, 0x0EA113, 0xDD963A, 0x1F0FC5, 0x981788,
                              0x009CC1, 0xCCCCCC, 0x767676, 0xFF783B, 0x0CC616, 0xD6D661,
                              0x5648E7, 0x9E00B4, 0xA5F1F9, 0xF2F2F2};
  std::vector<Cell> cells = std::vector<Cell>(80 * 300);
  // How Wine's console differs: a written window rectangle is taken as the
  // read reports it (right and bottom inside the window), and one that
  // reaches past the buffer is refused with error 87; a line of Ctrl+Z reads
  // as its bytes instead of as nothing.
  bool windowAsRead = false;
  bool ctrlZAsText = false;
  // And how Wine's console reads a terminal: an ESC and the character after
  // it come as that character typed with Alt.
  bool escapeAsAlt = false;
  // The modes of the screen buffer and of the input (SetConsoleMode); with
  // virtual terminal processing on, text written is interpreted and its
  // sequences passed on to the terminal.
  win::Dword outputMode = 0x3;
  win::Dword inputMode = 0x1F7;
  // How many rows the buffer has scrolled up by since it was made, so that a
  // view can follow its rows.
  uint64_t scrolledRows = 0;
  // A sequence that a write ended in the middle of, kept for the next one.
  std::u16string pendingSequence;
  ConsoleTerminal terminal;
  // Called after every change of cells or colors (the visible console redraws).
  std::function<void()> onChange;
};

// A lag after which a mirroring window never shows the new title.
inline constexpr uint64_t kNeverMs = UINT64_MAX;

// The kinds of dialog the simulated system shows: the three common dialogs,
// a message box, and a dialog box built from a module's resource.
enum class DialogKind { kNone, kColor, kOpen, kSave, kMessage, kResource };
// Its name in the log: "color", "open", "save", "message", "dialog".
const char* DialogKindName(DialogKind kind);

// What a common dialog was asked for and what the user answered.
struct CommonDialog {
  DialogKind kind = DialogKind::kNone;
  // The color dialog: the initial color, the custom colors, the result.
  win::ColorRef color = 0;
  win::ColorRef custom[16] = {};
  // The file dialogs: the filter pairs, the chosen one (from 1), the flags,
  // the name typed.
  std::vector<std::pair<std::u16string, std::u16string>> filters;
  unsigned filterIndex = 1;
  win::Dword flags = 0;
  std::u16string path;
  // A message box: its text and buttons (the type's low bits).
  std::u16string text;
  unsigned buttons = 0;
};

struct Window {
  std::u16string title;
  std::u16string className;
  uint64_t parent = 0;
  bool visible = true;
  bool minimized = false;
  bool maximized = false;
  win::Rect rect{0, 0, 0, 0};
  uint64_t z = 0;  // the higher, the nearer the top
  win::Dword thread = 1;
  win::Dword process = 0;
  // A dialog: the common dialog's state, its procedure's end. Its controls
  // are its child windows.
  bool isDialog = false;
  CommonDialog dialog;
  // A control: its id, its style, its place in dialog units, its check and
  // the most characters it takes (an edit field).
  int controlId = 0;
  win::Dword style = 0;
  win::Rect unitRect{0, 0, 0, 0};
  bool checked = false;
  int limit = 30000;
  bool ended = false;
  intptr_t endResult = 0;
  bool redrawFails = false;  // RedrawWindow on this window fails
  int redrawCount = 0;
  // When set, the window shows the title of that window (as the host GUI's
  // view shows the console's title) once `titleLagMs` of the clock have
  // passed since it changed; before that it shows the title it had.
  uint64_t mirrorsTitleOf = 0;
  uint64_t titleLagMs = 0;
  // The title before the last change, and when that change happened.
  bool titleChanged = false;
  std::u16string previousTitle;
  uint64_t titleChangedAt = 0;
};

struct Clipboard {
  bool hasText = false;  // the simulated clipboard holds Unicode text
  std::u16string text;
  // Without text of its own, the desktop's clipboard text, when the host
  // gives one (false: none). Unset for tests, so that they never see it.
  std::function<bool(std::u16string& text)> desktop;
  bool open = false;
  std::u16string block;  // what GetClipboardData handed out, until closed
  int locks = 0;
};

// A failure switch that is on; by its call in World::failures.
struct Failure {
  int skip = 0;          // calls that still succeed before the failures start
  int times = -1;        // failures left; -1 = every call
  win::Dword error = 5;  // the error code the failing call reports
  int fired = 0;         // calls that were made to fail
};

// One entry of the console input: a code as the console's key reading
// delivers it (an extended key is two entries), whether Alt was held with
// it, or instead a control event (Ctrl+C, Ctrl+Break) when `event` is set.
struct KeyEntry {
  uint8_t code = 0;
  bool alt = false;
  int event = -1;
};

struct Keyboard {
  // Scripted keys (--keys, "key:" answers), taken in order. When they run
  // out the reader gets Esc, and the log says so.
  std::deque<KeyEntry> keys;
  // When set, asked for more keys each time the script has run out (a
  // program that makes its keys as it goes, such as a benchmark).
  std::function<void()> refill;
  // Keys come from the terminal on standard input, read in raw mode, instead
  // of the script; the clock then runs in real time.
  bool fromTerminal = false;
  // The host's reader of the terminal, set with `fromTerminal`: adds one
  // key's entries (or a control event) to `keys` when one comes within
  // `waitMs` (-1: waits); false once the input ended.
  std::function<bool(int waitMs, std::deque<KeyEntry>& keys)> readTerminal;
  // Called when nobody reads keys any more, and before the process ends on
  // a control event: the host gives the terminal back its own mode.
  std::function<void()> releaseTerminal;
  bool altDown = false;  // the key read last was typed with Alt
  // How often a program asked for a key (KeyWaiting, ReadKey): a program
  // that reads single keys draws on the whole window.
  uint64_t reads = 0;
  std::vector<win::CtrlHandler> handlers;
};

// The registry: a small store kept in `path` (empty: in memory only), read
// when set.
struct RegistryValue {
  win::Dword type = 0;
  std::string data;  // the raw bytes
};
struct RegistryKey {
  std::map<std::u16string, RegistryValue> values;  // by lower-case name
  std::map<std::u16string, std::u16string> names;  // lower-case -> as written
};
struct Registry {
  std::map<std::u16string, RegistryKey> keys;         // by lower-case path below the hive
  std::map<std::u16string, std::u16string> keyNames;  // lower-case path -> as first written
  // The keys open now, by handle: the path (lower case) and the access asked.
  struct OpenKey {
    std::u16string path;
    win::Dword access = 0;
  };
  std::map<uintptr_t, OpenKey> open;
  std::string path;
};

// A view of a mapped file: its size and the bytes it shows.
struct MappedView {
  size_t size = 0;
  std::shared_ptr<const uint8_t[]> shown;
};

// What the simulated calls have open: the handles they gave out and the
// views of files mapped, and the count that temporary file names go on from.
struct Files {
  std::map<uintptr_t, HandleEntry> handles;
  std::map<const void*, MappedView> views;
  unsigned temporaryCounter = 0;
  // The handle made or found last (`recentNumber` 0: none), as a file's load
  // asks for the handle it just opened several times over; and how many
  // handles open now may write to a regular file, which a handle that only
  // reads asks about when none may. Both kept by handles.cc alone.
  uintptr_t recentNumber = 0;
  std::map<uintptr_t, HandleEntry>::iterator recent{};
  size_t writers = 0;
  SpareNodes<std::map<uintptr_t, HandleEntry>> spareHandles;
  SpareNodes<std::map<const void*, MappedView>> spareViews;
  // The block of a small mapping's bytes, kept for the next mapping once no
  // mapping or view holds it any more (nothing but this shares it then): a
  // file's load maps the file, and its copy need not go to the heap and back
  // each time. `spareSize` is how many bytes it has room for.
  std::shared_ptr<uint8_t[]> spareBytes;
  size_t spareSize = 0;
};

// Environment names as the system compares them: without regard to case,
// so that one variable has one entry whatever case it is given in.
struct EnvironmentNameOrder {
  using is_transparent = void;
  bool operator()(std::u16string_view a, std::u16string_view b) const;
};

struct World {
  Console console;
  std::map<uint64_t, Window> windows;  // by handle number
  uint64_t consoleWindow = 0x100;
  uint64_t foregroundWindow = 0x100;
  uint64_t nextWindow = 0x200;
  uint64_t focusWindow = 0x100;
  uint64_t nextZ = 1;
  // The desktop's work area, the minimize animation and the foreground lock
  // time-out: system-wide settings that a program must put back.
  win::Rect workArea{0, 0, 1920, 1040};
  int minAnimate = 1;
  win::Dword foregroundLockTimeout = 200000;
  // This program's thread; the console window belongs to the console host's.
  win::Dword currentThread = 1;
  win::Dword consoleThread = 7;
  std::vector<std::pair<win::Dword, win::Dword>> attachedInput;
  bool foregroundAllowed = false;  // AllowSetForegroundWindow was called
  // Messages posted and not yet handled: window, message, wParam, lParam.
  struct Posted {
    uint64_t window;
    unsigned message;
    win::WParam wParam;
    win::LParam lParam;
  };
  std::deque<Posted> posted;

  std::map<std::u16string, std::u16string, EnvironmentNameOrder> environment;
  unsigned ansiCodePage = 1252;
  uint64_t clockMs = 0;
  // A person at the terminal waits in real time: the host's sleep, which
  // Sleep calls besides moving the clock on.
  std::function<void(win::Dword ms)> realSleep;
  unsigned processId = 0;  // the real process id after Reset()
  Clipboard clipboard;
  // The internet module's time-outs: connecting, and a silence while
  // receiving.
  win::Dword internetConnectTimeoutMs = 60000;
  win::Dword internetReceiveTimeoutSeconds = 30;
  win::Dword lastError = 0;
  // The largest source the module takes, and how long a source may take to
  // arrive (see platform/files.h); either can only be set lower than on the
  // system.
  uint64_t largestSource = 16 * 1024 * 1024;
  win::Dword sourceDeadlineMs = 60000;

  // What the user interface showed, one entry per event, for tests and --log.
  // A program that never reads it (vantor) turns `keepUiLog` off: the log
  // then goes only to the log file, if one is open, and a line that goes
  // nowhere is not even made (see UiLogWanted).
  std::vector<std::string> uiLog;
  bool keepUiLog = true;
  // Scripted user answers by kind (see platform/answers.h), consumed in
  // order; `scripted` once an answers file or keys were given.
  answers::Queues answers;
  bool scripted = false;
  // The user in front of a shown dialog (scripted or at the terminal): sets
  // the dialog's controls or result and returns the button that ended it
  // (kIdOk or kIdCancel). Without one, every dialog is cancelled.
  std::function<int(uint64_t dialog)> answerDialog;
  // Called where the program waits (a key, a sleep, a download, a read of
  // a pipe or the console): the host shows what the console holds then.
  std::function<void()> beforeWait;
  // A line was read from the console at a terminal, which echoed it as it
  // was typed: the bytes read, for the host to show in the console.
  std::function<void(std::string_view typed)> typedAtTerminal;
  // The console shown on the terminal: a write to a standard handle whose
  // descriptor `fd` is that terminal goes into the console, as it does on
  // the system; false when `fd` is no such handle.
  std::function<bool(int fd, std::string_view bytes)> writeToConsole;

  Keyboard keyboard;

  std::map<Call, Failure> failures;
  // The simulated calls, for tests that check one: the first kLoggedCalls
  // only, so that a long session does not grow it without end. A program
  // that never reads them (vantor running its commands) turns `keepCalls`
  // off: every simulated call then spares itself the entry.
  static constexpr size_t kLoggedCalls = 65536;
  std::vector<Call> calls;
  bool keepCalls = true;

  // The dialog templates of the modules loaded (the Linux stand-in for their
  // resources), by module handle.
  std::map<win::Module, std::vector<const win::DialogTemplate*>> moduleDialogs;
  Registry registry;
  Files files;
  // Where the user-interface log is written too (vantor's --log), if anywhere.
  std::shared_ptr<std::ofstream> logFile;

  // Tests: a dialog or a key read that finds no answer left calls this with
  // the dialog's title or "key" (after logging it), so that a test which
  // forgot an answer fails instead of passing on a quiet Cancel; the caller
  // still cancels. Unset (vantor), nothing but the log notes it. It belongs
  // to the program that runs the world, so a Reset() keeps it.
  std::function<void(const std::string& what)> unanswered;

  // Where message boxes are echoed for a person watching (the terminal).
  std::function<void(const std::u16string& caption, const std::u16string& text)> showMessage;
};

namespace detail {
extern World* g_world;
World& MakeWorld();
// Whether the switch of `call` makes this call fail (then counts it and
// sets the error).
bool SwitchFires(Call call);
// Adds `call` to the world's calls, while there is room.
void LogCall(Call call);
}  // namespace detail

// The one world of the process, made on first use; Reset() refills it.
// Inline: the simulated calls ask for it many times a call.
inline World& TheWorld() {
  return detail::g_world != nullptr ? *detail::g_world : detail::MakeWorld();
}
// A fresh world: a new console, the console window, no failures, empty log,
// no module dialogs, an empty registry in memory, no log file. The handles
// and views still open stay open (see Reset in world.cc), and so does the
// world's `unanswered`.
void Reset();

// Records the call and says whether it is to fail now (then sets the error).
// Inline: every simulated call asks, and hardly ever is a switch on; the
// record and the switch are elsewhere, so that what is inlined stays small.
inline bool CallFails(Call call) {
  World& world = TheWorld();
  if (world.keepCalls) detail::LogCall(call);
  return !world.failures.empty() && detail::SwitchFires(call);
}

// Adds a window and returns its handle number.
uint64_t AddWindow(const std::u16string& title, const std::u16string& className,
                   uint64_t parent = 0, bool visible = true);
// The window with that handle number, or null when there is none.
Window* FindWindow(uint64_t handle);

// Appends to the user-interface log (and to the log file when one is open).
void LogUi(const std::string& line);
// Whether a line logged now goes anywhere: a caller that builds its line
// from parts asks first.
inline bool UiLogWanted() {
  const World& world = TheWorld();
  return world.keepUiLog || world.logFile != nullptr;
}
// The program is about to wait: the world's `beforeWait`, if any.
void Waiting();

// Ctrl+C while a command runs, as the console's break: the host requests it
// (from a signal handler: only a flag is set), the calls that wait end with
// "operation aborted" while it stands, and the host clears it afterwards.
void RequestBreak();
bool BreakRequested();
void ClearBreak();
void SetLogFile(const std::string& path);

// Takes the next scripted answer of `kind`, logging it; false when none is
// left (logged as well: the caller then cancels, never waits). `asker`, the
// dialog's title or "key", names what went unanswered.
bool TakeAnswer(answers::Kind kind, std::string& answer, const std::string& asker);
// Nothing is left to answer `asker` (a dialog's title or "key"): tells the
// world's `unanswered`, if set. The caller logs what it does instead.
void NoteUnanswered(const std::string& asker);

// A new window on top of the z-order, of this program's thread.
uint64_t AddDialogWindow(const std::u16string& title, uint64_t owner, int width, int height);
void RemoveWindow(uint64_t handle);

// Adds or finds the dialog templates of a module (see World::moduleDialogs).
void AddModuleDialogs(win::Module module, const win::DialogTemplate* const* dialogs, int count);
const win::DialogTemplate* FindModuleDialog(win::Module module, int resourceId);

// Points the registry at a file and reads it; false with `error` when the
// file exists and cannot be read as a registry.
bool OpenRegistry(const std::string& path, std::string& error);
// Plants a value (tests), writing the file.
void SetRegistryValue(const std::u16string& key, const std::u16string& name, win::Dword type,
                      const std::string& data);

// Reads key names separated by blanks ("F5 1 Up Ctrl+Z Alt+S Esc") into
// console input entries. False, with `error` naming the first unknown name.
bool ParseKeyNames(const std::string& text, std::deque<KeyEntry>& keys, std::string& error);

// Delivers a console control event as the system does: on a thread of its
// own, to the handlers from the most recent on until one returns true. When
// none does, the process ends, as by the system's default handler.
void RaiseCtrlEvent(win::Dword event);

// A file name of the module as a Linux path: "\\" is a separator, as on the
// system, so that a rooted "\\tmp\\dusk.ini" names /tmp/dusk.ini.
std::string LinuxPath(std::u16string_view name);

// The console's terminal index of console color `index` and back: bits 0
// and 2 exchanged (the console's 1 is blue, the terminal's red).
inline int TerminalIndex(int index) {
  return (index & 0xA) | ((index & 1) << 2) | ((index & 4) >> 2);
}

}  // namespace sim
