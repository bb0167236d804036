// The module's dialog templates as a table, made from the same description
// as the resource script; the simulated world builds its dialogs from it.
#include "platform/dialogs.h"

#include "resources/file_info_dialog.inc"

namespace {

#define FILE_INFO_CONTROL(className, text, id, style, x, y, width, height) \
  {u##className, u##text, id, style, x, y, width, height},

constexpr win::DialogItem kFileInfoItems[] = {FILE_INFO_CONTROLS};

#undef FILE_INFO_CONTROL

constexpr win::DialogTemplate kFileInfoDialog = {
    FILE_INFO_DIALOG_ID,
    FILE_INFO_DIALOG_STYLE,
    u"" FILE_INFO_DIALOG_CAPTION,
    u"" FILE_INFO_DIALOG_FONT,
    FILE_INFO_DIALOG_POINTS,
    0,
    0,
    FILE_INFO_DIALOG_WIDTH,
    FILE_INFO_DIALOG_HEIGHT,
    kFileInfoItems,
    static_cast<int>(sizeof kFileInfoItems / sizeof kFileInfoItems[0])};

}  // namespace

namespace win {

const DialogTemplate* const kModuleDialogs[] = {&kFileInfoDialog};
const int kModuleDialogCount = 1;

}  // namespace win
