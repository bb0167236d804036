#include "host/dialog_user.h"

#include <string>

#include "platform/answers.h"
#include "platform/color_names.h"
#include "platform/sim/world.h"
#include "platform/utf.h"

namespace host {

namespace {

int (*g_form)(uint64_t dialog) = nullptr;

constexpr int kIdYes = 6;
constexpr int kIdNo = 7;
constexpr unsigned kYesNoButtons = 4;

sim::Window* Find(uint64_t handle) {
  auto& windows = sim::TheWorld().windows;
  auto it = windows.find(handle);
  return it == windows.end() ? nullptr : &it->second;
}

sim::Window* Control(uint64_t dialog, int id) {
  for (auto& [handle, window] : sim::TheWorld().windows)
    if (window.parent == dialog && window.controlId == id) return &window;
  return nullptr;
}

// "r,g,b" with three numbers 0 to 255.
bool ReadTriple(const std::string& text, win::ColorRef& color) {
  unsigned parts[3];
  size_t at = 0;
  for (int i = 0; i < 3; ++i) {
    size_t end = at;
    while (end < text.size() && text[end] >= '0' && text[end] <= '9') ++end;
    if (end == at || end - at > 3) return false;
    parts[i] = static_cast<unsigned>(std::stoul(text.substr(at, end - at)));
    if (parts[i] > 255) return false;
    at = end;
    if (i < 2) {
      if (at >= text.size() || text[at] != ',') return false;
      ++at;
    }
  }
  if (at != text.size()) return false;
  color = parts[0] | parts[1] << 8 | parts[2] << 16;
  return true;
}

// A W3C name, read as people write it: any case, with blanks, "-" or "_"
// inside, and grey for gray. Its RGB value, or false.
bool ReadName(const std::string& text, uint32_t& rgb) {
  std::string key;
  for (char c : text) {
    if (c == ' ' || c == '-' || c == '_' || c == '\t') continue;
    key += static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
  }
  for (size_t at; (at = key.find("grey")) != std::string::npos;) key[at + 2] = 'a';
  for (const NamedColor& entry : NamedColorTable) {
    std::string name;
    for (const char16_t* p = entry.name; *p != 0; ++p)
      name += static_cast<char>(*p >= u'A' && *p <= u'Z' ? *p + 32 : *p);
    if (name == key) {
      rgb = entry.value;
      return true;
    }
  }
  return false;
}

// "#rgb" or "#rrggbb".
bool ReadHex(const std::string& text, uint32_t& rgb) {
  if (text.size() != 4 && text.size() != 7) return false;
  if (text[0] != '#' || text.find_first_not_of("0123456789abcdefABCDEF", 1) != std::string::npos)
    return false;
  uint32_t value = static_cast<uint32_t>(std::stoul(text.substr(1), nullptr, 16));
  if (text.size() == 7) {
    rgb = value;
  } else {
    uint32_t r = value >> 8 & 0xF, g = value >> 4 & 0xF, b = value & 0xF;
    rgb = (r * 0x11) << 16 | (g * 0x11) << 8 | b * 0x11;
  }
  return true;
}

}  // namespace

bool ReadColorAnswer(const std::string& text, uint32_t& color) {
  if (ReadTriple(text, color)) return true;
  uint32_t rgb = 0;
  if (!ReadHex(text, rgb) && !ReadName(text, rgb)) return false;
  color = (rgb & 0xFF) << 16 | (rgb & 0xFF00) | (rgb >> 16 & 0xFF);
  return true;
}

namespace {

int AnswerColor(sim::Window& dialog) {
  std::string answer;
  if (!sim::TakeAnswer("color", answer) || answer == "cancel") return win::kIdCancel;
  uint32_t color = 0;
  if (!ReadColorAnswer(answer, color)) {
    sim::LogUi("no such color: " + answer + "; cancelled");
    return win::kIdCancel;
  }
  dialog.dialog.color = color;
  return win::kIdOk;
}

int AnswerFileName(sim::Window& dialog) {
  std::string answer;
  if (!sim::TakeAnswer(dialog.dialog.kind, answer) || answer == "cancel") return win::kIdCancel;
  dialog.dialog.path = utf::FromUtf8(answer);
  return win::kIdOk;
}

int AnswerMessage(sim::Window& dialog) {
  bool yesNo = dialog.dialog.buttons == kYesNoButtons;
  std::string answer;
  if (!sim::TakeAnswer("message", answer)) return yesNo ? kIdNo : win::kIdCancel;
  if (yesNo) return answer == "yes" || answer == "ok" ? kIdYes : kIdNo;
  return answer == "cancel" ? win::kIdCancel : win::kIdOk;
}

// The Save File Info dialog: the fields typed, the radio button chosen.
int AnswerFileInfo(uint64_t handle) {
  std::string answer;
  if (!sim::TakeAnswer("fileinfo", answer)) return win::kIdCancel;
  answers::FileInfoAnswer parsed;
  std::string error;
  if (!answers::ParseFileInfo(answer, parsed, error)) {
    sim::LogUi(error + "; cancelled");
    return win::kIdCancel;
  }
  const std::pair<const char*, int> fields[] = {
      {"name", 1005}, {"author", 1006}, {"url", 1003}, {"license", 1004}};
  for (const auto& [name, id] : fields) {
    auto given = parsed.fields.find(name);
    sim::Window* control = Control(handle, id);
    if (given == parsed.fields.end() || control == nullptr) continue;
    // Typing stops at the field's limit.
    std::u16string text = utf::FromUtf8(given->second);
    if (text.size() > static_cast<size_t>(control->limit)) text.resize(control->limit);
    control->title = text;
  }
  auto show = parsed.fields.find("show");
  if (show != parsed.fields.end()) {
    int chosen = show->second == "every" ? 1007 : show->second == "empty" ? 1008 : 1009;
    for (int id = 1007; id <= 1009; ++id)
      if (sim::Window* radio = Control(handle, id)) radio->checked = id == chosen;
  }
  return parsed.ok ? win::kIdOk : win::kIdCancel;
}

}  // namespace

void SetInteractiveUser(int (*form)(uint64_t dialog)) { g_form = form; }

int AnswerFromScript(uint64_t handle) {
  sim::Window* dialog = Find(handle);
  if (dialog == nullptr) return win::kIdCancel;
  const std::string& kind = dialog->dialog.kind;
  if (kind == "color") return AnswerColor(*dialog);
  if (kind == "open" || kind == "save") return AnswerFileName(*dialog);
  if (kind == "message") return AnswerMessage(*dialog);
  return AnswerFileInfo(handle);
}

int AnswerDialog(uint64_t dialog) {
  if (!sim::TheWorld().scripted && g_form != nullptr) return g_form(dialog);
  return AnswerFromScript(dialog);
}

}  // namespace host
