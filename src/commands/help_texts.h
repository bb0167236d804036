// The help texts of the module's commands and variable functions.
#pragma once

// The help text of `name` ("ziruroz", "@ziruroz", ...; case does not
// matter): a first line, a blank line, the syntax line, then the options.
// Null when the name is unknown or null.
const char16_t* FindCommandHelp(const char16_t* name);
