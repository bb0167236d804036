// The shell's prompt for a person at the terminal: the line is edited in
// raw mode and drawn inside the console view, where the prompt stands.
#pragma once

namespace host {

// From now on the prompt reads its lines with the line editor (the console
// is drawn on the terminal of standard output, and standard input is one).
void StartPromptEditing();

}  // namespace host
