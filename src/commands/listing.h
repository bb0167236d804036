// The two displays of the ZIRUROZ command: the sixteen colors as text, and
// the grid of all 256 attributes.
#pragma once

#include <cstdint>

#include "color/color_value.h"
#include "color/ziruroz.h"

// Sixteen lines "Color %-2u :  %s" through the host's standard output, each
// color in `format` (any number; see FormatColor). With format 0 the lines
// are color lines of the text ziruroz format.
void PrintZirurozListing(const ZirurozColors& colors, ColorFormat format);

// Writes the 16 x 16 grid of attributes straight to the console (never
// redirected): a blank line, one row per background, a blank line. The
// console's text attribute is the same afterwards. Returns 0.
int PrintTestPattern();
