/*
 * Draws the editor's full screen and its status line straight into the console buffer, and writes
 * color changes to the console. DrawEditorScreen blanks the buffer, then prints a 16 by 16 grid,
 * one DrawGridRow per background, and two help lines. Each text goes out through Put, which
 * changes the console's current attribute. ShowStatus rewrites only the characters of row 0, so
 * the attributes already there stay. ApplyEditorZiruroz reads the console before it merges, which
 * lets ApplyEditorColor change one entry and leave the other fifteen as the console has them.
 */
#include "editor/editor_screen.h"

#include <algorithm>

#include "base/messages.h"
#include "base/module_state.h"
#include "base/paths.h"
#include "base/results.h"
#include "base/text.h"
#include "color/console_ziruroz.h"
#include "platform/console.h"
#include "platform/wide_format.h"

namespace {

constexpr int kStatusLimit = 78;  // the most a status text can show

// `text` at the cursor in `attribute`.
void Put(win::Word attribute, const char16_t* text) {
  win::SetConsoleTextAttribute(PluginState.ConsoleOutput, attribute);
  win::WriteConsoleDirect(text);
}

// For background 3 the row has the label "   3 : ", a blank swatch in 0x3F, the cells " 30 " to "
// 3F " each in its own attribute, a second swatch, and a newline in `display`.
void DrawGridRow(int background, win::Word display) {
  char16_t piece[16];
  BoundedFormat(piece, 16, u"   %X : ", static_cast<unsigned>(background));
  Put(display, piece);
  const win::Word swatch = static_cast<win::Word>(background * 16 + 15);
  Put(swatch, u"    ");
  for (int foreground = 0; foreground < 16; ++foreground) {
    const unsigned attribute = static_cast<unsigned>(background * 16 + foreground);
    BoundedFormat(piece, 16, u" %02X ", attribute);
    Put(static_cast<win::Word>(attribute), piece);
  }
  Put(swatch, u"    ");
  Put(display, u"\n");
}

}  // namespace

int DrawEditorScreen(const win::ConsoleInfoEx& record, win::Word attribute) {
  const win::Handle console = PluginState.ConsoleOutput;
  // Negative sizes count as 0. A 120 by 30 buffer gives 3600 cells, so rows outside the window are
  // blanked too.
  const win::Dword cells = static_cast<win::Dword>(std::max<int>(record.dwSize.X, 0)) *
                           static_cast<win::Dword>(std::max<int>(record.dwSize.Y, 0));
  win::Dword done = 0;
  // Characters are filled first: when this fails, 2 is returned before any attribute or text
  // changes.
  if (!win::FillConsoleOutputCharacter(console, u' ', cells, win::Coord{0, 0}, &done)) return 2;
  // Only the low byte, which holds the background and foreground nibbles, is used. For example,
  // 0x1F appears in the help line as background 1 and foreground F.
  const win::Word display = static_cast<win::Word>(attribute & 0xFF);
  win::FillConsoleOutputAttribute(console, display, cells, win::Coord{0, 0}, &done);
  win::SetConsoleCursorPosition(console, win::Coord{0, 0});
  win::SetConsoleTextAttribute(console, display);
  Put(display, u"\n\n");
  for (int background = 0; background < 16; ++background) DrawGridRow(background, display);
  char16_t line[kMessageCapacity];
  BoundedFormat(line, kMessageCapacity,
                u"\n     0 - F: Edit color    \u2191 \u2193 Background (%X)    \u2190 \u2192 "
                u"Foreground (%X)    ESC: Exit\n",
                static_cast<unsigned>(display >> 4), static_cast<unsigned>(display & 0x0F));
  Put(display, line);
  Put(display,
      u"     F5: Refresh    L: Load from file   S: Save to file    ^Z: Undo    ^Y: Redo\n");
  return 0;
}

void ShowStatus(const char16_t* text) {
  const win::Handle console = PluginState.ConsoleOutput;
  win::Dword done = 0;
  win::FillConsoleOutputCharacter(console, u' ', kStatusWidth, win::Coord{0, 0}, &done);
  if (text == nullptr) return;
  const int length = static_cast<int>(std::char_traits<char16_t>::length(text));
  // A text longer than the line keeps its end in column 78.
  const int skip = std::max(0, length - kStatusEnd);
  // A 10-character text gets skip 0 and column 69, so it fills columns 69 to 78. A 100-character
  // text skips its first 21 characters and fills columns 0 to 78.
  const int column = kStatusEnd - (length - skip);
  win::WriteConsoleOutputCharacter(console, text + skip, static_cast<win::Dword>(length - skip),
                                   win::Coord{static_cast<int16_t>(column), 0}, &done);
}

void ShowHistoryStatus(int32_t latest, int32_t current) {
  char16_t text[64];
  // With current 3 and latest 5 the text is "3 / 2".
  BoundedFormat(text, 64, u"%u / %u", static_cast<unsigned>(current),
                static_cast<unsigned>(latest - current));
  ShowStatus(text);
}

void ShowFileStatus(const char16_t* path, const char16_t* prefix) {
  if (path == nullptr || prefix == nullptr) return;
  char16_t name[kMessageCapacity];
  // "<defaults>", matched in any case, is shown as "defaults".
  if (EqualsIgnoreCase(path, u"<defaults>")) {
    BoundedFormat(name, kMessageCapacity, u"%s", u"defaults");
  } else {
    const char16_t* part = FileNamePart(path, name, kMessageCapacity);
    // Without a name part the whole path is shown.
    if (part == nullptr || part[0] == 0) BoundedFormat(name, kMessageCapacity, u"%s", path);
  }
  const int prefixLength = static_cast<int>(std::char_traits<char16_t>::length(prefix));
  // The prefix "File loaded:  " has 14 characters and leaves room 64, so a longer name is cut to
  // 64 and the text stays within 78 columns.
  const int room = std::max(0, kStatusLimit - prefixLength);
  if (static_cast<int>(std::char_traits<char16_t>::length(name)) > room) name[room] = 0;
  char16_t text[kMessageCapacity];
  BoundedFormat(text, kMessageCapacity, u"%s%s", prefix, name);
  ShowStatus(text);
}

int ContrastForeground(const ZirurozColors& colors, int background) {
  int luminance[16];
  for (int i = 0; i < 16; ++i) {
    const uint32_t c = colors[i];
    // The weights 299, 587 and 114 go to the low, middle and high bytes, and the sum is divided by
    // 255. Luminance therefore runs from 0 to 1000, and white gives 1000.
    luminance[i] = static_cast<int>(
        ((c & 0xFF) * 299 + ((c >> 8) & 0xFF) * 587 + ((c >> 16) & 0xFF) * 114) / 255);
  }
  // Ties keep the lowest index, because only a strictly lower or higher value replaces it.
  int darkest = 0, brightest = 0;
  for (int i = 1; i < 16; ++i) {
    if (luminance[i] < luminance[darkest]) darkest = i;
    if (luminance[i] > luminance[brightest]) brightest = i;
  }
  const int background4 = background & 0x0F;
  // A background at 500 or above counts as bright.
  int chosen = luminance[background4] >= 500 ? darkest : brightest;
  // Flipping bit 3 switches between a color and its bright partner. When all sixteen colors are
  // equal, darkest and brightest are both 0, so background 0 gets 8.
  if (chosen == background4) chosen ^= 8;
  return chosen;
}

int ApplyEditorZiruroz(const ZirurozColors& colors, win::ConsoleInfoEx& record) {
  win::ConsoleInfoEx fresh;
  if (!ReadConsoleZiruroz(&fresh)) return 1;
  record = fresh;
  MergeColors(fresh, colors);
  // The editor goes on whether or not the console took the colors, but the
  // record takes only what the console holds: the history and a save must
  // never hold colors that were not shown.
  if (WriteConsoleZiruroz(&fresh)) record = fresh;
  // The console is repainted whether or not the write succeeded.
  RefreshConsole();
  return 0;
}

int ApplyEditorColor(int index, win::ColorRef color, win::ConsoleInfoEx& record) {
  if (index < 0 || index > 15) return 1;
  // Every other entry is absent, so the console keeps its own colors for them.
  ZirurozColors one = AbsentColors();
  one[index] = color;
  return ApplyEditorZiruroz(one, record);
}
