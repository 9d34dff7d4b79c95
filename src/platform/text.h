// CP949 <-> UTF-8. Inside the program every text is CP949 bytes; UTF-8 lives only at the edges.
#pragma once

#include <string>
#include <string_view>

namespace platform {

// Characters that have no counterpart are dropped; invalid input bytes are dropped too.
std::string Cp949ToUtf8(std::string_view cp949);
std::string Utf8ToCp949(std::string_view utf8);

// A UTF-8 literal of the source as CP949.
std::string K(const char* utf8_literal);

}  // namespace platform
