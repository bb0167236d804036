// Files, file mapping and temporary files. Paths are UTF-16.
#pragma once

#include <cstddef>

#include "platform/types.h"

namespace win {

constexpr Dword kGenericRead = 0x80000000u;
constexpr Dword kGenericWrite = 0x40000000u;
constexpr Dword kFileShareRead = 0x1;
constexpr Dword kFileShareWrite = 0x2;
constexpr Dword kCreateNew = 1;
constexpr Dword kCreateAlways = 2;
constexpr Dword kOpenExisting = 3;
constexpr Dword kFileAttributeNormal = 0x80;
// Opens a link itself instead of what it points to; with kCreateNew, an
// existing link of that name makes the call fail instead of being followed.
constexpr Dword kFileFlagOpenReparsePoint = 0x00200000;

// CreateFileW. The name "conout$" (any case) opens the console screen buffer.
// `attributes` holds the attribute and flag bits. Returns InvalidHandle() on
// failure, with the error code set.
Handle CreateFile(const char16_t* path, Dword access, Dword share, Dword disposition,
                  Dword attributes);
Bool CloseHandle(Handle handle);

// ReadFile: `*read` is 0 at the end of a file. A pipe whose writer has gone
// fails with kErrorBrokenPipe; a console line that begins with Ctrl+Z reads
// as 0 bytes, and so does a console read that Ctrl+C ends (with the error
// code ERROR_OPERATION_ABORTED, 995).
Bool ReadFile(Handle file, void* buffer, Dword toRead, Dword* read);
Bool WriteFile(Handle file, const void* buffer, Dword toWrite, Dword* written);
Bool FlushFileBuffers(Handle file);

constexpr Dword kFileBegin = 0;
constexpr Dword kFileCurrent = 1;
constexpr Dword kFileEnd = 2;
constexpr Dword kInvalidSetFilePointer = 0xFFFFFFFFu;
// SetFilePointer: the low 32 bits of the new position (and the high ones in
// `*high` when given), or kInvalidSetFilePointer with the error code set.
Dword SetFilePointer(Handle file, int32_t distance, int32_t* high, Dword method);

// A point in time in 100-nanosecond steps since 1601 (FILETIME).
struct FileTime {
  Dword dwLowDateTime;
  Dword dwHighDateTime;
};

// BY_HANDLE_FILE_INFORMATION. A pipe, a console or another device has all
// three times zero.
struct FileInformation {
  Dword dwFileAttributes;
  FileTime ftCreationTime;
  FileTime ftLastAccessTime;
  FileTime ftLastWriteTime;
  Dword dwVolumeSerialNumber;
  Dword nFileSizeHigh;
  Dword nFileSizeLow;
  Dword nNumberOfLinks;
  Dword nFileIndexHigh;
  Dword nFileIndexLow;
};
Bool GetFileInformationByHandle(Handle file, FileInformation* information);

constexpr Dword kPageReadOnly = 0x02;
constexpr Dword kFileMapRead = 0x0004;
// CreateFileMappingW without security attributes or name; sizes 0 map the
// whole file. Null on failure (an empty file cannot be mapped).
Handle CreateFileMapping(Handle file, Dword protect, Dword sizeHigh, Dword sizeLow);
// MapViewOfFile: `bytes` 0 maps from the offset to the end. Null on failure.
const void* MapViewOfFile(Handle mapping, Dword access, Dword offsetHigh, Dword offsetLow,
                          size_t bytes);
Bool UnmapViewOfFile(const void* view);

// GetTempPathW: the user's temporary directory with a trailing separator.
// Returns its length, or the capacity needed when the buffer is too small,
// or 0 on failure.
Dword GetTempPath(Dword capacity, char16_t* buffer);
// GetTempFileNameW: with `unique` 0, a new file named by the prefix (up to
// three characters) and a number is created empty in `directory`; its path
// goes to `buffer` (room for 32768 characters). Returns the number, 0 on
// failure.
unsigned GetTempFileName(const char16_t* directory, const char16_t* prefix, unsigned unique,
                         char16_t* buffer);
Bool DeleteFile(const char16_t* path);

// The largest source: a ziruroz is sixteen colors, a few hundred bytes to a
// few hundred kilobytes, so anything near this is no ziruroz, and copying
// gigabytes of it would fill the disk. Files larger are refused by their
// size, downloads by their declared length and by the bytes received, pipes
// and devices by the bytes received.
constexpr uint64_t kLargestSourceSize = 16 * 1024 * 1024;
// kLargestSourceSize; the simulated world can set it lower, so that a test
// of the limit sends kilobytes.
uint64_t LargestSourceSize();
// How long a source may take to arrive, in milliseconds: a download as a
// whole (beside the time-out for a silence), and the wait for a writer when
// a named pipe is opened for reading. 60 seconds; the simulated world can
// set it lower for tests.
constexpr Dword kSourceDeadlineMs = 60000;
Dword SourceDeadlineMs();

}  // namespace win

namespace win {

constexpr Dword kInvalidFileAttributes = 0xFFFFFFFFu;
constexpr Dword kFileAttributeDirectory = 0x10;

// GetFileAttributesW: kInvalidFileAttributes, with the error code set, when
// the path does not exist.
Dword GetFileAttributes(const char16_t* path);

// GetFullPathNameW: the absolute, normalised form of `name` (which need not
// exist); a name whose last component is the device name "NUL" (any case)
// gives "\\.\NUL" as written. Returns its length without the NUL; when the
// buffer (`capacity` characters, possibly 0) is too small, the capacity
// needed, terminator included, and the buffer is left alone; 0 with the
// error code set on failure.
Dword GetFullPathName(const char16_t* name, char16_t* buffer, Dword capacity);

}  // namespace win
