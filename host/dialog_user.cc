/*
 * Answers a simulated dialog with a button id, either by handing it to a registered interactive
 * form or by taking the next answer of the dialog's kind from the script's queues. Each scripted
 * answer writes its result into the dialog's state (color, path, field texts, radio checks) before
 * returning, so callers read both the button and the filled dialog. An empty queue gives Cancel,
 * or No for a yes/no box.
 */
#include "host/dialog_user.h"

#include <string>
#include <vector>

#include "host/color_answer.h"
#include "host/screen.h"
#include "platform/answers.h"
#include "platform/sim/world.h"
#include "platform/utf.h"

namespace host {

namespace {

// While this is null, every dialog is answered from the script.
int (*g_form)(uint64_t dialog) = nullptr;

sim::Window* Find(uint64_t handle) { return sim::FindWindow(handle); }

// What went unanswered, for the log: the dialog's title.
std::string Title(const sim::Window& dialog) { return "\"" + utf::ToUtf8(dialog.title) + "\""; }

int AnswerColor(sim::Window& dialog) {
  std::string answer;
  // A "cancel" answer and an empty queue both cancel, leaving the dialog's color as it was.
  if (!sim::TakeAnswer(answers::Kind::kColor, answer, Title(dialog)) || answer == "cancel")
    return win::kIdCancel;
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
  answers::Kind kind =
      dialog.dialog.kind == sim::DialogKind::kSave ? answers::Kind::kSave : answers::Kind::kOpen;
  // Only Save dialogs draw from the save queue; Open dialogs draw from the open queue.
  if (!sim::TakeAnswer(kind, answer, Title(dialog)) || answer == "cancel") return win::kIdCancel;
  // The path is stored as answered; a relative name is not resolved here.
  dialog.dialog.path = utf::FromUtf8(answer);
  return win::kIdOk;
}

int AnswerMessage(sim::Window& dialog) {
  // Only a box with exactly the Yes and No buttons counts as yes/no; any other box gets OK or
  // Cancel.
  bool yesNo = dialog.dialog.buttons == win::kMbYesNo;
  std::string answer;
  if (!sim::TakeAnswer(answers::Kind::kMessage, answer, Title(dialog)))
    return yesNo ? win::kIdNo : win::kIdCancel;
  // "ok" counts as Yes; any other answer, "cancel" included, counts as No.
  if (yesNo) return answer == "yes" || answer == "ok" ? win::kIdYes : win::kIdNo;
  // Any answer other than "cancel" presses OK.
  return answer == "cancel" ? win::kIdCancel : win::kIdOk;
}

// The Save File Info dialog: the fields typed, the radio button chosen.
int AnswerFileInfo(uint64_t handle) {
  std::string answer;
  // AnswerFromScript has already found the handle, so Find cannot return null here.
  if (!sim::TakeAnswer(answers::Kind::kFileInfo, answer, Title(*Find(handle))))
    return win::kIdCancel;
  answers::FileInfoAnswer parsed;
  std::string error;
  if (!answers::ParseFileInfo(answer, parsed, error)) {
    sim::LogUi(error + "; cancelled");
    return win::kIdCancel;
  }
  // The edit fields and the radio buttons in the dialog's order.
  std::vector<sim::Window*> edits, radios;
  for (auto& [child, control] : sim::TheWorld().windows) {
    if (control.parent != handle) continue;
    if (control.className == u"Edit") edits.push_back(&control);
    if (control.className == u"Button" &&
        (control.style & win::kBsTypeMask) == win::kBsAutoRadioButton)
      radios.push_back(&control);
  }
  // The i-th field name goes to the i-th edit; names or edits beyond the shorter list are ignored.
  for (size_t i = 0; i < std::size(answers::kFileInfoFields) && i < edits.size(); ++i) {
    auto given = parsed.fields.find(answers::kFileInfoFields[i]);
    if (given == parsed.fields.end()) continue;
    // Typing stops at the field's limit.
    std::u16string text = utf::FromUtf8(given->second);
    // With a limit of 8, "ABCDEFGHIJ" is stored as "ABCDEFGH".
    if (text.size() > static_cast<size_t>(edits[i]->limit)) text.resize(edits[i]->limit);
    edits[i]->title = text;
  }
  auto show = parsed.fields.find("show");
  if (show != parsed.fields.end()) {
    // Each radio is set, not only the matching one, so a `show` value naming no choice clears them
    // all.
    for (size_t i = 0; i < std::size(answers::kFileInfoShows) && i < radios.size(); ++i)
      radios[i]->checked = show->second == answers::kFileInfoShows[i];
  }
  // The fields are already written, even when the answer cancels.
  return parsed.ok ? win::kIdOk : win::kIdCancel;
}

}  // namespace

void SetInteractiveUser(int (*form)(uint64_t dialog)) { g_form = form; }

int AnswerFromScript(uint64_t handle) {
  sim::Window* dialog = Find(handle);
  if (dialog == nullptr) return win::kIdCancel;
  // Resource dialogs and dialogs of no kind are taken for Save File Info.
  switch (dialog->dialog.kind) {
    case sim::DialogKind::kColor: return AnswerColor(*dialog);
    case sim::DialogKind::kOpen:
    case sim::DialogKind::kSave: return AnswerFileName(*dialog);
    case sim::DialogKind::kMessage: return AnswerMessage(*dialog);
    case sim::DialogKind::kResource:
    case sim::DialogKind::kNone: break;
  }
  return AnswerFileInfo(handle);
}

int AnswerDialog(uint64_t dialog) {
  // A scripted world always answers from the script, even with a form registered.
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
