// CP949 <-> UTF-8. Inside the program every text is CP949 bytes; UTF-8 lives only at the edges.
#pragma once

#include <string>
#include <string_view>

namespace platform {

// Characters that have no counterpart are dropped; invalid input bytes are dropped too.
std::string Cp949ToUtf8(std::string_view cp949);
std::string Utf8ToCp949(std::string_view utf8);

// One UTF-8 character at s[i]: its code point and its length in bytes; false for a malformed one
// (a stray continuation byte, a sequence cut short or with a byte that does not continue it, an
// overlong form, a surrogate, a value past U+10FFFF) or when i is past the end.
bool DecodeUtf8(std::string_view s, size_t i, uint32_t* cp, size_t* len);
// Appends the code point in UTF-8; false (nothing appended) for a surrogate or a value past
// U+10FFFF.
bool AppendUtf8(std::string& out, uint32_t cp);

// A UTF-8 literal of the source as CP949.
std::string K(const char* utf8_literal);

}  // namespace platform
