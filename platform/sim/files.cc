#include "platform/files.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/sim/handles.h"
#include "platform/sim/world.h"
#include "platform/system.h"
#include "platform/utf.h"

namespace sim {

namespace {

// Most names are ASCII, the same bytes in UTF-8: taken without converting.
// Writes the Linux path of such a `name` to `out`, which has room for its
// characters; false when the name is not ASCII (`out` then holds anything).
bool AsciiLinuxPath(std::u16string_view name, char* out) {
  // Eight characters at a time: each narrowed, "\\" made "/", and their bits
  // gathered to tell at the end whether all were ASCII. They are taken into
  // a copy of their own first, which the writes cannot touch: the compiler
  // then does all eight at once.
  uint64_t bits = 0;
  size_t i = 0;
  for (; i + 8 <= name.size(); i += 8) {
    uint64_t words[2];
    std::memcpy(words, name.data() + i, sizeof words);
    bits |= words[0] | words[1];
    char16_t eight[8];
    std::memcpy(eight, words, sizeof eight);
    char narrow[8];
    for (size_t k = 0; k < 8; ++k)
      narrow[k] = eight[k] == u'\\' ? '/' : static_cast<char>(eight[k]);
    std::memcpy(out + i, narrow, sizeof narrow);
  }
  for (; i < name.size(); ++i) {
    const char16_t c = name[i];
    bits |= c;
    out[i] = c == u'\\' ? '/' : static_cast<char>(c);
  }
  // ASCII: no character with a bit above its lowest seven.
  return (bits & 0xFF80FF80FF80FF80u) == 0;
}

}  // namespace

std::string LinuxPath(std::u16string_view name) {
  std::string path(name.size(), '\0');
  if (AsciiLinuxPath(name, path.data())) return path;
  path = utf::ToUtf8(name);
  for (char& c : path)
    if (c == '\\') c = '/';
  return path;
}

}  // namespace sim

namespace win {

namespace {

// The console's screen buffer "conout$" or its input "conin$", any case.
bool IsConsoleName(std::u16string_view name, const char16_t* expected) {
  if (name.size() != std::u16string_view(expected).size()) return false;
  for (size_t i = 0; i < name.size(); ++i) {
    char16_t c = name[i];
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c + 32);
    if (c != expected[i]) return false;
  }
  return true;
}

// The last component of `path` when it is the device name NUL (any case).
const char16_t* NullDeviceName(std::u16string_view path) {
  if (path.size() < 3) return nullptr;
  const char16_t* last = path.data() + path.size() - 3;
  if (path.size() > 3 && last[-1] != u'/' && last[-1] != u'\\' && last[-1] != u':') return nullptr;
  for (size_t i = 0; i < 3; ++i) {
    char16_t c = last[i];
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c + 32);
    if (c != u"nul"[i]) return nullptr;
  }
  return last;
}

constexpr Dword kErrorPipeNotConnected = 233;
constexpr Dword kErrorOperationAborted = 995;

// A named pipe opened for reading: waits, up to the source deadline, for a
// writer to send something or to come and go.
// 0 once a writer came, else why not: none within the deadline, or a break.
Dword AwaitWriter(int fd) {
  sim::Waiting();
  pollfd writer{fd, POLLIN, 0};
  int ready;
  do ready = poll(&writer, 1, static_cast<int>(SourceDeadlineMs()));
  while (ready < 0 && errno == EINTR && !sim::BreakRequested());
  if (ready > 0) return 0;
  return sim::BreakRequested() ? kErrorOperationAborted : kErrorPipeNotConnected;
}

}  // namespace

Handle CreateFile(const char16_t* path, Dword access, Dword share, Dword disposition,
                  Dword attributes) {
  if (sim::CallFails(sim::Call::CreateFileW)) return InvalidHandle();
  if (path == nullptr || path[0] == 0) {
    SetLastError(kErrorFileNotFound);
    return InvalidHandle();
  }
  const std::u16string_view name(path);
  bool input = IsConsoleName(name, u"conin$");
  if (input || IsConsoleName(name, u"conout$")) {
    if (!sim::TheWorld().console.exists) {
      SetLastError(kErrorInvalidHandle);
      return InvalidHandle();
    }
    return input ? sim::ConsoleInputHandle() : sim::ConsoleHandle();
  }
  // The null device: everything written goes, nothing is read.
  const std::u16string_view opened = NullDeviceName(name) != nullptr ? u"/dev/null" : name;
  // Its Linux path, in place for the usual name of ASCII.
  char local[1024];
  std::string converted;
  std::string_view linuxPath;
  if (opened.size() < sizeof local && sim::AsciiLinuxPath(opened, local)) {
    local[opened.size()] = 0;
    linuxPath = std::string_view(local, opened.size());
  } else {
    converted = sim::LinuxPath(opened);
    linuxPath = converted;
  }
  int flags = (access & kGenericWrite) ? ((access & kGenericRead) ? O_RDWR : O_WRONLY) : O_RDONLY;
  switch (disposition) {
    case kCreateNew: flags |= O_CREAT | O_EXCL; break;
    case kCreateAlways: flags |= O_CREAT | O_TRUNC; break;
    case kOpenExisting: break;
    default: SetLastError(kErrorInvalidParameter); return InvalidHandle();
  }
  if (attributes & kFileFlagOpenReparsePoint) flags |= O_NOFOLLOW;
  if (linuxPath == "/dev/null") flags &= ~(O_CREAT | O_EXCL | O_TRUNC);
  // Without a wait in open(): a named pipe with no writer would block it for
  // ever, where the system's open never waits for the other end.
  int fd = open(linuxPath.data(), flags | O_CLOEXEC | O_NONBLOCK, 0644);
  if (fd < 0) {
    int error = errno;
    // The system tells a missing directory on the way from a missing file.
    size_t slash = linuxPath.find_last_of('/');
    struct stat parent {};
    if (error == ENOENT && slash != std::string::npos && slash > 0 &&
        stat(std::string(linuxPath.substr(0, slash)).c_str(), &parent) != 0)
      SetLastError(kErrorPathNotFound);
    else
      SetLastError(sim::ErrorFromErrno(error));
    return InvalidHandle();
  }
  struct stat st {};
  if (fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {  // directories open only for backups
    close(fd);
    SetLastError(kErrorAccessDenied);
    return InvalidHandle();
  }
  if (S_ISFIFO(st.st_mode) && (flags & O_ACCMODE) == O_RDONLY) {
    if (Dword error = AwaitWriter(fd); error != 0) {
      close(fd);
      SetLastError(error);
      return InvalidHandle();
    }
  }
  // A regular file never blocks, so its descriptor keeps the flag: two calls
  // less on every file opened.
  if (!S_ISREG(st.st_mode)) fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  sim::HandleEntry entry{sim::HandleKind::File, fd};
  if (S_ISREG(st.st_mode)) {
    entry.status = st;
    entry.writes = (access & kGenericWrite) != 0;
    if (entry.writes) sim::ThawHandlesOf(st);
    entry.frozen = !entry.writes && (share & kFileShareWrite) == 0 && !sim::AnyWriterOf(st);
  }
  return sim::NewHandle(std::move(entry));
}

Bool CloseHandle(Handle handle) {
  if (sim::CallFails(sim::Call::CloseHandle)) return 0;
  sim::HandleEntry* entry = sim::FindHandle(handle);
  if (entry == nullptr) {
    SetLastError(kErrorInvalidHandle);
    return 0;
  }
  // The console stays.
  if (entry->kind == sim::HandleKind::Console || entry->kind == sim::HandleKind::ConsoleInput)
    return 1;
  if (entry->fd >= 0) close(entry->fd);
  sim::RemoveHandle(handle);
  return 1;
}

}  // namespace win

#include <sys/stat.h>

#include <string>
#include <string_view>

namespace win {

Dword GetFileAttributes(const char16_t* path) {
  if (sim::CallFails(sim::Call::GetFileAttributesW)) return kInvalidFileAttributes;
  if (path == nullptr) return kInvalidFileAttributes;
  struct stat st {};
  if (stat(sim::LinuxPath(path).c_str(), &st) != 0) {
    SetLastError(sim::ErrorFromErrno(errno));
    return kInvalidFileAttributes;
  }
  return S_ISDIR(st.st_mode) ? kFileAttributeDirectory : kFileAttributeNormal;
}

namespace {

// Writes `path` (absolute: it begins with a separator) to `out` without empty
// and "." components, with ".." resolved, "/" between components: each kept
// component is "/" and its name, so ".." cuts back to the last "/". "/"
// separates, and so does "\\" in a name of the module's (not in a Linux
// path, where it is a character of a name). `out` has room for
// path.size() + 1 characters; returns the length written.
template <typename Char>
size_t Normalize(std::basic_string_view<Char> path, bool backslashSeparates, Char* out) {
  auto isSeparator = [backslashSeparates](Char c) {
    return c == '/' || (backslashSeparates && c == '\\');
  };
  size_t length = 0;
  size_t start = 0;
  while (start <= path.size()) {
    size_t end = start;
    while (end < path.size() && !isSeparator(path[end])) ++end;
    const Char* part = path.data() + start;
    const size_t size = end - start;
    if (size == 2 && part[0] == '.' && part[1] == '.') {
      while (length > 0 && out[length - 1] != '/') --length;
      if (length > 0) --length;
    } else if (size != 0 && !(size == 1 && part[0] == '.')) {
      out[length++] = '/';
      std::char_traits<Char>::copy(out + length, part, size);
      length += size;
    }
    start = end + 1;
  }
  if (length == 0) out[length++] = '/';
  if (path.size() > 1 && isSeparator(path.back()) && length != 1) out[length++] = '/';
  return length;
}

// How a name given stands: absolute and of ASCII (the same text in UTF-8
// and UTF-16), and then perhaps already as Normalize would write it: "/"
// alone between components, none of them empty, "." or "..".
enum class NameShape { kOther, kAbsoluteAscii, kNormal };

// The shape of the name `name` (see NameShape), and its length in `size`,
// in one pass over its characters.
NameShape ShapeOf(const char16_t* name, size_t& size) {
  bool ascii = true;
  bool normal = true;
  size_t i = 0;
  for (;; ++i) {
    const char16_t c = name[i];
    // Letters, digits and most marks: nothing to look at.
    if (c > u'/' && c < 0x80 && c != u'\\') continue;
    if (c == 0) break;
    if (c >= 0x80) {
      ascii = false;
    } else if (c == u'\\') {
      normal = false;
    } else if (c == u'/') {
      // The component that begins here (it ends at "/" or at the name's
      // end): empty, "." or "..". Each character is read only when the one
      // before it is not the end.
      const char16_t first = name[i + 1];
      if (first == u'/') {
        normal = false;
      } else if (first == u'.') {
        const char16_t second = name[i + 2];
        if (second == u'/' || second == 0 ||
            (second == u'.' && (name[i + 3] == u'/' || name[i + 3] == 0)))
          normal = false;
      }
    }
  }
  size = i;
  if (size == 0 || (name[0] != u'/' && name[0] != u'\\') || !ascii) return NameShape::kOther;
  return normal ? NameShape::kNormal : NameShape::kAbsoluteAscii;
}

// The full name in `buffer` as GetFullPathName gives it: the length, or the
// room needed (with the terminator) when it does not fit.
Dword GiveFullName(std::u16string_view full, char16_t* buffer, Dword capacity) {
  if (buffer == nullptr || full.size() + 1 > capacity) return static_cast<Dword>(full.size() + 1);
  std::char_traits<char16_t>::move(buffer, full.data(), full.size());  // it may be the name
  buffer[full.size()] = 0;
  return static_cast<Dword>(full.size());
}

}  // namespace

Dword GetFullPathName(const char16_t* name, char16_t* buffer, Dword capacity) {
  if (sim::CallFails(sim::Call::GetFullPathNameW)) return 0;
  if (name == nullptr || name[0] == 0) {
    SetLastError(kErrorInvalidName);
    return 0;
  }
  size_t size = 0;
  const NameShape shape = ShapeOf(name, size);
  const std::u16string_view given(name, size);
  if (const char16_t* device = NullDeviceName(given))
    return GiveFullName(std::u16string(u"\\\\.\\") + device, buffer, capacity);
  if (shape == NameShape::kNormal) return GiveFullName(given, buffer, capacity);
  if (shape == NameShape::kAbsoluteAscii) {
    // Normalized as it stands, without the two conversions of every open;
    // straight into the buffer when it has room for any result.
    if (buffer != nullptr && buffer != name && given.size() + 2 <= capacity) {
      size_t length = Normalize(given, true, buffer);
      buffer[length] = 0;
      return static_cast<Dword>(length);
    }
    std::u16string full(given.size() + 1, u'\0');
    full.resize(Normalize(given, true, full.data()));
    return GiveFullName(full, buffer, capacity);
  }
  std::string path = sim::LinuxPath(given);
  if (path[0] != '/') {
    char cwd[4096];
    if (getcwd(cwd, sizeof cwd) == nullptr) {
      SetLastError(sim::ErrorFromErrno(errno));
      return 0;
    }
    path = std::string(cwd) + "/" + path;
  }
  std::string normal(path.size() + 1, '\0');
  normal.resize(Normalize(std::string_view(path), false, normal.data()));
  return GiveFullName(utf::FromUtf8(normal), buffer, capacity);
}

}  // namespace win
