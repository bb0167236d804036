// The module's entry point: the backend calls this once when the process
// attaches the module, with the module's own handle.
#pragma once

#include "platform/types.h"

void OnProcessAttach(win::Module module);
