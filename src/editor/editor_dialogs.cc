/*
 * Serves the palette editor's dialogs: the color dialog for one console color, the file dialogs
 * that load or save a ziruroz file, and the file-information dialog. The two file dialogs share
 * FileRequest and the module-wide g_fileName. The color dialog reuses the PICKCOLOR hook and
 * flags. Each of these dialogs is owned by GetHostWindow().
 */
#include "editor/editor_dialogs.h"

#include "base/messages.h"
#include "base/module_state.h"
#include "base/results.h"
#include "base/text.h"
#include "color/color_value.h"
#include "color/console_ziruroz.h"
#include "commands/pickcolor_function.h"
#include "editor/editor_screen.h"
#include "files/ziruroz_loader.h"
#include "files/ziruroz_writer.h"
#include "platform/dialogs.h"
#include "platform/host_api.h"
#include "platform/wide_format.h"
#include "platform/window.h"

namespace {

constexpr const char16_t* kBoxTitle = u"Tinctor";

// The request of both file dialogs: the shared filter list, the first pair
// chosen, an empty name, no initial directory and no default extension.
win::OpenFileRecord FileRequest(char16_t* name, const char16_t* title, win::Dword flags) {
  win::OpenFileRecord request{};
  request.lStructSize = sizeof request;
  request.hwndOwner = GetHostWindow();
  request.lpstrFilter = kZirurozFileFilter;
  request.nFilterIndex = 1;
  request.lpstrFile = name;
  request.nMaxFile = kPathCapacity;
  request.lpstrTitle = title;
  request.Flags = flags;
  // The name is cleared so the dialog opens empty; the previous name in the shared buffer is lost.
  name[0] = 0;
  return request;
}

// The module's file names are far too large for the host's stack.
char16_t g_fileName[kPathCapacity];

}  // namespace

win::ColorRef EditColor(const win::ConsoleInfoEx& record, int index) {
  // An index outside 0 to 15 returns AbsentColor without opening a dialog, the same value a cancel
  // gives.
  if (index < 0 || index > 15) return AbsentColor;
  // The console's sixteen colors are offered as custom colors. Edits the user makes to them are
  // dropped along with the local copy.
  ZirurozColors custom = ColorsOf(record);
  char16_t title[kMessageCapacity];
  // `title` lives in this frame, which lasts while the modal ChooseColor runs. The hook sets it as
  // the dialog's title.
  BoundedFormat(title, kMessageCapacity, u"Edit color #%u - %s", static_cast<unsigned>(index),
                ConsoleColorNames[index]);
  win::ChooseColorRecord request{};
  request.lStructSize = sizeof request;
  request.hwndOwner = GetHostWindow();
  request.rgbResult = record.ColorTable[index];
  request.lpCustColors = custom.entry;
  request.Flags = kColorDialogFlags;
  request.lCustData = reinterpret_cast<win::LParam>(title);
  request.lpfnHook = PickColorHook;
  return win::ChooseColor(&request) ? request.rgbResult : AbsentColor;
}

bool LoadFromDialog(win::ConsoleInfoEx* record) {
  if (record == nullptr) return false;
  win::OpenFileRecord request =
      FileRequest(g_fileName, u"Load Ziruroz File:", win::kOfnFileMustExist | win::kOfnNoChangeDir);
  // A cancel or an empty name leaves the record untouched.
  if (!win::GetOpenFileName(&request) || g_fileName[0] == 0) return false;
  ZirurozColors colors;
  char16_t reason[kMessageCapacity];
  // The loader's messages are switched off, and its reason is shown in the message box instead.
  if (LoadZiruroz(g_fileName, &colors,
                  ZirurozFlags::kNoErrorMessages | ZirurozFlags::kNoSuccessMessage, reason) != 0) {
    // The loader's own words say more than the system's text for its 1.
    FmtMsgBox(win::kMbOk, kBoxTitle, u"Error loading file:\n%s\n", reason);
    return false;
  }
  ApplyEditorZiruroz(colors, *record);
  ShowFileStatus(g_fileName, u"File loaded:  ");
  return true;
}

int32_t SaveFromDialog(FileInfoRecord* info, const win::ConsoleInfoEx& record) {
  if (info == nullptr) return -1;
  win::OpenFileRecord request = FileRequest(g_fileName, u"Save Ziruroz File:",
                                            win::kOfnOverwritePrompt | win::kOfnNoChangeDir);
  // A cancel counts as 0, the same as success, so the caller shows no error.
  if (!win::GetSaveFileName(&request) || g_fileName[0] == 0) return 0;
  // The extension decides the format, whatever filter was chosen; none is added.
  const ZirurozFormat format = FormatFromExtension(g_fileName);
  info->Attributes = static_cast<uint16_t>(record.wAttributes & 0xFF);
  const ZirurozColors colors = ColorsOf(record);
  const ZirurozInfo written = FileInfoAsZirurozInfo(*info);
  // kOverwrite is passed because the dialog has already asked before replacing a file.
  const int32_t result = SaveZiruroz(
      format, &colors, g_fileName,
      ZirurozFlags::kNoErrorMessages | ZirurozFlags::kNoSuccessMessage | ZirurozFlags::kOverwrite,
      &written);
  if (result == 0) {
    ShowFileStatus(g_fileName, u"File saved:  ");
    return 0;
  }
  char16_t text[kMessageCapacity];
  // A nonzero result is turned into text for the box, and it is still returned to the caller.
  FormatSystemError(text, result);
  FmtMsgBox(win::kMbOk, kBoxTitle, u"Error saving file:\n%s\n", text);
  return result;
}

int AskFileInfo(FileInfoRecord* info) {
  if (info == nullptr) return -1;
  // SfiNever never asks. SfiIfAllEmpty asks only when Name, Author, URL and License are all empty.
  // Any other mode always asks.
  if (info->mode == SfiNever) return 0;
  if (info->mode == SfiIfAllEmpty &&
      (info->Name[0] != 0 || info->Author[0] != 0 || info->URL[0] != 0 || info->License[0] != 0))
    return 0;
  // The dialog's intptr_t result is narrowed to int.
  return static_cast<int>(ShowFileInfoDialog(info));
}

intptr_t ShowFileInfoDialog(FileInfoRecord* info) {
  const intptr_t result =
      win::DialogBoxParam(PluginState.ModuleHandle, kFileInfoDialogId, GetHostWindow(),
                          FileInfoDialogProc, reinterpret_cast<win::LParam>(info));
  // The mode is written back after every dialog, whatever its result.
  WriteSfiMode(info->mode);
  return result;
}
