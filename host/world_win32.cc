// On the real system the world is the real one: only the shell's own options
// and the scripted user (--answers, --keys) apply; the simulated world's
// options are refused.
#include <windows.h>

#include <algorithm>
#include <cstdlib>

#include "host/dialog_answers_win32.h"
#include "host/host.h"
#include "host/world_options.h"
#include "platform/utf.h"

namespace host {

// The directory is joined as given, so it is expected to end with its separator.
std::u16string DefaultModulePath(const std::u16string& programDirectory) {
  return programDirectory + u"Tinctor.dll";
}

// Every --fail is refused below, with the other options of the simulation.
bool IsKnownFailure(const std::string& call, std::string& names) {
  (void)call;
  (void)names;
  // No call name is reported as unknown, so `names` is left untouched.
  return true;
}

bool HostFunctionFails(sim::Call call) {
  (void)call;
  // No host call is ever made to fail on the real system.
  return false;
}

void KeepNoTestRecords() { TheState().keepRequests = false; }

void ApplyWorldOptions(const ShellOptions& options) {
  // Any one of these set asks for the simulated world; ansiCodePage is tested against 0, so a
  // negative value is refused too.
  bool simulated = !options.pseudoClass.empty() || !options.wtSession.empty() ||
                   !options.consoleWindow.empty() || options.noConsole || options.wineConsole ||
                   options.ansiCodePage != 0 || !options.largestSource.empty() ||
                   !options.sourceDeadline.empty() || options.clipboardSet ||
                   !options.registry.empty() || !options.log.empty() || !options.failures.empty() ||
                   !options.environment.empty() || !options.guiWindow.empty() ||
                   !options.guiTitleLag.empty() || options.guiRedrawFails || !options.svg.empty() ||
                   !options.terminalReplies.empty() || !options.terminalOut.empty();
  if (simulated) {
    WriteErr(u"vantor: the simulated world's options are not available on Windows\n");
    std::exit(2);
  }
  // Without a script nothing more is set up, and the real console and dialogs are used as they
  // are.
  if (options.answers.empty() && options.keys.empty()) return;
  std::string error;
  // When only --keys is given, the answers text passed is empty.
  if (!StartScriptedUser(options.answers.empty() ? "" : ReadAnswersFile(options.answers),
                         options.keys, error)) {
    WriteErr(u"vantor: " + utf::FromUtf8(error) + u"\nTry 'vantor --help'.\n");
    std::exit(2);
  }
}

// Nothing is held open here: no picture, terminal log or changed terminal to put back.
void FinishShellOptions(const ShellOptions& options) { (void)options; }

namespace {

// A process without the stream has nowhere to lose text to.
void NoteFailure(bool error, HANDLE stream) {
  if (stream == nullptr || stream == INVALID_HANDLE_VALUE) return;
  // Read before any other call can overwrite it; a failed call that set no code is reported as
  // ERROR_WRITE_FAULT.
  DWORD code = ::GetLastError();
  NoteWriteFailure(error, code != 0 ? code : ERROR_WRITE_FAULT);
}

}  // namespace

void WriteToStream(bool error, std::u16string_view text) {
  HANDLE stream = ::GetStdHandle(error ? STD_ERROR_HANDLE : STD_OUTPUT_HANDLE);
  DWORD mode = 0;
  // A console takes UTF-16 through WriteConsoleW; a file or pipe gets UTF-8 bytes through
  // WriteFile.
  if (::GetConsoleMode(stream, &mode)) {
    while (!text.empty()) {
      // With 5000 characters this writes 4096 and then 904, or 4095 and 905 when character 4096 is
      // a high surrogate.
      size_t chunk = std::min<size_t>(text.size(), 4096);
      // A surrogate pair stays in one write.
      if (chunk < text.size() && text[chunk - 1] >= 0xD800 && text[chunk - 1] < 0xDC00) --chunk;
      DWORD done = 0;
      // A write that takes nothing counts as failed, which also keeps the loop from spinning.
      if (!::WriteConsoleW(stream, text.data(), static_cast<DWORD>(chunk), &done, nullptr) ||
          done == 0)
        return NoteFailure(error, stream);
      // Clamped, so a count larger than the text left cannot overrun the view.
      text.remove_prefix(std::min<size_t>(done, text.size()));
    }
    return;
  }
  std::string bytes = utf::ToUtf8(text);
  size_t written = 0;
  // WriteFile may take part of the bytes; each pass goes on from where the last one stopped.
  while (written < bytes.size()) {
    DWORD done = 0;
    if (!::WriteFile(stream, bytes.data() + written, static_cast<DWORD>(bytes.size() - written),
                     &done, nullptr) ||
        done == 0)
      return NoteFailure(error, stream);
    written += done;
  }
}

void HintForRootedNames(std::u16string_view) {}

// The real console delivers Ctrl+C to the module's handler itself.
void BreakOnInterrupt(bool) {}
// No break is ever pending here.
bool TakeBreak() { return false; }

bool ReadInputLine(std::u16string& line) {
  HANDLE input = ::GetStdHandle(STD_INPUT_HANDLE);
  DWORD mode = 0;
  // Reads one unit at a time, so nothing past the newline is taken from the input.
  bool console = ::GetConsoleMode(input, &mode) != 0;
  std::string bytes;  // from a file or pipe: UTF-8
  line.clear();
  bool any = false;
  for (;;) {
    DWORD read = 0;
    if (console) {
      wchar_t c = 0;
      // A failed or empty read ends the line as end of input.
      if (!::ReadConsoleW(input, &c, 1, &read, nullptr) || read == 0) break;
      any = true;
      if (c == L'\n') break;
      line += static_cast<char16_t>(c);
    } else {
      char c = 0;
      if (!::ReadFile(input, &c, 1, &read, nullptr) || read == 0) break;
      any = true;
      if (c == '\n') break;
      bytes += c;
    }
  }
  // Bytes are decoded only once the line is whole, so a multibyte UTF-8 character is never split.
  if (!console) line = utf::FromUtf8(bytes);
  if (!line.empty() && line.back() == u'\r') line.pop_back();
  // False when input ended before anything was read, or for a line that is only Ctrl+Z; an empty
  // line ended by a newline is still a line.
  return any && line != u"\x1A";
}

// The system's console edits the line and keeps its history itself.
PromptRead ReadPromptLine(std::u16string_view prompt, std::u16string& line) {
  WriteOut(prompt);
  return ReadInputLine(line) ? PromptRead::kLine : PromptRead::kEnded;
}

bool ReadShellFile(const std::u16string& path, std::string& bytes) {
  HANDLE file =
      ::CreateFileW(reinterpret_cast<const wchar_t*>(path.c_str()), GENERIC_READ,
                    FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
  // Opened while other processes may still read or write the file.
  if (file == INVALID_HANDLE_VALUE) return false;
  bytes.clear();
  char buffer[65536];
  DWORD read = 0;
  bool ok = true;
  // `ok` keeps whether the last ReadFile succeeded, and a zero-byte read is end of file; on a
  // failed read the bytes read so far stay in `bytes`.
  while ((ok = ::ReadFile(file, buffer, sizeof buffer, &read, nullptr) != 0) && read > 0)
    bytes.append(buffer, read);
  ::CloseHandle(file);
  return ok;
}

}  // namespace host
