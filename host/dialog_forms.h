// The dialogs as forms drawn over the console view on the terminal, for a
// person to answer with the keyboard.
#pragma once

namespace host {

// From now on, dialogs without scripted answers are put to the person at
// the terminal.
void StartDialogForms();

}  // namespace host
