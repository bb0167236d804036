/*
 * Simulates a handful of system file and text calls on Linux: the type and final path of an open
 * handle, moving and replacing files, and UTF-16 to UTF-8 conversion. Each call first asks
 * sim::CallFails whether it should fail, and if so returns its failure value without touching
 * anything. Handles are looked up in the simulated handle table, whose entries carry a kind and a
 * Linux descriptor. POSIX failures pass through ErrorFromErrno into the world's last error.
 */
#include "platform/output.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <string>

#include "platform/sim/handles.h"
#include "platform/sim/world.h"
#include "platform/system.h"
#include "platform/utf.h"

namespace win {

namespace {

constexpr Dword kErrorInsufficientBuffer = 122;

// Shared failure tail. It stores the current errno, turned into a system code, as the last error
// and yields false, which the Dword and Bool callers return as 0.
bool Failed() {
  SetLastError(sim::ErrorFromErrno(errno));
  return false;
}

// Yields "." when there is no slash and "/" for a name directly under the root, so "/a" gives "/"
// and "a/b/c" gives "a/b".
std::string DirectoryOf(const std::string& path) {
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace

Dword GetFileType(Handle file) {
  if (sim::CallFails(sim::Call::GetFileType)) return kFileTypeUnknown;
  sim::HandleEntry* entry = sim::FindHandle(file);
  // Console handles count as character devices without asking any descriptor.
  if (entry != nullptr && entry->kind == sim::HandleKind::Console) return kFileTypeChar;
  struct stat st {};
  // An unknown handle, one without a descriptor, and one fstat rejects are all reported as invalid
  // handles rather than through errno.
  if (entry == nullptr || entry->fd < 0 || fstat(entry->fd, &st) != 0) {
    SetLastError(kErrorInvalidHandle);
    return kFileTypeUnknown;
  }
  // Directories count as disk files too. Anything that is not regular, a directory, a FIFO or a
  // socket, such as a terminal, falls through to character.
  if (S_ISREG(st.st_mode) || S_ISDIR(st.st_mode)) return kFileTypeDisk;
  if (S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode)) return kFileTypePipe;
  return kFileTypeChar;
}

Dword GetFinalPathNameByHandle(Handle file, char16_t* buffer, Dword capacity) {
  if (sim::CallFails(sim::Call::GetFinalPathNameByHandleW)) return 0;
  sim::HandleEntry* entry = sim::FindHandle(file);
  if (entry == nullptr || entry->kind != sim::HandleKind::File) {
    SetLastError(kErrorInvalidHandle);
    return 0;
  }
  char resolved[PATH_MAX];
  std::string link = "/proc/self/fd/" + std::to_string(entry->fd);
  ssize_t length = readlink(link.c_str(), resolved, sizeof resolved);
  // readlink neither terminates nor reports truncation, so a result that fills the whole buffer
  // may be cut. It is treated as too long, which Failed turns into code 206.
  if (length == static_cast<ssize_t>(sizeof resolved)) errno = ENAMETOOLONG;
  if (length <= 0 || length == static_cast<ssize_t>(sizeof resolved)) return Failed();
  std::u16string path = utf::FromUtf8(std::string(resolved, static_cast<size_t>(length)));
  // With no buffer or too little room, the count needed including the terminator comes back. A
  // 10-unit path in capacity 10 yields 11, while success returns 10, the length without it.
  if (buffer == nullptr || path.size() + 1 > capacity) return static_cast<Dword>(path.size() + 1);
  std::char_traits<char16_t>::copy(buffer, path.c_str(), path.size() + 1);
  return static_cast<Dword>(path.size());
}

Bool MoveFileEx(const char16_t* from, const char16_t* to, Dword flags) {
  if (sim::CallFails(sim::Call::MoveFileExW)) return 0;
  if (from == nullptr || to == nullptr) {
    SetLastError(kErrorInvalidParameter);
    return 0;
  }
  std::string source = sim::LinuxPath(from);
  std::string target = sim::LinuxPath(to);
  struct stat st {};
  // Without the replace flag, an existing target makes the call fail, because rename alone would
  // overwrite it. Since lstat does not follow links, a dangling link also counts as existing.
  if (!(flags & kMoveFileReplaceExisting) && lstat(target.c_str(), &st) == 0) {
    SetLastError(kErrorAlreadyExists);
    return 0;
  }
  if (rename(source.c_str(), target.c_str()) != 0) return Failed();
  if (flags & kMoveFileWriteThrough) {
    // Write-through syncs the target's directory so the rename itself reaches the disk. If that
    // directory cannot be opened, the move still counts as done.
    int dir = open(DirectoryOf(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
      fsync(dir);
      close(dir);
    }
  }
  return 1;
}

Bool ReplaceFile(const char16_t* replaced, const char16_t* replacement) {
  if (sim::CallFails(sim::Call::ReplaceFileW)) return 0;
  if (replaced == nullptr || replacement == nullptr) {
    SetLastError(kErrorInvalidParameter);
    return 0;
  }
  std::string target = utf::ToUtf8(replaced);
  std::string source = utf::ToUtf8(replacement);
  struct stat st {};
  // The replaced file must exist. Its permission bits and owner are copied onto the replacement
  // before the rename, so the result keeps the old file's attributes.
  if (stat(target.c_str(), &st) != 0) return Failed();
  if (chmod(source.c_str(), st.st_mode & 07777) != 0) return Failed();
  // The owner only where permitted, else at least the group.
  if (chown(source.c_str(), st.st_uid, st.st_gid) != 0)
    (void)!chown(source.c_str(), static_cast<uid_t>(-1), st.st_gid);
  // The rename puts the replacement in place in one step, and the replacement's own name is gone
  // afterwards.
  if (rename(source.c_str(), target.c_str()) != 0) return Failed();
  return 1;
}

int WideCharToMultiByte(unsigned codePage, const char16_t* text, int length, char* bytes,
                        int capacity) {
  if (sim::CallFails(sim::Call::WideCharToMultiByte)) return 0;
  if (codePage != kCodePageUtf8 || text == nullptr || length < -1 || capacity < 0) {
    SetLastError(kErrorInvalidParameter);
    return 0;
  }
  // A length of -1 means a terminated string, and the terminator is converted too, so u"ab" gives
  // 3 bytes. An explicit length converts exactly that many units and adds nothing.
  size_t units =
      length == -1 ? std::char_traits<char16_t>::length(text) + 1 : static_cast<size_t>(length);
  std::string converted = utf::ToUtf8(std::u16string_view(text, units));
  // Capacity 0 is the size query: the byte count is returned and nothing is written, even with a
  // null buffer.
  if (capacity == 0) return static_cast<int>(converted.size());
  // A buffer that is too small receives nothing, not a partial result.
  if (bytes == nullptr || converted.size() > static_cast<size_t>(capacity)) {
    SetLastError(kErrorInsufficientBuffer);
    return 0;
  }
  std::memcpy(bytes, converted.data(), converted.size());
  return static_cast<int>(converted.size());
}

}  // namespace win
