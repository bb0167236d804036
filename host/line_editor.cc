/*
 * Edits one typed line at a time, with a history and file-name completion. Start begins a new line
 * and sets the history position past the newest entry. Press applies one key to the text and
 * cursor, and its result says whether the line is still being edited, accepted, dropped or ended,
 * or whether completion listed several names. Up and Down go through Recall, which keeps the line
 * being typed aside so that moving back past the newest entry restores it. Tab calls
 * CompleteFileName, which rewrites the line in place and moves the cursor.
 */
#include "host/line_editor.h"

#include <algorithm>

#include "host/file_names.h"
#include "platform/utf.h"

namespace host {

void LineEditor::Start() {
  text_.clear();
  cursor_ = 0;
  // browsing_ equal to the history's size means the line being typed rather than a history entry.
  browsing_ = history_.size();
  typing_.clear();
  matches_.clear();
}

void LineEditor::Recall(size_t index) {
  // Leaving the line being typed stores it in typing_ first.
  if (browsing_ == history_.size()) typing_ = text_;
  browsing_ = index;
  text_ = index == history_.size() ? typing_ : history_[index];
  cursor_ = text_.size();
}

EditResult LineEditor::Press(EditKey key, char16_t character) {
  // Every key clears the listed matches. Only a Tab that lists names sets new ones.
  matches_.clear();
  switch (key) {
    case EditKey::kCharacter:
      // Control characters are ignored, and typing stops at kLongestLine.
      if (character >= u' ' && text_.size() < kLongestLine) text_.insert(cursor_++, 1, character);
      break;
    case EditKey::kLeft:
      if (cursor_ > 0) --cursor_;
      break;
    case EditKey::kRight:
      if (cursor_ < text_.size()) ++cursor_;
      break;
    case EditKey::kHome: cursor_ = 0; break;
    case EditKey::kEnd: cursor_ = text_.size(); break;
    case EditKey::kEndOfFile:
      // End-of-file on an empty line ends the input. On a line with text it deletes the character
      // under the cursor, as Delete does.
      if (text_.empty()) return EditResult::kEnded;
      [[fallthrough]];
    case EditKey::kDelete:
      if (cursor_ < text_.size()) text_.erase(cursor_, 1);
      break;
    case EditKey::kBackspace:
      if (cursor_ > 0) text_.erase(--cursor_, 1);
      break;
    case EditKey::kKillToEnd: text_.erase(cursor_); break;
    case EditKey::kKillToStart:
      text_.erase(0, cursor_);
      cursor_ = 0;
      break;
    case EditKey::kKillWord: {
      // For example, "ab cd  " with the cursor at 7 steps back over the blanks to 5 and over the
      // word to 3. That leaves "ab " with the cursor at 3.
      size_t start = cursor_;
      while (start > 0 && text_[start - 1] == u' ') --start;
      while (start > 0 && text_[start - 1] != u' ') --start;
      text_.erase(start, cursor_ - start);
      cursor_ = start;
      break;
    }
    case EditKey::kUp:
      if (browsing_ > 0) Recall(browsing_ - 1);
      break;
    case EditKey::kDown:
      if (browsing_ < history_.size()) Recall(browsing_ + 1);
      break;
    case EditKey::kTab: {
      std::vector<std::u16string> matches;
      // A completion that changed the line ends the key. Several names with nothing to add are
      // returned as a list.
      if (CompleteFileName(text_, cursor_, matches)) break;
      if (matches.size() > 1) {
        matches_ = std::move(matches);
        return EditResult::kListed;
      }
      break;
    }
    case EditKey::kEnter:
      // A line typed again right away is kept once.
      if (!text_.empty() && (history_.empty() || history_.back() != text_))
        history_.push_back(text_);
      browsing_ = history_.size();
      return EditResult::kAccepted;
    case EditKey::kInterrupt: return EditResult::kDropped;
  }
  // A recalled line may exceed the limit, and the cursor may fall past the text, so both are
  // clipped here.
  if (text_.size() > kLongestLine) text_.resize(kLongestLine);
  cursor_ = std::min(cursor_, text_.size());
  return EditResult::kEditing;
}

namespace {

// The names in `directory` that begin with `start`, sorted; names that begin
// with "." only when `start` does.
std::vector<DirectoryEntry> NamesBeginningWith(const std::string& directory,
                                               const std::string& start) {
  std::vector<DirectoryEntry> names = ListDirectory(directory);
  std::erase_if(names, [&](const DirectoryEntry& entry) {
    // ".." never completes. Neither does a dot name, unless the typed start begins with ".".
    return entry.name == ".." || entry.name.rfind(start, 0) != 0 ||
           (entry.name[0] == '.' && (start.empty() || start[0] != '.'));
  });
  std::sort(names.begin(), names.end(),
            [](const DirectoryEntry& a, const DirectoryEntry& b) { return a.name < b.name; });
  return names;
}

}  // namespace

bool CompleteFileName(std::u16string& line, size_t& cursor, std::vector<std::u16string>& matches) {
  matches.clear();
  cursor = std::min(cursor, line.size());
  // Inside quotes the name runs from the opening quote; outside, from the
  // last blank, or from an option's ":" or "=" ("/R:name", "/S=name").
  size_t quotes = static_cast<size_t>(std::count(line.begin(), line.begin() + cursor, u'"'));
  bool quoted = quotes % 2 == 1;
  size_t start;
  if (quoted) {
    // An odd count of quotes before the cursor means it is inside quotes, so the cursor is at
    // least 1 and a quote lies before it.
    start = line.rfind(u'"', cursor - 1) + 1;
  } else {
    size_t blank = cursor == 0 ? std::u16string::npos : line.find_last_of(u" \t", cursor - 1);
    start = blank == std::u16string::npos ? 0 : blank + 1;
    if (start < cursor && line[start] == u'/') {
      // "/R:na" starts after the ":". In "/dir/na" a "/" comes first, so the word stays a rooted
      // path from its start.
      size_t mark = line.find_first_of(u":=/", start + 1);
      if (mark != std::u16string::npos && mark < cursor && line[mark] != u'/') start = mark + 1;
    }
  }
  const auto [directory, rest] = SplitTypedName(utf::ToUtf8(line.substr(start, cursor - start)));
  std::vector<DirectoryEntry> names = NamesBeginningWith(directory, rest);
  if (names.empty()) return false;

  std::string common = names[0].name;
  // `common` becomes the longest beginning shared by all matches, and the part past the typed rest
  // is what gets inserted.
  for (const DirectoryEntry& name : names) KeepSharedBeginning(common, name.name);
  std::u16string insert = utf::FromUtf8(common.substr(rest.size()));
  bool single = names.size() == 1;
  // Outside quotes a "/" would start the module's next option, so the name
  // is written with "\\", which the file system takes as a separator too.
  char16_t separator = quoted ? u'/' : u'\\';
  if (single && names[0].directory) insert += separator;
  if (!single) {
    for (const DirectoryEntry& name : names)
      matches.push_back(utf::FromUtf8(name.name + (name.directory ? "/" : "")));
    // Several names that share nothing beyond what was typed return false, so the caller lists
    // them.
    if (insert.empty()) return false;
  }
  line.insert(cursor, insert);
  cursor += insert.size();
  // Outside quotes, every "/" in the word becomes "\\", including ones typed by hand.
  if (!quoted)
    std::replace(line.begin() + static_cast<ptrdiff_t>(start),
                 line.begin() + static_cast<ptrdiff_t>(cursor), u'/', u'\\');
  // A name with a blank in it needs quotes.
  if (!quoted && utf::FromUtf8(directory + common).find(u' ') != std::u16string::npos) {
    line.insert(start, 1, u'"');
    ++cursor;
    quoted = true;
  }
  // A single file ends the word: unquoted it gets a trailing blank, quoted it gets a closing
  // quote, or the cursor steps past a quote already there. A directory stays open for the next
  // name.
  if (single && !names[0].directory) {
    if (!quoted) {
      line.insert(cursor++, 1, u' ');
    } else if (cursor < line.size() && line[cursor] == u'"') {
      ++cursor;
    } else {
      line.insert(cursor++, 1, u'"');
    }
  }
  return true;
}

}  // namespace host
