// vantor.exe's scripted user, who answers the real dialogs and types the
// scripted keys.
#pragma once

#include <string>
#include <vector>

namespace host {

// Types `keys` (lines of key names) and the answers' "key:" lines into the
// console, and answers every dialog of this thread from `answersText`
// (an answers file's text). False, with `error`, when that cannot be done.
bool StartScriptedUser(const std::string& answersText, const std::vector<std::string>& keys,
                       std::string& error);

}  // namespace host
