// The editor's descriptive texts of a saved ziruroz file, the "Save File
// Info" dialog that asks for them, the registry setting of when it is shown,
// and the filter list of the editor's file dialogs.
#pragma once

#include <cstddef>
#include <cstdint>

#include "color/ziruroz.h"
#include "platform/dialogs.h"
#include "resources/file_info_dialog.inc"

inline constexpr size_t kFileInfoTextCapacity = 1024;
// An edit field takes one character less than its text's room.
inline constexpr unsigned kFileInfoFieldLimit = 1023;

// When the dialog is shown before a save.
enum SfiMode : uint32_t {
  SfiEveryTime = 0,
  SfiIfAllEmpty = 1,  // the default
  SfiNever = 2,
};

// Its first five fields lie as a ZirurozInfo's would, and SaveZiruroz
// receives it as one (see FileInfoAsZirurozInfo).
struct FileInfoRecord {
  char16_t Name[kFileInfoTextCapacity];
  char16_t Author[kFileInfoTextCapacity];
  char16_t URL[kFileInfoTextCapacity];
  char16_t License[kFileInfoTextCapacity];
  uint16_t Attributes;
  uint32_t mode;  // an SfiMode
};

// The record's texts and attributes as SaveZiruroz takes them.
ZirurozInfo FileInfoAsZirurozInfo(const FileInfoRecord& record);

// The dialog resource and its controls, as its one description has them.
inline constexpr int kFileInfoDialogId = FILE_INFO_DIALOG_ID;
inline constexpr int kFileInfoNameField = FILE_INFO_NAME;
inline constexpr int kFileInfoAuthorField = FILE_INFO_AUTHOR;
inline constexpr int kFileInfoUrlField = FILE_INFO_URL;
inline constexpr int kFileInfoLicenseField = FILE_INFO_LICENSE;
inline constexpr int kFileInfoEveryTimeButton = FILE_INFO_EVERY_TIME;
inline constexpr int kFileInfoIfEmptyButton = FILE_INFO_IF_EMPTY;
inline constexpr int kFileInfoNeverButton = FILE_INFO_NEVER;

// The stored mode 0 to 2; 1 when none is stored or it cannot be read.
uint32_t ReadSfiMode();
// Stores the mode; 0, failures are silent.
int WriteSfiMode(uint32_t mode);

// The dialog procedure of "Save File Info"; its parameter is the
// FileInfoRecord. OK reads the fields and the radio buttons back into the
// record and ends the dialog with 1; Cancel ends it with 2, the record as
// it was.
intptr_t PLAT_STDCALL FileInfoDialogProc(win::Hwnd dialog, unsigned message, win::WParam wParam,
                                         win::LParam lParam) noexcept;

// The filter list of the load and save dialogs: four pairs of description
// and pattern, each NUL-terminated, and the empty text that ends the list.
extern const char16_t kZirurozFileFilter[];
