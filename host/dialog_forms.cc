// The dialogs put to the person at the terminal: each form is drawn over the
// console view, where the dialog's window lies over the console window, and
// from the dialog's own state (its title, controls, color or name), which
// the keys change; so what the terminal shows is what the world holds.
#include "host/dialog_forms.h"

#include <fnmatch.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "host/dialog_user.h"
#include "host/file_names.h"
#include "host/printable.h"
#include "host/screen.h"
#include "host/terminal/keys.h"
#include "platform/sim/world.h"
#include "platform/utf.h"
#include "platform/window.h"

namespace host {

namespace {

constexpr int kIdYes = 6;
constexpr int kIdNo = 7;

// The keys the forms know.
enum Key {
  kNone = 0,
  kEnter = 0x110000,
  kEscape,
  kTab,
  kBackTab,
  kBackspace,
  kUp,
  kDown,
  kLeft,
  kRight,
  kPageUp,
  kPageDown,
  kF2,
  kEnd,  // input ended
};

// One key from the shell's one key reader, in the forms' terms; the
// interrupt key cancels a form as Esc does.
int ReadKey() {
  for (;;) {
    TerminalKey key = ReadTerminalInput(-1);
    switch (key.kind) {
      case TerminalKey::Kind::kNone: continue;
      case TerminalKey::Kind::kEnd: return kEnd;
      case TerminalKey::Kind::kInterrupt:
      case TerminalKey::Kind::kQuit: return kEscape;
      case TerminalKey::Kind::kExtended:
        switch (key.lead << 8 | key.code) {
          case 0xE048: return kUp;
          case 0xE050: return kDown;
          case 0xE04D: return kRight;
          case 0xE04B: return kLeft;
          case 0xE049: return kPageUp;
          case 0xE051: return kPageDown;
          case 0x003C: return kF2;
          case 0x000F: return kBackTab;
          default: return kNone;
        }
      case TerminalKey::Kind::kCharacter: break;
    }
    char32_t c = key.character;
    if (key.alt) return kNone;
    if (c == '\r' || c == '\n') return kEnter;
    if (c == '\t') return kTab;
    if (c == 0x08 || c == 0x7F) return kBackspace;
    if (c == 0x1B) return kEscape;
    // Other controls are no keys of a form; characters beyond the first
    // plane are not typed into its fields.
    if (c < 0x20 || (c >= 0x7F && c < 0xA0) || c > 0xFFFF) return kNone;
    return static_cast<int>(c);
  }
}

// Colors of the forms.
constexpr uint32_t kFace = 0xF0F0F0;
constexpr uint32_t kInk = 0x1E1E1E;
constexpr uint32_t kTitle = 0x0063B1;
constexpr uint32_t kField = 0xFFFFFF;
constexpr uint32_t kFocus = 0xCCE4F7;

std::string Sgr(uint32_t foreground, uint32_t background) {
  auto rgb = [](uint32_t value) {
    return std::to_string(value >> 16 & 0xFF) + ";" + std::to_string(value >> 8 & 0xFF) + ";" +
           std::to_string(value & 0xFF);
  };
  return "\x1b[0;38;2;" + rgb(foreground) + ";48;2;" + rgb(background) + "m";
}

uint32_t Rgb(win::ColorRef color) {
  return (color & 0xFF) << 16 | (color & 0xFF00) | (color >> 16 & 0xFF);
}

// A form: a box of `width` x `height` cells, drawn line by line.
class Form {
 public:
  Form(uint64_t dialog, int width, int height) : width_(width), height_(height) { Place(dialog); }

  // Text at a row and column inside the box, cut at its edge.
  void Text(int row, int column, const std::u16string& text, uint32_t ink = kInk,
            uint32_t paper = kFace) {
    if (row < 0 || row >= height_ || column >= width_) return;
    std::u16string cut = text.substr(0, static_cast<size_t>(std::max(0, width_ - column)));
    out_ += MoveTo(row, column) + Sgr(ink, paper) + utf::ToUtf8(Printable(cut));
  }
  // A control's text: "&" marks the next letter as its mnemonic, which is
  // underlined instead; "&&" is one "&".
  void Label(int row, int column, const std::u16string& text, uint32_t ink = kInk,
             uint32_t paper = kFace) {
    std::u16string shown;
    size_t mnemonic = std::u16string::npos;
    for (size_t i = 0; i < text.size(); ++i) {
      if (text[i] == u'&' && i + 1 < text.size()) {
        ++i;
        if (text[i] != u'&' && mnemonic == std::u16string::npos) mnemonic = shown.size();
      }
      shown += text[i];
    }
    Text(row, column, shown, ink, paper);
    if (mnemonic == std::u16string::npos || row < 0 || row >= height_) return;
    int at = column + static_cast<int>(mnemonic);
    if (at >= width_) return;
    out_ += MoveTo(row, at) + Sgr(ink, paper) + "\x1b[4m" +
            utf::ToUtf8(Printable(shown.substr(mnemonic, 1))) + "\x1b[24m";
  }
  void Fill(int row, int column, int count, uint32_t paper) {
    Text(row, column, std::u16string(static_cast<size_t>(std::max(0, count)), u' '), kInk, paper);
  }
  // The frame, with the title in its bar.
  void Frame(const std::u16string& title) {
    for (int row = 0; row < height_; ++row) Fill(row, 0, width_, kFace);
    Fill(0, 0, width_, kTitle);
    Text(0, 1, title, 0xFFFFFF, kTitle);
  }
  void Cursor(int row, int column) { cursor_ = MoveTo(row, column) + "\x1b[?25h"; }
  void Show() {
    std::string bytes = "\x1b[?25l" + out_ + cursor_;
    std::fwrite(bytes.data(), 1, bytes.size(), stdout);
    std::fflush(stdout);
    out_.clear();
    cursor_.clear();
  }
  int width() const { return width_; }
  int height() const { return height_; }

 private:
  // Where the dialog's window lies over the console window, in cells.
  void Place(uint64_t dialog) {
    int rows = 25, columns = 80;
    DrawnViewSize(rows, columns);
    width_ = std::min(width_, columns);
    height_ = std::min(height_, rows);
    sim::World& world = sim::TheWorld();
    const sim::Window& console = world.windows[world.consoleWindow];
    const sim::Window& window = world.windows[dialog];
    int pixelsWide = std::max(1, console.rect.right - console.rect.left);
    int pixelsHigh = std::max(1, console.rect.bottom - console.rect.top);
    int middleX = (window.rect.left + window.rect.right) / 2 - console.rect.left;
    int middleY = (window.rect.top + window.rect.bottom) / 2 - console.rect.top;
    left_ = std::clamp(middleX * columns / pixelsWide - width_ / 2, 0, columns - width_);
    top_ = std::clamp(middleY * rows / pixelsHigh - height_ / 2, 0, rows - height_);
  }
  std::string MoveTo(int row, int column) const {
    return "\x1b[" + std::to_string(top_ + row + 1) + ";" + std::to_string(left_ + column + 1) +
           "H";
  }

  int width_;
  int height_;
  int left_ = 0;
  int top_ = 0;
  std::string out_;
  std::string cursor_;
};

// An edit line: the text and the cursor at its end.
void EditText(std::u16string& text, int key, size_t limit) {
  if (key == kBackspace) {
    if (!text.empty()) text.pop_back();
  } else if (key > 0 && key < 0x110000 && text.size() < limit) {
    text += static_cast<char16_t>(key);
  }
}

std::u16string Field(const std::u16string& text, int width) {
  // The end of a long text stays in sight.
  std::u16string shown =
      text.size() < static_cast<size_t>(width) ? text : text.substr(text.size() - width + 1);
  return shown + std::u16string(static_cast<size_t>(width) - shown.size(), u' ');
}

std::u16string Decimal(unsigned value) { return utf::FromUtf8(std::to_string(value)); }

std::u16string HexText(win::ColorRef color) {
  char text[8];
  std::snprintf(text, sizeof text, "#%06x", Rgb(color));
  return utf::FromUtf8(text);
}

// A color typed into the color form: what an answer takes, and "$n" for
// custom color n (the console's colors, as @PICKCOLOR gives them).
bool ReadTypedColor(const std::u16string& typed, const win::ColorRef (&custom)[16],
                    win::ColorRef& color) {
  std::string text = utf::ToUtf8(typed);
  size_t first = text.find_first_not_of(" \t");
  if (first != std::string::npos && text[first] == '$') {
    size_t end = text.find_last_not_of(" \t") + 1;
    std::string digits = text.substr(first + 1, end - first - 1);
    if (digits.empty() || digits.size() > 2 ||
        digits.find_first_not_of("0123456789") != std::string::npos)
      return false;
    int index = std::stoi(digits);
    if (index > 15) return false;
    color = custom[index];
    return true;
  }
  uint32_t parsed = 0;
  if (!ReadColorAnswer(text, parsed)) return false;
  color = parsed;
  return true;
}

// The color dialog: the color as a large swatch, a field to type it, its
// red, green and blue, and the sixteen custom colors. The field always
// names the color shown; a text that names no color is said so and keeps
// the dialog open.
int ColorForm(uint64_t handle) {
  enum Focus { kTyped, kRed, kGreen, kBlue, kCustom, kFocusCount };
  sim::Window& dialog = sim::TheWorld().windows[handle];
  std::u16string typed = HexText(dialog.dialog.color);
  // The field's text stands selected, as in the system's dialog, until
  // something is typed: typing replaces it.
  bool selected = true;
  std::u16string note;
  int focus = kTyped;
  int custom = 0;
  Form form(handle, 58, 15);
  for (;;) {
    win::ColorRef& color = dialog.dialog.color;
    unsigned parts[3] = {color & 0xFF, color >> 8 & 0xFF, color >> 16 & 0xFF};
    form.Frame(dialog.title);
    for (int row = 2; row <= 6; ++row) form.Fill(row, 2, 14, Rgb(color));
    form.Text(2, 18, u"Color:", kInk);
    form.Text(2, 25, Field(typed, 22), kInk, focus == kTyped ? kFocus : kField);
    const char16_t* names[3] = {u"Red:", u"Green:", u"Blue:"};
    for (int i = 0; i < 3; ++i) {
      form.Text(3 + i, 18, names[i]);
      form.Text(3 + i, 25, u" " + Decimal(parts[i]) + u" ", kInk,
                focus == kRed + i ? kFocus : kField);
    }
    form.Text(6, 18, HexText(color));
    form.Text(7, 18, note, 0xC50F1F);
    form.Text(8, 2, u"Custom colors:", focus == kCustom ? kTitle : kInk);
    for (int i = 0; i < 16; ++i) {
      int row = 9 + i / 8, column = 2 + (i % 8) * 7;
      std::u16string number = Decimal(static_cast<unsigned>(i));
      bool chosen = focus == kCustom && i == custom;
      form.Text(row, column, (chosen ? u">" : u" ") + number, chosen ? kTitle : kInk);
      form.Fill(row, column + 1 + static_cast<int>(number.size()), 3, Rgb(dialog.dialog.custom[i]));
    }
    form.Text(12, 2, u"Type a W3C name, #rgb, #rrggbb, r,g,b or $n. Tab: next part;");
    form.Text(13, 2, u"Left/Right: change it. Enter: OK. Esc: Cancel.");
    if (focus == kTyped) form.Cursor(2, 25 + static_cast<int>(std::min<size_t>(typed.size(), 21)));
    form.Show();
    int key = ReadKey();
    if (key == kEnter) {
      if (ReadTypedColor(typed, dialog.dialog.custom, color)) return win::kIdOk;
      note = u"Not a color: \"" + typed + u"\"";
      focus = kTyped;
      continue;
    }
    if (key == kEscape || key == kEnd) return win::kIdCancel;
    bool changed = false;
    if (key == kTab || key == kDown) {
      focus = (focus + 1) % kFocusCount;
    } else if (key == kBackTab || key == kUp) {
      focus = (focus + kFocusCount - 1) % kFocusCount;
    } else if (focus == kTyped) {
      if (selected && (key == kBackspace || (key > 0 && key < kEnter))) typed.clear();
      selected = false;
      EditText(typed, key, 40);
      ReadTypedColor(typed, dialog.dialog.custom, color);
      note.clear();
    } else if (focus == kCustom && (key == kLeft || key == kRight)) {
      custom = (custom + (key == kLeft ? 15 : 1)) % 16;
      color = dialog.dialog.custom[custom];
      changed = true;
    } else if (focus >= kRed && focus <= kBlue) {
      int step = key == kLeft       ? -1
                 : key == kRight    ? 1
                 : key == kPageDown ? -16
                 : key == kPageUp   ? 16
                                    : 0;
      int shift = (focus - kRed) * 8;
      int part = std::clamp(static_cast<int>(color >> shift & 0xFF) + step, 0, 255);
      color = (color & ~(0xFFu << shift)) | static_cast<uint32_t>(part) << shift;
      changed = step != 0;
    }
    if (changed) {
      typed = HexText(color);
      selected = true;
      note.clear();
    }
  }
}

// A message box: its text and its buttons.
int MessageForm(uint64_t handle) {
  sim::Window& dialog = sim::TheWorld().windows[handle];
  std::vector<std::u16string> lines;
  std::u16string text = dialog.dialog.text;
  for (size_t start = 0;;) {
    size_t end = text.find(u'\n', start);
    std::u16string line = text.substr(start, end - start);
    if (!line.empty() && line.back() == u'\r') line.pop_back();
    lines.push_back(line);
    if (end == std::u16string::npos) break;
    start = end + 1;
  }
  while (!lines.empty() && lines.back().empty()) lines.pop_back();
  size_t widest = dialog.title.size() + 4;
  for (const std::u16string& line : lines) widest = std::max(widest, line.size() + 4);
  bool yesNo = dialog.dialog.buttons == 4;
  Form form(handle, static_cast<int>(std::max<size_t>(widest, 24)),
            static_cast<int>(lines.size()) + 5);
  bool yes = true;
  for (;;) {
    form.Frame(dialog.title);
    // A text taller than the view is cut; the buttons always show.
    int shown = std::min(static_cast<int>(lines.size()), form.height() - 5);
    for (int i = 0; i < shown; ++i) form.Text(2 + i, 2, lines[static_cast<size_t>(i)]);
    int row = shown + 3;
    if (yesNo) {
      form.Text(row, 2, u"[ Yes ]", kInk, yes ? kFocus : kFace);
      form.Text(row, 10, u"[ No ]", kInk, yes ? kFace : kFocus);
    } else {
      form.Text(row, 2, u"[ OK ]", kInk, kFocus);
    }
    form.Show();
    int key = ReadKey();
    if (!yesNo) {
      if (key == kEnter || key == kEscape || key == kEnd || key == u' ') return win::kIdOk;
      continue;
    }
    if (key == kLeft || key == kRight || key == kTab) yes = !yes;
    if (key == u'y' || key == u'Y') return kIdYes;
    if (key == u'n' || key == u'N' || key == kEscape || key == kEnd) return kIdNo;
    if (key == kEnter || key == u' ') return yes ? kIdYes : kIdNo;
  }
}

// The patterns of a filter ("*.ziruroz;*.txt") and whether `name` matches one.
bool Matches(const std::u16string& patterns, const std::string& name) {
  std::string list = utf::ToUtf8(patterns);
  for (size_t start = 0;;) {
    size_t end = list.find(';', start);
    std::string pattern = list.substr(start, end - start);
    if (!pattern.empty() && fnmatch(pattern.c_str(), name.c_str(), FNM_CASEFOLD) == 0) return true;
    if (end == std::string::npos) return false;
    start = end + 1;
  }
}

// The entries of `directory` the form lists: its directories (".." among
// them) first, then the files that match `patterns` and do not begin with
// "."; each part sorted by name.
std::vector<DirectoryEntry> Listing(const std::string& directory, const std::u16string& patterns) {
  std::vector<DirectoryEntry> entries = ListDirectory(directory);
  std::erase_if(entries, [&](const DirectoryEntry& entry) {
    return !entry.directory && (!Matches(patterns, entry.name) || entry.name[0] == '.');
  });
  std::sort(entries.begin(), entries.end(), [](const DirectoryEntry& a, const DirectoryEntry& b) {
    return a.directory != b.directory ? a.directory : a.name < b.name;
  });
  return entries;
}

// The open and save dialogs: the name field with Tab completion, the filter
// (F2 switches it), and the directory's files that the filter shows.
int FileForm(uint64_t handle) {
  sim::Window& dialog = sim::TheWorld().windows[handle];
  sim::CommonDialog& state = dialog.dialog;
  std::u16string typed = state.path;
  int selected = -1;
  int first = 0;
  std::u16string note;
  constexpr int kListRows = 10;
  Form form(handle, 72, 19);
  int fieldWidth = form.width() - 10;
  for (;;) {
    const auto [directory, rest] = SplitTypedName(utf::ToUtf8(typed));
    std::u16string patterns = u"*";
    std::u16string filterText = u"(none)";
    if (!state.filters.empty()) {
      state.filterIndex =
          std::clamp<unsigned>(state.filterIndex, 1, static_cast<unsigned>(state.filters.size()));
      const auto& filter = state.filters[state.filterIndex - 1];
      patterns = filter.second;
      filterText = filter.first + u" (" + filter.second + u")";
    }
    std::vector<DirectoryEntry> entries = Listing(directory, patterns);
    form.Frame(dialog.title);
    form.Text(2, 2, u"Name:");
    form.Text(2, 8, Field(typed, fieldWidth), kInk, selected < 0 ? kFocus : kField);
    form.Text(3, 2, u"Filter: " + filterText + u"   F2: next filter");
    form.Text(5, 2, utf::FromUtf8(directory.empty() ? "(the current directory)" : directory));
    if (selected >= static_cast<int>(entries.size()))
      selected = static_cast<int>(entries.size()) - 1;
    if (selected >= 0 && selected < first) first = selected;
    if (selected >= first + kListRows) first = selected - kListRows + 1;
    for (int i = 0; i < kListRows && first + i < static_cast<int>(entries.size()); ++i) {
      const DirectoryEntry& entry = entries[static_cast<size_t>(first + i)];
      std::u16string shown = utf::FromUtf8(entry.name + (entry.directory ? "/" : ""));
      form.Text(6 + i, 4, shown, kInk, first + i == selected ? kFocus : kFace);
    }
    form.Text(16, 2, note, 0xC50F1F);
    form.Text(17, 2, u"Tab: complete. Up/Down: choose. Enter: OK. Esc: Cancel.");
    if (selected < 0)
      form.Cursor(2, 8 + static_cast<int>(std::min<size_t>(typed.size(), fieldWidth - 1)));
    form.Show();
    note.clear();
    int key = ReadKey();
    if (key == kEscape || key == kEnd) return win::kIdCancel;
    if (key == kF2 && !state.filters.empty()) {
      state.filterIndex = state.filterIndex % static_cast<unsigned>(state.filters.size()) + 1;
    } else if (key == kDown) {
      if (selected + 1 < static_cast<int>(entries.size())) ++selected;
    } else if (key == kUp) {
      if (selected >= 0) --selected;
    } else if (key == kEnter && selected >= 0) {
      const DirectoryEntry& entry = entries[static_cast<size_t>(selected)];
      typed = utf::FromUtf8(directory + entry.name + (entry.directory ? "/" : ""));
      if (!entry.directory) {
        selected = -1;
        continue;
      }
      selected = -1;
      first = 0;
    } else if (key == kEnter) {
      if (typed.empty() || typed.back() == u'/') continue;
      struct stat info {};
      bool exists = stat(utf::ToUtf8(typed).c_str(), &info) == 0;
      if ((state.flags & win::kOfnFileMustExist) != 0 && !exists) {
        note = u"There is no such file.";
        continue;
      }
      state.path = typed;
      return win::kIdOk;
    } else if (key == kTab) {
      // Completes the name as far as every match agrees.
      std::string common;
      bool any = false;
      for (const DirectoryEntry& entry : Listing(directory, u"*")) {
        if (entry.name.rfind(rest, 0) != 0 || entry.name == "..") continue;
        std::string full = entry.name + (entry.directory ? "/" : "");
        if (!any) {
          common = full;
          any = true;
        } else {
          KeepSharedBeginning(common, full);
        }
      }
      if (any) typed = utf::FromUtf8(directory + common);
    } else {
      selected = -1;
      EditText(typed, key, 32767);
    }
  }
}

// A dialog of the module's resources, laid out as its template says: the
// group boxes' texts over their edit fields, the radio buttons, the push
// buttons. Tab and the arrows move between them.
int ResourceForm(uint64_t handle) {
  std::vector<uint64_t> controls;
  for (const auto& [child, window] : sim::TheWorld().windows)
    if (window.parent == handle && window.controlId != 0) controls.push_back(child);
  std::vector<uint64_t> stops;  // the controls one can move to
  for (uint64_t child : controls) {
    const sim::Window& window = sim::TheWorld().windows[child];
    bool groupBox = (window.style & 0xF) == 7 && window.className == u"Button";
    if (!groupBox) stops.push_back(child);
  }
  if (stops.empty()) return win::kIdCancel;
  // Dialog units to cells: four across make a character; eight down make a
  // line, or fewer when the console view is not that high.
  int width = 0, bottom = 1;
  for (uint64_t child : controls) {
    const sim::Window& window = sim::TheWorld().windows[child];
    width = std::max(width, window.unitRect.right / 4 + 2);
    bottom = std::max(bottom, window.unitRect.bottom);
  }
  int viewRows = 25, viewColumns = 80;
  DrawnViewSize(viewRows, viewColumns);
  int lines = std::max(4, std::min(bottom / 8, viewRows - 4));
  auto rowOf = [&](int units) { return 1 + (units * lines + bottom / 2) / bottom; };
  int height = lines + 1;
  Form form(handle, width + 2, height + 3);
  size_t focus = 0;
  for (;;) {
    const sim::Window& dialog = sim::TheWorld().windows[handle];
    form.Frame(dialog.title);
    int cursorRow = -1, cursorColumn = 0;
    for (uint64_t child : controls) {
      const sim::Window& window = sim::TheWorld().windows[child];
      // Group boxes show their text at their top, the others at their middle.
      int middle = (window.unitRect.top + window.unitRect.bottom) / 2;
      int row = rowOf(window.unitRect.top), line = rowOf(middle);
      int column = 1 + window.unitRect.left / 4;
      int cells = (window.unitRect.right - window.unitRect.left) / 4;
      bool focused = stops[focus] == child;
      unsigned kind = window.style & 0xF;
      if (window.className == u"Edit") {
        form.Text(line, column, Field(window.title, cells), kInk, focused ? kFocus : kField);
        if (focused) {
          cursorRow = line;
          cursorColumn =
              column + static_cast<int>(std::min<size_t>(window.title.size(), cells - 1));
        }
      } else if (kind == 7) {
        form.Label(row, column, window.title);
      } else if (kind == 9 || kind == 4) {
        form.Label(line, column, (window.checked ? u"(*) " : u"( ) ") + window.title, kInk,
                   focused ? kFocus : kFace);
      } else {
        form.Label(line, column, u"[ " + window.title + u" ]", kInk, focused ? kFocus : kFace);
      }
    }
    form.Text(height + 1, 1, u"Tab: next. Space: choose. Enter: OK. Esc: Cancel.");
    if (cursorRow >= 0) form.Cursor(cursorRow, cursorColumn);
    form.Show();
    int key = ReadKey();
    sim::Window& current = sim::TheWorld().windows[stops[focus]];
    unsigned kind = current.style & 0xF;
    if (key == kEscape || key == kEnd) return win::kIdCancel;
    if (key == kTab || key == kDown) {
      focus = (focus + 1) % stops.size();
    } else if (key == kBackTab || key == kUp) {
      focus = (focus + stops.size() - 1) % stops.size();
    } else if (key == kEnter) {
      // Enter presses the focused push button, else the default one (OK).
      bool pushButton = current.className == u"Button" && (kind == 0 || kind == 1);
      return pushButton ? current.controlId : win::kIdOk;
    } else if (current.className == u"Edit") {
      std::u16string text = current.title;
      EditText(text, key, static_cast<size_t>(current.limit));
      current.title = text;
    } else if (key == u' ' && (kind == 9 || kind == 4)) {
      // An automatic radio button clears the others of its group.
      for (uint64_t child : controls) {
        sim::Window& other = sim::TheWorld().windows[child];
        if ((other.style & 0xF) == kind && other.className == u"Button") other.checked = false;
      }
      current.checked = true;
    } else if (key == u' ' && current.className == u"Button") {
      return current.controlId;
    }
  }
}

int RunForm(uint64_t handle) {
  sim::World& world = sim::TheWorld();
  auto found = world.windows.find(handle);
  if (found == world.windows.end()) return win::kIdCancel;
  std::string kind = found->second.dialog.kind;
  // What the console holds shows behind the form.
  sim::Waiting();
  // The form reads raw keys; the terminal is left as it was found.
  bool wasRaw = TerminalIsRaw();
  int button;
  if (kind == "color")
    button = ColorForm(handle);
  else if (kind == "open" || kind == "save")
    button = FileForm(handle);
  else if (kind == "message")
    button = MessageForm(handle);
  else
    button = ResourceForm(handle);
  if (!wasRaw) RestoreTerminal();
  std::fputs("\x1b[?25h", stdout);
  RedrawScreen();
  sim::LogUi(kind + " form closed with " + std::to_string(button));
  return button;
}

}  // namespace

void StartDialogForms() { SetInteractiveUser(RunForm); }

}  // namespace host
