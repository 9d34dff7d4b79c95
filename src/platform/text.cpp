/*
 * Converts between CP949 and UTF-8, and reads and writes single UTF-8 characters. Plain ASCII is
 * the same in both encodings and is returned as a copy; one byte of 0x80 or more sends the whole
 * text to the system's converter. DecodeUtf8 and AppendUtf8 keep the same limits, so a character
 * that one accepts the other can write.
 */
#include "platform/text.h"

#include <string>

#include "platform/text_sys.h"

namespace platform {

std::string Cp949ToUtf8(std::string_view cp949) {
  for (unsigned char c : cp949)
    if (c >= 0x80) return sys::Cp949ToUtf8(cp949);
  return std::string(cp949);
}

std::string Utf8ToCp949(std::string_view utf8) {
  for (unsigned char c : utf8)
    if (c >= 0x80) return sys::Utf8ToCp949(utf8);
  return std::string(utf8);
}

std::string K(const char* utf8_literal) { return Utf8ToCp949(utf8_literal); }

// cp and len are written only on success. The lead byte gives the length and the top bits, then
// each further byte adds six: ED 95 9C gives 0xD, 0x355, 0xD55C.
bool DecodeUtf8(std::string_view s, size_t i, uint32_t* cp, size_t* len) {
  if (i >= s.size()) return false;
  const auto b = [&](size_t k) { return static_cast<unsigned char>(s[i + k]); };
  const unsigned char c = b(0);
  size_t n = 0;
  uint32_t v = 0;
  if (c < 0x80) {
    *cp = c;
    *len = 1;
    return true;
  } else if (c >= 0xC2 && c <= 0xDF) {
    n = 2;
    v = c & 0x1F;
  } else if (c >= 0xE0 && c <= 0xEF) {
    n = 3;
    v = c & 0x0F;
  } else if (c >= 0xF0 && c <= 0xF4) {
    n = 4;
    v = c & 0x07;
  } else {
    return false;
  }
  if (s.size() - i < n) return false;
  for (size_t k = 1; k < n; ++k) {
    if ((b(k) & 0xC0) != 0x80) return false;
    v = (v << 6) | (b(k) & 0x3F);
  }
  // Overlong two-byte forms need no test here, as the lead bytes C0 and C1 were already refused.
  if ((n == 3 && v < 0x800) || (n == 4 && (v < 0x10000 || v > 0x10FFFF)) ||
      (v >= 0xD800 && v <= 0xDFFF))
    return false;
  *cp = v;
  *len = n;
  return true;
}

bool AppendUtf8(std::string& out, uint32_t c) {
  if ((c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF) return false;
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
  return true;
}

}  // namespace platform
