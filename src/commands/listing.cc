/*
 * Shows the console's colors in two ways, both through the module's console output handle in
 * PluginState. One prints the sixteen colors as text lines through the host's output. The other
 * paints the 256-attribute grid straight onto the console by switching the text attribute before
 * each piece, then puts back the attribute it found.
 */
#include "commands/listing.h"

#include "base/messages.h"
#include "base/module_state.h"
#include "color/color_value.h"
#include "platform/console.h"
#include "platform/host_api.h"
#include "platform/wide_format.h"

namespace {

// The normal attribute used when the screen buffer info cannot be read.
constexpr win::Word kFallbackAttribute = 0x07;

void SetAttribute(win::Word attribute) {
  win::SetConsoleTextAttribute(PluginState.ConsoleOutput, attribute);
}

}  // namespace

void PrintZirurozListing(const ZirurozColors& colors, ColorFormat format) {
  char16_t text[kMessageCapacity];
  for (unsigned i = 0; i < 16; ++i) {
    // `text` is reused for every line, and FormatColor overwrites it each round.
    FormatColor(colors[static_cast<int>(i)], text, format);
    NoteOutput(Printf(u"Color %-2u :  %s\r\n", i, text));
  }
}

int PrintTestPattern() {
  win::ConsoleInfo info{};
  win::Word normal = kFallbackAttribute;
  // Only the low byte, which holds the foreground and background colors, is kept as the attribute
  // to restore.
  if (win::GetConsoleScreenBufferInfo(PluginState.ConsoleOutput, &info))
    normal = info.wAttributes & 0xFF;

  win::WriteConsoleDirect(u"\n");
  for (unsigned background = 0; background < 16; ++background) {
    SetAttribute(normal);
    win::WriteConsoleDirect(u"     ");
    // background * 16 puts the background in the high nibble with foreground 0, which draws the
    // row's left frame. For example, background 3 gives 0x30.
    SetAttribute(static_cast<win::Word>(background * 16));
    win::WriteConsoleDirect(u"    ");
    for (unsigned foreground = 0; foreground < 16; ++foreground) {
      // For example, background 2 with foreground 10 gives 42, labelled " 2A ".
      unsigned attribute = background * 16 + foreground;
      char16_t label[8];
      BoundedFormat(label, 8, u" %02X ", attribute);
      SetAttribute(static_cast<win::Word>(attribute));
      win::WriteConsoleDirect(label);
    }
    // Still background b with foreground 15: the frame's right side.
    win::WriteConsoleDirect(u"    ");
    // Restored before the newline so the rest of the line is not painted in the row's colors.
    SetAttribute(normal);
    win::WriteConsoleDirect(u"\n");
  }
  win::WriteConsoleDirect(u"\n");
  return 0;
}
