// Stand-in until the platform's dialogs exist: every dialog is cancelled.
#include "editor/editor_dialogs.h"

win::ColorRef EditColor(const win::ConsoleInfoEx&, int) { return 0xFFFFFFFFu; }
bool LoadFromDialog(win::ConsoleInfoEx*) { return false; }
int32_t SaveFromDialog(FileInfoRecord*, const win::ConsoleInfoEx&) { return 0; }
int AskFileInfo(FileInfoRecord* info) { return info == nullptr ? -1 : 0; }
intptr_t ShowFileInfoDialog(FileInfoRecord*) { return 2; }
uint32_t ReadSfiMode() { return SfiIfAllEmpty; }
