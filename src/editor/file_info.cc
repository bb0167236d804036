/*
 * Keeps, as a DWORD value under a current-user registry key, the setting for when the Save File
 * Info dialog is shown. It also hands the record's texts to the saver and runs that dialog.
 * FileInfoDialogProc stores the record from WM_INITDIALOG in g_dialogRecord, and the later
 * WM_COMMAND messages write to it, so each init replaces the record that OK fills. On init the
 * four texts and the mode go into the controls; OK reads them back into the same record, and
 * Cancel leaves it untouched.
 */
#include "editor/file_info.h"

#include "commands/dialog_windows.h"
#include "platform/registry.h"
#include "platform/window.h"

namespace {

constexpr const char16_t* kSettingKey = u"Software\\OrlenPlugins\\Tinctor";
constexpr const char16_t* kSettingValue = u"SFI dialog";
// Reading, setting values and creating keys below it.
constexpr win::Dword kSettingWriteAccess =
    win::kKeyRead | win::kKeySetValue | win::kKeyCreateSubKey;

// The record of the one Save File Info dialog that can be open.
FileInfoRecord* g_dialogRecord = nullptr;

// The fields of the record's texts, in the record's order.
constexpr int kFieldIds[4] = {kFileInfoNameField, kFileInfoAuthorField, kFileInfoUrlField,
                              kFileInfoLicenseField};

// Indexes 0 to 3 follow kFieldIds; any other index gives License.
char16_t* TextOf(FileInfoRecord& record, int i) {
  switch (i) {
    case 0: return record.Name;
    case 1: return record.Author;
    case 2: return record.URL;
    default: return record.License;
  }
}

}  // namespace

// Adjacent literals join into one array of description and pattern texts. The literal's own final
// NUL, after the last \0, makes the empty text that ends the list.
const char16_t kZirurozFileFilter[] =
    u"All files\0*.*\0"
    u"Text files\0*.ziruroz;*.txt\0"
    u"INI files\0*.ini\0"
    u"XML files\0*.itermcolors;*.xml\0"
    u"Windows Terminal schemes\0*.json\0";

ZirurozInfo FileInfoAsZirurozInfo(const FileInfoRecord& record) {
  // The mode field is not passed.
  return ZirurozInfo{record.Name, record.Author, record.URL, record.License, record.Attributes};
}

uint32_t ReadSfiMode() {
  win::Handle key = nullptr;
  // A missing key gives the default 1.
  if (win::RegOpenKeyEx(win::CurrentUserKey(), kSettingKey, 0, win::kKeyRead, &key) != 0)
    return SfiIfAllEmpty;
  win::Dword type = 0;
  uint32_t mode = 0;
  win::Dword size = sizeof mode;
  int32_t status = win::RegQueryValueEx(key, kSettingValue, &type, &mode, &size);
  win::RegCloseKey(key);
  // A value of another type or size, or one above 2 (say 7), also gives 1.
  if (status != 0 || type != win::kRegDword || size != sizeof mode || mode > SfiNever)
    return SfiIfAllEmpty;
  return mode;
}

int WriteSfiMode(uint32_t mode) {
  win::Handle key = nullptr;
  // The key is created when it does not exist. When creation fails, 0 is returned with nothing
  // stored, and the result of the write below is not checked.
  if (win::RegCreateKeyEx(win::CurrentUserKey(), kSettingKey, win::kRegOptionNonVolatile,
                          kSettingWriteAccess, &key, nullptr) != 0)
    return 0;
  win::RegSetValueEx(key, kSettingValue, win::kRegDword, &mode, sizeof mode);
  win::RegCloseKey(key);
  return 0;
}

intptr_t PLAT_STDCALL FileInfoDialogProc(win::Hwnd dialog, unsigned message, win::WParam wParam,
                                         win::LParam lParam) noexcept {
  if (message == win::kWmInitDialog) {
    g_dialogRecord = reinterpret_cast<FileInfoRecord*>(lParam);
    // Without a record the controls keep the resource's texts, and OK later reads nothing back.
    if (g_dialogRecord == nullptr) return 1;
    for (int i = 0; i < 4; ++i) {
      int id = kFieldIds[i];
      // The limit is posted rather than sent, so it takes effect when queued messages run. 1023
      // characters plus the NUL fit the 1024-character arrays that OK reads back.
      win::PostMessage(win::GetDlgItem(dialog, id), win::kEmLimitText, kFileInfoFieldLimit, 0);
      win::SetDlgItemText(dialog, id, TextOf(*g_dialogRecord, i));
    }
    // An out-of-range mode becomes 1 in the record itself before it selects a radio button.
    if (g_dialogRecord->mode > SfiNever) g_dialogRecord->mode = SfiIfAllEmpty;
    // The button ids must run consecutively from the every-time button in the enum's order: mode 1
    // checks the every-time id plus 1.
    win::CheckRadioButton(dialog, kFileInfoEveryTimeButton, kFileInfoNeverButton,
                          kFileInfoEveryTimeButton + static_cast<int>(g_dialogRecord->mode));
    CenterOnParent(dialog);
    // Returning 1 lets the system set the default focus.
    return 1;
  }
  // Returning 0 for every other message leaves it to the default dialog handling.
  if (message != win::kWmCommand) return 0;
  // The control or command id is the low word of wParam.
  int command = static_cast<int>(wParam & 0xFFFF);
  if (command == win::kIdOk) {
    if (g_dialogRecord != nullptr) {
      for (int i = 0; i < 4; ++i)
        win::GetDlgItemText(dialog, kFieldIds[i], TextOf(*g_dialogRecord, i),
                            static_cast<int>(kFileInfoTextCapacity));
      // When neither of the first two buttons is checked, the mode is Never.
      g_dialogRecord->mode =
          win::IsDlgButtonChecked(dialog, kFileInfoEveryTimeButton) == win::kBstChecked
              ? SfiEveryTime
          : win::IsDlgButtonChecked(dialog, kFileInfoIfEmptyButton) == win::kBstChecked
              ? SfiIfAllEmpty
              : SfiNever;
    }
    win::EndDialog(dialog, win::kIdOk);
    return 1;
  }
  if (command == win::kIdCancel) {
    win::EndDialog(dialog, win::kIdCancel);
    return 1;
  }
  return 0;
}
