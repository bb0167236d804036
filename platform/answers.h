// The scripted answers of a simulated user, read from an answers file: one
// answer a line, "KIND: VALUE", each kind a queue of its own that the code
// which asks that kind of question takes from in order. Blank lines and lines
// starting with "#" are ignored.
//
//   color: VALUE | cancel      a W3C name, #rgb, #rrggbb or r,g,b
//   open: PATH | cancel
//   save: PATH | cancel
//   fileinfo: ok | cancel      optionally followed by fields, each behind
//                              " | ": name=TEXT, author=TEXT, url=TEXT,
//                              license=TEXT, show=every|empty|never
//   message: ok | yes | no     message boxes and the replace question
//   key: KEYS                  one or more key names (the editor's keys)
//   terminal: KIND             how the console's terminal answers the next
//                              round of queries: answers, late, garbage or
//                              silent
#pragma once

#include <deque>
#include <map>
#include <string>
#include <string_view>

namespace answers {

// The kinds of answer, each a queue of its own.
enum class Kind { kKey, kColor, kOpen, kSave, kFileInfo, kMessage, kTerminal };

using Queues = std::map<Kind, std::deque<std::string>>;

// The kind's name in an answers file ("key", "color" ...).
const char* KindName(Kind kind);
// The kind named `name`; false when there is none.
bool FindKind(std::string_view name, Kind& kind);
// The ways a terminal can answer: answers, late, garbage, silent.
bool IsTerminalReplies(std::string_view value);

// Adds the answers of `text` (a whole file) to `queues`. False, with `error`
// naming the line, when a line has no known kind; nothing is added then.
bool Parse(std::string_view text, Queues& queues, std::string& error);

// The texts of a "fileinfo:" value in the order of the dialog's edit fields,
// and the choices of show= in the order of its radio buttons: the scripted
// user finds the fields as a person does, by their place in the dialog.
inline constexpr const char* kFileInfoFields[] = {"name", "author", "url", "license"};
inline constexpr const char* kFileInfoShows[] = {"every", "empty", "never"};

// The fields of a "fileinfo:" value: the button and the texts given.
struct FileInfoAnswer {
  bool ok = false;
  std::map<std::string, std::string> fields;  // name, author, url, license, show
};
// False, with `error`, when the value is not one.
bool ParseFileInfo(std::string_view value, FileInfoAnswer& answer, std::string& error);

}  // namespace answers
