// Compiled into the module itself: the stand-in for the system calling the
// module's entry point when the process attaches it, and for the loader
// mapping the module's resources.
#include "platform/module_entry.h"

#include "platform/dialogs.h"
#include "platform/sim/world.h"

namespace {

__attribute__((constructor)) void AttachModule() {
  // An address inside this module identifies it (see GetModuleFileName).
  win::Module module = reinterpret_cast<win::Module>(&AttachModule);
  sim::AddModuleDialogs(module, win::kModuleDialogs, win::kModuleDialogCount);
  OnProcessAttach(module);
}

}  // namespace
