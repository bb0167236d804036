// A color as a user answers a color dialog.
#pragma once

#include <cstdint>
#include <string>

namespace host {

// A W3C name, #rgb, #rrggbb or r,g,b; its COLORREF, or false.
bool ReadColorAnswer(const std::string& text, uint32_t& color);

}  // namespace host
