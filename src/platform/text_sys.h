// The system's converter between CP949 and UTF-8, one implementation per system. Bytes that do
// not convert (a broken or cut-short character, a character CP949 lacks) are left out; the
// rest goes through.
#pragma once

#include <string>
#include <string_view>

namespace platform::sys {

std::string Cp949ToUtf8(std::string_view cp949);
std::string Utf8ToCp949(std::string_view utf8);

}  // namespace platform::sys
