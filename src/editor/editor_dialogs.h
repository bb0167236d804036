// The editor's dialogs: a console color in the color dialog, ziruroz files
// through the open and save dialogs, and the Save File Info dialog.
#pragma once

#include <cstdint>

#include "editor/file_info.h"
#include "platform/types.h"

// The color the user chose for console color `index`, or 0xFFFFFFFF after a
// cancel.
win::ColorRef EditColor(const win::ConsoleInfoEx& record, int index);

// Asks for a file, loads it and writes it to the console (into `record`),
// and shows the file on the status line. True when a ziruroz was applied;
// a cancel or a failed load (shown in a message box) changes nothing.
bool LoadFromDialog(win::ConsoleInfoEx* record);

// Asks for a file name and saves the console's ziruroz with `info`. 0 after
// a save or a cancel, else the saver's error code (shown in a message box).
int32_t SaveFromDialog(FileInfoRecord* info, const win::ConsoleInfoEx& record);

// Shows the Save File Info dialog when the record's mode asks for it before
// a save: 1 OK, 2 Cancel, 0 not shown, -1 for a null record.
int AskFileInfo(FileInfoRecord* info);

// Shows the Save File Info dialog and stores its mode, whatever the user
// pressed. The dialog's result.
intptr_t ShowFileInfoDialog(FileInfoRecord* info);
