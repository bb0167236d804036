#include "platform/answers.h"

#include <array>

namespace answers {

namespace {

constexpr std::array<std::string_view, 7> kKinds = {"key",      "color",   "open",    "save",
                                                    "fileinfo", "message", "terminal"};

std::string_view Trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r'))
    text.remove_suffix(1);
  return text;
}

}  // namespace

bool IsKnownKind(std::string_view kind) {
  for (std::string_view known : kKinds)
    if (kind == known) return true;
  return false;
}

bool IsTerminalReplies(std::string_view value) {
  return value == "answers" || value == "late" || value == "garbage" || value == "silent";
}

bool Parse(std::string_view text, Queues& queues, std::string& error) {
  Queues added;
  int number = 0;
  while (!text.empty()) {
    size_t end = text.find('\n');
    std::string_view line = Trim(text.substr(0, end));
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    ++number;
    if (line.empty() || line.front() == '#') continue;
    size_t colon = line.find(':');
    std::string_view kind = colon == std::string_view::npos ? line : Trim(line.substr(0, colon));
    if (colon == std::string_view::npos || !IsKnownKind(kind)) {
      error = "line " + std::to_string(number) + ": no known kind (" + std::string(line) +
              "); expected key:, color:, open:, save:, fileinfo:, message: or terminal:";
      return false;
    }
    std::string_view value = Trim(line.substr(colon + 1));
    if (kind == "fileinfo") {
      FileInfoAnswer checked;
      std::string why;
      if (!ParseFileInfo(value, checked, why)) {
        error = "line " + std::to_string(number) + ": " + why;
        return false;
      }
    }
    if (kind == "terminal" && !IsTerminalReplies(value)) {
      error = "line " + std::to_string(number) + ": terminal: is answers, late, garbage or silent";
      return false;
    }
    added[std::string(kind)].emplace_back(value);
  }
  for (auto& [kind, queue] : added)
    for (std::string& value : queue) queues[kind].push_back(std::move(value));
  return true;
}

bool ParseFileInfo(std::string_view value, FileInfoAnswer& answer, std::string& error) {
  answer = FileInfoAnswer();
  size_t bar = value.find(" | ");
  std::string_view button = Trim(value.substr(0, bar));
  if (button != "ok" && button != "cancel") {
    error = "fileinfo: begins with ok or cancel";
    return false;
  }
  answer.ok = button == "ok";
  while (bar != std::string_view::npos) {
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
