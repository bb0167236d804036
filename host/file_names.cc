/*
 * Splits a typed name at its last separator, lists a directory with each entry marked as a
 * directory or not, and cuts a shared beginning down to what two names agree on. The file form's
 * listing and Tab completion are built from these three.
 */
#include "host/file_names.h"

#include <dirent.h>
#include <sys/stat.h>

namespace host {

TypedName SplitTypedName(const std::string& typed) {
  const size_t slash = typed.find_last_of("/\\");
  // With no separator the whole text is the name: "a.txt" gives {"", "a.txt"}, and "dir\\a.txt"
  // gives {"dir\\", "a.txt"}.
  if (slash == std::string::npos) return {"", typed};
  return {typed.substr(0, slash + 1), typed.substr(slash + 1)};
}

std::vector<DirectoryEntry> ListDirectory(const std::string& directory) {
  std::vector<DirectoryEntry> entries;
  std::string path = directory.empty() ? "." : directory;
  // Backslashes become "/" before the path reaches opendir and stat, so "dir\\sub" is read as
  // "dir/sub".
  for (char& c : path)
    if (c == '\\') c = '/';
  DIR* open = opendir(path.c_str());
  if (open == nullptr) return entries;
  while (dirent* item = readdir(open)) {
    std::string name = item->d_name;
    if (name == ".") continue;
    struct stat info {};
    // When stat fails, the entry counts as a file.
    const bool isDirectory = stat((path + "/" + name).c_str(), &info) == 0 && S_ISDIR(info.st_mode);
    entries.push_back({std::move(name), isDirectory});
  }
  closedir(open);
  return entries;
}

void KeepSharedBeginning(std::string& common, const std::string& other) {
  size_t same = 0;
  while (same < common.size() && same < other.size() && common[same] == other[same]) ++same;
  common.resize(same);
}

}  // namespace host
