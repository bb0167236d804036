// The simulated console's window as a picture (vantor --svg).
#pragma once

#include <string>

#include "platform/sim/world.h"

namespace host {

// An SVG picture of the console's window: every cell's background, its
// character in its foreground color, both through the color table.
std::string ConsoleSvg(const sim::Console& console);

}  // namespace host
