#include "host/dialog_user.h"

#include <string>

#include "host/color_answer.h"
#include "host/screen.h"
#include "platform/answers.h"
#include "platform/sim/world.h"
#include "platform/utf.h"

namespace host {

namespace {

int (*g_form)(uint64_t dialog) = nullptr;

constexpr int kIdYes = 6;
constexpr int kIdNo = 7;
constexpr unsigned kYesNoButtons = 4;

sim::Window* Find(uint64_t handle) { return sim::FindWindow(handle); }

sim::Window* Control(uint64_t dialog, int id) {
  for (auto& [handle, window] : sim::TheWorld().windows)
    if (window.parent == dialog && window.controlId == id) return &window;
  return nullptr;
}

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
  if (!sim::TheWorld().scripted && g_form != nullptr) {
    // A form covers the console window: on the alternate screen, so that
    // the terminal's lines come back as they were.
    EnterFullScreen();
    int button = g_form(dialog);
    LeaveFullScreen();
    return button;
  }
  return AnswerFromScript(dialog);
}

}  // namespace host
