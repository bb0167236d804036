// File names as a person types them at the terminal, for completing them:
// the prompt's Tab and the file dialogs' forms share these.
#pragma once

#include <string>
#include <vector>

namespace host {

// A typed name split after its last "/" or "\\" (a separator, as in the
// simulated file system): `directory` keeps it and is empty when there is
// none; `rest` is what follows.
struct TypedName {
  std::string directory;
  std::string rest;
};
TypedName SplitTypedName(const std::string& typed);

struct DirectoryEntry {
  std::string name;
  bool directory;
};

// Every entry of `directory` ("" for the current one; "\\" separates) but "." (".." among
// them), in no order; none when it cannot be read.
std::vector<DirectoryEntry> ListDirectory(const std::string& directory);

// Cuts `common` to the beginning it shares with `other`.
void KeepSharedBeginning(std::string& common, const std::string& other);

}  // namespace host
