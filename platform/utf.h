// UTF-16 <-> UTF-8 conversion for the places where text leaves or enters the
// Linux side (streams, file names, command lines).
#pragma once

#include <string>
#include <string_view>

namespace utf {

// Unpaired surrogates become U+FFFD.
std::string ToUtf8(std::u16string_view text);
// Invalid sequences become U+FFFD; characters above U+FFFF become pairs.
std::u16string FromUtf8(std::string_view text);

}  // namespace utf
