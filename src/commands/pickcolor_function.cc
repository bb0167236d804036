/*
 * Parses the @PICKCOLOR argument text and opens the system color dialog. The initial color may be
 * a decimal triple, a $ index or a color value, and it may be followed by a format number and a
 * title. The console's sixteen colors are offered as custom colors, and the chosen color is
 * written back into the same buffer. PickColorHook titles, centres and raises the dialog. Every
 * parse error is reported where it is found and returns -1 before any dialog opens.
 */
#include "commands/pickcolor_function.h"

#include "base/messages.h"
#include "base/text.h"
#include "color/color_value.h"
#include "color/console_ziruroz.h"
#include "commands/dialog_windows.h"
#include "platform/console.h"
#include "platform/wide_format.h"
#include "platform/window.h"

namespace {

// The host's buffer for a variable function's text and result.
constexpr size_t kFunctionBufferCapacity = 8192;
// Any value from here on is no color: the dialog then opens on black.
constexpr win::ColorRef kNoInitialColor = 0x1000000;

// Stops at the first character that is not white space; the string's terminator ends the walk.
const char16_t* SkipBlanks(const char16_t* p) {
  while (IsWhiteSpace(*p)) ++p;
  return p;
}

// Error texts show the rest of the argument upper-cased where it stands.
int Fail(const char16_t* format, char16_t* rest) {
  // Upper-cases the caller's buffer in place, so the text stays changed after the error.
  UpperCaseInPlace(rest);
  ReportError(format, rest);
  return -1;
}

// One number of a decimal triple at `p`: 0 and the position behind it, or
// the error reported and -1.
int ReadComponent(char16_t*& p, const char16_t* badFormat, const char16_t* rangeFormat,
                  uint32_t& value) {
  const char16_t* end = nullptr;
  // ParseNumber leaves `end` behind the digits, and a nonzero return means no number could be
  // read.
  if (ParseNumber(p, &end, &value) != 0) return Fail(badFormat, p);
  if (value > 255) {
    ReportError(rangeFormat, value);
    return -1;
  }
  // Blanks after a number are skipped, so "12 , 34 , 56" is accepted as well as "12,34,56".
  p = const_cast<char16_t*>(SkipBlanks(end));
  return 0;
}

int ExpectSeparator(char16_t*& p) {
  if (!IsListSeparator(*p)) return Fail(u"Expected a comma: \"%s\"\r\n", p);
  p = const_cast<char16_t*>(SkipBlanks(p + 1));
  return 0;
}

}  // namespace

uintptr_t PLAT_STDCALL PickColorHook(win::Hwnd dialog, unsigned message, win::WParam wParam,
                                     win::LParam lParam) noexcept {
  (void)wParam;
  // Only the dialog's first message is handled; every other message falls through to the dialog's
  // own handling.
  if (message != win::kWmInitDialog) return 0;
  // At WM_INITDIALOG, lParam carries the request that was passed to ChooseColor. Its lCustData
  // holds the title pointer, or 0 when there is none.
  const auto* request = reinterpret_cast<const win::ChooseColorRecord*>(lParam);
  if (request != nullptr && request->lCustData != 0)
    win::SetWindowText(dialog, reinterpret_cast<const char16_t*>(request->lCustData));
  CenterOnParent(dialog);
  win::Hwnd owner = win::GetParent(dialog);
  // The foreground is forced only when the owner is hidden or minimized; over a visible owner, the
  // normal activation is left alone.
  if (!win::IsWindowVisible(owner) || win::IsIconic(owner)) ForceForeground(dialog);
  return 0;
}

int PLAT_STDCALL f_pickcolor(char16_t* buffer) noexcept {
  if (buffer == nullptr) return 1;
  // `initial` stays at kNoInitialColor unless a triple or a color value is given. `index` stays -1
  // unless $n is given.
  win::ColorRef initial = kNoInitialColor;
  int index = -1;
  uint32_t format = 0;  // a user's number; FormatColor reads any other as 0
  const char16_t* title = nullptr;

  char16_t* p = const_cast<char16_t*>(SkipBlanks(buffer));
  // An empty argument, or one that starts with a separator, leaves the initial color unset.
  bool atEnd = *p == 0;
  if (!atEnd && !IsListSeparator(*p)) {
    if (IsDecimalDigit(*p)) {
      uint32_t red = 0, green = 0, blue = 0;
      if (ReadComponent(p, u"Bad red value: \"%s\"\r\n", u"Red value must be 0 - 255: %u\r\n",
                        red) != 0 ||
          ExpectSeparator(p) != 0 ||
          ReadComponent(p, u"Bad green value: \"%s\"\r\n", u"Green value must be 0 - 255: %u\r\n",
                        green) != 0 ||
          ExpectSeparator(p) != 0 ||
          ReadComponent(p, u"Bad blue value: \"%s\"\r\n", u"Blue value must be 0 - 255: %u\r\n",
                        blue) != 0)
        return -1;
      // Red goes in the low byte. For example, 255,128,0 gives 0x0080FF.
      initial = red | green << 8 | blue << 16;
    } else if (*p == u'$') {
      const char16_t* end = nullptr;
      uint32_t number = 0;
      if (ParseNumber(p + 1, &end, &number) != 0) return Fail(u"Bad color index: \"%s\"\r\n", p);
      if (number > 15) {
        ReportError(u"Color index must be 0 - 15: %u\r\n", number);
        return -1;
      }
      index = static_cast<int>(number);
      p = const_cast<char16_t*>(SkipBlanks(end));
    } else {
      // The color text ends at the first separator, for the moment.
      char16_t* separator = const_cast<char16_t*>(FindListSeparator(p));
      // The color text is cut at the separator so that ParseColorValue sees only the color. The
      // separator is put back as a comma below.
      if (separator != nullptr) *separator = 0;
      uint32_t rgb = ParseColorValue(p);
      if (rgb == 0xFFFFFFFFu) return Fail(u"Bad color: \"%s\"\r\n", p);
      // The parsed value goes through SwapRedBlue before it becomes the dialog's initial color, as
      // the named colors of the ZIRUROZ command do.
      initial = SwapRedBlue(rgb);
      if (separator != nullptr) *separator = u',';
      p = separator != nullptr ? separator : p + std::char_traits<char16_t>::length(p);
    }
  }
  // The second field is an optional decimal format. Anything that does not start with a digit
  // leaves the format at 0 and is then checked as the next separator.
  if (*p != 0) {
    if (!IsListSeparator(*p)) return Fail(u"Expected a comma: \"%s\"\r\n", p);
    p = const_cast<char16_t*>(SkipBlanks(p + 1));
    if (IsDecimalDigit(*p)) {
      const char16_t* end = nullptr;
      if (ParseNumber(p, &end, &format) != 0) return Fail(u"Bad format value: \"%s\"\r\n", p);
      p = const_cast<char16_t*>(SkipBlanks(end));
    }
    // Everything behind the next separator, trimmed, is the title, commas included. An empty title
    // leaves the dialog's own title in place.
    if (*p != 0) {
      if (!IsListSeparator(*p)) return Fail(u"Expected a comma: \"%s\"\r\n", p);
      char16_t* rest = p + 1;
      TrimSpaces(rest);
      if (*rest != 0) title = rest;
    }
  }

  win::ConsoleInfoEx info;
  ZirurozColors custom = {};
  // If the console colors cannot be read, the custom colors stay all zero, and $n then opens the
  // dialog on 0.
  if (ReadConsoleZiruroz(&info)) custom = ColorsOf(info);
  win::ChooseColorRecord request{};
  request.lStructSize = sizeof request;
  request.hwndOwner = GetHostWindow();
  // A parsed color takes precedence over $n. With neither, rgbResult keeps the 0 of the
  // value-initialised request.
  if (initial < kNoInitialColor)
    request.rgbResult = initial;
  else if (index >= 0)
    request.rgbResult = custom[index];
  // The dialog may change the custom colors, but those changes go only into the local `custom` and
  // are dropped on return.
  request.lpCustColors = custom.entry;
  request.Flags = kColorDialogFlags;
  // `title` points into `buffer`, which stays unchanged until the dialog closes. The hook reads
  // the title at initialisation.
  request.lCustData = reinterpret_cast<win::LParam>(title);
  request.lpfnHook = PickColorHook;
  if (!win::ChooseColor(&request)) {
    // A cancel and a failure of the dialog both give "0" and return 0.
    BoundedFormat(buffer, kFunctionBufferCapacity, u"0");
    return 0;
  }
  char16_t text[32];
  FormatColor(request.rgbResult, text, static_cast<ColorFormat>(format));
  BoundedFormat(buffer, kFunctionBufferCapacity, u"%s", text);
  return 0;
}
