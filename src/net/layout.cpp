#include "net/layout.h"

#include "platform/text.h"

namespace net::detail {

std::string Quote(const std::string& cp949) {
  std::string out = "\"";
  for (char c : platform::Cp949ToUtf8(cp949)) {
    const unsigned char u = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (u < 0x20) {
      static const char* hex = "0123456789abcdef";
      out += "\\x";
      out += hex[u >> 4];
      out += hex[u & 15];
    } else {
      out += c;
    }
  }
  out += '"';
  return out;
}

}  // namespace net::detail
