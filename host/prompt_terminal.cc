#include "host/prompt_terminal.h"

#include <algorithm>

#include "host/host.h"
#include "host/line_editor.h"
#include "host/screen.h"
#include "host/terminal/keys.h"
#include "platform/console.h"
#include "platform/sim/world.h"

namespace host {

namespace {

bool g_editing = false;

LineEditor& Editor() {
  static LineEditor editor;
  return editor;
}

// Where the typed line starts in the console's buffer, and how many of its
// characters the console holds.
struct Shown {
  long start = 0;  // row * width + column
  size_t length = 0;
};

void PutCursorAt(const Shown& shown, size_t index) {
  sim::Console& console = sim::TheWorld().console;
  long at = shown.start + static_cast<long>(index);
  console.cursor.X = static_cast<int16_t>(at % console.width);
  console.cursor.Y = static_cast<int16_t>(std::min<long>(at / console.width, console.height - 1));
  if (console.onChange) console.onChange();
}

// Writes the line over what the console holds of it, blanks what is left of
// a longer one, and puts the cursor where the editor has it. Writing past the
// buffer's last row scrolls it, and the line's start with it.
void Draw(Shown& shown, const std::u16string& text, size_t cursor) {
  sim::Console& console = sim::TheWorld().console;
  std::u16string out = text;
  if (shown.length > text.size()) out.append(shown.length - text.size(), u' ');
  console.cursor.X = static_cast<int16_t>(shown.start % console.width);
  console.cursor.Y = static_cast<int16_t>(shown.start / console.width);
  win::WriteConsoleDirect(out.c_str());
  long lastRow = (shown.start + static_cast<long>(out.size())) / console.width;
  if (lastRow > console.height - 1) shown.start -= (lastRow - (console.height - 1)) * console.width;
  shown.start = std::max(0L, shown.start);
  shown.length = text.size();
  PutCursorAt(shown, cursor);
}

void BeginLine(Shown& shown) {
  const sim::Console& console = sim::TheWorld().console;
  shown.start = static_cast<long>(console.cursor.Y) * console.width + console.cursor.X;
  shown.length = 0;
}

// The editor's key for what the terminal sent; false for a key it ignores.
bool EditKeyOf(const TerminalKey& key, EditKey& edit, char16_t& character) {
  using Kind = TerminalKey::Kind;
  character = 0;
  if (key.kind == Kind::kInterrupt || key.kind == Kind::kQuit) {
    edit = EditKey::kInterrupt;
    return true;
  }
  if (key.kind == Kind::kExtended) {
    if (key.lead != 0xE0) return false;
    switch (key.code) {
      case 0x48: edit = EditKey::kUp; return true;
      case 0x50: edit = EditKey::kDown; return true;
      case 0x4B: edit = EditKey::kLeft; return true;
      case 0x4D: edit = EditKey::kRight; return true;
      case 0x47: edit = EditKey::kHome; return true;
      case 0x4F: edit = EditKey::kEnd; return true;
      case 0x53: edit = EditKey::kDelete; return true;
      default: return false;
    }
  }
  if (key.kind != Kind::kCharacter || key.alt) return false;
  switch (key.character) {
    case 13:
    case 10: edit = EditKey::kEnter; return true;
    case 8: edit = EditKey::kBackspace; return true;
    case 9: edit = EditKey::kTab; return true;
    case 1: edit = EditKey::kHome; return true;        // Ctrl+A
    case 5: edit = EditKey::kEnd; return true;         // Ctrl+E
    case 2: edit = EditKey::kLeft; return true;        // Ctrl+B
    case 6: edit = EditKey::kRight; return true;       // Ctrl+F
    case 4: edit = EditKey::kEndOfFile; return true;   // Ctrl+D
    case 11: edit = EditKey::kKillToEnd; return true;  // Ctrl+K
    case 21: edit = EditKey::kKillToStart; return true;
    case 23: edit = EditKey::kKillWord; return true;  // Ctrl+U
    default: break;
  }
  if (key.character < 0x20 || key.character == 0x7F || key.character > 0xFFFF) return false;
  edit = EditKey::kCharacter;
  character = static_cast<char16_t>(key.character);
  return true;
}

PromptRead EditLine(std::u16string_view prompt, std::u16string& line) {
  LineEditor& editor = Editor();
  editor.Start();
  Shown shown;
  WriteOut(prompt);
  BeginLine(shown);
  for (;;) {
    TerminalKey key = ReadTerminalInput(-1);
    if (key.kind == TerminalKey::Kind::kEnd) return PromptRead::kEnded;
    EditKey edit;
    char16_t character;
    // Esc empties the line, as the system's console does.
    bool plain = key.kind == TerminalKey::Kind::kCharacter && !key.alt;
    if (plain && key.character == 12) {
      // Ctrl+L: the terminal cleared and the view drawn again.
      ClearAndRedrawScreen();
      continue;
    }
    if (plain && key.character == 27) {
      editor.Press(EditKey::kEnd);
      editor.Press(EditKey::kKillToStart);
    } else if (!EditKeyOf(key, edit, character)) {
      continue;
    } else {
      switch (editor.Press(edit, character)) {
        case EditResult::kEditing: break;
        case EditResult::kAccepted:
          PutCursorAt(shown, shown.length);
          win::WriteConsoleDirect(u"\r\n");
          line = editor.Text();
          return PromptRead::kShownLine;
        case EditResult::kDropped:
          PutCursorAt(shown, shown.length);
          win::WriteConsoleDirect(u"^C\r\n");
          return PromptRead::kDropped;
        case EditResult::kEnded: return PromptRead::kEnded;
        case EditResult::kListed: {
          PutCursorAt(shown, shown.length);
          std::u16string list = u"\r\n";
          for (const std::u16string& name : editor.Matches()) list += name + u"  ";
          list.resize(list.size() - 2);
          win::WriteConsoleDirect((list + u"\r\n").c_str());
          WriteOut(prompt);
          BeginLine(shown);
          break;
        }
      }
    }
    Draw(shown, editor.Text(), editor.Cursor());
  }
}

}  // namespace

void StartPromptEditing() { g_editing = sim::TheWorld().console.exists; }

PromptRead ReadPromptLine(std::u16string_view prompt, std::u16string& line) {
  if (!g_editing) {
    WriteOut(prompt);
    return ReadInputLine(line) ? PromptRead::kLine : PromptRead::kEnded;
  }
  PromptRead read = EditLine(prompt, line);
  // The command that runs next reads the terminal as it is used to.
  RestoreTerminal();
  return read;
}

}  // namespace host
