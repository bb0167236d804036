// The simulated registry: the current user's keys and values in a small text
// file, read when the world is pointed at it and written after each change,
// so that a setting outlives the run as it does on the system.
//
//   [Software\OrlenPlugins\Tinctor]
//   "SFI dialog"=4:02000000          type number, then the data's bytes in hex
#include "platform/registry.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/sim/handles.h"
#include "platform/sim/world.h"
#include "platform/system.h"
#include "platform/utf.h"

namespace sim {

namespace {

// Lower-cases only A-Z. Every key path and value name passes through it, so lookups ignore ASCII
// case alone: "Software\X" becomes "software\x".
std::u16string Lower(std::u16string text) {
  for (char16_t& c : text)
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c + 32);
  return text;
}

// Key paths with their case as first written, by lower-case path.
std::map<std::u16string, std::u16string>& KeyNames() { return TheWorld().registry.keyNames; }

// Writes two lower-case hex digits per byte, so the bytes 01 ff give "01ff". The three-character
// buffer holds a pair plus snprintf's terminator.
std::string ToHex(const std::string& bytes) {
  std::string text;
  char pair[3];
  for (unsigned char byte : bytes) {
    std::snprintf(pair, sizeof pair, "%02x", byte);
    text += pair;
  }
  return text;
}

// Reverses ToHex. An odd length or a pair sscanf cannot read fails, and upper-case digits are
// accepted as well.
bool FromHex(const std::string& text, std::string& bytes) {
  if (text.size() % 2 != 0) return false;
  bytes.clear();
  for (size_t i = 0; i < text.size(); i += 2) {
    unsigned value = 0;
    if (std::sscanf(text.c_str() + i, "%2x", &value) != 1) return false;
    bytes += static_cast<char>(value);
  }
  return true;
}

// Rewrites the whole file from memory after a change. Keys and values are written in the order of
// their lower-case forms, each shown in the case stored for it. Nothing is saved until
// OpenRegistry has set a path.
void Save() {
  Registry& registry = TheWorld().registry;
  if (registry.path.empty()) return;
  std::string text = "# The simulated registry of vantor: HKEY_CURRENT_USER\n";
  for (const auto& [path, key] : registry.keys) {
    auto name = KeyNames().find(path);
    text += "[" + utf::ToUtf8(name == KeyNames().end() ? path : name->second) + "]\n";
    for (const auto& [valueName, value] : key.values) {
      auto shown = key.names.find(valueName);
      text += "\"" + utf::ToUtf8(shown == key.names.end() ? valueName : shown->second) +
              "\"=" + std::to_string(value.type) + ":" + ToHex(value.data) + "\n";
    }
  }
  // A missing directory is created. Its error is ignored because a write that then fails returns
  // before the rename.
  std::error_code ignored;
  std::filesystem::create_directories(std::filesystem::path(registry.path).parent_path(), ignored);
  // The text is written beside the target and renamed over it, so a write that breaks off leaves
  // the previous file whole.
  std::string temporary = registry.path + ".new";
  {
    std::ofstream file(temporary, std::ios::binary | std::ios::trunc);
    file << text;
    if (!file.flush()) return;
  }
  std::rename(temporary.c_str(), registry.path.c_str());
}

}  // namespace

// Resets the whole registry first, open key handles and shown key names included. A missing file
// yields an empty registry and true, while the first malformed line stops loading with false and a
// message carrying its line number.
bool OpenRegistry(const std::string& path, std::string& error) {
  Registry& registry = TheWorld().registry;
  registry = Registry();
  registry.path = path;
  std::ifstream file(path, std::ios::binary);
  if (!file) return true;  // a registry not yet written is empty
  std::string line;
  std::u16string current;
  bool inKey = false;
  int number = 0;
  while (std::getline(file, line)) {
    ++number;
    // CRLF line ends are accepted.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == '#') continue;
    // A bracketed line starts a key. A repeated header for the same key merges into it, and its
    // last spelling becomes the shown name.
    if (line.front() == '[' && line.back() == ']') {
      std::u16string name = utf::FromUtf8(line.substr(1, line.size() - 2));
      current = Lower(name);
      KeyNames()[current] = name;
      registry.keys[current];
      inKey = true;
      continue;
    }
    // The last quote-equals pair splits name from data, so a name may itself hold quotes, and the
    // type runs up to the first colon after it. For example, "A"=3:ff gives type 3 and one byte
    // 0xff.
    size_t equals = line.rfind("\"=");
    size_t colon = equals == std::string::npos ? equals : line.find(':', equals);
    RegistryValue value;
    char* end = nullptr;
    // A value before any key header, a line not starting with a quote, or one without both the
    // quote-equals and a colon leaves end null and fails the check below.
    if (inKey && line[0] == '"' && colon != std::string::npos) {
      value.type = static_cast<win::Dword>(std::strtoul(line.c_str() + equals + 2, &end, 10));
    }
    // The number must stop exactly at the colon, so "A"=3x:ff fails. Odd-length or non-hex data
    // fails too.
    if (end == nullptr || end != line.c_str() + colon ||
        !FromHex(line.substr(colon + 1), value.data)) {
      error =
          "the registry file " + path + " has a bad line " + std::to_string(number) + ": " + line;
      return false;
    }
    std::u16string name = utf::FromUtf8(line.substr(1, equals - 1));
    // Values are keyed by lower-case name, with the name as written stored beside it for Save. A
    // repeated name in one key keeps its last line.
    registry.keys[current].values[Lower(name)] = value;
    registry.keys[current].names[Lower(name)] = name;
  }
  return true;
}

// Creates only the named key, not the keys above it, keeps a shown name already known, and saves
// at once.
void SetRegistryValue(const std::u16string& key, const std::u16string& name, win::Dword type,
                      const std::string& data) {
  Registry& registry = TheWorld().registry;
  std::u16string path = Lower(key);
  if (KeyNames().count(path) == 0) KeyNames()[path] = key;
  RegistryKey& entry = registry.keys[path];
  entry.values[Lower(name)] = RegistryValue{type, data};
  entry.names[Lower(name)] = name;
  Save();
}

}  // namespace sim

namespace win {

namespace {

// Registry calls return these codes as their result instead of setting the last error. In the
// system's message table they stand for file not found, access denied, invalid handle and a bad
// parameter.
constexpr int32_t kErrorFileNotFoundCode = 2;
constexpr int32_t kErrorAccessDeniedCode = 5;
constexpr int32_t kErrorInvalidHandleCode = 6;
constexpr int32_t kErrorInvalidParameterCode = 87;

using OpenKey = sim::Registry::OpenKey;

// Maps each open key handle's number to the lower-case path it names, empty for the current-user
// root, and to the access it was opened with.
std::map<uintptr_t, OpenKey>& OpenKeys() { return sim::TheWorld().registry.open; }

uintptr_t Number(Handle key) { return reinterpret_cast<uintptr_t>(key); }

// The path of `key` joined with `subKey`, in lower case; false for an unknown key.
bool Resolve(Handle key, const char16_t* subKey, std::u16string& path) {
  // The current-user root has no open entry and stands for the empty path.
  if (key == CurrentUserKey()) {
    path.clear();
  } else {
    auto found = OpenKeys().find(Number(key));
    if (found == OpenKeys().end()) return false;
    path = found->second.path;
  }
  // A null or empty subkey names the same path, and trailing backslashes are dropped, so "A\B\"
  // joined to "x" gives "x\a\b".
  std::u16string below = subKey == nullptr ? u"" : sim::Lower(subKey);
  while (!below.empty() && below.back() == u'\\') below.pop_back();
  if (!below.empty()) path = path.empty() ? below : path + u"\\" + below;
  return true;
}

Handle NewKey(const std::u16string& path, Dword access) {
  uintptr_t number = sim::NewHandleNumber();
  OpenKeys()[number] = OpenKey{path, access};
  return reinterpret_cast<Handle>(number);
}

// Returns null for an unknown handle and for a path missing from the keys. Opening the root gives
// the empty path, which has no key unless one was created.
sim::RegistryKey* FindKey(Handle key) {
  auto open = OpenKeys().find(Number(key));
  if (open == OpenKeys().end()) return nullptr;
  auto& keys = sim::TheWorld().registry.keys;
  auto found = keys.find(open->second.path);
  return found == keys.end() ? nullptr : &found->second;
}

}  // namespace

int32_t RegOpenKeyEx(Handle key, const char16_t* subKey, Dword options, Dword access,
                     Handle* result) {
  (void)options;
  // The result is cleared before anything can fail, so after any error the caller holds null.
  if (result == nullptr) return kErrorInvalidParameterCode;
  *result = nullptr;
  if (sim::CallFails(sim::Call::RegOpenKeyExW)) return static_cast<int32_t>(GetLastError());
  std::u16string path;
  if (!Resolve(key, subKey, path)) return kErrorInvalidHandleCode;
  // The empty path, the root itself, always opens; any other path must already exist.
  if (!path.empty() && sim::TheWorld().registry.keys.count(path) == 0)
    return kErrorFileNotFoundCode;
  *result = NewKey(path, access);
  return 0;
}

int32_t RegCreateKeyEx(Handle key, const char16_t* subKey, Dword options, Dword access,
                       Handle* result, Dword* disposition) {
  (void)options;
  if (result == nullptr) return kErrorInvalidParameterCode;
  *result = nullptr;
  if (sim::CallFails(sim::Call::RegCreateKeyExW)) return static_cast<int32_t>(GetLastError());
  std::u16string path;
  if (!Resolve(key, subKey, path)) return kErrorInvalidHandleCode;
  auto& keys = sim::TheWorld().registry.keys;
  bool created = false;
  // The keys above it are made too, as the system does.
  for (size_t at = 0; !path.empty();) {
    size_t end = path.find(u'\\', at);
    std::u16string prefix = path.substr(0, end);
    if (keys.count(prefix) == 0) {
      keys[prefix];
      // A new prefix takes its shown name from the subkey as the caller wrote it, cut to the
      // prefix's length. When the subkey is shorter, the lower-case prefix is used.
      std::u16string written = subKey == nullptr ? prefix : std::u16string(subKey);
      sim::KeyNames()[prefix] =
          written.size() >= prefix.size() ? written.substr(0, prefix.size()) : prefix;
      created = true;
    }
    if (end == std::u16string::npos) break;
    at = end + 1;
  }
  if (disposition != nullptr) *disposition = created ? kRegCreatedNewKey : kRegOpenedExistingKey;
  // Saving only when something was made keeps opening an existing key from rewriting the file.
  if (created) sim::Save();
  *result = NewKey(path, access);
  return 0;
}

int32_t RegQueryValueEx(Handle key, const char16_t* name, Dword* type, void* data, Dword* size) {
  if (sim::CallFails(sim::Call::RegQueryValueExW)) return static_cast<int32_t>(GetLastError());
  auto open = OpenKeys().find(Number(key));
  if (open == OpenKeys().end()) return kErrorInvalidHandleCode;
  // Rights are checked against the access given when the key was opened, so a handle without query
  // access cannot read even an existing value.
  if ((open->second.access & 0x0001) == 0) return kErrorAccessDeniedCode;  // KEY_QUERY_VALUE
  sim::RegistryKey* entry = FindKey(key);
  if (entry == nullptr) return kErrorFileNotFoundCode;
  // A null name means the empty name, which is looked up ignoring case like every value name.
  auto found = entry->values.find(sim::Lower(name == nullptr ? u"" : name));
  if (found == entry->values.end()) return kErrorFileNotFoundCode;
  const sim::RegistryValue& value = found->second;
  if (type != nullptr) *type = value.type;
  // A buffer given without a size, or one smaller than the data, gets the needed size in *size and
  // nothing copied. A null data pointer is a size query that succeeds, so 4 stored bytes give
  // *size 4.
  if (data != nullptr && (size == nullptr || *size < value.data.size())) {
    if (size != nullptr) *size = static_cast<Dword>(value.data.size());
    return kErrorMoreData;
  }
  if (data != nullptr) std::memcpy(data, value.data.data(), value.data.size());
  if (size != nullptr) *size = static_cast<Dword>(value.data.size());
  return 0;
}

int32_t RegSetValueEx(Handle key, const char16_t* name, Dword type, const void* data, Dword size) {
  if (sim::CallFails(sim::Call::RegSetValueExW)) return static_cast<int32_t>(GetLastError());
  auto open = OpenKeys().find(Number(key));
  if (open == OpenKeys().end()) return kErrorInvalidHandleCode;
  if ((open->second.access & kKeySetValue) == 0) return kErrorAccessDeniedCode;
  // Null data with size 0 stores an empty value.
  if (data == nullptr && size != 0) return kErrorInvalidParameterCode;
  sim::RegistryKey* entry = FindKey(key);
  if (entry == nullptr) return kErrorFileNotFoundCode;  // deleted meanwhile
  std::u16string shown = name == nullptr ? u"" : name;
  entry->values[sim::Lower(shown)] =
      sim::RegistryValue{type, std::string(static_cast<const char*>(data), size)};
  entry->names[sim::Lower(shown)] = shown;
  sim::Save();
  return 0;
}

int32_t RegCloseKey(Handle key) {
  if (sim::CallFails(sim::Call::RegCloseKey)) return static_cast<int32_t>(GetLastError());
  // Closing removes the handle's entry, so closing the same handle twice, or closing the root,
  // fails as invalid.
  return OpenKeys().erase(Number(key)) == 1 ? 0 : kErrorInvalidHandleCode;
}

}  // namespace win
