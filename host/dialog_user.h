// The user in front of the simulated dialogs: the scripted answers, or, when
// none were given and the console is drawn on a terminal, the person at it,
// through forms drawn over the console view.
#pragma once

#include <cstdint>
#include <string>

#include "host/color_answer.h"

namespace host {

// Answers the shown dialog `dialog` (a window of the simulated world): sets
// its controls, color or name, and returns the button that ended it.
int AnswerDialog(uint64_t dialog);

// Answers from the scripted queues only.
int AnswerFromScript(uint64_t dialog);

// Whether dialogs are put to the person at the terminal, and the form that
// does it (set by the screen when it draws on a terminal).
void SetInteractiveUser(int (*form)(uint64_t dialog));

}  // namespace host
