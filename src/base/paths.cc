/*
 * Text operations on paths held in caller buffers: splitting off the file name, directory or
 * extension, appending a component, and prefixing a device path. The functions that write assume
 * buffers of kPathCapacity characters and cut what does not fit instead of failing.
 */
#include "base/paths.h"

#include <string>

#include "base/results.h"

namespace {

size_t TextLength(const char16_t* text) { return std::char_traits<char16_t>::length(text); }

}  // namespace

const char16_t* FileNamePart(const char16_t* path) {
  if (path == nullptr || path[0] == 0) return nullptr;
  const char16_t* component = path;
  bool slashSeen = false;
  for (const char16_t* p = path; *p != 0; ++p) {
    if (*p == u'/' || *p == u'\\') {
      slashSeen = true;
      component = p + 1;
    } else if (*p == u':' && !slashSeen) {
      component = p + 1;
    }
  }
  return component;
}

char16_t* FileNamePart(const char16_t* path, char16_t* buffer, size_t capacity) {
  const char16_t* component = FileNamePart(path);
  if (component == nullptr || buffer == nullptr || capacity == 0) return nullptr;
  size_t n = 0;
  while (component[n] != 0 && n + 1 < capacity) {
    buffer[n] = component[n];
    ++n;
  }
  buffer[n] = 0;
  return buffer;
}

int DirectoryPart(char16_t* path) {
  if (path == nullptr) return -1;
  int cut = -1;
  for (int i = 0; path[i] != 0; ++i) {
    if (path[i] == u'/' || path[i] == u'\\') cut = i;
  }
  // With no separator, a drive letter keeps its colon: "C:file" becomes "C:" and returns 1, while
  // "file" becomes empty.
  if (cut < 0 && path[0] != 0 && path[1] == u':') {
    char16_t c = path[0];
    if ((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9')) cut = 1;
  }
  if (cut < 0) {
    path[0] = 0;
    return 0;
  }
  path[cut + 1] = 0;
  return 1;
}

int AppendPathPart(char16_t* directory, const char16_t* part) {
  if (directory == nullptr || part == nullptr) return -1;
  size_t length = TextLength(directory);
  // An empty directory takes the part as it is, with no backslash in front.
  if (length > 0 && length + 1 < kPathCapacity) {
    char16_t last = directory[length - 1];
    bool separated = last == u'/' || last == u'\\' || last == u':';
    if (!separated && part[0] != u'/' && part[0] != u'\\') directory[length++] = u'\\';
  }
  for (; *part != 0 && length + 1 < kPathCapacity; ++part) directory[length++] = *part;
  directory[length] = 0;
  return 0;
}

int PrefixDevicePath(char16_t* path) {
  if (path == nullptr) return -1;
  static const char16_t kPrefix[] = u"\\\\.\\";
  constexpr size_t kPrefixLength = 4;
  size_t length = TextLength(path);
  if (length + kPrefixLength + 1 > kPathCapacity) length = kPathCapacity - kPrefixLength - 1;
  // The text must move before the prefix is copied, or the prefix would overwrite its first four
  // characters; move handles the overlapping areas.
  std::char_traits<char16_t>::move(path + kPrefixLength, path, length);
  std::char_traits<char16_t>::copy(path, kPrefix, kPrefixLength);
  path[length + kPrefixLength] = 0;
  return 0;
}

const char16_t* FileExtension(const char16_t* path) {
  if (path == nullptr) return nullptr;
  const char16_t* extension = nullptr;
  // "x.tar.gz" gives ".gz" and "a.b\c" gives null; the result points at the dot.
  for (const char16_t* p = path; *p != 0; ++p) {
    if (*p == u'.')
      extension = p;
    else if (*p == u'/' || *p == u'\\' || *p == u':')
      extension = nullptr;
  }
  return extension;
}
