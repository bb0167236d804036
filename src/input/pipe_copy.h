// The copy of an input that cannot be mapped (a pipe, a console, a device,
// a download without file times) into a temporary file that takes its place.
#pragma once

#include "input/source_text.h"

// Copies the text's file into a new temporary file, which becomes the text's
// file (a console input stays open; any other is closed); the copy is
// deleted on close. 0, or the failure's code (reported when the text
// reports): kErrorFileTooLarge as soon as the copy would grow past the
// largest source, so that an endless input cannot fill the disk.
int CopyToTempFile(SourceText* text);
