// Finding font files, one implementation per system. Empty when there is none.
#pragma once

#include <string>

namespace platform::sys {

// The file for a family (UTF-8 name), or the system's nearest.
std::string FontFile(const std::string& family);
// A font with Hangul, for what the family lacks.
std::string KoreanFontFile();

}  // namespace platform::sys
