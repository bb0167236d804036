// The PALEDIT command: the interactive ziruroz editor.
#pragma once

#include "platform/host_api.h"
#include "platform/types.h"

// The export for PALEDIT: 0 for a normal end (also after the usage text), 1
// for an argument error, 2 for a run-time failure, -1 for a null text.
PLUGIN_EXPORT int PLAT_STDCALL paledit(char16_t* text) noexcept;

// The usage text, with the two version lines when `withVersion` is set. 0.
int PrintEditorUsage(bool withVersion);

// The next key: letters in upper case, extended keys as 0x10000 plus their
// scan code, keys typed with Alt plus 0x80000. After Ctrl+C or Ctrl+Break
// it shows the break notice and gives Esc.
int ReadEditorKey();

// The console control handler of the editor's run: Ctrl+C and Ctrl+Break
// ask the key loop to stop and are handled; other events are not.
win::Bool PLAT_STDCALL EditorCtrlHandler(win::Dword event) noexcept;

// Sets the attribute of the break notice, readable on the current
// background; the attributes before, or -1 when they could not be read
// (nothing was changed then).
int HighlightAttribute();
