/*
 * Converts text with iconv in either direction, skipping input bytes that fail and growing the
 * output as needed.
 */
#include <iconv.h>

#include <cerrno>

#include "platform/text_sys.h"

namespace platform::sys {

namespace {

std::string Convert(const char* to, const char* from, std::string_view in) {
  iconv_t cd = iconv_open(to, from);
  // No converter for the pair: the result is empty, as it is for empty input.
  if (cd == reinterpret_cast<iconv_t>(-1)) return {};
  std::string out;
  out.resize(in.size() * 2 + 8);
  char* src = const_cast<char*>(in.data());
  size_t src_left = in.size();
  size_t used = 0;
  while (src_left > 0) {
    char* dst = out.data() + used;
    size_t dst_left = out.size() - used;
    size_t r = iconv(cd, &src, &src_left, &dst, &dst_left);
    used = out.size() - dst_left;
    if (r != static_cast<size_t>(-1)) break;
    if (errno == E2BIG) {
      // iconv has moved src past what it converted and `used` counts what it wrote, so after the
      // doubling the next round goes on from there.
      out.resize(out.size() * 2);
    } else if (errno == EILSEQ || errno == EINVAL) {
      // Skip one byte of input that has no mapping (or is cut short) and go on.
      ++src;
      --src_left;
    } else {
      break;
    }
  }
  iconv_close(cd);
  out.resize(used);
  return out;
}

}  // namespace

std::string Cp949ToUtf8(std::string_view cp949) { return Convert("UTF-8", "CP949", cp949); }

std::string Utf8ToCp949(std::string_view utf8) { return Convert("CP949", "UTF-8", utf8); }

}  // namespace platform::sys
