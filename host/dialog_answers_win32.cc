// vantor.exe's scripted user: the answers of an --answers file given to the
// real dialogs, and the scripted keys typed into the real console.
//
// A hook on the shell's own thread sees each dialog become active; a timer on
// that dialog, run by the dialog's own message loop once it is fully set up,
// fills its controls from the queue of its kind and presses OK or Cancel. A
// dialog with no answer left is cancelled, so a script never leaves one
// waiting. The keys go into the console's input before the first command
// runs, where the module's key reading finds them.
#include "host/dialog_answers_win32.h"

#include <windows.h>

#include <cctype>
#include <cstring>
#include <set>
#include <vector>

#include "host/color_answer.h"
#include "platform/answers.h"
#include "platform/utf.h"

namespace host {

namespace {

answers::Queues g_queues;
HHOOK g_hook = nullptr;
std::u16string g_directory;  // the shell's working directory, with a final "\\"
std::set<HWND> g_answered;   // dialogs already given their answer

constexpr UINT_PTR kAnswerTimer = 0x7A11;
constexpr UINT kAnswerDelayMs = 150;

// The controls of the standard dialogs, as the system's dialog templates
// number them.
constexpr int kColorRed = 706, kColorGreen = 707, kColorBlue = 708;
constexpr int kFileNameCombo = 0x47C, kFileNameEdit = 0x480;

bool Take(answers::Kind kind, std::string& value) {
  auto it = g_queues.find(kind);
  if (it == g_queues.end() || it->second.empty()) return false;
  value = it->second.front();
  it->second.pop_front();
  return true;
}

void Press(HWND dialog, int button) {
  ::PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED),
                 reinterpret_cast<LPARAM>(::GetDlgItem(dialog, button)));
}

bool IsClass(HWND window, const wchar_t* name) {
  wchar_t found[64] = {};
  return ::GetClassNameW(window, found, 64) > 0 && _wcsicmp(found, name) == 0;
}

void SetText(HWND control, const std::string& text) {
  std::u16string wide = utf::FromUtf8(text);
  ::SendMessageW(control, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(wide.c_str()));
}

// The edit fields of red, green and blue, found by the ids of the system's
// template; a dialog whose edits carry other ids is not taken for one.
bool ColorEdits(HWND dialog, HWND edits[3]) {
  const int ids[3] = {kColorRed, kColorGreen, kColorBlue};
  for (int i = 0; i < 3; ++i) {
    edits[i] = ::GetDlgItem(dialog, ids[i]);
    if (edits[i] == nullptr || !IsClass(edits[i], L"Edit")) return false;
  }
  return true;
}

void AnswerColor(HWND dialog, HWND edits[3]) {
  std::string answer;
  uint32_t color = 0;
  if (!Take(answers::Kind::kColor, answer) || answer == "cancel" || !ReadColorAnswer(answer, color))
    return Press(dialog, IDCANCEL);
  // The dialog takes the typed numbers as the user's color, and the
  // registered message sets the same color where a dialog reads it so.
  const unsigned parts[3] = {color & 0xFF, color >> 8 & 0xFF, color >> 16 & 0xFF};
  for (int i = 0; i < 3; ++i) {
    ::SetDlgItemInt(dialog, ::GetDlgCtrlID(edits[i]), parts[i], FALSE);
  }
  ::SendMessageW(dialog, ::RegisterWindowMessageW(L"commdlg_SetRGBColor"), 0,
                 static_cast<LPARAM>(color));
  Press(dialog, IDOK);
}

// Open or save: the file dialog's own button says which.
void AnswerFileName(HWND dialog, HWND field) {
  wchar_t button[64] = {};
  ::GetDlgItemTextW(dialog, IDOK, button, 64);
  std::u16string text(reinterpret_cast<const char16_t*>(button));
  bool save = text.find(u"Save") != std::u16string::npos;
  std::string answer;
  if (!Take(save ? answers::Kind::kSave : answers::Kind::kOpen, answer) || answer == "cancel")
    return Press(dialog, IDCANCEL);
  // A relative name is the shell's, not that of the folder the dialog shows
  // (which may be the one it showed last time).
  std::u16string name = utf::FromUtf8(answer);
  bool relative = name.size() < 2 || (name[1] != u':' && name[0] != u'\\' && name[0] != u'/');
  if (relative) name = g_directory + name;
  ::SendMessageW(field, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(name.c_str()));
  Press(dialog, IDOK);
}

// The dialog's edit fields and its automatic radio buttons, in the dialog's
// order (its children's order is that of its template).
struct FileInfoControls {
  std::vector<HWND> edits;
  std::vector<HWND> radios;
};

FileInfoControls ControlsOf(HWND dialog) {
  FileInfoControls found;
  for (HWND child = ::GetWindow(dialog, GW_CHILD); child != nullptr;
       child = ::GetWindow(child, GW_HWNDNEXT)) {
    if (IsClass(child, L"Edit")) found.edits.push_back(child);
    if (IsClass(child, L"Button") &&
        (::GetWindowLongW(child, GWL_STYLE) & BS_TYPEMASK) == BS_AUTORADIOBUTTON)
      found.radios.push_back(child);
  }
  return found;
}

// The Save File Info dialog: a dialog of the module's with as many edit
// fields and radio buttons as the answer has texts and choices.
bool IsFileInfo(const FileInfoControls& controls) {
  return controls.edits.size() == std::size(answers::kFileInfoFields) &&
         controls.radios.size() == std::size(answers::kFileInfoShows);
}

void AnswerFileInfo(HWND dialog, const FileInfoControls& controls) {
  std::string answer, error;
  answers::FileInfoAnswer parsed;
  if (!Take(answers::Kind::kFileInfo, answer) || !answers::ParseFileInfo(answer, parsed, error))
    return Press(dialog, IDCANCEL);
  for (size_t i = 0; i < controls.edits.size(); ++i) {
    auto given = parsed.fields.find(answers::kFileInfoFields[i]);
    if (given != parsed.fields.end()) SetText(controls.edits[i], given->second);
  }
  auto show = parsed.fields.find("show");
  if (show != parsed.fields.end()) {
    for (size_t i = 0; i < controls.radios.size(); ++i)
      ::SendMessageW(controls.radios[i], BM_SETCHECK,
                     show->second == answers::kFileInfoShows[i] ? BST_CHECKED : BST_UNCHECKED, 0);
  }
  Press(dialog, parsed.ok ? IDOK : IDCANCEL);
}

// A message box: the button answered, where the box has it; else the one
// that closes it.
void AnswerMessage(HWND dialog) {
  std::string answer;
  int button = IDCANCEL;
  if (Take(answers::Kind::kMessage, answer)) {
    button = answer == "yes" ? IDYES : answer == "no" ? IDNO : answer == "cancel" ? IDCANCEL : IDOK;
    if (answer == "ok" && ::GetDlgItem(dialog, IDOK) == nullptr) button = IDYES;
  } else if (::GetDlgItem(dialog, IDNO) != nullptr) {
    button = IDNO;
  }
  if (::GetDlgItem(dialog, button) == nullptr && ::GetDlgItem(dialog, IDOK) != nullptr)
    button = IDOK;
  Press(dialog, button);
}

void CALLBACK AnswerNow(HWND dialog, UINT, UINT_PTR timer, DWORD) {
  if (!::IsWindow(dialog)) return;
  // The answer waits until the dialog is set up and shown.
  if (!::IsWindowVisible(dialog)) return;
  ::KillTimer(dialog, timer);
  // Back again after its answer (a name the dialog refused, say): there is
  // no second answer for it, and it is cancelled rather than left waiting.
  if (!g_answered.insert(dialog).second) return Press(dialog, IDCANCEL);
  HWND edits[3];
  FileInfoControls controls = ControlsOf(dialog);
  if (IsFileInfo(controls)) {
    AnswerFileInfo(dialog, controls);
  } else if (ColorEdits(dialog, edits)) {
    AnswerColor(dialog, edits);
  } else if (HWND field = ::GetDlgItem(dialog, kFileNameCombo)) {
    // The explorer-style dialog's name field is an edit inside a combo box.
    HWND inner = ::FindWindowExW(field, nullptr, L"Edit", nullptr);
    AnswerFileName(dialog, inner != nullptr ? inner : field);
  } else if (HWND edit = ::GetDlgItem(dialog, kFileNameEdit)) {
    AnswerFileName(dialog, edit);
  } else {
    AnswerMessage(dialog);
  }
}

LRESULT CALLBACK WatchDialogs(int code, WPARAM wParam, LPARAM lParam) {
  // A dialog is watched from its creation on, in case the system does not
  // activate it (its owner in another process, say); the dialogs inside
  // other dialogs are parts of them.
  if (code == HCBT_CREATEWND || code == HCBT_ACTIVATE) {
    HWND window = reinterpret_cast<HWND>(wParam);
    LONG style = code == HCBT_CREATEWND ? reinterpret_cast<CBT_CREATEWNDW*>(lParam)->lpcs->style
                                        : ::GetWindowLongW(window, GWL_STYLE);
    if ((style & WS_CHILD) == 0 && IsClass(window, L"#32770") && g_answered.count(window) == 0)
      ::SetTimer(window, kAnswerTimer, kAnswerDelayMs, AnswerNow);
  } else if (code == HCBT_DESTROYWND) {
    g_answered.erase(reinterpret_cast<HWND>(wParam));
  }
  return ::CallNextHookEx(g_hook, code, wParam, lParam);
}

// ----- keys -----

struct NamedKey {
  const char* name;
  WORD virtualKey;
  WORD scanCode;
  bool enhanced;  // one of the keys beside the typing keys
  wchar_t character;
};

constexpr NamedKey kNamedKeys[] = {
    {"F1", VK_F1, 0x3B, false, 0},          {"F2", VK_F2, 0x3C, false, 0},
    {"F3", VK_F3, 0x3D, false, 0},          {"F4", VK_F4, 0x3E, false, 0},
    {"F5", VK_F5, 0x3F, false, 0},          {"F6", VK_F6, 0x40, false, 0},
    {"F7", VK_F7, 0x41, false, 0},          {"F8", VK_F8, 0x42, false, 0},
    {"F9", VK_F9, 0x43, false, 0},          {"F10", VK_F10, 0x44, false, 0},
    {"F11", VK_F11, 0x57, false, 0},        {"F12", VK_F12, 0x58, false, 0},
    {"Up", VK_UP, 0x48, true, 0},           {"Down", VK_DOWN, 0x50, true, 0},
    {"Left", VK_LEFT, 0x4B, true, 0},       {"Right", VK_RIGHT, 0x4D, true, 0},
    {"Home", VK_HOME, 0x47, true, 0},       {"End", VK_END, 0x4F, true, 0},
    {"PgUp", VK_PRIOR, 0x49, true, 0},      {"PgDn", VK_NEXT, 0x51, true, 0},
    {"Ins", VK_INSERT, 0x52, true, 0},      {"Del", VK_DELETE, 0x53, true, 0},
    {"Esc", VK_ESCAPE, 0x01, false, 27},    {"Enter", VK_RETURN, 0x1C, false, 13},
    {"Tab", VK_TAB, 0x0F, false, 9},        {"Backspace", VK_BACK, 0x0E, false, 8},
    {"Space", VK_SPACE, 0x39, false, L' '},
};

void AddEvent(std::vector<INPUT_RECORD>& events, WORD virtualKey, WORD scanCode, wchar_t character,
              DWORD controls) {
  INPUT_RECORD record = {};
  record.EventType = KEY_EVENT;
  record.Event.KeyEvent.bKeyDown = TRUE;
  record.Event.KeyEvent.wRepeatCount = 1;
  record.Event.KeyEvent.wVirtualKeyCode = virtualKey;
  record.Event.KeyEvent.wVirtualScanCode = scanCode;
  record.Event.KeyEvent.uChar.UnicodeChar = character;
  record.Event.KeyEvent.dwControlKeyState = controls;
  events.push_back(record);
  record.Event.KeyEvent.bKeyDown = FALSE;
  events.push_back(record);
}

// One key name as the console's input events of pressing and releasing it.
bool AddKey(const std::string& name, std::vector<INPUT_RECORD>& events) {
  for (const NamedKey& key : kNamedKeys) {
    if (_stricmp(name.c_str(), key.name) != 0) continue;
    AddEvent(events, key.virtualKey, key.scanCode, key.character, key.enhanced ? ENHANCED_KEY : 0);
    return true;
  }
  std::u16string text = utf::FromUtf8(name);
  DWORD controls = 0;
  if (name.size() > 5 && _strnicmp(name.c_str(), "Ctrl+", 5) == 0) {
    text = utf::FromUtf8(name.substr(5));
    controls = LEFT_CTRL_PRESSED;
  } else if (name.size() > 4 && _strnicmp(name.c_str(), "Alt+", 4) == 0) {
    text = utf::FromUtf8(name.substr(4));
    controls = LEFT_ALT_PRESSED;
  }
  if (text.size() != 1) return false;
  wchar_t character = static_cast<wchar_t>(text[0]);
  SHORT scan = ::VkKeyScanW(character);
  WORD virtualKey = scan == -1 ? 0 : static_cast<WORD>(scan & 0xFF);
  if (scan != -1 && (scan & 0x100) != 0) controls |= SHIFT_PRESSED;
  if (controls & LEFT_CTRL_PRESSED) {
    if (!std::isalpha(static_cast<unsigned char>(text[0]))) return false;
    character = static_cast<wchar_t>(text[0] & 0x1F);
    controls &= ~static_cast<DWORD>(SHIFT_PRESSED);
  }
  WORD scanCode = static_cast<WORD>(::MapVirtualKeyW(virtualKey, MAPVK_VK_TO_VSC));
  AddEvent(events, virtualKey, scanCode, character, controls);
  return true;
}

bool TypeKeys(const std::vector<std::string>& lines, std::string& error) {
  std::vector<INPUT_RECORD> events;
  for (const std::string& line : lines) {
    size_t at = 0;
    while (at < line.size()) {
      while (at < line.size() && line[at] == ' ') ++at;
      size_t end = line.find(' ', at);
      if (end == std::string::npos) end = line.size();
      if (end > at && !AddKey(line.substr(at, end - at), events)) {
        error = "unknown key name \"" + line.substr(at, end - at) + "\"";
        return false;
      }
      at = end;
    }
  }
  if (events.empty()) return true;
  // The console's own input, whatever the standard input is.
  HANDLE input =
      ::CreateFileW(L"CONIN$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                    nullptr, OPEN_EXISTING, 0, nullptr);
  if (input == INVALID_HANDLE_VALUE) {
    error = "no console to type the keys into";
    return false;
  }
  DWORD written = 0;
  bool ok = ::WriteConsoleInputW(input, events.data(), static_cast<DWORD>(events.size()),
                                 &written) != 0 &&
            written == events.size();
  ::CloseHandle(input);
  if (!ok) error = "the keys could not be typed into the console";
  return ok;
}

}  // namespace

bool StartScriptedUser(const std::string& answersText, const std::vector<std::string>& keys,
                       std::string& error) {
  if (!answersText.empty() && !answers::Parse(answersText, g_queues, error)) return false;
  std::vector<std::string> typed = keys;
  // "key:" answers are typed after those of --keys.
  if (auto it = g_queues.find(answers::Kind::kKey); it != g_queues.end())
    typed.insert(typed.end(), it->second.begin(), it->second.end());
  if (!TypeKeys(typed, error)) return false;
  wchar_t directory[MAX_PATH + 1] = {};
  DWORD length = ::GetCurrentDirectoryW(MAX_PATH, directory);
  if (length == 0 || length >= MAX_PATH) {
    error = "the working directory is unknown";
    return false;
  }
  g_directory = reinterpret_cast<const char16_t*>(directory);
  if (g_directory.back() != u'\\') g_directory += u'\\';
  g_hook = ::SetWindowsHookExW(WH_CBT, WatchDialogs, nullptr, ::GetCurrentThreadId());
  if (g_hook == nullptr) {
    error = "the dialog hook could not be installed";
    return false;
  }
  return true;
}

}  // namespace host
