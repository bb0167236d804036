/*
 * Lists the simulated calls that can be made to fail, each paired with a probe that makes that
 * call once against the simulated world and reports whether it succeeded. Helpers prepare what a
 * probe needs, such as a fresh file in the setup's directory, a dialog, clipboard text or an open
 * URL request. They record files, mappings, views, internet handles and modules in one shared
 * Opened record. RunProbe runs a probe, then releases everything recorded with the world's failure
 * settings set aside, and puts those settings and the last error back. IsFailureSwitch and
 * FailureSwitchNames read the same table, so a new entry becomes known to both.
 */
#include "platform/sim/failure_switches.h"

#include <algorithm>
#include <unordered_set>
#include <vector>

#include "platform/clipboard.h"
#include "platform/console.h"
#include "platform/dialogs.h"
#include "platform/files.h"
#include "platform/internet.h"
#include "platform/keyboard.h"
#include "platform/output.h"
#include "platform/registry.h"
#include "platform/sim/world.h"
#include "platform/system.h"
#include "platform/window.h"

namespace sim {

namespace {

using win::Handle;

// Joins with a slash and no check for one already there, so a directory "/tmp/d" and name "probe"
// give "/tmp/d/probe".
std::u16string PathIn(const ProbeSetup& setup, const char16_t* name) {
  return setup.directory + u"/" + name;
}

// What a probe opened; RunProbe closes it afterwards.
struct Opened {
  std::vector<Handle> handles;
  std::vector<Handle> internet;
  std::vector<const void*> views;
  std::vector<win::Module> modules;
};
// A function-local static shared by every probe; it fills up during one probe and RunProbe empties
// it afterwards.
Opened& Kept() {
  static Opened opened;
  return opened;
}

// Only usable handles are recorded, so RunProbe never tries to close a failed result; the handle
// is returned unchanged so calls can be wrapped in Keep.
Handle Keep(Handle handle) {
  if (win::IsUsableHandle(handle)) Kept().handles.push_back(handle);
  return handle;
}

// A new file holding one byte, open for reading and writing.
Handle NewFile(const ProbeSetup& setup) {
  // With kCreateAlways and no sharing, each probe starts from a fresh file at the same path,
  // whatever an earlier probe left there.
  Handle file =
      Keep(win::CreateFile(PathIn(setup, u"probe").c_str(), win::kGenericRead | win::kGenericWrite,
                           0, win::kCreateAlways, win::kFileAttributeNormal));
  win::Dword written = 0;
  // The write leaves the file pointer after the byte, at offset 1, which is why the ReadFile probe
  // rewinds first and the WriteFile probe appends at offset 1.
  if (win::IsUsableHandle(file)) win::WriteFile(file, "x", 1, &written);
  return file;
}

// Recorded through Keep, so RunProbe closes the mapping along with the file it was made from.
Handle Mapping(Handle file) { return Keep(win::CreateFileMapping(file, win::kPageReadOnly, 0, 0)); }

const void* View(Handle mapping) {
  const void* view = win::MapViewOfFile(mapping, win::kFileMapRead, 0, 0, 0);
  // Views go in their own list because RunProbe unmaps them with UnmapViewOfFile, before any
  // mapping or file handle is closed.
  if (view != nullptr) Kept().views.push_back(view);
  return view;
}

Handle Session() {
  Handle session =
      win::InternetOpen(u"probe", win::kInternetOpenTypePreconfig, nullptr, nullptr, 0);
  // Kept in the internet list so RunProbe releases it with InternetCloseHandle rather than
  // CloseHandle.
  if (session != nullptr) Kept().internet.push_back(session);
  return session;
}

// An open request for the setup's URL.
Handle OpenUrl(const ProbeSetup& setup) {
  Handle session = Session();
  // A failed session ends the probe with null, and no request is attempted.
  if (session == nullptr) return nullptr;
  Handle request = win::InternetOpenUrl(session, setup.url.c_str(), nullptr, 0, 0, 0);
  // Inserted at the front so RunProbe's loop closes each request before the session it was opened
  // in.
  if (request != nullptr) Kept().internet.insert(Kept().internet.begin(), request);
  return request;
}

win::Module LoadC() {
  win::Module module = win::LoadLibrary(u"libc.so.6");
  // Recorded so RunProbe frees the library after the probe; the GetProcAddress probe relies on it
  // staying loaded until then.
  if (module != nullptr) Kept().modules.push_back(module);
  return module;
}

Handle Console() {
  // The console handle is not passed to Keep, so RunProbe does not close it.
  return win::CreateFile(u"conout$", win::kGenericRead | win::kGenericWrite, win::kFileShareWrite,
                         win::kOpenExisting, 0);
}

// The console input with one character from the terminal waiting in it.
Handle ConsoleInputWithCharacter() {
  // The record is queued before the handle is opened, so a read gets one record and a zero-timeout
  // wait finds input ready; every call queues one more record.
  TheWorld().console.terminal.input.push_back({0, u'x'});
  return win::CreateFile(u"conin$", win::kGenericRead | win::kGenericWrite, win::kFileShareWrite,
                         win::kOpenExisting, 0);
}

win::Hwnd ConsoleWindow() { return win::WindowFromNumber(TheWorld().consoleWindow); }

// The clipboard holding "x", opened.
bool OpenClipboardWithText() {
  // Text is placed before opening, so a later GetClipboardData for Unicode text has data to
  // return.
  TheWorld().clipboard.hasText = true;
  TheWorld().clipboard.text = u"x";
  // True only when OpenClipboard succeeds; RunProbe does not close the clipboard, which only the
  // CloseClipboard probe does.
  return win::OpenClipboard(nullptr) != 0;
}

// Returning 1 tells the enumeration to carry on to the next child.
win::Bool KeepGoing(win::Hwnd, void*) { return 1; }

// A dialog of this program over the console with an edit field (10) and a
// radio button (11).
win::Hwnd ProbeDialog() {
  // Every call adds a new dialog and two children to the world; nothing removes them after the
  // probe.
  uint64_t dialog = AddDialogWindow(u"Probe", TheWorld().consoleWindow, 100, 100);
  TheWorld().windows[dialog].isDialog = true;
  // The edit field's text "x" is one character long, which is what the GetDlgItemText probe
  // expects back.
  TheWorld().windows[AddWindow(u"x", u"Edit", dialog)].controlId = 10;
  TheWorld().windows[AddWindow(u"x", u"Button", dialog)].controlId = 11;
  return win::WindowFromNumber(dialog);
}

// A user who presses OK on every dialog, giving `path` to file dialogs.
void UserPressesOk(const std::u16string& path) {
  // The path is captured by value because the answer function outlives the argument; it stays
  // installed for every later dialog until replaced.
  TheWorld().answerDialog = [path](uint64_t dialog) {
    TheWorld().windows[dialog].dialog.path = path;
    return win::kIdOk;
  };
}

bool ProbeFileDialog(const ProbeSetup& s, bool save) {
  UserPressesOk(PathIn(s, u"probe"));
  // The buffer size and nMaxFile must agree, here at 4096 characters.
  char16_t name[4096] = {};
  win::OpenFileRecord request{};
  // The record's size is set the way the real dialog API requires before it reads the record.
  request.lStructSize = sizeof request;
  request.lpstrFile = name;
  request.nMaxFile = 4096;
  return (save ? win::GetSaveFileName(&request) : win::GetOpenFileName(&request)) != 0;
}

intptr_t PLAT_STDCALL EndAtOnce(win::Hwnd dialog, unsigned message, win::WParam, win::LParam) {
  // Ending the dialog at initialization with 1 lets DialogBoxParam return at once with 1, which
  // the probe checks; every message is reported handled.
  if (message == win::kWmInitDialog) win::EndDialog(dialog, 1);
  return 1;
}

// An open key of the current user's, or null.
Handle UserKey() {
  Handle key = nullptr;
  // The result code is ignored; on failure key stays null, and the probes that use it then fail on
  // their own calls.
  win::RegCreateKeyEx(win::CurrentUserKey(), u"Software\\Probe", 0,
                      win::kKeyRead | win::kKeySetValue, &key, nullptr);
  return key;
}

// One line a call, in the order of the names.
const FailureSwitch kSwitches[] = {
    {"AllowSetForegroundWindow",
     [](const ProbeSetup&) {
       // The current process's own id is passed, which needs no other window or process to exist.
       return win::AllowSetForegroundWindow(win::GetCurrentProcessId()) != 0;
     }},
    {"AttachThreadInput",
     [](const ProbeSetup&) {
       // Attaches the console thread's input to this thread, the same step the SetForegroundWindow
       // probe takes before its call.
       return win::AttachThreadInput(TheWorld().consoleThread, win::GetCurrentThreadId(), 1) != 0;
     }},
    {"BringWindowToTop",
     [](const ProbeSetup&) { return win::BringWindowToTop(ConsoleWindow()) != 0; }},
    {"CheckRadioButton",
     [](const ProbeSetup&) { return win::CheckRadioButton(ProbeDialog(), 11, 11, 11) != 0; }},
    {"ChooseColorW",
     [](const ProbeSetup&) {
       // ChooseColor takes no path, so the answer gives an empty one.
       UserPressesOk(u"");
       win::ColorRef custom[16] = {};
       win::ChooseColorRecord request{};
       request.lStructSize = sizeof request;
       request.lpCustColors = custom;
       return win::ChooseColor(&request) != 0;
     }},
    {"CloseClipboard",
     [](const ProbeSetup&) { return OpenClipboardWithText() && win::CloseClipboard(); }},
    {"CloseHandle", [](const ProbeSetup& s) { return win::CloseHandle(NewFile(s)) != 0; }},
    {"CreateFileMappingW", [](const ProbeSetup& s) { return Mapping(NewFile(s)) != nullptr; }},
    {"CreateFileW", [](const ProbeSetup& s) { return win::IsUsableHandle(NewFile(s)); }},
    {"DeleteFileW",
     [](const ProbeSetup& s) {
       // The file must be closed before it is deleted, since NewFile opened it with no sharing; &&
       // skips the delete when the close fails.
       return win::CloseHandle(NewFile(s)) && win::DeleteFile(PathIn(s, u"probe").c_str());
     }},
    {"DialogBoxParamW",
     [](const ProbeSetup&) {
       // Static so the template and item stay valid past the lambda; id 77 links the registered
       // template to the DialogBoxParam call.
       static const win::DialogItem item = {u"Button", u"OK", 1, 0, 0, 0, 10, 10};
       static const win::DialogTemplate pattern = {77, 0, u"Probe", u"", 8, 0, 0, 40, 40, &item, 1};
       static const win::DialogTemplate* const dialogs[] = {&pattern};
       AddModuleDialogs(const_cast<win::DialogTemplate*>(&pattern), dialogs, 1);
       return win::DialogBoxParam(const_cast<win::DialogTemplate*>(&pattern), 77, nullptr,
                                  EndAtOnce, 0) == 1;
     }},
    {"EnumChildWindows",
     [](const ProbeSetup&) {
       return win::EnumChildWindows(ConsoleWindow(), KeepGoing, nullptr) != 0;
     }},
    {"FillConsoleOutputAttribute",
     [](const ProbeSetup&) {
       win::Dword n = 0;
       return win::FillConsoleOutputAttribute(Console(), 7, 1, {0, 0}, &n) != 0;
     }},
    {"FillConsoleOutputCharacterW",
     [](const ProbeSetup&) {
       win::Dword n = 0;
       return win::FillConsoleOutputCharacter(Console(), u'x', 1, {0, 0}, &n) != 0;
     }},
    {"FlushFileBuffers",
     [](const ProbeSetup& s) { return win::FlushFileBuffers(NewFile(s)) != 0; }},
    {"FormatMessageW",
     [](const ProbeSetup&) {
       char16_t text[256];
       // A fixed system message number with a 256-character buffer; any nonzero length counts as
       // success.
       return win::FormatSystemMessage(2, text, 256, false) != 0;
     }},
    {"GetClipboardData",
     [](const ProbeSetup&) {
       return OpenClipboardWithText() && win::GetClipboardData(win::kCfUnicodeText) != nullptr;
     }},
    {"GetConsoleMode",
     [](const ProbeSetup&) {
       win::Dword mode = 0;
       return win::GetConsoleMode(Console(), &mode) != 0;
     }},
    {"GetConsoleScreenBufferInfo",
     [](const ProbeSetup&) {
       win::ConsoleInfo info{};
       return win::GetConsoleScreenBufferInfo(Console(), &info) != 0;
     }},
    {"GetConsoleScreenBufferInfoEx",
     [](const ProbeSetup&) {
       win::ConsoleInfoEx info{win::kConsoleInfoExSize};
       return win::GetConsoleScreenBufferInfoEx(Console(), &info) != 0;
     }},
    {"GetConsoleWindow", [](const ProbeSetup&) { return win::GetConsoleWindow() != nullptr; }},
    {"GetDlgItemTextW",
     [](const ProbeSetup&) {
       char16_t text[8];
       return win::GetDlgItemText(ProbeDialog(), 10, text, 8) == 1;
     }},
    {"GetEnvironmentVariableW",
     [](const ProbeSetup&) {
       // The variable is set first, so a value of one character makes the expected result exactly
       // 1.
       TheWorld().environment[u"PROBE"] = u"1";
       char16_t value[8];
       return win::GetEnvironmentVariable(u"PROBE", value, 8) == 1;
     }},
    {"GetFileAttributesW",
     [](const ProbeSetup& s) {
       // Asks about the setup's directory, which must already exist for the probe to succeed.
       return win::GetFileAttributes(s.directory.c_str()) != win::kInvalidFileAttributes;
     }},
    {"GetFileInformationByHandle",
     [](const ProbeSetup& s) {
       win::FileInformation information{};
       return win::GetFileInformationByHandle(NewFile(s), &information) != 0;
     }},
    {"GetFileType",
     [](const ProbeSetup& s) { return win::GetFileType(NewFile(s)) == win::kFileTypeDisk; }},
    {"GetFinalPathNameByHandleW",
     [](const ProbeSetup& s) {
       char16_t path[4096];
       return win::GetFinalPathNameByHandle(NewFile(s), path, 4096) != 0;
     }},
    {"GetForegroundWindow",
     [](const ProbeSetup&) { return win::GetForegroundWindow() != nullptr; }},
    {"GetFullPathNameW",
     [](const ProbeSetup&) {
       char16_t path[4096];
       return win::GetFullPathName(u"probe", path, 4096) != 0;
     }},
    {"GetModuleFileNameW",
     [](const ProbeSetup&) {
       char16_t path[4096];
       return win::GetModuleFileName(nullptr, path, 4096) != 0;
     }},
    {"GetOpenFileNameW", [](const ProbeSetup& s) { return ProbeFileDialog(s, false); }},
    {"GetParent",
     [](const ProbeSetup&) {
       // A child window is added under the console window first, so it has a parent to report.
       return win::GetParent(win::WindowFromNumber(
                  AddWindow(u"", u"Child", TheWorld().consoleWindow))) != nullptr;
     }},
    {"GetProcAddress",
     [](const ProbeSetup&) { return win::GetProcAddress(LoadC(), "strlen") != nullptr; }},
    {"GetSaveFileNameW", [](const ProbeSetup& s) { return ProbeFileDialog(s, true); }},
    {"GetStdHandle",
     [](const ProbeSetup&) { return win::IsUsableHandle(win::GetStdHandle(win::kStdError)); }},
    {"GetTempFileNameW",
     [](const ProbeSetup& s) {
       char16_t path[4096];
       return win::GetTempFileName(s.directory.c_str(), u"prb", 0, path) != 0;
     }},
    {"GetTempPathW",
     [](const ProbeSetup&) {
       char16_t path[4096];
       return win::GetTempPath(4096, path) != 0;
     }},
    {"GetWindowRect",
     [](const ProbeSetup&) {
       win::Rect rect{};
       return win::GetWindowRect(ConsoleWindow(), &rect) != 0;
     }},
    {"GetWindowTextW",
     [](const ProbeSetup&) {
       char16_t title[64];
       return win::GetWindowText(ConsoleWindow(), title, 64) > 0;
     }},
    {"GlobalLock",
     [](const ProbeSetup&) {
       return OpenClipboardWithText() &&
              win::GlobalLock(win::GetClipboardData(win::kCfUnicodeText)) != nullptr;
     }},
    {"GlobalUnlock",
     [](const ProbeSetup&) {
       // Without clipboard text the block is null and the probe fails at GlobalLock.
       Handle block =
           OpenClipboardWithText() ? win::GetClipboardData(win::kCfUnicodeText) : nullptr;
       // 0 with no error: the block is no longer locked.
       return win::GlobalLock(block) != nullptr &&
              (win::GlobalUnlock(block) != 0 || win::GetLastError() == 0);
     }},
    {"HeapAlloc",
     [](const ProbeSetup&) {
       // The block is freed before its pointer is checked; only whether the allocation succeeded
       // matters.
       void* block = win::HeapAlloc(16);
       win::HeapFree(block);
       return block != nullptr;
     }},
    {"HttpQueryInfoW",
     [](const ProbeSetup& s) {
       win::Dword status = 0, size = sizeof status;
       // Asks for the status code as a number into a Dword; size passes its byte count in.
       return win::HttpQueryInfo(OpenUrl(s), win::kHttpQueryStatusCode | win::kHttpQueryFlagNumber,
                                 &status, &size, nullptr) != 0;
     }},
    {"InternetCloseHandle",
     [](const ProbeSetup&) { return win::InternetCloseHandle(Session()) != 0; }},
    {"InternetOpenUrlW", [](const ProbeSetup& s) { return OpenUrl(s) != nullptr; }},
    {"InternetOpenW", [](const ProbeSetup&) { return Session() != nullptr; }},
    {"InternetReadFile",
     [](const ProbeSetup& s) {
       char bytes[16];
       win::Dword read = 0;
       return win::InternetReadFile(OpenUrl(s), bytes, 16, &read) != 0;
     }},
    {"IsIconic",
     [](const ProbeSetup&) {
       // The console window is marked minimized first, so IsIconic is expected to report nonzero.
       TheWorld().windows[TheWorld().consoleWindow].minimized = true;
       return win::IsIconic(ConsoleWindow()) != 0;
     }},
    {"IsWindow", [](const ProbeSetup&) { return win::IsWindow(ConsoleWindow()) != 0; }},
    {"IsWindowVisible",
     [](const ProbeSetup&) { return win::IsWindowVisible(ConsoleWindow()) != 0; }},
    {"LoadLibraryW", [](const ProbeSetup&) { return LoadC() != nullptr; }},
    {"MapViewOfFile", [](const ProbeSetup& s) { return View(Mapping(NewFile(s))) != nullptr; }},
    {"MessageBoxW",
     [](const ProbeSetup&) {
       return win::MessageBox(nullptr, u"probe", u"probe", win::kMbOk) != 0;
     }},
    {"MoveFileExW",
     [](const ProbeSetup& s) {
       // Closed first because of the unshared open; the file is renamed to "moved", replacing any
       // "moved" an earlier probe left.
       return win::CloseHandle(NewFile(s)) &&
              win::MoveFileEx(PathIn(s, u"probe").c_str(), PathIn(s, u"moved").c_str(),
                              win::kMoveFileReplaceExisting);
     }},
    {"OpenClipboard", [](const ProbeSetup&) { return OpenClipboardWithText(); }},
    {"PostMessageW",
     [](const ProbeSetup&) { return win::PostMessage(ConsoleWindow(), 0, 0, 0) != 0; }},
    {"ReadConsoleInputW",
     [](const ProbeSetup&) {
       win::InputRecord record{};
       win::Dword n = 0;
       // Success also needs exactly the one record queued by ConsoleInputWithCharacter to be read.
       return win::ReadConsoleInput(ConsoleInputWithCharacter(), &record, 1, &n) != 0 && n == 1;
     }},
    {"ReadConsoleOutputAttribute",
     [](const ProbeSetup&) {
       win::Word attribute = 0;
       win::Dword n = 0;
       return win::ReadConsoleOutputAttribute(Console(), &attribute, 1, {0, 0}, &n) != 0;
     }},
    {"ReadConsoleOutputCharacterW",
     [](const ProbeSetup&) {
       char16_t c = 0;
       win::Dword n = 0;
       return win::ReadConsoleOutputCharacter(Console(), &c, 1, {0, 0}, &n) != 0;
     }},
    {"ReadFile",
     [](const ProbeSetup& s) {
       char byte;
       win::Dword read = 0;
       Handle file = NewFile(s);
       // Rewinds from offset 1, where NewFile's write left the pointer, so the read finds the
       // byte.
       win::SetFilePointer(file, 0, nullptr, 0);
       return win::ReadFile(file, &byte, 1, &read) && read == 1;
     }},
    {"RealGetWindowClassW",
     [](const ProbeSetup&) {
       char16_t name[64];
       return win::RealGetWindowClass(ConsoleWindow(), name, 64) != 0;
     }},
    {"RedrawWindow",
     [](const ProbeSetup&) { return win::RedrawWindow(ConsoleWindow(), 0x0181) != 0; }},
    {"RegCloseKey", [](const ProbeSetup&) { return win::RegCloseKey(UserKey()) == 0; }},
    {"RegCreateKeyExW", [](const ProbeSetup&) { return UserKey() != nullptr; }},
    {"RegOpenKeyExW",
     [](const ProbeSetup&) {
       Handle key = nullptr;
       return win::RegOpenKeyEx(win::CurrentUserKey(), u"", 0, win::kKeyRead, &key) == 0;
     }},
    {"RegQueryValueExW",
     [](const ProbeSetup&) {
       // The value is written before it is queried, so the query has something to find; size is
       // reused as the in-and-out byte count.
       Handle key = UserKey();
       win::Dword value = 1, size = sizeof value;
       // Registry calls report success as 0, unlike most calls in this table.
       return win::RegSetValueEx(key, u"v", win::kRegDword, &value, size) == 0 &&
              win::RegQueryValueEx(key, u"v", nullptr, &value, &size) == 0;
     }},
    {"RegSetValueExW",
     [](const ProbeSetup&) {
       win::Dword value = 1;
       return win::RegSetValueEx(UserKey(), u"v", win::kRegDword, &value, sizeof value) == 0;
     }},
    {"SetConsoleCtrlHandler",
     [](const ProbeSetup&) {
       // A lambda without captures converts to the plain function pointer the call takes.
       win::CtrlHandler handler = [](win::Dword) -> win::Bool { return 1; };
       // The handler is added and then removed, so a successful probe leaves no handler installed.
       return win::SetConsoleCtrlHandler(handler, 1) != 0 &&
              win::SetConsoleCtrlHandler(handler, 0) != 0;
     }},
    {"SetConsoleCursorPosition",
     [](const ProbeSetup&) {
       return win::SetConsoleCursorPosition(Console(), {0, 0}) != 0;
     }},
    {"SetConsoleMode",
     [](const ProbeSetup&) {
       return win::SetConsoleMode(Console(), 0x3 | win::kEnableVirtualTerminalProcessing) != 0;
     }},
    {"SetConsoleScreenBufferInfoEx",
     [](const ProbeSetup&) {
       win::ConsoleInfoEx info{win::kConsoleInfoExSize};
       Handle console = Console();
       // Writes back exactly what was read, so success leaves the console as it was; the first
       // field is preset to the record's size.
       return win::GetConsoleScreenBufferInfoEx(console, &info) &&
              win::SetConsoleScreenBufferInfoEx(console, &info);
     }},
    {"SetConsoleTextAttribute",
     [](const ProbeSetup&) { return win::SetConsoleTextAttribute(Console(), 7) != 0; }},
    {"SetDlgItemTextW",
     [](const ProbeSetup&) { return win::SetDlgItemText(ProbeDialog(), 10, u"y") != 0; }},
    {"SetFilePointer",
     [](const ProbeSetup& s) { return win::SetFilePointer(NewFile(s), 0, nullptr, 0) == 0; }},
    {"SetFocus", [](const ProbeSetup&) { return win::SetFocus(ConsoleWindow()) != nullptr; }},
    {"SetForegroundWindow",
     [](const ProbeSetup&) {
       // The console's thread has the foreground; with its input attached, ours may take it.
       win::AttachThreadInput(TheWorld().consoleThread, win::GetCurrentThreadId(), 1);
       return win::SetForegroundWindow(ConsoleWindow()) != 0;
     }},
    {"SetWindowPos",
     [](const ProbeSetup&) {
       // kSwpNoSize keeps the current size and moves the window to 0, 0.
       return win::SetWindowPos(ConsoleWindow(), nullptr, 0, 0, 0, 0, win::kSwpNoSize) != 0;
     }},
    {"SetWindowTextW",
     [](const ProbeSetup&) { return win::SetWindowText(ConsoleWindow(), u"probe") != 0; }},
    {"SystemParametersInfoW",
     [](const ProbeSetup&) {
       win::Rect area{};
       return win::SystemParametersInfo(win::kSpiGetWorkArea, 0, &area, 0) != 0;
     }},
    {"UnmapViewOfFile",
     [](const ProbeSetup& s) { return win::UnmapViewOfFile(View(Mapping(NewFile(s)))) != 0; }},
    {"WaitForSingleObject",
     [](const ProbeSetup&) {
       // The switch bears the name WaitForSingleObject, but the probe goes through
       // WaitForConsoleInput; a timeout of 0 means only the queued record can make it succeed.
       return win::WaitForConsoleInput(ConsoleInputWithCharacter(), 0) == win::kWaitObject0;
     }},
    {"WideCharToMultiByte",
     [](const ProbeSetup&) {
       char bytes[8];
       // The single character "x" is expected to come out as exactly one byte.
       return win::WideCharToMultiByte(65001, u"x", 1, bytes, 8) == 1;
     }},
    {"WriteConsoleOutputAttribute",
     [](const ProbeSetup&) {
       win::Word attribute = 7;
       win::Dword n = 0;
       return win::WriteConsoleOutputAttribute(Console(), &attribute, 1, {0, 0}, &n) != 0;
     }},
    {"WriteConsoleOutputCharacterW",
     [](const ProbeSetup&) {
       win::Dword n = 0;
       return win::WriteConsoleOutputCharacter(Console(), u"x", 1, {0, 0}, &n) != 0;
     }},
    {"WriteConsoleW",
     [](const ProbeSetup&) {
       win::Dword n = 0;
       return win::WriteConsole(Console(), u"x", 1, &n) != 0 && n == 1;
     }},
    {"WriteFile",
     [](const ProbeSetup& s) {
       Handle file = NewFile(s);
       win::Dword written = 0;
       // Writes at offset 1 after NewFile's byte; success also needs all of it written.
       return win::WriteFile(file, "y", 1, &written) && written == 1;
     }},
};

}  // namespace

// The whole table in its listed order, viewed without copying.
std::span<const FailureSwitch> FailureSwitches() { return kSwitches; }

bool RunProbe(const FailureSwitch& entry, const ProbeSetup& setup) {
  // The probe runs while the switch under test may be on, so its own calls can fail.
  bool succeeded = entry.probe(setup);
  // Closing must not fail for the switch that is on, nor hide the error.
  World& world = TheWorld();
  // The error and failure settings are taken before cleanup, because the closing calls would
  // otherwise hit the same switch or overwrite the probe's error.
  win::Dword error = world.lastError;
  std::map<std::string, Failure, std::less<>> failures;
  failures.swap(world.failures);
  Opened& opened = Kept();
  // Views are unmapped before handles are closed, and requests were put ahead of their sessions,
  // so nothing is released before what depends on it.
  for (const void* view : opened.views) win::UnmapViewOfFile(view);
  for (Handle handle : opened.handles) win::CloseHandle(handle);
  for (Handle handle : opened.internet) win::InternetCloseHandle(handle);
  for (win::Module module : opened.modules) win::FreeLibrary(module);
  // Resetting the shared record lets the next probe start with nothing recorded.
  opened = Opened();
  // Swapping back puts the probe's failure settings in place unchanged, together with its last
  // error on the next line.
  world.failures.swap(failures);
  world.lastError = error;
  return succeeded;
}

bool IsFailureSwitch(std::string_view name) {
  // Asked on every simulated call, so a set rather than a walk of the table.
  static const std::unordered_set<std::string_view> names = [] {
    std::unordered_set<std::string_view> set;
    for (const FailureSwitch& entry : kSwitches) set.insert(entry.name);
    return set;
  }();
  // An unknown name, including an empty one, gives false.
  return names.count(name) != 0;
}

// Names come out in table order, joined by ", ", such as "AllowSetForegroundWindow,
// AttachThreadInput, ...".
std::string FailureSwitchNames() {
  std::string names;
  for (const FailureSwitch& entry : kSwitches) {
    // The separator goes before every name but the first, so there is no trailing comma.
    if (!names.empty()) names += ", ";
    names += entry.name;
  }
  return names;
}

}  // namespace sim
