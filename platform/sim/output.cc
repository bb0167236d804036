#include "platform/output.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "platform/sim/handles.h"
#include "platform/sim/world.h"
#include "platform/system.h"
#include "platform/utf.h"

namespace win {

namespace {

constexpr Dword kErrorInsufficientBuffer = 122;

bool Failed() {
  SetLastError(sim::ErrorFromErrno(errno));
  return false;
}

std::string DirectoryOf(const std::string& path) {
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace

Bool MoveFileEx(const char16_t* from, const char16_t* to, Dword flags) {
  if (sim::CallFails("MoveFileExW")) return 0;
  if (from == nullptr || to == nullptr) {
    SetLastError(kErrorInvalidParameter);
    return 0;
  }
  std::string source = utf::ToUtf8(from);
  std::string target = utf::ToUtf8(to);
  struct stat st {};
  if (!(flags & kMoveFileReplaceExisting) && lstat(target.c_str(), &st) == 0) {
    SetLastError(kErrorAlreadyExists);
    return 0;
  }
  if (rename(source.c_str(), target.c_str()) != 0) return Failed();
  if (flags & kMoveFileWriteThrough) {
    int dir = open(DirectoryOf(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
      fsync(dir);
      close(dir);
    }
  }
  return 1;
}

int WideCharToMultiByte(unsigned codePage, const char16_t* text, int length, char* bytes,
                        int capacity) {
  if (sim::CallFails("WideCharToMultiByte")) return 0;
  if (codePage != kCodePageUtf8 || text == nullptr || length < -1 || capacity < 0) {
    SetLastError(kErrorInvalidParameter);
    return 0;
  }
  size_t units =
      length == -1 ? std::char_traits<char16_t>::length(text) + 1 : static_cast<size_t>(length);
  std::string converted = utf::ToUtf8(std::u16string_view(text, units));
  if (capacity == 0) return static_cast<int>(converted.size());
  if (bytes == nullptr || converted.size() > static_cast<size_t>(capacity)) {
    SetLastError(kErrorInsufficientBuffer);
    return 0;
  }
  std::memcpy(bytes, converted.data(), converted.size());
  return static_cast<int>(converted.size());
}

}  // namespace win
