// UTF-8 and the system's UTF-16 names (Windows only): host paths, arguments, registry values.
#pragma once

#include <string>
#include <string_view>

namespace platform::sys {

// Empty for text that is not UTF-8 (or not UTF-16).
std::wstring WideFromUtf8(std::string_view utf8);
std::string Utf8FromWide(std::wstring_view wide);

}  // namespace platform::sys
