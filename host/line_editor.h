// The line typed at the shell's prompt on a terminal: editing keys, the
// history of earlier lines, and completion of file names. Only the text and
// its cursor live here; the prompt draws them and reads the keys.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace host {

enum class EditKey {
  kCharacter,  // inserts the character given with it
  kLeft,
  kRight,
  kHome,
  kEnd,
  kDelete,     // the character under the cursor
  kBackspace,  // the character before the cursor
  kKillToEnd,
  kKillToStart,
  kKillWord,  // the word before the cursor
  kUp,        // an earlier line of the history
  kDown,      // a later one, and last the line being typed
  kTab,       // completes the file name before the cursor
  kEnter,
  kInterrupt,  // Ctrl+C: drops the line
  kEndOfFile,  // Ctrl+D: ends the shell on an empty line, else deletes
};

enum class EditResult {
  kEditing,
  kAccepted,  // the line is done (and in the history)
  kDropped,   // the line was dropped; a new prompt follows
  kEnded,     // no more lines
  kListed,    // Tab found several names; `Matches()` lists them
};

class LineEditor {
 public:
  // The longest line one can type, as the shell's commands take it.
  static constexpr size_t kLongestLine = 8000;

  // A new, empty line; the history stays.
  void Start();
  EditResult Press(EditKey key, char16_t character = 0);

  const std::u16string& Text() const { return text_; }
  size_t Cursor() const { return cursor_; }
  const std::vector<std::u16string>& Matches() const { return matches_; }
  const std::vector<std::u16string>& History() const { return history_; }

 private:
  void Recall(size_t index);

  std::u16string text_;
  size_t cursor_ = 0;
  std::vector<std::u16string> history_;
  size_t browsing_ = 0;    // the history line shown; history_.size(): the new line
  std::u16string typing_;  // the new line, kept while the history is browsed
  std::vector<std::u16string> matches_;
};

// Completes the file name that ends at `cursor` in `line`: as far as all the
// names that begin with it agree, with a "/" after a directory and a blank
// (or the closing quote) after the one file. The name starts after a blank,
// a quote, or an option's ":" or "=" ("/R:exa"). Names beginning with "."
// are offered only for a name that begins with one. `matches` gets every
// name that fits when there is more than one (without their directory; a
// directory with its "/").
// False when the line did not change.
bool CompleteFileName(std::u16string& line, size_t& cursor, std::vector<std::u16string>& matches);

}  // namespace host
