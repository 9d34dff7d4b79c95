/*
 * Turns outside bytes into one readable log string by walking them once, choosing for each a CP949
 * pair, plain ASCII or an escape.
 */
#include "devserver/log.h"

#include <cstdio>

#include "platform/text.h"

namespace devserver {

std::string Printable(std::string_view bytes, size_t max) {
  std::string out;
  const size_t n = bytes.size() < max ? bytes.size() : max;
  for (size_t i = 0; i < n; ++i) {
    const unsigned char c = static_cast<unsigned char>(bytes[i]);
    // A Korean character (two CP949 bytes) is shown as itself, in UTF-8.
    if (c >= 0x81 && c <= 0xFE && i + 1 < n) {
      const unsigned char t = static_cast<unsigned char>(bytes[i + 1]);
      const std::string utf8 =
          t >= 0x41 && t <= 0xFE ? platform::Cp949ToUtf8(bytes.substr(i, 2)) : std::string();
      // A pair that does not convert falls through, so its lead byte is escaped and its second
      // byte is judged alone.
      if (utf8.size() >= 2 && static_cast<unsigned char>(utf8[0]) >= 0xC2) {
        out += utf8;
        ++i;
        continue;
      }
    }
    // The backslash is escaped too, as \x5C, so log text cannot imitate an escape.
    if (c >= 0x20 && c < 0x7F && c != '\\') {
      out += static_cast<char>(c);
    } else {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", c);
      out += hex;
    }
  }
  if (bytes.size() > max) out += "...";
  return out;
}

}  // namespace devserver
