// Writing files: what saving a ziruroz needs beyond files.h. Paths are
// UTF-16.
#pragma once

#include "platform/types.h"

namespace win {

constexpr Dword kFileTypeUnknown = 0;
constexpr Dword kFileTypeDisk = 1;
constexpr Dword kFileTypeChar = 2;  // a device: NUL, CON, a serial port
constexpr Dword kFileTypePipe = 3;

// GetFileType: kFileTypeUnknown with the error code set on failure.
Dword GetFileType(Handle file);

// GetFinalPathNameByHandleW with flags 0: the normalised path of an open
// file, every link on the way followed. Its length; when `capacity` is too
// small, the capacity needed (terminator included); 0 on failure.
Dword GetFinalPathNameByHandle(Handle file, char16_t* buffer, Dword capacity);

constexpr Dword kMoveFileReplaceExisting = 0x1;
constexpr Dword kMoveFileWriteThrough = 0x8;
constexpr unsigned kCodePageUtf8 = 65001;

// MoveFileExW: renames `from` to `to`; with kMoveFileReplaceExisting an
// existing `to` is replaced in one step.
Bool MoveFileEx(const char16_t* from, const char16_t* to, Dword flags);

// ReplaceFileW without a backup: `replacement` takes the place of the
// existing `replaced`, keeping what the system keeps of it (its attributes
// and its access rights; the mode, owner and group of a file of the
// simulated world, the owner where permitted). Other hard links to
// `replaced` keep the old file.
Bool ReplaceFile(const char16_t* replaced, const char16_t* replacement);

// WideCharToMultiByte without a default character: the number of bytes
// written, or 0 with the error code set (also when `capacity` is too small).
int WideCharToMultiByte(unsigned codePage, const char16_t* text, int length, char* bytes,
                        int capacity);

}  // namespace win
