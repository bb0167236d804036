/*
 * Reads an answers file into one queue of strings per kind, and checks the values of the kinds
 * whose form is fixed here. A table of seven kind names maps a Kind to its spelling and back.
 * Parse trims each line, skips blanks and comments, and collects values in queues of its own.
 * These are appended to the caller's only when every line has passed, so a bad file leaves the
 * caller's queues as they were. fileinfo: values are checked through ParseFileInfo, whose result
 * is then dropped, and terminal: values through IsTerminalReplies; other kinds are kept as
 * written.
 */
#include "platform/answers.h"

#include <array>

namespace answers {

namespace {

struct KindEntry {
  Kind kind;
  const char* name;
};
constexpr std::array<KindEntry, 7> kKinds = {{{Kind::kKey, "key"},
                                              {Kind::kColor, "color"},
                                              {Kind::kOpen, "open"},
                                              {Kind::kSave, "save"},
                                              {Kind::kFileInfo, "fileinfo"},
                                              {Kind::kMessage, "message"},
                                              {Kind::kTerminal, "terminal"}}};

// A trailing CR is stripped as well, so a file with CRLF line ends reads the same as one with LF.
std::string_view Trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r'))
    text.remove_suffix(1);
  return text;
}

}  // namespace

const char* KindName(Kind kind) {
  for (const KindEntry& entry : kKinds)
    if (entry.kind == kind) return entry.name;
  // Every named Kind is in the table; "?" is only for some other value.
  return "?";
}

bool FindKind(std::string_view name, Kind& kind) {
  for (const KindEntry& entry : kKinds)
    if (name == entry.name) {
      kind = entry.kind;
      return true;
    }
  return false;
}

bool IsTerminalReplies(std::string_view value) {
  return value == "answers" || value == "late" || value == "garbage" || value == "silent";
}

bool Parse(std::string_view text, Queues& queues, std::string& error) {
  Queues added;
  // Counted from 1, blank and comment lines included, so the number in an error is the file's own
  // line.
  int number = 0;
  while (!text.empty()) {
    size_t end = text.find('\n');
    std::string_view line = Trim(text.substr(0, end));
    // The last line needs no newline after it.
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    ++number;
    if (line.empty() || line.front() == '#') continue;
    size_t colon = line.find(':');
    // Kind names match exactly after trimming, so "Key:" is refused; kKey below is only a
    // placeholder that FindKind overwrites.
    std::string_view name = colon == std::string_view::npos ? line : Trim(line.substr(0, colon));
    Kind kind = Kind::kKey;
    if (colon == std::string_view::npos || !FindKind(name, kind)) {
      error = "line " + std::to_string(number) + ": no known kind (" + std::string(line) +
              "); expected key:, color:, open:, save:, fileinfo:, message: or terminal:";
      return false;
    }
    // The value follows the first colon only, so "open: C:\x" keeps "C:\x".
    std::string_view value = Trim(line.substr(colon + 1));
    if (kind == Kind::kFileInfo) {
      FileInfoAnswer checked;
      std::string why;
      if (!ParseFileInfo(value, checked, why)) {
        error = "line " + std::to_string(number) + ": " + why;
        return false;
      }
    }
    if (kind == Kind::kTerminal && !IsTerminalReplies(value)) {
      error = "line " + std::to_string(number) + ": terminal: is answers, late, garbage or silent";
      return false;
    }
    // Values of the other kinds, an empty one included, are stored unchecked.
    added[kind].emplace_back(value);
  }
  // Appended to the end of each queue, so a second file's answers come after the first's.
  for (auto& [kind, queue] : added)
    for (std::string& value : queue) queues[kind].push_back(std::move(value));
  return true;
}

// Splits on " | " with its spaces, so "ok | name=A | show=never" gives ok and the fields name "A"
// and show "never". A field's text is not trimmed ("name= A" keeps " A"), and a repeated field
// replaces the earlier one.
bool ParseFileInfo(std::string_view value, FileInfoAnswer& answer, std::string& error) {
  answer = FileInfoAnswer();
  // Without a separator the whole value is the button.
  size_t bar = value.find(" | ");
  std::string_view button = Trim(value.substr(0, bar));
  if (button != "ok" && button != "cancel") {
    error = "fileinfo: begins with ok or cancel";
    return false;
  }
  answer.ok = button == "ok";
  while (bar != std::string_view::npos) {
    // Skips the three characters of " | ".
    value.remove_prefix(bar + 3);
    bar = value.find(" | ");
    std::string_view field = value.substr(0, bar);
    size_t equals = field.find('=');
    std::string_view name = Trim(field.substr(0, equals));
    if (equals == std::string_view::npos || (name != "name" && name != "author" && name != "url" &&
                                             name != "license" && name != "show")) {
      error = "fileinfo: fields are name=, author=, url=, license= and show=";
      return false;
    }
    std::string_view text = field.substr(equals + 1);
    if (name == "show" && text != "every" && text != "empty" && text != "never") {
      error = "fileinfo: show= takes every, empty or never";
      return false;
    }
    answer.fields[std::string(name)] = std::string(text);
  }
  return true;
}

}  // namespace answers
