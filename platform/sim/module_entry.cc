// Compiled into the module itself: the stand-in for the system calling the
// module's entry point when the process attaches it.
#include "platform/module_entry.h"

namespace {

__attribute__((constructor)) void AttachModule() {
  // An address inside this module identifies it (see GetModuleFileName).
  OnProcessAttach(reinterpret_cast<win::Module>(&AttachModule));
}

}  // namespace
