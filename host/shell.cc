#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string_view>
#include <vector>

#include "host/host.h"
#include "platform/files.h"
#include "platform/host_api.h"
#include "platform/system.h"
#include "platform/utf.h"
#include "platform/wide_format.h"

namespace host {

namespace {

State* g_state = nullptr;

constexpr size_t kArgumentCapacity = 8192;

std::u16string Lower(std::u16string_view text) {
  std::u16string lower(text);
  for (char16_t& c : lower)
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c + 32);
  return lower;
}

std::u16string Upper(std::u16string_view text) {
  std::u16string upper(text);
  for (char16_t& c : upper)
    if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - 32);
  return upper;
}

char16_t UpperChar(char16_t c) {
  return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - 32) : c;
}

// Whether `text` is `lower` (lower case) in any case of its ASCII letters.
bool EqualsLower(std::u16string_view text, std::u16string_view lower) {
  if (text.size() != lower.size()) return false;
  for (size_t i = 0; i < text.size(); ++i) {
    char16_t c = text[i];
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c + 32);
    if (c != lower[i]) return false;
  }
  return true;
}

std::u16string Number(long long value) { return utf::FromUtf8(std::to_string(value)); }

bool IsNameChar(char16_t c) {
  return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') ||
         c == u'_' || c == u'$';
}

bool IsBlank(char16_t c) { return c == u' ' || c == u'\t'; }

// The value of an internal variable (its name begins with "_"); false when
// `name` names none.
bool LookUpInternal(std::u16string_view name, std::u16string& value) {
  const State& state = TheState();
  if (EqualsLower(name, u"_4ver"))
    value = state.version;
  else if (EqualsLower(name, u"_batch"))
    value = Number(state.batchLevel);
  else if (EqualsLower(name, u"_batchname"))
    value = state.batchName;
  else if (EqualsLower(name, u"_batchline"))
    value = state.batchLevel > 0 ? Number(state.batchLine) : u"-1";
  else if (EqualsLower(name, u"_cmdspec"))
    value = state.cmdspec;
  else if (EqualsLower(name, u"_transient"))
    value = state.transient ? u"1" : u"0";
  else if (EqualsLower(name, u"_pipe"))
    value = state.pipe ? u"1" : u"0";
  else
    return false;
  return true;
}

// The value of an internal (leading "_"), user or environment variable;
// false when unknown.
bool LookUp(std::u16string_view name, std::u16string& value) {
  State& state = TheState();
  if (name.starts_with(u'_') && LookUpInternal(name, value)) return true;
  auto it = state.variables.find(name);
  if (it != state.variables.end()) {
    value = it->second;
    return true;
  }
  // The name with its terminator, in place for the usual short one.
  char16_t shortName[256];
  std::u16string longName;
  const char16_t* terminated = shortName;
  if (name.size() < std::size(shortName)) {
    std::char_traits<char16_t>::copy(shortName, name.data(), name.size());
    shortName[name.size()] = 0;
  } else {
    longName = name;
    terminated = longName.c_str();
  }
  char16_t buffer[32768];
  if (win::GetEnvironmentVariable(terminated, buffer, 32768) == 0) return false;
  value = buffer;
  return true;
}

// Finds the "]" that closes the "[" at `open`, counting nested brackets.
size_t ClosingBracket(std::u16string_view text, size_t open) {
  int depth = 0;
  for (size_t i = open; i < text.size(); ++i) {
    if (text[i] == u'[') ++depth;
    if (text[i] == u']' && --depth == 0) return i;
  }
  return std::u16string::npos;
}

// The buffer a word gets: its text and terminator, in room for the argument
// capacity (or the whole text when longer). The room behind the terminator is
// not cleared, since a word reads its text only up to the terminator;
// clearing 16 KiB for every line cost a tenth of a batch's time. Buffers of
// the capacity are kept for the next word: getting and giving back 16 KiB
// for every line cost more than the shell's whole reading of the line.
class WordBuffer {
 public:
  explicit WordBuffer(std::u16string_view text) {
    std::vector<std::unique_ptr<char16_t[]>>& spare = Spare();
    if (text.size() < kArgumentCapacity && !spare.empty()) {
      buffer_ = std::move(spare.back());
      spare.pop_back();
    } else {
      buffer_.reset(new char16_t[std::max(kArgumentCapacity, text.size() + 1)]);
    }
    kept_ = text.size() < kArgumentCapacity;
    std::copy(text.begin(), text.end(), buffer_.get());
    buffer_[text.size()] = 0;
  }
  ~WordBuffer() {
    if (kept_ && Spare().size() < kSpareBuffers) Spare().push_back(std::move(buffer_));
  }
  WordBuffer(const WordBuffer&) = delete;
  WordBuffer& operator=(const WordBuffer&) = delete;

  char16_t* get() const { return buffer_.get(); }

 private:
  // One for each word that runs inside another's (a command line of the
  // module's, a function in it), as deep as that usually goes.
  static constexpr size_t kSpareBuffers = 8;
  static std::vector<std::unique_ptr<char16_t[]>>& Spare() {
    static std::vector<std::unique_ptr<char16_t[]>> spare;
    return spare;
  }

  std::unique_ptr<char16_t[]> buffer_;
  bool kept_ = false;
};

bool CallFunction(std::u16string_view name, const std::u16string& arguments,
                  std::u16string& result) {
  State& state = TheState();
  auto it = state.plugin.words.find(u"@" + Lower(name));
  if (it == state.plugin.words.end()) {
    WriteErr(u"Unknown function \"@" + std::u16string(name) + u"\"\r\n");
    return false;
  }
  WordBuffer buffer(arguments);
  int code = reinterpret_cast<plugin_api::WordFunction>(it->second)(buffer.get());
  if (code != 0) return false;
  result = buffer.get();
  return true;
}

// Splits "word rest": the command word and the text after it (blanks skipped).
void SplitCommand(std::u16string_view line, std::u16string_view& word, std::u16string_view& rest) {
  size_t start = 0;
  while (start < line.size() && IsBlank(line[start])) ++start;
  size_t end = start;
  while (end < line.size() && !IsBlank(line[end])) ++end;
  word = line.substr(start, end - start);
  size_t next = end;
  while (next < line.size() && IsBlank(line[next])) ++next;
  rest = line.substr(next);
}

// "exit" alone is 0; otherwise a decimal, perhaps negative, that fits an int.
bool ReadExitCode(std::u16string_view text, int& code) {
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  if (text.empty()) return true;
  std::string digits = utf::ToUtf8(text);
  const char* last = digits.data() + digits.size();
  auto [end, error] = std::from_chars(digits.data(), last, code);
  return error == std::errc() && end == last;
}

// "help" alone: the words there are, so that a person knows what to ask for.
int ListWords() {
  std::u16string commands, functions;
  for (const auto& [word, address] : TheState().plugin.words) {
    std::u16string& list = word.starts_with(u'@') ? functions : commands;
    list += (list.empty() ? u"" : u", ") + word;
  }
  std::u16string text;
  if (!commands.empty()) text += u"Commands of the module: " + commands + u"\r\n";
  if (!functions.empty()) text += u"Variable functions: " + functions + u"\r\n";
  text += u"Built in: echo, set, option, help, exit\r\nhelp WORD tells more of one.\r\n";
  WriteOut(text);
  return 0;
}

int RunHelp(std::u16string_view asked) {
  if (std::all_of(asked.begin(), asked.end(), IsBlank)) return ListWords();
  const std::u16string word(asked);
  Plugin& plugin = TheState().plugin;
  if (plugin.module == nullptr) {
    WriteErr(u"No help for \"" + word + u"\"\r\n");
    return 1;
  }
  char16_t usage[1024] = {0};
  int known = 0;
  if (reinterpret_cast<plugin_api::UsageFunction>(plugin.usage)(word.c_str(), usage) != 0) {
    WriteOut(std::u16string(usage) + u"\r\n");
    known = 1;
  }
  if (reinterpret_cast<plugin_api::HelpFunction>(plugin.help)(word.c_str()) != 0) known = 1;
  if (!known) {
    WriteErr(u"No help for \"" + word + u"\"\r\n");
    return 1;
  }
  return 0;
}

int RunSet(std::u16string_view rest) {
  State& state = TheState();
  size_t equals = rest.find(u'=');
  if (equals == std::u16string::npos) {
    for (const auto& [name, value] : state.variables) WriteOut(name + u"=" + value + u"\r\n");
    return 0;
  }
  std::u16string name = Upper(rest.substr(0, equals));
  while (!name.empty() && IsBlank(name.back())) name.pop_back();
  std::u16string value(rest.substr(equals + 1));
  if (value.empty())
    state.variables.erase(name);
  else
    state.variables[name] = value;
  return 0;
}

int RunOption(std::u16string_view rest) {
  State& state = TheState();
  const std::u16string_view key = u"//stdcolors=";
  if (rest.empty()) {
    WriteOut(u"stdcolors=" + state.stdcolors + u"\r\n");
    return 0;
  }
  if (Lower(rest.substr(0, key.size())) == key) {
    state.stdcolors = rest.substr(key.size());
    return 0;
  }
  WriteErr(u"Unknown option \"" + std::u16string(rest) + u"\"\r\n");
  return 1;
}

}  // namespace

bool NameOrder::operator()(std::u16string_view a, std::u16string_view b) const {
  size_t common = std::min(a.size(), b.size());
  for (size_t i = 0; i < common; ++i) {
    char16_t x = UpperChar(a[i]), y = UpperChar(b[i]);
    if (x != y) return x < y;
  }
  return a.size() < b.size();
}

State& TheState() {
  if (g_state == nullptr) {
    g_state = new State();
    ResetState();
  }
  return *g_state;
}

void ResetState() {
  if (g_state == nullptr) g_state = new State();
  *g_state = State();
  g_state->out = [](std::u16string_view text) { WriteToStream(false, text); };
  g_state->err = [](std::u16string_view text) { WriteToStream(true, text); };
}

void WriteOut(std::u16string_view text) { TheState().out(text); }

void NoteWriteFailure(bool error, win::Dword code) {
  State& state = TheState();
  ++state.writeFailures;
  state.writeError = code;
  if (!error) state.outputLost = true;
}
void WriteErr(std::u16string_view text) {
  State& state = TheState();
  if (state.errorsSaid != nullptr) *state.errorsSaid += text;
  state.err(text);
}

bool Expand(std::u16string_view text, std::u16string& result, bool functions) {
  result.clear();
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != u'%') {
      // The text up to the next "%" stays as it is.
      size_t stop = text.find(u'%', i);
      if (stop == std::u16string::npos) stop = text.size();
      result.append(text.substr(i, stop - i));
      i = stop - 1;
      continue;
    }
    if (i + 1 >= text.size()) {
      result += text[i];
      continue;
    }
    char16_t next = text[i + 1];
    if (next == u'%') {
      result += u'%';
      ++i;
    } else if (next == u'[') {
      size_t close = text.find(u']', i + 2);
      if (close == std::u16string::npos) {
        result += text[i];
        continue;
      }
      std::u16string value;
      LookUp(text.substr(i + 2, close - i - 2), value);
      result += value;
      i = close;
    } else if (next == u'@' && functions) {
      size_t nameEnd = i + 2;
      while (nameEnd < text.size() && IsNameChar(text[nameEnd])) ++nameEnd;
      size_t close = nameEnd < text.size() && text[nameEnd] == u'[' ? ClosingBracket(text, nameEnd)
                                                                    : std::u16string::npos;
      if (close == std::u16string::npos) {
        result += text[i];
        continue;
      }
      std::u16string arguments, value;
      if (!Expand(text.substr(nameEnd + 1, close - nameEnd - 1), arguments, true)) return false;
      if (!CallFunction(text.substr(i + 2, nameEnd - i - 2), arguments, value)) return false;
      result += value;
      i = close;
    } else if (next == u'_') {
      size_t end = i + 1;
      while (end < text.size() && IsNameChar(text[end])) ++end;
      std::u16string value;
      LookUp(text.substr(i + 1, end - i - 1), value);
      result += value;
      i = end - 1;
    } else {
      size_t end = i + 1;
      while (end < text.size() && IsNameChar(text[end])) ++end;
      std::u16string value;
      if (end < text.size() && text[end] == u'%' && end > i + 1) {
        LookUp(text.substr(i + 1, end - i - 1), value);
        result += value;
        i = end;
      } else {
        result += text[i];
      }
    }
  }
  return true;
}

bool LoadPlugin(const std::u16string& path) {
  Plugin& plugin = TheState().plugin;
  win::Module module = win::LoadLibrary(path.c_str());
  if (module == nullptr) {
    WriteErr(u"Can't load the plug-in \"" + path + u"\"\r\n");
    return false;
  }
  auto info = reinterpret_cast<plugin_api::GetPluginInfoFunction>(
      win::GetProcAddress(module, "GetPluginInfo"));
  auto init = reinterpret_cast<plugin_api::InitializePluginFunction>(
      win::GetProcAddress(module, "InitializePlugin"));
  if (info == nullptr || init == nullptr) {
    WriteErr(u"\"" + path + u"\" is not a plug-in\r\n");
    win::FreeLibrary(module);
    return false;
  }
  const PluginInfoRecord* record = info();
  if (init() != 0) {
    win::FreeLibrary(module);
    return false;
  }
  plugin.module = module;
  plugin.lastExport = nullptr;  // the words are this module's now
  plugin.name = record->Name;
  plugin.usage = win::GetProcAddress(module, "Usage");
  plugin.help = win::GetProcAddress(module, "Help");
  plugin.shutdown = win::GetProcAddress(module, "ShutdownPlugin");
  std::u16string list = record->Implements;
  size_t start = 0;
  while (start <= list.size()) {
    size_t comma = list.find(u',', start);
    if (comma == std::u16string::npos) comma = list.size();
    std::u16string word = Lower(list.substr(start, comma - start));
    std::string exportName = utf::ToUtf8(word[0] == u'@' ? u"f_" + word.substr(1) : word);
    if (void* address = win::GetProcAddress(module, exportName.c_str()))
      plugin.words[word] = address;
    start = comma + 1;
  }
  return true;
}

void UnloadPlugin() {
  Plugin& plugin = TheState().plugin;
  if (plugin.module == nullptr) return;
  if (plugin.shutdown != nullptr)
    reinterpret_cast<plugin_api::ShutdownPluginFunction>(plugin.shutdown)(0);
  win::FreeLibrary(plugin.module);
  plugin = Plugin();
}

namespace {

// The export of the module's word `lowered` (lower case), or null.
void* FindWord(Plugin& plugin, const std::u16string& lowered) {
  if (plugin.lastExport != nullptr && lowered == plugin.lastWord) return plugin.lastExport;
  auto it = plugin.words.find(lowered);
  if (it == plugin.words.end()) return nullptr;
  plugin.lastWord = lowered;
  plugin.lastExport = it->second;
  return it->second;
}

// Runs `line`, whose variables are expanded first when `percent` says that
// it holds a "%": a line without one has nothing to expand and is taken as
// it stands.
int RunLineOf(std::u16string_view line, bool percent) {
  State& state = TheState();
  std::u16string expanded;
  std::u16string_view text = line;
  if (percent) {
    if (!Expand(line, expanded, true)) return 1;
    text = expanded;
  }
  std::u16string_view word, rest;
  SplitCommand(text, word, rest);
  if (word.empty()) return 0;
  const std::u16string lowered = Lower(word);
  const std::u16string_view name = lowered;
  if (name == u"echo") {
    WriteOut(std::u16string(rest) + u"\r\n");
    return 0;
  }
  if (name == u"set") return RunSet(rest);
  if (name == u"option") return RunOption(rest);
  if (name == u"help") return RunHelp(rest);
  if (name == u"exit") {
    int code = 0;
    if (!ReadExitCode(rest, code)) {
      WriteErr(u"Bad exit code \"" + std::u16string(rest) + u"\"\r\n");
      return 1;
    }
    state.exitRequested = true;
    state.exitCode = code;
    return code;
  }
  void* address = FindWord(state.plugin, lowered);
  if (address != nullptr && name[0] != u'@') {
    WordBuffer buffer(rest);
    // What the module says of its arguments decides whether a hint helps; a
    // command that runs inside this one says it to both.
    std::u16string said;
    std::u16string* outer = state.errorsSaid;
    state.errorsSaid = &said;
    int result = reinterpret_cast<plugin_api::WordFunction>(address)(buffer.get());
    state.errorsSaid = outer;
    if (outer != nullptr) *outer += said;
    if (!said.empty() && (said.find(u"Unknown option") != std::u16string::npos ||
                          said.find(u"Missing filename") != std::u16string::npos))
      HintForRootedNames(rest);
    return result;
  }
  WriteErr(u"Unknown command \"" + std::u16string(word) + u"\"\r\n");
  return 1;
}

}  // namespace

int RunLine(std::u16string_view line) {
  return RunLineOf(line, line.find(u'%') != std::u16string_view::npos);
}

namespace {

// A line of the batch file as UTF-16 in `line`, whose room is kept from line
// to line; most lines are ASCII and are widened as they stand.
void WidenLine(std::string_view bytes, std::u16string& line) {
  line.resize(bytes.size());
  char16_t* out = line.data();
  // Eight bytes at a time: widened, and their high bits gathered. The bytes
  // are taken into a copy of their own first, which the writes cannot
  // touch: the compiler then widens all eight at once.
  uint64_t any = 0;
  size_t i = 0;
  for (; i + 8 <= bytes.size(); i += 8) {
    uint64_t word;
    std::memcpy(&word, bytes.data() + i, 8);
    any |= word;
    uint8_t eight[8];
    std::memcpy(eight, &word, 8);
    for (size_t k = 0; k < 8; ++k) out[i + k] = eight[k];
  }
  for (; i < bytes.size(); ++i) {
    const auto byte = static_cast<unsigned char>(bytes[i]);
    any |= byte;
    out[i] = byte;
  }
  if ((any & 0x8080808080808080u) != 0) line = utf::FromUtf8(bytes);
}

}  // namespace

int RunBatch(const std::u16string& path) {
  State& state = TheState();
  std::string contents;
  if (!ReadShellFile(path, contents)) {
    WriteErr(u"Can't open the batch file \"" + path + u"\"\r\n");
    return 1;
  }
  char16_t full[32768];
  win::Dword length = win::GetFullPathName(path.c_str(), full, 32768);
  state.batchName = length != 0 && length < 32768 ? full : path;
  ++state.batchLevel;
  int result = 0;
  std::u16string line;
  state.batchLine = 0;
  // Ctrl+C ends the command that runs, as the console's break does, and
  // then the batch file.
  BreakOnInterrupt(true);
  // Lines end with LF; the last one may lack it.
  size_t at = 0;
  while (at < contents.size() && !state.exitRequested) {
    size_t end = contents.find('\n', at);
    if (end == std::string::npos) end = contents.size();
    std::string_view bytes(contents.data() + at, end - at);
    at = end + 1;
    ++state.batchLine;
    // Editors may start a UTF-8 file with a byte-order mark; it is no command.
    if (state.batchLine == 1 && bytes.starts_with("\xEF\xBB\xBF")) bytes.remove_prefix(3);
    if (!bytes.empty() && bytes.back() == '\r') bytes.remove_suffix(1);
    WidenLine(bytes, line);
    // A "%" is the same byte in UTF-8, and the quicker found there.
    result = RunLineOf(line, bytes.find('%') != std::string_view::npos);
    if (TakeBreak()) {
      WriteErr(u"^C\r\n");
      break;
    }
  }
  BreakOnInterrupt(false);
  --state.batchLevel;
  return state.exitRequested ? state.exitCode : result;
}

}  // namespace host
