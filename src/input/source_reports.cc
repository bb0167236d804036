/*
 * Shared helpers for opening a source: they turn the last system error into a nonzero code, copy
 * names onto the heap, and print failures only when the source's options include ReportErrors, the
 * message line first and the code's text indented below it.
 */
#include "input/source_reports.h"

#include <cstring>
#include <string>

#include "base/messages.h"
#include "base/results.h"
#include "input/input_sources.h"
#include "platform/host_api.h"
#include "platform/system.h"

namespace {

constexpr win::Dword kErrorGenFailure = 31;

size_t TextLength(const char16_t* text) { return std::char_traits<char16_t>::length(text); }

}  // namespace

int32_t LastFailure() {
  win::Dword code = win::GetLastError();
  // A zero last-error would read as success to callers that test for nonzero, so kErrorGenFailure
  // is returned instead.
  return static_cast<int32_t>(code != 0 ? code : kErrorGenFailure);
}

char16_t* CopyText(const char16_t* text) {
  // The length includes the terminating NUL, so the copy ends with one too.
  size_t bytes = (TextLength(text) + 1) * sizeof(char16_t);
  auto* copy = static_cast<char16_t*>(win::HeapAlloc(bytes));
  if (copy != nullptr) std::memcpy(copy, text, bytes);
  return copy;
}

bool Reporting(const SourceText* text) { return (text->options & ReportErrors) != 0; }

void ReportWithText(const SourceText* text, const char16_t* message, const char16_t* subject,
                    int32_t code) {
  if (!Reporting(text)) return;
  char16_t description[kMessageCapacity];
  DescribeSourceError(description, code);
  ReportError(message, subject);
  Qprintf(StandardError(), u"   %s\r\n", description);
}

int32_t NoMemoryFor(const SourceText* text, const char16_t* subject) {
  ReportWithText(text, u"Error opening \"%s\" :\r\n", subject, win::kErrorNotEnoughMemory);
  return win::kErrorNotEnoughMemory;
}

void ReportTooBig(const SourceText* text) {
  if (Reporting(text)) ReportError(u"File is way too big!\r\n");
}
