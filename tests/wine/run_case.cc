// run_case.exe CASEFILE: runs one program in the console it was started in,
// with its standard streams on the console, on files or on pipes, and
// reports what became of it. Built for Windows only; the Wine suite starts it
// inside wineconsole.
//
// CASEFILE holds UTF-8 lines "key=value":
//   command=LINE         the whole command line, as CreateProcessW takes it
//   directory=PATH       the working directory (default: the current one)
//   stdin=SOURCE         console (default), null, file:PATH or pipe:PATH
//   stdout=TARGET        console (default), file:PATH or pipe:PATH
//   stderr=TARGET        the same
//   buffer=W,H           resize the console's buffer before the run
//   clipboard=TEXT       put TEXT on the clipboard first ("\n" is CR LF)
//   keys=TEXT            type TEXT into the console's input first ("^Z" is
//                        Ctrl+Z, "\n" is Enter)
//   timeout=MS           the run is ended after MS milliseconds (10000)
//   result=PATH          where the report goes (UTF-8 lines "key=value")
//   pseudoconsole=KIND   run the program inside a pseudo-console of its own
//                        instead, and play the terminal behind it: KIND is
//                        answers (the palette queries and the device
//                        attributes are answered, as a terminal does) or
//                        silent; stdout and stderr are then file: targets
//   terminal=PATH        with pseudoconsole: where the bytes the console
//                        passed on to the terminal go
//
// With pipe:PATH the program reads the bytes of PATH from a pipe, or writes
// into a pipe whose bytes land in PATH. The report holds exit=N (or
// exit=timeout), the console's buffer size, window and colors before and
// after the run, and the console text written during it.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

std::wstring Wide(const std::string& text) {
  if (text.empty()) return L"";
  int n = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring result(static_cast<size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), result.data(), n);
  return result;
}

std::string Utf8(const std::wstring& text) {
  if (text.empty()) return "";
  int n = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0,
                              nullptr, nullptr);
  std::string result(static_cast<size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), result.data(), n,
                      nullptr, nullptr);
  return result;
}

bool ReadWholeFile(const std::wstring& path, std::string& bytes) {
  HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                            OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  char buffer[65536];
  DWORD n = 0;
  while (ReadFile(file, buffer, sizeof buffer, &n, nullptr) && n > 0) bytes.append(buffer, n);
  CloseHandle(file);
  return true;
}

std::map<std::string, std::string> ReadCase(const std::wstring& path) {
  std::map<std::string, std::string> values;
  std::string bytes;
  if (!ReadWholeFile(path, bytes)) return values;
  size_t start = 0;
  while (start < bytes.size()) {
    size_t end = bytes.find('\n', start);
    if (end == std::string::npos) end = bytes.size();
    std::string line = bytes.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    size_t equals = line.find('=');
    if (equals != std::string::npos) values[line.substr(0, equals)] = line.substr(equals + 1);
    start = end + 1;
  }
  return values;
}

// One end of a pipe that a thread of ours feeds from a file or empties into
// one, so that the program meets a real pipe.
struct PipeCopy {
  HANDLE ours = nullptr;
  std::string bytes;  // to write (input) or written (output)
  bool input = false;
  HANDLE thread = nullptr;
};

DWORD WINAPI CopyPipe(void* context) {
  PipeCopy* copy = static_cast<PipeCopy*>(context);
  if (copy->input) {
    DWORD done = 0;
    if (!copy->bytes.empty())
      WriteFile(copy->ours, copy->bytes.data(), static_cast<DWORD>(copy->bytes.size()), &done,
                nullptr);
  } else {
    char buffer[65536];
    DWORD n = 0;
    while (ReadFile(copy->ours, buffer, sizeof buffer, &n, nullptr) && n > 0)
      copy->bytes.append(buffer, n);
  }
  CloseHandle(copy->ours);
  copy->ours = nullptr;
  return 0;
}

SECURITY_ATTRIBUTES Inherited() {
  return SECURITY_ATTRIBUTES{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
}

// The handle the program gets for one stream; null on failure.
HANDLE StreamHandle(const std::string& stream, bool input, DWORD standard, PipeCopy& pipe,
                    std::string& error) {
  SECURITY_ATTRIBUTES inherit = Inherited();
  if (stream.empty() || stream == "console") {
    HANDLE console =
        CreateFileW(input ? L"CONIN$" : L"CONOUT$", GENERIC_READ | GENERIC_WRITE,
                    FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit, OPEN_EXISTING, 0, nullptr);
    if (console == INVALID_HANDLE_VALUE) console = GetStdHandle(standard);
    return console;
  }
  if (stream == "null")
    return CreateFileW(L"NUL", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                       &inherit, OPEN_EXISTING, 0, nullptr);
  std::wstring path = Wide(stream.substr(stream.find(':') + 1));
  if (stream.rfind("file:", 0) == 0) {
    HANDLE file = CreateFileW(path.c_str(), input ? GENERIC_READ : GENERIC_WRITE,
                              FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                              input ? OPEN_EXISTING : CREATE_ALWAYS, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) error = "can't open " + stream;
    return file == INVALID_HANDLE_VALUE ? nullptr : file;
  }
  if (stream.rfind("pipe:", 0) == 0) {
    HANDLE read = nullptr, write = nullptr;
    if (!CreatePipe(&read, &write, &inherit, 0)) {
      error = "can't create a pipe";
      return nullptr;
    }
    pipe.input = input;
    pipe.ours = input ? write : read;
    SetHandleInformation(pipe.ours, HANDLE_FLAG_INHERIT, 0);
    if (input && !ReadWholeFile(path, pipe.bytes)) error = "can't read " + stream;
    return input ? read : write;
  }
  error = "unknown stream " + stream;
  return nullptr;
}

// Console key events for TEXT: "^Z" is Ctrl+Z, "\n" Enter.
std::vector<INPUT_RECORD> Keys(const std::wstring& text) {
  std::vector<INPUT_RECORD> records;
  for (size_t i = 0; i < text.size(); ++i) {
    wchar_t c = text[i];
    WORD key = 0;
    DWORD state = 0;
    if (c == L'^' && i + 1 < text.size() && text[i + 1] == L'Z') {
      c = 0x1A;
      key = 'Z';
      state = LEFT_CTRL_PRESSED;
      ++i;
    } else if (c == L'\\' && i + 1 < text.size() && text[i + 1] == L'n') {
      c = L'\r';
      key = VK_RETURN;
      ++i;
    } else {
      SHORT scan = VkKeyScanW(c);
      key = scan == -1 ? 0 : LOBYTE(scan);
    }
    for (BOOL down : {TRUE, FALSE}) {
      INPUT_RECORD record{};
      record.EventType = KEY_EVENT;
      record.Event.KeyEvent.bKeyDown = down;
      record.Event.KeyEvent.wRepeatCount = 1;
      record.Event.KeyEvent.wVirtualKeyCode = key;
      record.Event.KeyEvent.uChar.UnicodeChar = c;
      record.Event.KeyEvent.dwControlKeyState = state;
      records.push_back(record);
    }
  }
  return records;
}

bool SetClipboardText(const std::wstring& escaped) {
  std::wstring text;
  for (size_t i = 0; i < escaped.size(); ++i) {
    if (escaped[i] == L'\\' && i + 1 < escaped.size() && escaped[i + 1] == L'n') {
      text += L"\r\n";
      ++i;
    } else {
      text += escaped[i];
    }
  }
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, (text.size() + 1) * sizeof(wchar_t));
  if (block == nullptr) return false;
  std::memcpy(GlobalLock(block), text.c_str(), (text.size() + 1) * sizeof(wchar_t));
  GlobalUnlock(block);
  if (!OpenClipboard(nullptr)) return false;
  EmptyClipboard();
  bool done = SetClipboardData(CF_UNICODETEXT, block) != nullptr;
  CloseClipboard();
  return done;
}

std::string ConsoleState(HANDLE console, const char* when, SHORT& cursorRow) {
  CONSOLE_SCREEN_BUFFER_INFOEX info{};
  info.cbSize = sizeof info;
  if (!GetConsoleScreenBufferInfoEx(console, &info)) {
    cursorRow = 0;
    return std::string(when) + ".console=none\n";
  }
  cursorRow = info.dwCursorPosition.Y;
  char line[512];
  std::string report;
  std::snprintf(line, sizeof line, "%s.buffer=%d,%d\n%s.window=%d,%d,%d,%d\n%s.colors=", when,
                info.dwSize.X, info.dwSize.Y, when, info.srWindow.Left, info.srWindow.Top,
                info.srWindow.Right, info.srWindow.Bottom, when);
  report += line;
  for (int i = 0; i < 16; ++i) {
    COLORREF c = info.ColorTable[i];
    std::snprintf(line, sizeof line, "%s%02x%02x%02x", i ? "," : "", GetRValue(c), GetGValue(c),
                  GetBValue(c));
    report += line;
  }
  return report + "\n";
}

// The console's text from row `first` to row `last`, each row without its
// trailing blanks, rows joined by "\n" escaped as "\\n".
std::string ConsoleText(HANDLE console, SHORT first, SHORT last) {
  CONSOLE_SCREEN_BUFFER_INFO info{};
  if (!GetConsoleScreenBufferInfo(console, &info)) return "";
  std::wstring text;
  for (SHORT row = first; row <= last && row < info.dwSize.Y; ++row) {
    std::wstring cells(static_cast<size_t>(info.dwSize.X), L' ');
    DWORD read = 0;
    ReadConsoleOutputCharacterW(console, cells.data(), info.dwSize.X, COORD{0, row}, &read);
    cells.resize(read);
    while (!cells.empty() && cells.back() == L' ') cells.pop_back();
    if (row > first) text += L"\\n";
    text += cells;
  }
  return Utf8(text);
}

// ---- the pseudo-console and the terminal behind it ----

// The terminal's palette, by the terminal's index (0 black, 1 red, ...), as
// the Linux side's scripted terminal has it.
const unsigned kTerminalPalette[16] = {0x000000, 0x0000CD, 0x00CD00, 0x00CDCD, 0xEE0000, 0xCD00CD,
                                       0xCDCD00, 0xE5E5E5, 0x7F7F7F, 0x0000FF, 0x00FF00, 0x00FFFF,
                                       0xFF5C5C, 0xFF00FF, 0xFFFF00, 0xFFFFFF};  // COLORREF

// Waits up to `timeout` ms for the started program (ending it after that),
// closes its handles and gives the report's line of how it ended.
std::string AwaitExit(PROCESS_INFORMATION& process, DWORD timeout) {
  std::string line;
  if (WaitForSingleObject(process.hProcess, timeout) == WAIT_TIMEOUT) {
    TerminateProcess(process.hProcess, 255);
    WaitForSingleObject(process.hProcess, 5000);
    line = "exit=timeout\n";
  } else {
    DWORD code = 0;
    GetExitCodeProcess(process.hProcess, &code);
    line = "exit=" + std::to_string(code) + "\n";
  }
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return line;
}

using CreatePseudoConsoleCall = HRESULT(WINAPI*)(COORD, HANDLE, HANDLE, DWORD, void**);
using ClosePseudoConsoleCall = void(WINAPI*)(void*);

struct Terminal {
  HANDLE fromConsole = nullptr;  // what the console passes on
  HANDLE toConsole = nullptr;    // what the terminal sends back
  bool answers = false;
  std::string received;
  size_t scanned = 0;
};

// Answers the queries in what came so far: OSC 4 ";n;?" with the palette
// entry, CSI c with the device attributes, each in the order it came.
void AnswerQueries(Terminal& terminal) {
  std::string& text = terminal.received;
  std::string answer;
  for (;;) {
    size_t osc = text.find("\x1b]4;", terminal.scanned);
    size_t csi = text.find("\x1b[c", terminal.scanned);
    size_t at = std::min(osc, csi);
    if (at == std::string::npos) break;
    if (at == csi) {
      answer += "\x1b[?61;4c";
      terminal.scanned = csi + 3;
      continue;
    }
    size_t end = text.find_first_of("\x07\x1b", osc + 4);
    if (end == std::string::npos || (text[end] == '\x1b' && end + 1 >= text.size())) break;
    std::string body = text.substr(osc + 4, end - osc - 4);
    int index = std::atoi(body.c_str());
    if (body.size() >= 3 && body.compare(body.size() - 2, 2, ";?") == 0 && index >= 0 &&
        index < 16) {
      unsigned c = kTerminalPalette[index];
      char line[64];
      std::snprintf(line, sizeof line, "\x1b]4;%d;rgb:%02x%02x/%02x%02x/%02x%02x\x1b\\", index,
                    c & 0xFF, c & 0xFF, (c >> 8) & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF,
                    (c >> 16) & 0xFF);
      answer += line;
    }
    terminal.scanned = end + 1;
  }
  if (!terminal.answers || answer.empty()) return;
  DWORD done = 0;
  WriteFile(terminal.toConsole, answer.data(), static_cast<DWORD>(answer.size()), &done, nullptr);
}

DWORD WINAPI PlayTerminal(void* context) {
  Terminal* terminal = static_cast<Terminal*>(context);
  char buffer[4096];
  DWORD n = 0;
  while (ReadFile(terminal->fromConsole, buffer, sizeof buffer, &n, nullptr) && n > 0) {
    terminal->received.append(buffer, n);
    AnswerQueries(*terminal);
  }
  return 0;
}

// Runs `command` inside a new pseudo-console with its output and error
// output on `out` and `err`; the report's exit line, and what the console
// passed on in `terminal.received`.
std::string RunInPseudoConsole(std::map<std::string, std::string>& c, HANDLE out, HANDLE err,
                               Terminal& terminal, std::string& error) {
  HMODULE kernel = GetModuleHandleW(L"kernel32.dll");
  auto create = reinterpret_cast<CreatePseudoConsoleCall>(
      reinterpret_cast<void*>(GetProcAddress(kernel, "CreatePseudoConsole")));
  auto close = reinterpret_cast<ClosePseudoConsoleCall>(
      reinterpret_cast<void*>(GetProcAddress(kernel, "ClosePseudoConsole")));
  if (create == nullptr || close == nullptr) {
    error = "no pseudo-consoles here";
    return "";
  }
  HANDLE inputRead = nullptr, outputWrite = nullptr;
  if (!CreatePipe(&inputRead, &terminal.toConsole, nullptr, 0) ||
      !CreatePipe(&terminal.fromConsole, &outputWrite, nullptr, 0)) {
    error = "can't create the terminal's pipes";
    return "";
  }
  void* pseudo = nullptr;
  HRESULT made = create(COORD{80, 25}, inputRead, outputWrite, 0, &pseudo);
  CloseHandle(inputRead);
  CloseHandle(outputWrite);
  if (FAILED(made)) {
    error = "can't create a pseudo-console: " + std::to_string(made);
    return "";
  }
  HANDLE reader = CreateThread(nullptr, 0, PlayTerminal, &terminal, 0, nullptr);

  SIZE_T size = 0;
  InitializeProcThreadAttributeList(nullptr, 1, 0, &size);
  std::vector<char> attributes(size);
  auto* list = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(attributes.data());
  InitializeProcThreadAttributeList(list, 1, 0, &size);
  constexpr DWORD_PTR kPseudoConsoleAttribute = 0x00020016;
  UpdateProcThreadAttribute(list, 0, kPseudoConsoleAttribute, pseudo, sizeof pseudo, nullptr,
                            nullptr);
  STARTUPINFOEXW startup{};
  startup.StartupInfo.cb = sizeof startup;
  startup.StartupInfo.dwFlags = STARTF_USESTDHANDLES;
  startup.StartupInfo.hStdInput = nullptr;
  startup.StartupInfo.hStdOutput = out;
  startup.StartupInfo.hStdError = err;
  startup.lpAttributeList = list;
  std::wstring command = Wide(c["command"]);
  std::wstring directory = Wide(c["directory"]);
  PROCESS_INFORMATION process{};
  std::string report;
  DWORD timeout = c["timeout"].empty() ? 10000 : std::strtoul(c["timeout"].c_str(), nullptr, 10);
  if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, EXTENDED_STARTUPINFO_PRESENT,
                      nullptr, directory.empty() ? nullptr : directory.c_str(),
                      &startup.StartupInfo, &process)) {
    error = "can't start: " + std::to_string(GetLastError());
  } else {
    report += AwaitExit(process, timeout);
  }
  DeleteProcThreadAttributeList(list);
  // Closing the console ends its output; what it still held comes first.
  close(pseudo);
  if (WaitForSingleObject(reader, 5000) == WAIT_TIMEOUT) error = "the terminal's pipe stayed open";
  CloseHandle(terminal.toConsole);
  CloseHandle(terminal.fromConsole);
  return report;
}

int PseudoConsoleCase(std::map<std::string, std::string>& c) {
  std::string report, error;
  Terminal terminal;
  terminal.answers = c["pseudoconsole"] == "answers";
  SECURITY_ATTRIBUTES inherit = Inherited();
  HANDLE streams[2] = {};
  const char* names[2] = {"stdout", "stderr"};
  for (int i = 0; i < 2; ++i) {
    std::string target = c[names[i]];
    if (target.rfind("file:", 0) != 0) {
      error = std::string(names[i]) + " must be a file: target";
      continue;
    }
    streams[i] =
        CreateFileW(Wide(target.substr(5)).c_str(), GENERIC_WRITE,
                    FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit, CREATE_ALWAYS, 0, nullptr);
    if (streams[i] == INVALID_HANDLE_VALUE) error = "can't open " + target;
  }
  if (error.empty()) report = RunInPseudoConsole(c, streams[0], streams[1], terminal, error);
  for (HANDLE stream : streams)
    if (stream != nullptr && stream != INVALID_HANDLE_VALUE) CloseHandle(stream);
  if (!c["terminal"].empty()) {
    HANDLE file = CreateFileW(Wide(c["terminal"]).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              0, nullptr);
    DWORD done = 0;
    if (file == INVALID_HANDLE_VALUE ||
        !WriteFile(file, terminal.received.data(), static_cast<DWORD>(terminal.received.size()),
                   &done, nullptr))
      error = "can't write " + c["terminal"];
    if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
  }
  if (!error.empty()) report += "error=" + error + "\n";
  HANDLE out =
      CreateFileW(Wide(c["result"]).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  if (out == INVALID_HANDLE_VALUE) return 3;
  DWORD done = 0;
  WriteFile(out, report.data(), static_cast<DWORD>(report.size()), &done, nullptr);
  CloseHandle(out);
  return error.empty() ? 0 : 1;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc != 2) {
    std::fputs("usage: run_case CASEFILE\n", stderr);
    return 2;
  }
  std::map<std::string, std::string> c = ReadCase(argv[1]);
  if (!c["pseudoconsole"].empty()) return PseudoConsoleCase(c);
  std::wstring resultPath = Wide(c["result"]);
  std::string report, error;

  HANDLE console =
      CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                  nullptr, OPEN_EXISTING, 0, nullptr);
  if (!c["buffer"].empty()) {
    int width = std::atoi(c["buffer"].c_str());
    int height = std::atoi(c["buffer"].substr(c["buffer"].find(',') + 1).c_str());
    if (!SetConsoleScreenBufferSize(console,
                                    COORD{static_cast<SHORT>(width), static_cast<SHORT>(height)}))
      error = "can't resize the console buffer";
  }
  if (!c["clipboard"].empty() && !SetClipboardText(Wide(c["clipboard"])))
    error = "can't set the clipboard";
  if (!c["keys"].empty()) {
    HANDLE input =
        CreateFileW(L"CONIN$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                    nullptr, OPEN_EXISTING, 0, nullptr);
    std::vector<INPUT_RECORD> keys = Keys(Wide(c["keys"]));
    DWORD written = 0;
    if (!WriteConsoleInputW(input, keys.data(), static_cast<DWORD>(keys.size()), &written))
      error = "can't type into the console";
    CloseHandle(input);
  }

  PipeCopy pipes[3];
  HANDLE streams[3] = {
      StreamHandle(c["stdin"], true, STD_INPUT_HANDLE, pipes[0], error),
      StreamHandle(c["stdout"], false, STD_OUTPUT_HANDLE, pipes[1], error),
      StreamHandle(c["stderr"], false, STD_ERROR_HANDLE, pipes[2], error),
  };
  SHORT firstRow = 0, lastRow = 0;
  report += ConsoleState(console, "before", firstRow);

  DWORD timeout = c["timeout"].empty() ? 10000 : std::strtoul(c["timeout"].c_str(), nullptr, 10);
  PROCESS_INFORMATION process{};
  if (error.empty()) {
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = streams[0];
    startup.hStdOutput = streams[1];
    startup.hStdError = streams[2];
    std::wstring command = Wide(c["command"]);
    std::wstring directory = Wide(c["directory"]);
    if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr,
                        directory.empty() ? nullptr : directory.c_str(), &startup, &process))
      error = "can't start: " + std::to_string(GetLastError());
  }
  for (int i = 0; i < 3; ++i) {
    // The program holds its own copies now; ours would keep its pipes open.
    if (streams[i] != nullptr && streams[i] != INVALID_HANDLE_VALUE) CloseHandle(streams[i]);
    if (pipes[i].ours != nullptr)
      pipes[i].thread = CreateThread(nullptr, 0, CopyPipe, &pipes[i], 0, nullptr);
  }
  if (error.empty()) {
    report += AwaitExit(process, timeout);
  }
  for (int i = 0; i < 3; ++i) {
    if (pipes[i].thread == nullptr) continue;
    if (WaitForSingleObject(pipes[i].thread, 5000) == WAIT_TIMEOUT) error = "a pipe stayed open";
    if (!pipes[i].input) {
      std::string key = i == 1 ? "stdout" : "stderr";
      std::wstring path = Wide(c[key].substr(5));
      HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
      DWORD done = 0;
      if (file == INVALID_HANDLE_VALUE ||
          !WriteFile(file, pipes[i].bytes.data(), static_cast<DWORD>(pipes[i].bytes.size()), &done,
                     nullptr))
        error = "can't write " + c[key];
      if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
    }
  }
  report += ConsoleState(console, "after", lastRow);
  report += "screen=" + ConsoleText(console, firstRow, lastRow) + "\n";
  if (!error.empty()) report += "error=" + error + "\n";

  HANDLE out =
      CreateFileW(resultPath.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  if (out == INVALID_HANDLE_VALUE) return 3;
  DWORD done = 0;
  WriteFile(out, report.data(), static_cast<DWORD>(report.size()), &done, nullptr);
  CloseHandle(out);
  return error.empty() ? 0 : 1;
}
