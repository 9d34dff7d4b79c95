// CP949 through the system's code page 949 (Unified Hangul Code). The whole text is converted
// at once and checked by converting it back; a text that does not come back unchanged (it has
// a byte or character that does not convert) is converted one character at a time instead,
// leaving out what does not convert, as the POSIX build's converter does.
#include <windows.h>

#include "platform/text.h"
#include "platform/text_sys.h"

namespace platform::sys {

namespace {

constexpr UINT kCp949 = 949;

std::wstring Wide(UINT page, std::string_view in) {
  if (in.empty()) return {};
  const int n = MultiByteToWideChar(page, MB_ERR_INVALID_CHARS, in.data(),
                                    static_cast<int>(in.size()), nullptr, 0);
  if (n <= 0) return {};
  std::wstring out(static_cast<size_t>(n), L'\0');
  MultiByteToWideChar(page, MB_ERR_INVALID_CHARS, in.data(), static_cast<int>(in.size()),
                      out.data(), n);
  return out;
}

// Empty when a character has no form in the page.
std::string Narrow(UINT page, const std::wstring& in) {
  if (in.empty()) return {};
  BOOL defaulted = FALSE;
  BOOL* check = page == CP_UTF8 ? nullptr : &defaulted;
  const DWORD flags = page == CP_UTF8 ? WC_ERR_INVALID_CHARS : WC_NO_BEST_FIT_CHARS;
  const int n = WideCharToMultiByte(page, flags, in.data(), static_cast<int>(in.size()), nullptr, 0,
                                    nullptr, check);
  if (n <= 0 || defaulted) return {};
  std::string out(static_cast<size_t>(n), '\0');
  WideCharToMultiByte(page, flags, in.data(), static_cast<int>(in.size()), out.data(), n, nullptr,
                      check);
  return defaulted ? std::string() : out;
}

bool IsTrail(unsigned char b) {
  return (b >= 0x41 && b <= 0x5A) || (b >= 0x61 && b <= 0x7A) || (b >= 0x81 && b <= 0xFE);
}

// CP949 is ASCII and pairs of a lead byte (0x81..0xFE) and a trail byte; the system's table
// also gives single bytes such as 0x80 a character, which CP949 does not have.
bool WellFormedCp949(std::string_view s) {
  for (size_t i = 0; i < s.size(); ++i) {
    const auto b = static_cast<unsigned char>(s[i]);
    if (b < 0x80) continue;
    if (b < 0x81 || b > 0xFE || i + 1 >= s.size() || !IsTrail(static_cast<unsigned char>(s[i + 1])))
      return false;
    ++i;
  }
  return true;
}

// Converts whole when the text goes there and back unchanged.
bool Whole(UINT from, UINT to, std::string_view in, std::string& out) {
  if (from == kCp949 && !WellFormedCp949(in)) return false;
  out = Narrow(to, Wide(from, in));
  if (to == kCp949 && !WellFormedCp949(out)) return false;
  return !out.empty() && Narrow(from, Wide(to, out)) == in;
}

}  // namespace

std::string Cp949ToUtf8(std::string_view cp949) {
  std::string out;
  if (Whole(kCp949, CP_UTF8, cp949, out)) return out;
  out.clear();
  for (size_t i = 0; i < cp949.size();) {
    const auto lead = static_cast<unsigned char>(cp949[i]);
    const size_t len = lead >= 0x81 && lead <= 0xFE && i + 1 < cp949.size() ? 2 : 1;
    std::string one;
    if (Whole(kCp949, CP_UTF8, cp949.substr(i, len), one)) {
      out += one;
      i += len;
    } else {
      ++i;  // a byte that begins no character is left out
    }
  }
  return out;
}

std::string Utf8ToCp949(std::string_view utf8) {
  std::string out;
  if (Whole(CP_UTF8, kCp949, utf8, out)) return out;
  out.clear();
  for (size_t i = 0; i < utf8.size();) {
    uint32_t cp = 0;
    size_t len = 0;
    if (!DecodeUtf8(utf8, i, &cp, &len)) {
      ++i;
      continue;
    }
    std::string one;
    if (Whole(CP_UTF8, kCp949, utf8.substr(i, len), one)) out += one;
    i += len;
  }
  return out;
}

}  // namespace platform::sys
