// Bytes from a file or a peer as an error message may show them.
#pragma once

#include <string>
#include <string_view>

namespace devserver {

// Printable ASCII as it is, anything else as \xNN, cut at 40 bytes (then "...").
inline std::string Shown(std::string_view s) {
  static const char* hex = "0123456789abcdef";
  std::string out;
  for (size_t i = 0; i < s.size() && i < 40; ++i) {
    const unsigned char u = static_cast<unsigned char>(s[i]);
    if (u >= 0x20 && u < 0x7F) {
      out += s[i];
    } else {
      out += "\\x";
      out += hex[u >> 4];
      out += hex[u & 15];
    }
  }
  if (s.size() > 40) out += "...";
  return out;
}

}  // namespace devserver
