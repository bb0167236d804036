// Every failure switch of the simulated world fires: its call succeeds
// without it and fails with it, reporting the error the switch gives. The
// probes here make each call once; a call of the list without a probe fails
// the test.
#include "platform/sim/failure_switches.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "host/host.h"
#include "platform/clipboard.h"
#include "platform/console.h"
#include "platform/dialogs.h"
#include "platform/files.h"
#include "platform/host_api.h"
#include "platform/internet.h"
#include "platform/keyboard.h"
#include "platform/output.h"
#include "platform/registry.h"
#include "platform/sim/world.h"
#include "platform/system.h"
#include "platform/utf.h"
#include "platform/window.h"
#include "tests/test_support.h"

namespace {

using sim::AddDialogWindow;
using sim::AddModuleDialogs;
using sim::AddWindow;
using sim::Call;
using sim::TheWorld;
using testing_support::RunVantor;

// What a probe may use: a directory of its own, and an http and an ftp URL
// that answer with a few bytes.
struct ProbeSetup {
  // The per-test directory from DirTest, converted to UTF-16; PathIn builds every file path under
  // it.
  std::u16string directory;
  // Points at probe.txt on the loopback http test server, under its /files/ path.
  std::u16string url;
  std::u16string ftpUrl;
};

// Pairs a call of the switch list with the function that exercises it. EverySwitchFires requires
// exactly one entry for each call that sim::AllCalls lists.
struct Probe {
  // The switch this entry tests; it is the key set in world.failures before the second run.
  Call call;
  // Makes the call once, in a fresh world, with arguments that succeed;
  // true when the call reported success.
  bool (*probe)(const ProbeSetup& setup);
};

using win::Handle;

// Joins with a forward slash, so a directory "/tmp/d" and the name u"probe" give "/tmp/d/probe".
// Every file probe uses the name u"probe", so a second NewFile in the same probe reuses that path.
std::u16string PathIn(const ProbeSetup& setup, const char16_t* name) {
  return setup.directory + u"/" + name;
}

// What a probe opened; RunProbe closes it afterwards.
struct Opened {
  // Closed with CloseHandle by RunProbe.
  std::vector<Handle> handles;
  // Requests are inserted at the front and sessions appended at the back, so walking from the
  // front closes each request before the session it came from.
  std::vector<Handle> internet;
  // Unmapped first in RunProbe, before the mappings and files held in handles are closed.
  std::vector<const void*> views;
  // Freed last, with FreeLibrary.
  std::vector<win::Module> modules;
};
// The probes are plain function pointers and capture nothing, so they record what they open here.
// RunProbe empties it after each probe.
Opened& Kept() {
  static Opened opened;
  return opened;
}

// Only usable handles are recorded, so a call that failed under its switch adds nothing to close.
// The handle is returned unchanged so that Keep can wrap an opening call.
Handle Keep(Handle handle) {
  if (win::IsUsableHandle(handle)) Kept().handles.push_back(handle);
  return handle;
}

// A new file holding one byte, open for reading and writing.
Handle NewFile(const ProbeSetup& setup) {
  // kCreateAlways truncates any earlier "probe" file, and a share mode of 0 opens it exclusively.
  Handle file =
      Keep(win::CreateFile(PathIn(setup, u"probe").c_str(), win::kGenericRead | win::kGenericWrite,
                           0, win::kCreateAlways, win::kFileAttributeNormal));
  win::Dword written = 0;
  // One byte is written so that probes reading, mapping or seeking in the file have content. It
  // leaves the file pointer at offset 1.
  if (win::IsUsableHandle(file)) win::WriteFile(file, "x", 1, &written);
  return file;
}

// Maps the whole file read-only, since both size arguments are 0. A null result is not recorded,
// because Keep checks usability.
Handle Mapping(Handle file) { return Keep(win::CreateFileMapping(file, win::kPageReadOnly, 0, 0)); }

const void* View(Handle mapping) {
  // Maps the entire mapping from offset 0. Only a non-null view is recorded for RunProbe to unmap.
  const void* view = win::MapViewOfFile(mapping, win::kFileMapRead, 0, 0, 0);
  if (view != nullptr) Kept().views.push_back(view);
  return view;
}

Handle Session() {
  // Opens a session with the preconfigured access type and appends it to the internet list.
  Handle session =
      win::InternetOpen(u"probe", win::kInternetOpenTypePreconfig, nullptr, nullptr, 0);
  if (session != nullptr) Kept().internet.push_back(session);
  return session;
}

// An open request for the setup's http URL, or its ftp URL.
Handle OpenUrl(const ProbeSetup& setup, bool ftp = false) {
  // Without a session, returns null at once, so the probe's call receives a null request.
  Handle session = Session();
  if (session == nullptr) return nullptr;
  // An ftp URL is opened with the passive flag and an http URL with no flags.
  Handle request = win::InternetOpenUrl(session, (ftp ? setup.ftpUrl : setup.url).c_str(), nullptr,
                                        0, ftp ? win::kInternetFlagPassive : 0, 0);
  // Inserting the request at the front keeps it ahead of its session in the close order.
  if (request != nullptr) Kept().internet.insert(Kept().internet.begin(), request);
  return request;
}

win::Module LoadC() {
  // Loads the C library by file name. GetProcAddress probes look up strlen in it, and RunProbe
  // frees it.
  win::Module module = win::LoadLibrary(u"libc.so.6");
  if (module != nullptr) Kept().modules.push_back(module);
  return module;
}

Handle Console() {
  // Opens the console output buffer. The handle is not passed to Keep, so RunProbe does not close
  // it.
  return win::CreateFile(u"conout$", win::kGenericRead | win::kGenericWrite, win::kFileShareWrite,
                         win::kOpenExisting, 0);
}

// The console input with one character from the terminal waiting in it.
Handle ConsoleInputWithCharacter() {
  // Queues one key record from the terminal before the input is opened. ReadConsoleInput then
  // reads one record, and a wait with timeout 0 finds input ready.
  TheWorld().console.terminal.input.push_back({0, u'x'});
  return win::CreateFile(u"conin$", win::kGenericRead | win::kGenericWrite, win::kFileShareWrite,
                         win::kOpenExisting, 0);
}

// Turns the world's console window number into a window handle.
win::Hwnd ConsoleWindow() { return win::WindowFromNumber(TheWorld().consoleWindow); }

// The clipboard holding "x", opened.
bool OpenClipboardWithText() {
  // Fills the world's clipboard directly, then opens it with no owner window. The result is true
  // only when OpenClipboard returns nonzero.
  TheWorld().clipboard.hasText = true;
  TheWorld().clipboard.text = u"x";
  return win::OpenClipboard(nullptr) != 0;
}

// Returning 1 keeps the enumeration going over all children.
win::Bool KeepGoing(win::Hwnd, void*) { return 1; }

// A dialog of this program over the console with an edit field (10) and a
// radio button (11).
win::Hwnd ProbeDialog() {
  // The dialog measures 100 by 100 and is parented to the console window. It is flagged as a
  // dialog so the dialog-item calls accept it. Its Edit child has the text "x", so reading item 10
  // yields length 1.
  uint64_t dialog = AddDialogWindow(u"Probe", TheWorld().consoleWindow, 100, 100);
  TheWorld().windows[dialog].isDialog = true;
  TheWorld().windows[AddWindow(u"x", u"Edit", dialog)].controlId = 10;
  TheWorld().windows[AddWindow(u"x", u"Button", dialog)].controlId = 11;
  return win::WindowFromNumber(dialog);
}

// A user who presses OK on every dialog, giving `path` to file dialogs.
void UserPressesOk(const std::u16string& path) {
  // Captures the path by value, so the answer stays valid after the argument is gone. Every dialog
  // answered this way gets the path and returns kIdOk.
  TheWorld().answerDialog = [path](uint64_t dialog) {
    TheWorld().windows[dialog].dialog.path = path;
    return win::kIdOk;
  };
}

// The 4096-char zeroed buffer and its size go in the request; the simulated user's answer supplies
// the path. `save` picks GetSaveFileName over GetOpenFileName.
bool ProbeFileDialog(const ProbeSetup& s, bool save) {
  UserPressesOk(PathIn(s, u"probe"));
  char16_t name[4096] = {};
  win::OpenFileRecord request{};
  request.lStructSize = sizeof request;
  request.lpstrFile = name;
  request.nMaxFile = 4096;
  return (save ? win::GetSaveFileName(&request) : win::GetOpenFileName(&request)) != 0;
}

// Ends the dialog with 1 as soon as it is initialised, so DialogBoxParam returns 1 without user
// input. Every message is reported as handled.
intptr_t PLAT_STDCALL EndAtOnce(win::Hwnd dialog, unsigned message, win::WParam, win::LParam) {
  if (message == win::kWmInitDialog) win::EndDialog(dialog, 1);
  return 1;
}

// An open key of the current user's, or null.
Handle UserKey() {
  Handle key = nullptr;
  // Creates or opens Software\Probe under the current user with read and set-value rights. The key
  // stays null if the call fails, and it is not recorded for closing.
  win::RegCreateKeyEx(win::CurrentUserKey(), u"Software\\Probe", 0,
                      win::kKeyRead | win::kKeySetValue, &key, nullptr);
  return key;
}

// One entry a call, by name.
const Probe kProbes[] = {
    {Call::AllowSetForegroundWindow,
     [](const ProbeSetup&) {
       // Allows the current process itself to set the foreground window.
       return win::AllowSetForegroundWindow(win::GetCurrentProcessId()) != 0;
     }},
    {Call::AttachThreadInput,
     [](const ProbeSetup&) {
       // Attaches the console's thread input to this thread (the 1 attaches); success is any
       // nonzero result.
       return win::AttachThreadInput(TheWorld().consoleThread, win::GetCurrentThreadId(), 1) != 0;
     }},
    {Call::BringWindowToTop,
     [](const ProbeSetup&) { return win::BringWindowToTop(ConsoleWindow()) != 0; }},
    {Call::CheckRadioButton,
     [](const ProbeSetup&) { return win::CheckRadioButton(ProbeDialog(), 11, 11, 11) != 0; }},
    {Call::ChooseColorW,
     [](const ProbeSetup&) {
       // The colour dialog needs no path, so the user's answer carries an empty one. The request
       // gets a zeroed array of 16 custom colours.
       UserPressesOk(u"");
       win::ColorRef custom[16] = {};
       win::ChooseColorRecord request{};
       request.lStructSize = sizeof request;
       request.lpCustColors = custom;
       return win::ChooseColor(&request) != 0;
     }},
    {Call::CloseClipboard,
     [](const ProbeSetup&) { return OpenClipboardWithText() && win::CloseClipboard(); }},
    {Call::CloseHandle, [](const ProbeSetup& s) { return win::CloseHandle(NewFile(s)) != 0; }},
    {Call::Command, [](const ProbeSetup&) { return Command(u"echo probe", 0) == 0; }},
    {Call::CreateFileMappingW, [](const ProbeSetup& s) { return Mapping(NewFile(s)) != nullptr; }},
    {Call::CreateFileW, [](const ProbeSetup& s) { return win::IsUsableHandle(NewFile(s)); }},
    {Call::DeleteFileW,
     [](const ProbeSetup& s) {
       // The file is closed first so that it is deleted while no handle is open on it. The &&
       // stops at a failed close.
       return win::CloseHandle(NewFile(s)) && win::DeleteFile(PathIn(s, u"probe").c_str());
     }},
    {Call::DialogBoxParamW,
     [](const ProbeSetup&) {
       // Registers a one-button template under id 77 as the module's dialogs. DialogBoxParam then
       // finds it by that id, and EndAtOnce makes it return the 1 passed to EndDialog.
       static const win::DialogItem item = {u"Button", u"OK", 1, 0, 0, 0, 10, 10};
       static const win::DialogTemplate pattern = {77, 0, u"Probe", u"", 8, 0, 0, 40, 40, &item, 1};
       static const win::DialogTemplate* const dialogs[] = {&pattern};
       // The const_casts are needed because the registration and DialogBoxParam take non-const
       // template pointers.
       AddModuleDialogs(const_cast<win::DialogTemplate*>(&pattern), dialogs, 1);
       return win::DialogBoxParam(const_cast<win::DialogTemplate*>(&pattern), 77, nullptr,
                                  EndAtOnce, 0) == 1;
     }},
    {Call::EndDialog, [](const ProbeSetup&) { return win::EndDialog(ProbeDialog(), 1) != 0; }},
    {Call::EnumChildWindows,
     [](const ProbeSetup&) {
       // Succeeds when enumeration over the console window's children completes with KeepGoing
       // never stopping it.
       return win::EnumChildWindows(ConsoleWindow(), KeepGoing, nullptr) != 0;
     }},
    {Call::ExpandVariables,
     [](const ProbeSetup&) {
       // The buffer is larger than the text so there is room for the expansion. Success also
       // requires that the leading '%' was replaced.
       char16_t text[64] = u"%_4ver";
       return ExpandVariables(text, 1) == 0 && text[0] != u'%';
     }},
    {Call::FillConsoleOutputAttribute,
     [](const ProbeSetup&) {
       win::Dword n = 0;
       // Fills one cell at 0,0 with attribute 7; n receives the count of cells filled.
       return win::FillConsoleOutputAttribute(Console(), 7, 1, {0, 0}, &n) != 0;
     }},
    {Call::FillConsoleOutputCharacterW,
     [](const ProbeSetup&) {
       win::Dword n = 0;
       // Fills one cell at 0,0 with 'x'.
       return win::FillConsoleOutputCharacter(Console(), u'x', 1, {0, 0}, &n) != 0;
     }},
    {Call::FlushFileBuffers,
     [](const ProbeSetup& s) { return win::FlushFileBuffers(NewFile(s)) != 0; }},
    {Call::FmtMsgBox,
     [](const ProbeSetup& s) {
       UserPressesOk(PathIn(s, u"probe"));
       // The simulated user answers kIdOk, so FmtMsgBox returns nonzero when the box is shown.
       return FmtMsgBox(0, u"probe", u"%s", u"probe") != 0;
     }},
    {Call::FormatMessageW,
     [](const ProbeSetup&) {
       char16_t text[256];
       // Formats the system message for error number 2 into 256 chars; nonzero means text was
       // written.
       return win::FormatSystemMessage(2, text, 256, false) != 0;
     }},
    {Call::FtpGetFileSize,
     [](const ProbeSetup& s) {
       win::Dword high = 0;
       // The low part of the size is returned and the high part goes to `high`. kInvalidFileSize
       // is the failure value.
       return win::FtpGetFileSize(OpenUrl(s, true), &high) != win::kInvalidFileSize;
     }},
    {Call::GetClipboardData,
     [](const ProbeSetup&) {
       // Asks for the Unicode text that OpenClipboardWithText placed.
       return OpenClipboardWithText() && win::GetClipboardData(win::kCfUnicodeText) != nullptr;
     }},
    {Call::GetConsoleMode,
     [](const ProbeSetup&) {
       win::Dword mode = 0;
       // Reads the mode of the console output handle.
       return win::GetConsoleMode(Console(), &mode) != 0;
     }},
    {Call::GetConsoleScreenBufferInfo,
     [](const ProbeSetup&) {
       win::ConsoleInfo info{};
       return win::GetConsoleScreenBufferInfo(Console(), &info) != 0;
     }},
    {Call::GetConsoleScreenBufferInfoEx,
     [](const ProbeSetup&) {
       // The record's size field is set first, as the Ex call expects.
       win::ConsoleInfoEx info{win::kConsoleInfoExSize};
       return win::GetConsoleScreenBufferInfoEx(Console(), &info) != 0;
     }},
    {Call::GetConsoleWindow, [](const ProbeSetup&) { return win::GetConsoleWindow() != nullptr; }},
    {Call::GetDlgItem,
     [](const ProbeSetup&) { return win::GetDlgItem(ProbeDialog(), 10) != nullptr; }},
    {Call::GetDlgItemTextW,
     [](const ProbeSetup&) {
       char16_t text[8];
       // The Edit item holds "x", so exactly 1 char is copied into the 8-char buffer.
       return win::GetDlgItemText(ProbeDialog(), 10, text, 8) == 1;
     }},
    {Call::GetEnvironmentVariableW,
     [](const ProbeSetup&) {
       // Seeds the world's environment, so the value "1" comes back with length 1.
       TheWorld().environment[u"PROBE"] = u"1";
       char16_t value[8];
       return win::GetEnvironmentVariable(u"PROBE", value, 8) == 1;
     }},
    {Call::GetFileAttributesW,
     [](const ProbeSetup& s) {
       // The setup directory exists, so its attributes are valid.
       return win::GetFileAttributes(s.directory.c_str()) != win::kInvalidFileAttributes;
     }},
    {Call::GetFileInformationByHandle,
     [](const ProbeSetup& s) {
       win::FileInformation information{};
       // Fills the information record for the freshly written file.
       return win::GetFileInformationByHandle(NewFile(s), &information) != 0;
     }},
    {Call::GetFileType,
     [](const ProbeSetup& s) { return win::GetFileType(NewFile(s)) == win::kFileTypeDisk; }},
    {Call::GetFinalPathNameByHandleW,
     [](const ProbeSetup& s) {
       char16_t path[4096];
       // Nonzero means a path was written into the 4096-char buffer.
       return win::GetFinalPathNameByHandle(NewFile(s), path, 4096) != 0;
     }},
    {Call::GetForegroundWindow,
     [](const ProbeSetup&) { return win::GetForegroundWindow() != nullptr; }},
    {Call::GetFullPathNameW,
     [](const ProbeSetup&) {
       char16_t path[4096];
       // The relative name "probe" is resolved against the current directory.
       return win::GetFullPathName(u"probe", path, 4096) != 0;
     }},
    {Call::GetModuleFileNameW,
     [](const ProbeSetup&) {
       char16_t path[4096];
       // A null module asks for the running program's own file name.
       return win::GetModuleFileName(nullptr, path, 4096) != 0;
     }},
    {Call::GetOpenFileNameW, [](const ProbeSetup& s) { return ProbeFileDialog(s, false); }},
    {Call::GetParent,
     [](const ProbeSetup&) {
       // Adds a child under the console window; its parent must come back non-null.
       return win::GetParent(win::WindowFromNumber(
                  AddWindow(u"", u"Child", TheWorld().consoleWindow))) != nullptr;
     }},
    {Call::GetProcAddress,
     [](const ProbeSetup&) { return win::GetProcAddress(LoadC(), "strlen") != nullptr; }},
    {Call::GetSaveFileNameW, [](const ProbeSetup& s) { return ProbeFileDialog(s, true); }},
    {Call::GetStdHandle,
     [](const ProbeSetup&) { return win::IsUsableHandle(win::GetStdHandle(win::kStdError)); }},
    {Call::GetTempFileNameW,
     [](const ProbeSetup& s) {
       char16_t path[4096];
       // With a unique value of 0, the call makes up a name with prefix "prb" in the setup
       // directory.
       return win::GetTempFileName(s.directory.c_str(), u"prb", 0, path) != 0;
     }},
    {Call::GetTempPathW,
     [](const ProbeSetup&) {
       char16_t path[4096];
       // Writes the temporary directory into a 4096-char buffer.
       return win::GetTempPath(4096, path) != 0;
     }},
    {Call::GetWindowRect,
     [](const ProbeSetup&) {
       win::Rect rect{};
       // Reads the console window's rectangle.
       return win::GetWindowRect(ConsoleWindow(), &rect) != 0;
     }},
    {Call::GetWindowTextW,
     [](const ProbeSetup&) {
       char16_t title[64];
       // The console window has a title, so at least one char must be copied.
       return win::GetWindowText(ConsoleWindow(), title, 64) > 0;
     }},
    {Call::GetWindowThreadProcessId,
     [](const ProbeSetup&) {
       win::Dword process = 0;
       // Success also needs a nonzero process id to be written.
       return win::GetWindowThreadProcessId(ConsoleWindow(), &process) != 0 && process != 0;
     }},
    {Call::GlobalLock,
     [](const ProbeSetup&) {
       // Locks the clipboard text block, so the probe fails if either the clipboard or the data is
       // unavailable.
       return OpenClipboardWithText() &&
              win::GlobalLock(win::GetClipboardData(win::kCfUnicodeText)) != nullptr;
     }},
    {Call::GlobalUnlock,
     [](const ProbeSetup&) {
       // The block is locked before unlocking so the unlock has a lock to release.
       Handle block =
           OpenClipboardWithText() ? win::GetClipboardData(win::kCfUnicodeText) : nullptr;
       // 0 with no error: the block is no longer locked.
       return win::GlobalLock(block) != nullptr &&
              (win::GlobalUnlock(block) != 0 || win::GetLastError() == 0);
     }},
    {Call::HeapAlloc,
     [](const ProbeSetup&) {
       // The block is freed before the check, so the probe leaves nothing allocated.
       void* block = win::HeapAlloc(16);
       win::HeapFree(block);
       // Only the pointer is checked, to tell whether HeapAlloc gave a block.
       return block != nullptr;
     }},
    {Call::HttpQueryInfoW,
     [](const ProbeSetup& s) {
       win::Dword status = 0, size = sizeof status;
       // Asks for the status code as a number in `status`; `size` passes and returns its byte
       // count.
       return win::HttpQueryInfo(OpenUrl(s), win::kHttpQueryStatusCode | win::kHttpQueryFlagNumber,
                                 &status, &size, nullptr) != 0;
     }},
    {Call::InternetCloseHandle,
     [](const ProbeSetup&) { return win::InternetCloseHandle(Session()) != 0; }},
    {Call::InternetOpenUrlW, [](const ProbeSetup& s) { return OpenUrl(s) != nullptr; }},
    {Call::InternetOpenW, [](const ProbeSetup&) { return Session() != nullptr; }},
    {Call::InternetReadFile,
     [](const ProbeSetup& s) {
       char bytes[16];
       win::Dword read = 0;
       // Reads up to 16 bytes of the 5-byte probe.txt. Only the call's result is checked, not
       // `read`.
       return win::InternetReadFile(OpenUrl(s), bytes, 16, &read) != 0;
     }},
    {Call::IsDlgButtonChecked,
     [](const ProbeSetup&) {
       win::Hwnd dialog = ProbeDialog();
       // Checks button 11 first (the range 11..11 holds only it), so the query then sees
       // kBstChecked.
       win::CheckRadioButton(dialog, 11, 11, 11);
       return win::IsDlgButtonChecked(dialog, 11) == win::kBstChecked;
     }},
    {Call::IsIconic,
     [](const ProbeSetup&) {
       // Marks the console window minimised so IsIconic answers nonzero.
       TheWorld().windows[TheWorld().consoleWindow].minimized = true;
       return win::IsIconic(ConsoleWindow()) != 0;
     }},
    {Call::IsWindow, [](const ProbeSetup&) { return win::IsWindow(ConsoleWindow()) != 0; }},
    {Call::IsWindowVisible,
     [](const ProbeSetup&) { return win::IsWindowVisible(ConsoleWindow()) != 0; }},
    {Call::KeyWaiting,
     [](const ProbeSetup&) {
       // Queues the key 'a' so a key is waiting.
       TheWorld().keyboard.keys.push_back({'a'});
       return win::KeyWaiting() != 0;
     }},
    {Call::LoadLibraryW, [](const ProbeSetup&) { return LoadC() != nullptr; }},
    {Call::MapViewOfFile, [](const ProbeSetup& s) { return View(Mapping(NewFile(s))) != nullptr; }},
    {Call::MessageBoxW,
     [](const ProbeSetup&) {
       UserPressesOk(u"");
       // The simulated user presses OK, so the box returns nonzero.
       return win::MessageBox(nullptr, u"probe", u"probe", win::kMbOk) != 0;
     }},
    {Call::MoveFileExW,
     [](const ProbeSetup& s) {
       // Closes the file, then moves it to "moved" with replacement allowed.
       return win::CloseHandle(NewFile(s)) &&
              win::MoveFileEx(PathIn(s, u"probe").c_str(), PathIn(s, u"moved").c_str(),
                              win::kMoveFileReplaceExisting);
     }},
    {Call::OpenClipboard, [](const ProbeSetup&) { return OpenClipboardWithText(); }},
    {Call::PostMessageW,
     [](const ProbeSetup&) { return win::PostMessage(ConsoleWindow(), 0, 0, 0) != 0; }},
    {Call::Printf, [](const ProbeSetup&) { return Printf(u"%s", u"probe") == 5; }},
    {Call::QPuts, [](const ProbeSetup&) { return QPuts(u"probe") == 0; }},
    {Call::Qprintf,
     [](const ProbeSetup&) {
       // Writes the 5 chars of "probe" to standard error; 5 is the count the call must return.
       return Qprintf(win::GetStdHandle(win::kStdError), u"%s", u"probe") == 5;
     }},
    {Call::QueryTrueName,
     [](const ProbeSetup& s) {
       char16_t name[32768];
       // The buffer holds 32768 chars. Success is a 0 result with a non-empty name.
       return QueryTrueName(PathIn(s, u"probe").c_str(), name) == 0 && name[0] != 0;
     }},
    {Call::ReadConsoleInputW,
     [](const ProbeSetup&) {
       win::InputRecord record{};
       win::Dword n = 0;
       // Exactly one record must be read: the character ConsoleInputWithCharacter queued.
       return win::ReadConsoleInput(ConsoleInputWithCharacter(), &record, 1, &n) != 0 && n == 1;
     }},
    {Call::ReadConsoleOutputAttribute,
     [](const ProbeSetup&) {
       win::Word attribute = 0;
       win::Dword n = 0;
       // Reads one attribute from cell 0,0.
       return win::ReadConsoleOutputAttribute(Console(), &attribute, 1, {0, 0}, &n) != 0;
     }},
    {Call::ReadConsoleOutputCharacterW,
     [](const ProbeSetup&) {
       char16_t c = 0;
       win::Dword n = 0;
       // Reads one character from cell 0,0.
       return win::ReadConsoleOutputCharacter(Console(), &c, 1, {0, 0}, &n) != 0;
     }},
    {Call::ReadFile,
     [](const ProbeSetup& s) {
       char byte;
       win::Dword read = 0;
       Handle file = NewFile(s);
       // NewFile's write left the pointer at offset 1. Rewinding to 0 lets the read return the
       // byte, so `read` is 1; without it the read would find nothing past the end.
       win::SetFilePointer(file, 0, nullptr, 0);
       return win::ReadFile(file, &byte, 1, &read) && read == 1;
     }},
    {Call::ReadKey,
     [](const ProbeSetup&) {
       TheWorld().keyboard.keys.push_back({'a'});
       // The queued 'a' is the key that must come back.
       return win::ReadKey() == 'a';
     }},
    {Call::RealGetWindowClassW,
     [](const ProbeSetup&) {
       char16_t name[64];
       // Reads the console window's class name.
       return win::RealGetWindowClass(ConsoleWindow(), name, 64) != 0;
     }},
    {Call::RedrawWindow,
     [](const ProbeSetup&) { return win::RedrawWindow(ConsoleWindow(), 0x0181) != 0; }},
    {Call::RegCloseKey, [](const ProbeSetup&) { return win::RegCloseKey(UserKey()) == 0; }},
    {Call::RegCreateKeyExW, [](const ProbeSetup&) { return UserKey() != nullptr; }},
    {Call::RegOpenKeyExW,
     [](const ProbeSetup&) {
       Handle key = nullptr;
       // An empty subkey name opens the current user key itself; 0 is success.
       return win::RegOpenKeyEx(win::CurrentUserKey(), u"", 0, win::kKeyRead, &key) == 0;
     }},
    {Call::RegQueryValueExW,
     [](const ProbeSetup&) {
       Handle key = UserKey();
       win::Dword value = 1, size = sizeof value;
       // The value "v" is set first so the query finds it. `value` and `size` are reused as
       // output, with size in bytes. With only the query's switch on, the set still succeeds.
       return win::RegSetValueEx(key, u"v", win::kRegDword, &value, size) == 0 &&
              win::RegQueryValueEx(key, u"v", nullptr, &value, &size) == 0;
     }},
    {Call::RegSetValueExW,
     [](const ProbeSetup&) {
       win::Dword value = 1;
       // Opens the user key anew and writes the DWORD 1 under "v".
       return win::RegSetValueEx(UserKey(), u"v", win::kRegDword, &value, sizeof value) == 0;
     }},
    {Call::ReplaceFileW,
     [](const ProbeSetup& s) {
       // Moves a first "probe" to "replaced" and makes a new "probe". ReplaceFile(replaced,
       // replacement) then runs with both files present. Every step is chained with &&, so any
       // earlier failure fails the probe.
       return win::CloseHandle(NewFile(s)) &&
              win::MoveFileEx(PathIn(s, u"probe").c_str(), PathIn(s, u"replaced").c_str(),
                              win::kMoveFileReplaceExisting) &&
              win::CloseHandle(NewFile(s)) &&
              win::ReplaceFile(PathIn(s, u"replaced").c_str(), PathIn(s, u"probe").c_str());
     }},
    {Call::SetConsoleCtrlHandler,
     [](const ProbeSetup&) {
       // The lambda captures nothing, so it converts to the handler type. It is added (1) and
       // removed (0), and both calls must succeed, so no handler is left installed.
       win::CtrlHandler handler = [](win::Dword) -> win::Bool { return 1; };
       return win::SetConsoleCtrlHandler(handler, 1) != 0 &&
              win::SetConsoleCtrlHandler(handler, 0) != 0;
     }},
    {Call::SetConsoleCursorPosition,
     [](const ProbeSetup&) {
       // Moves the cursor to the top-left cell.
       return win::SetConsoleCursorPosition(Console(), {0, 0}) != 0;
     }},
    {Call::SetConsoleMode,
     [](const ProbeSetup&) {
       // Sets mode bits 0x3 together with virtual terminal processing.
       return win::SetConsoleMode(Console(), 0x3 | win::kEnableVirtualTerminalProcessing) != 0;
     }},
    {Call::SetConsoleScreenBufferInfoEx,
     [](const ProbeSetup&) {
       win::ConsoleInfoEx info{win::kConsoleInfoExSize};
       Handle console = Console();
       // Writes back exactly the info just read, so only the Set call can make it fail.
       return win::GetConsoleScreenBufferInfoEx(console, &info) &&
              win::SetConsoleScreenBufferInfoEx(console, &info);
     }},
    {Call::SetConsoleTextAttribute,
     [](const ProbeSetup&) { return win::SetConsoleTextAttribute(Console(), 7) != 0; }},
    {Call::SetDlgItemTextW,
     [](const ProbeSetup&) { return win::SetDlgItemText(ProbeDialog(), 10, u"y") != 0; }},
    {Call::SetFilePointer,
     [](const ProbeSetup& s) { return win::SetFilePointer(NewFile(s), 0, nullptr, 0) == 0; }},
    {Call::SetFocus, [](const ProbeSetup&) { return win::SetFocus(ConsoleWindow()) != nullptr; }},
    {Call::SetForegroundWindow,
     [](const ProbeSetup&) {
       // The console's thread has the foreground; with its input attached, ours may take it.
       win::AttachThreadInput(TheWorld().consoleThread, win::GetCurrentThreadId(), 1);
       // The attach's result is not checked; only SetForegroundWindow decides the probe.
       return win::SetForegroundWindow(ConsoleWindow()) != 0;
     }},
    {Call::SetWindowPos,
     [](const ProbeSetup&) {
       // With kSwpNoSize the zero width and height are ignored and only the position 0,0 applies.
       return win::SetWindowPos(ConsoleWindow(), nullptr, 0, 0, 0, 0, win::kSwpNoSize) != 0;
     }},
    {Call::SetWindowTextW,
     [](const ProbeSetup&) { return win::SetWindowText(ConsoleWindow(), u"probe") != 0; }},
    {Call::SystemParametersInfoW,
     [](const ProbeSetup&) {
       win::Rect area{};
       // Asks for the work area into `area`.
       return win::SystemParametersInfo(win::kSpiGetWorkArea, 0, &area, 0) != 0;
     }},
    {Call::UnmapViewOfFile,
     [](const ProbeSetup& s) { return win::UnmapViewOfFile(View(Mapping(NewFile(s)))) != 0; }},
    {Call::VantorIPC,
     [](const ProbeSetup&) {
       // Puts the shell into GUI mode with a window number, which the IPC query for "HWND" needs.
       // It must return 0 and a non-empty reply.
       host::TheState().gui = true;
       host::TheState().guiWindow = 0x300;
       char16_t reply[1024];
       return VantorIPC(u"HWND", reply) == 0 && reply[0] != 0;
     }},
    {Call::WaitForSingleObject,
     [](const ProbeSetup&) {
       // A timeout of 0 returns at once. With a character queued, the input is ready and the
       // result is kWaitObject0.
       return win::WaitForConsoleInput(ConsoleInputWithCharacter(), 0) == win::kWaitObject0;
     }},
    {Call::WideCharToMultiByte,
     [](const ProbeSetup&) {
       char bytes[8];
       // The single char "x" must give exactly one byte in the 8-byte buffer.
       return win::WideCharToMultiByte(65001, u"x", 1, bytes, 8) == 1;
     }},
    {Call::WriteConsoleDirect,
     [](const ProbeSetup&) {
       win::WriteConsoleDirect(u"p");
       // The call's result is not used; success is read from cell 0 of the world's console.
       return TheWorld().console.cells[0].ch == u'p';
     }},
    {Call::WriteConsoleOutputAttribute,
     [](const ProbeSetup&) {
       win::Word attribute = 7;
       win::Dword n = 0;
       // Writes attribute 7 to cell 0,0.
       return win::WriteConsoleOutputAttribute(Console(), &attribute, 1, {0, 0}, &n) != 0;
     }},
    {Call::WriteConsoleOutputCharacterW,
     [](const ProbeSetup&) {
       win::Dword n = 0;
       // Writes "x" to cell 0,0.
       return win::WriteConsoleOutputCharacter(Console(), u"x", 1, {0, 0}, &n) != 0;
     }},
    {Call::WriteConsoleW,
     [](const ProbeSetup&) {
       win::Dword n = 0;
       // Success also needs exactly one char written.
       return win::WriteConsole(Console(), u"x", 1, &n) != 0 && n == 1;
     }},
    {Call::WriteFile,
     [](const ProbeSetup& s) {
       Handle file = NewFile(s);
       win::Dword written = 0;
       // Writes after NewFile's byte, since the pointer is at offset 1; written must be 1.
       return win::WriteFile(file, "y", 1, &written) && written == 1;
     }},
};

// Runs the entry's probe, then closes what it opened (with every switch off
// for that); what the probe returned.
bool RunProbe(const Probe& entry, const ProbeSetup& setup) {
  // The probe's result is taken before any cleanup, so cleanup cannot change it.
  bool succeeded = entry.probe(setup);
  // Closing must not fail for the switch that is on, nor hide the error.
  sim::World& world = TheWorld();
  // The probe's error is saved and all switches are swapped out. Otherwise cleanup could hit the
  // active switch (a CloseHandle switch would fail every close here), raise its fired count and
  // overwrite the error the test checks.
  win::Dword error = world.lastError;
  std::map<Call, sim::Failure> failures;
  failures.swap(world.failures);
  Opened& opened = Kept();
  // Views go first, then files and mappings, then requests before sessions, then libraries.
  for (const void* view : opened.views) win::UnmapViewOfFile(view);
  for (Handle handle : opened.handles) win::CloseHandle(handle);
  for (Handle handle : opened.internet) win::InternetCloseHandle(handle);
  for (win::Module module : opened.modules) win::FreeLibrary(module);
  // Empties the record so the next probe starts with nothing to close.
  opened = Opened();
  // The switches and the probe's error are restored, so the test reads the fired count and the
  // error from the probe alone.
  world.failures.swap(failures);
  world.lastError = error;
  return succeeded;
}

// The suite shares one temporary root serving probe.txt over http and ftp, while each test gets
// its own directory from DirTest.
class FailureSwitchesTest : public testing_support::DirTest {
 protected:
  static void SetUpTestSuite() {
    // The root is allocated here and deleted in TearDownTestSuite.
    root = new std::string(testing_support::MakeTempDir());
    // The 5-byte file that the internet probes fetch.
    testing_support::WriteFile(*root + "/probe.txt", "probe");
    // An assertion failure returns from SetUpTestSuite at once.
    ASSERT_TRUE(testing_support::StartTestServers(*root, servers));
  }

  static void TearDownTestSuite() {
    // The servers are stopped before the tree they serve is removed.
    testing_support::StopTestServers(servers);
    testing_support::RemoveTree(*root);
    delete root;
  }

  void SetUp() override {
    DirTest::SetUp();
    // Keeps any proxy setting in the environment away from the loopback test servers.
    setenv("no_proxy", "127.0.0.1,localhost", 1);
    setup.directory = utf::FromUtf8(dir);
    setup.url =
        utf::FromUtf8("http://127.0.0.1:" + std::to_string(servers.http) + "/files/probe.txt");
    setup.ftpUrl = utf::FromUtf8("ftp://127.0.0.1:" + std::to_string(servers.ftp) + "/probe.txt");
  }

  // A fresh world and shell whose output is kept here.
  void Fresh() {
    // The world and the shell state are both reset, and output is then redirected into the
    // fixture's out and err. Probes change windows, keys, the clipboard and the environment, so
    // each run needs a fresh world.
    sim::Reset();
    host::ResetState();
    host::TheState().out = [this](std::u16string_view text) { out += text; };
    host::TheState().err = [this](std::u16string_view text) { err += text; };
  }

  // Filled in SetUp and passed to every probe.
  ProbeSetup setup;
  static inline std::string* root = nullptr;
  // Holds the ports the test servers listen on, read in SetUp.
  static inline testing_support::TestServers servers;
};

// Each entry runs twice. Without switches it must succeed; with its own switch on it must fail,
// the switch must have fired, and the error must be 1234. Afterwards every listed call must have
// exactly one entry.
TEST_F(FailureSwitchesTest, EverySwitchFires) {
  std::map<Call, int> probes;
  for (const Probe& entry : kProbes) {
    // Counts entries per call, so a duplicated entry shows up as 2.
    ++probes[entry.call];
    // Names the call in any failure inside this iteration.
    SCOPED_TRACE(sim::CallName(entry.call));
    Fresh();
    EXPECT_TRUE(RunProbe(entry, setup)) << "the call fails without its switch";
    Fresh();
    // Only the third value's effect is checked here: it must be the last error after the probe.
    TheWorld().failures[entry.call] = sim::Failure{0, -1, 1234};
    EXPECT_FALSE(RunProbe(entry, setup)) << "the call succeeds with its switch";
    // fired above 0 shows that the failure came from this switch.
    EXPECT_GT(TheWorld().failures[entry.call].fired, 0);
    EXPECT_EQ(win::GetLastError(), 1234u);
  }
  // operator[] yields 0 for a call with no entry, so a missing probe fails with the message below.
  for (Call call : sim::AllCalls())
    EXPECT_EQ(probes[call], 1) << sim::CallName(call) << " needs one probe here";
  // Leaves the world and shell reset after the last probe.
  Fresh();
}

// The names must be in ascending string order, and FindCall must map each name to its own call.
TEST(FailureSwitchListTest, NamesAreSortedAndFoundExactly) {
  auto calls = sim::AllCalls();
  // The list must hold exactly kCallCount calls.
  ASSERT_EQ(calls.size(), sim::kCallCount);
  EXPECT_TRUE(std::is_sorted(calls.begin(), calls.end(), [](Call a, Call b) {
    return std::string(sim::CallName(a)) < sim::CallName(b);
  }));
  for (Call call : calls) {
    // Preset to a value so that EXPECT_EQ tests what FindCall wrote.
    Call found = Call::HeapAlloc;
    EXPECT_TRUE(sim::FindCall(sim::CallName(call), found)) << sim::CallName(call);
    EXPECT_EQ(found, call);
  }
  Call found;
  // Refused names: empty, a missing letter, lower case, a trailing space, and a name lacking its
  // final W. FindCall accepts only exact, case-sensitive names.
  for (const char* name : {"", "CreatFileW", "createfilew", "CreateFileW ", "GetDlgItemText"})
    EXPECT_FALSE(sim::FindCall(name, found)) << name;
}

// A misspelt or unknown name would be a switch that never fires: refused.
TEST(FailureOptionTest, UnknownCallsAreRefusedWithTheList) {
  // Each unknown name must give status 2, no output, and an error text that starts with the name
  // and then begins the list with the first call.
  const auto calls = sim::AllCalls();
  for (const char* name : {"CreatFileW", "GetFullPathName", "LoadLibrary", "createfilew"}) {
    testing_support::RunResult run = RunVantor({"--fail", name, "-c", "echo loaded"});
    EXPECT_EQ(run.status, 2) << name;
    EXPECT_EQ(run.out, "") << name;
    EXPECT_EQ(run.err.rfind(std::string("vantor: --fail: \"") + name +
                                "\" is no call that can be made to fail; these are:\n  " +
                                sim::CallName(calls.front()) + ", ",
                            0),
              0u)
        << run.err;
    // Each call must appear after a space and be followed by a comma, or by a newline for the last
    // call.
    for (Call call : calls)
      EXPECT_NE(run.err.find(std::string(" ") + sim::CallName(call) +
                             (call == calls.back() ? "\n" : ",")),
                std::string::npos)
          << sim::CallName(call);
  }
  testing_support::RunResult known =
      RunVantor({"--no-transient", "--fail", "GetParent:0:1=6", "-c", "echo ok"});
  EXPECT_EQ(known.status, 0);
  // The output lines end in \r\n.
  EXPECT_EQ(known.out, "Tinctor v0.87.4 loaded.\r\nok\r\n");
}

}  // namespace
