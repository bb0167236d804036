#include "base/arguments.h"

#include <algorithm>

#include "base/messages.h"
#include "base/text.h"
#include "platform/host_api.h"

int32_t ArgCount;
char16_t* ArgValues[kMaxArguments];
int32_t ArgLengths[kMaxArguments];
char16_t ArgBuffer[kArgBufferSize];

namespace {

// The entries a split may have filled: only those need clearing for the
// next, which most command lines make with a few arguments of 1024.
int TableInUse = kMaxArguments;

void ClearTable() {
  ArgCount = 0;
  std::fill(ArgValues, ArgValues + TableInUse, nullptr);
  std::fill(ArgLengths, ArgLengths + TableInUse, 0);
  TableInUse = 0;
  ArgBuffer[0] = 0;
}

// A character that neither quotes, separates, starts a switch or a web
// address, nor ends the text: ASCII letters, digits and the like.
bool IsPlainArgumentCharacter(char16_t c) {
  return c > u' ' && c < 0x7F && c != u'"' && c != u',' && c != u':' && c != u'/';
}

// The same between quotes, where blanks, commas and slashes are text: only
// the closing quote and the colon of a web address are looked at.
bool IsQuotedArgumentCharacter(char16_t c) { return c != 0 && c != u'"' && c != u':'; }

}  // namespace

OptionResult ReportArgumentError(const char16_t* format, char16_t* argument) {
  UpperCaseInPlace(argument);
  ReportError(format, argument);
  return OptionResult::kError;
}

int SplitArguments(SplitFlags flags, const char16_t* text) {
  if (text == nullptr) return -1;
  ClearTable();
  if (!Has(flags, SplitFlags::kWhiteSpace | SplitFlags::kComma)) flags |= SplitFlags::kWhiteSpace;

  int index = 0;   // current argument
  int used = 0;    // buffer positions used, terminators included
  int length = 0;  // characters of the current argument
  bool quoted = false;
  bool url = false;

  auto endArgument = [&]() {
    // Its terminator is already in place behind its characters; the next
    // argument starts after it. An empty argument takes no room.
    if (length > 0) ++used;
    ++index;
    length = 0;
    quoted = false;
    url = false;
  };

  for (const char16_t* p = text;; ++p) {
    char16_t c = *p;
    if (c == 0) break;
    if (c == u'"') {
      quoted = !quoted;
      continue;
    }
    bool white = IsWhiteSpace(c);
    if (white && length == 0 && !quoted) continue;
    if (white && !quoted && Has(flags, SplitFlags::kWhiteSpace)) {
      endArgument();
      continue;
    }
    if (c == u',' && !quoted && Has(flags, SplitFlags::kComma)) {
      endArgument();
      continue;
    }
    if (Has(flags, SplitFlags::kSwitches) && c == u':' && length > 0 && index < kMaxArguments &&
        p[1] == u'/' && p[2] == u'/') {
      char16_t before = ArgValues[index][length - 1];
      if ((before >= u'a' && before <= u'z') || (before >= u'A' && before <= u'Z')) url = true;
    }
    if (Has(flags, SplitFlags::kSwitches) && c == u'/' && !quoted && !url && length >= 2 &&
        index < kMaxArguments && ArgValues[index] != nullptr && ArgValues[index][0] == u'/') {
      endArgument();
    }
    // A run of characters that no rule above looks at is stored at once.
    if (index < kMaxArguments &&
        (quoted ? IsQuotedArgumentCharacter(c) : IsPlainArgumentCharacter(c))) {
      const char16_t* end = p + 1;
      if (quoted)
        while (IsQuotedArgumentCharacter(*end)) ++end;
      else
        while (IsPlainArgumentCharacter(*end)) ++end;
      const int run = static_cast<int>(end - p);
      if (used + run < kArgBufferSize - 1) {
        if (length == 0) {
          ArgValues[index] = &ArgBuffer[used];
          TableInUse = std::max(TableInUse, index + 1);
        }
        if (!Has(flags, SplitFlags::kUpperCase)) {
          std::copy(p, end, &ArgBuffer[used]);
          used += run;
        } else {
          for (const char16_t* q = p; q != end; ++q)
            ArgBuffer[used++] = *q < 0x80 ? AsciiUpper(*q) : win::CharUpper(*q);
        }
        ArgBuffer[used] = 0;
        length += run;
        ArgLengths[index] = length;
        p = end - 1;
        continue;
      }
    }
    // Store the character.
    if (used >= kArgBufferSize - 1) {
      PrintErrorPrefix();
      Qprintf(StandardError(), u"Buffer overflow: b = %d, MAX_ARG_LEN = %d \r\n", used,
              kArgBufferSize);
      ClearTable();
      return -1;
    }
    if (index >= kMaxArguments) continue;
    // ASCII here, the system's table for the rest: most command lines are ASCII.
    if (Has(flags, SplitFlags::kUpperCase)) c = c < 0x80 ? AsciiUpper(c) : win::CharUpper(c);
    if (length == 0) {
      ArgValues[index] = &ArgBuffer[used];
      TableInUse = std::max(TableInUse, index + 1);
    }
    ArgBuffer[used++] = c;
    ArgBuffer[used] = 0;
    ++length;
    ArgLengths[index] = length;
  }
  int count = length > 0 ? index + 1 : index;
  count = std::min(count, kMaxArguments);
  for (int i = 0; i < count; ++i) {
    if (ArgValues[i] == nullptr) continue;
    int n = ArgLengths[i];
    while (n > 0 && IsWhiteSpace(ArgValues[i][n - 1])) ArgValues[i][--n] = 0;
    ArgLengths[i] = n;
    if (n == 0) ArgValues[i] = nullptr;
  }
  ArgCount = count;
  return count;
}
