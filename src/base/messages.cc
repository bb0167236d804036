/*
 * Sends the module's messages to standard error and tracks failed writes to standard output. Every
 * report begins with PrintErrorPrefix, followed by a text formatted into a fixed buffer or the
 * system's text for a code from FormatSystemError. Output failures are collected between
 * BeginOutput and EndOutput. NoteOutput keeps only the first failing code in g_outputFailure, and
 * EndOutput turns that code into one report and a failed command.
 */
#include "base/messages.h"

#include <cstdarg>
#include <iterator>

#include "base/module_state.h"
#include "platform/console.h"
#include "platform/host_api.h"
#include "platform/system.h"
#include "platform/wide_format.h"

namespace {

// Matches IsWhiteSpace of text.h; used to strip the line ends and blanks that the system's message
// texts carry.
bool IsTrailingSpace(char16_t c) {
  return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n' || c == u'\v' || c == u'\f' ||
         c == 0xA0 || (c > 0xFF && win::IsSystemSpace(c));
}

// The code of the first output that could not be written, or 0.
int32_t g_outputFailure = 0;

}  // namespace

int NoteOutput(int result) {
  if (result < 0 && g_outputFailure == 0) {
    // A failure without a system code still needs a nonzero value, because 0 stands for no
    // failure, so the write fault code takes its place.
    win::Dword code = win::GetLastError();
    g_outputFailure = static_cast<int32_t>(code != 0 ? code : win::kErrorWriteFault);
  }
  return result;
}

void BeginOutput() { g_outputFailure = 0; }

int EndOutput(int result) {
  if (g_outputFailure == 0) return result;
  int32_t code = g_outputFailure;
  // Cleared before reporting, so a later EndOutput does not report the same failure again.
  g_outputFailure = 0;
  ReportSystemError(u"Error writing to standard output:", code);
  return ToInt(CommandResult::kFailure);
}

void* StandardError() { return win::GetStdHandle(win::kStdError); }

int PrintErrorPrefix() {
  static char16_t work[8192];
  Qprintf(StandardError(), u"%s plugin: ", kPluginName);
  BoundedFormat(work, 8192, u"%%_batch");
  // Where the host cannot say, the message goes without the batch file's place.
  if (ExpandVariables(work, 1) == 0 && work[0] != u'0') {
    // Both variables expand in one call; if that call fails, the place is dropped but the prefix
    // already written stays.
    BoundedFormat(work, 8192, u"%%_batchname [%%_batchline]  ");
    if (ExpandVariables(work, 1) == 0) Qprintf(StandardError(), u"%s", work);
  }
  return 0;
}

int FormatSystemError(char16_t* buffer, int32_t code, bool includeInternet) {
  if (buffer == nullptr) return -1;
  // -1 is handled before the system is asked, so it never reaches FormatSystemMessage.
  if (code == -1) {
    BoundedFormat(buffer, kMessageCapacity, u"Unknown error");
    return 0;
  }
  if (win::FormatSystemMessage(static_cast<win::Dword>(code), buffer, kMessageCapacity,
                               includeInternet) == 0)
    BoundedFormat(buffer, kMessageCapacity, u"Error %d", code);
  // Trailing space is cut off: "Access is denied.\r\n" becomes "Access is denied.".
  size_t length = std::char_traits<char16_t>::length(buffer);
  while (length > 0 && IsTrailingSpace(buffer[length - 1])) buffer[--length] = 0;
  return 0;
}

void ReportError(const char16_t* format, ...) {
  // Built in place: an error path must not need memory. The longest message
  // names a whole path.
  static char16_t text[kPathCapacity + kMessageCapacity];
  va_list args;
  va_start(args, format);
  BoundedFormatV(text, std::size(text), format, args);
  va_end(args);
  PrintErrorPrefix();
  Qprintf(StandardError(), u"%s", text);
}

void ReportSystemError(const char16_t* message, int32_t code) {
  ReportSystemErrorFor(message, u"", u"", code);
}

void ReportSystemErrorFor(const char16_t* before, const char16_t* name, const char16_t* after,
                          int32_t code) {
  char16_t text[kMessageCapacity];
  // The buffer holds exactly the kMessageCapacity characters that FormatSystemError writes into.
  FormatSystemError(text, code);
  PrintErrorPrefix();
  Qprintf(StandardError(), u"%s%s%s\r\n", before, name, after);
  Qprintf(StandardError(), u"   %s\r\n", text);
}
