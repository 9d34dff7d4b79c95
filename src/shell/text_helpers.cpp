/*
 * Walks, cuts, compares, packs and parses byte texts whose characters take one or two bytes. The
 * position routines and the caseless comparison rest on NextCharStart, which is right only when it
 * begins at a character's start, so they walk from the start of the text. PackText and the two
 * UnpackText forms write and read the same layout, a little-endian count, the characters and a
 * zero byte. Nothing here keeps state between calls.
 */
#include "shell/text_helpers.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/files.h"
#include "platform/input.h"

namespace shell {

namespace {
bool IsLead(uint8_t b) { return b >= 0x81 && b <= 0xFE; }
char FoldAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; }
}  // namespace

size_t NextCharStart(std::string_view text, size_t i) {
  if (i >= text.size()) return text.size();
  return i + (IsLead(static_cast<uint8_t>(text[i])) && i + 1 < text.size() ? 2 : 1);
}

// Walks forward because the byte before i does not tell what it is: a second byte can have a lead
// byte's value. For B0 A1 41, i = 3 gives 2 and i = 2 gives 0; an i inside a character gives that
// character's start.
size_t PrevCharStart(std::string_view text, size_t i) {
  i = std::min(i, text.size());
  size_t p = 0, last = 0;
  while (p < i) {
    last = p;
    p = NextCharStart(text, p);
  }
  return last;
}

bool IsCharStart(std::string_view text, size_t i) {
  if (i == 0 || i >= text.size()) return true;
  size_t p = 0;
  while (p < i) p = NextCharStart(text, p);
  return p == i;
}

std::string_view FitBytes(std::string_view text, size_t max_bytes) {
  size_t p = 0;
  while (p < text.size()) {
    const size_t next = NextCharStart(text, p);
    if (next > max_bytes) break;
    p = next;
  }
  return text.substr(0, p);
}

size_t CharCount(std::string_view text) {
  size_t n = 0;
  for (size_t p = 0; p < text.size(); p = NextCharStart(text, p)) ++n;
  return n;
}

bool SameTextIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size();) {
    // Stepping by a's characters suits b too: everything before i already matched, so both have
    // their boundaries in the same places.
    const size_t next = NextCharStart(a, i);
    if (next - i == 2) {
      if (a[i] != b[i] || a[i + 1] != b[i + 1]) return false;
    } else if (FoldAscii(a[i]) != FoldAscii(b[i])) {
      return false;
    }
    i = next;
  }
  return true;
}

int32_t StrToIntSafe(std::string_view s) {
  if (s.empty() || s == "-" || s.size() > 10) return 0;
  // 2100000000 is turned away here, while 2012345678 passes; 3000000000 passes too but fails the
  // range test below.
  if (s.size() == 10 && s[0] > '1' && s[1] > '0') return 0;
  for (size_t i = 0; i < s.size(); ++i) {
    const char c = s[i];
    if (c == '-') {
      if (i != 0) return 0;
    } else if (c < '0' || c > '9') {
      return 0;
    }
  }
  const bool neg = s[0] == '-';
  int64_t v = 0;
  for (size_t i = neg ? 1 : 0; i < s.size(); ++i) v = v * 10 + (s[i] - '0');
  if (neg) v = -v;
  if (v > INT32_MAX || v < INT32_MIN) return 0;
  return static_cast<int32_t>(v);
}

std::pair<std::string, std::string> SplitAt(std::string_view text, char c) {
  const size_t p = text.find(c);
  if (p == std::string_view::npos) return {std::string(text), std::string()};
  return {std::string(text.substr(0, p)), std::string(text.substr(p + 1))};
}

std::string SplitAtText(std::string& text, std::string_view delimiter) {
  // find would report an empty delimiter at 0, so it is treated as absent and the whole text is
  // returned.
  const size_t p = delimiter.empty() ? std::string::npos : text.find(delimiter);
  if (p == std::string::npos) {
    std::string all = std::move(text);
    text.clear();
    return all;
  }
  std::string head = text.substr(0, p);
  text.erase(0, p + delimiter.size());
  return head;
}

int PackText(std::span<uint8_t> area, std::string_view text) {
  if (area.size() < 3) {
    std::fill(area.begin(), area.end(), 0);
    return area.size() >= 2 ? 2 : 0;
  }
  // Three bytes go to the count and the closing zero: a 10-byte area takes 7 bytes of a longer
  // text, and 9 is returned.
  const size_t n = std::min({text.size(), static_cast<size_t>(kMaxWordText), area.size() - 3});
  area[0] = static_cast<uint8_t>(n & 0xFF);
  area[1] = static_cast<uint8_t>(n >> 8);
  if (n) std::memcpy(area.data() + 2, text.data(), n);
  area[2 + n] = 0;
  return static_cast<int>(n + 2);
}

namespace {
// The result points into the area, so both callers copy it into a string before anything is
// written there.
std::string_view WordTextView(std::span<const uint8_t> area) {
  if (area.size() < 2) return {};
  const size_t count = area[0] | (area[1] << 8);
  if (count > static_cast<size_t>(kMaxWordText)) return {};
  const size_t n = std::min(count, area.size() - 2);
  std::string_view chars(reinterpret_cast<const char*>(area.data() + 2), n);
  const size_t zero = chars.find('\0');
  return zero == std::string_view::npos ? chars : chars.substr(0, zero);
}
}  // namespace

std::string UnpackText(std::span<const uint8_t> area) { return std::string(WordTextView(area)); }

std::string UnpackText(std::span<uint8_t> area) {
  std::string s(WordTextView(std::span<const uint8_t>(area.data(), area.size())));
  if (area.size() >= 2) {
    const size_t count = area[0] | (area[1] << 8);
    // The zero goes where the count ends, even if the text ended earlier at a zero inside it; s is
    // already a copy and does not change.
    if (count <= static_cast<size_t>(kMaxWordText) && 2 + count < area.size()) area[2 + count] = 0;
  }
  return s;
}

// Takes the count as it stands, so the result can exceed both the area and kMaxWordText + 2; an
// area too short for a count is sized as an empty text.
int PackedSize(std::span<const uint8_t> area) {
  if (area.size() < 2) return 2;
  return (area[0] | (area[1] << 8)) + 2;
}

size_t TextToBuffer(std::span<uint8_t> area, std::string_view text) {
  if (area.empty()) return 0;
  const size_t n = std::min(text.size(), area.size() - 1);
  if (n) std::memcpy(area.data(), text.data(), n);
  area[n] = 0;
  return n;
}

int64_t FileSizeOf(const platform::Files& files, std::string_view name) {
  return files.FileSize(name);
}

std::optional<int32_t> ParseDecimal(std::string_view s) {
  bool negative = false;
  if (!s.empty() && (s[0] == '-' || s[0] == '+')) {
    negative = s[0] == '-';
    s.remove_prefix(1);
  }
  // Counted after the sign is gone, so -2147483648 is accepted here, while StrToIntSafe returns 0
  // for its 11 characters. Ten digits at most also keep v far from overflow.
  if (s.empty() || s.size() > 10) return std::nullopt;
  int64_t v = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return std::nullopt;
    v = v * 10 + (c - '0');
  }
  if (negative) v = -v;
  if (v < INT32_MIN || v > INT32_MAX) return std::nullopt;
  return static_cast<int32_t>(v);
}

std::vector<std::string> SplitLines(std::string_view text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string line(text.substr(start, end - start));
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(std::move(line));
    start = end + 1;
  }
  return lines;
}

void SetImeMode(platform::Input& input, platform::ImeMode mode) { input.SetImeMode(mode); }

int HexDigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::string_view TrimBlanks(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

std::string Hundredths(int64_t v) {
  char text[32];
  // The sign is printed separately because -50 / 100 is 0 and would lose it: -50 becomes -0.50.
  const int64_t a = v < 0 ? -v : v;
  std::snprintf(text, sizeof text, "%s%lld.%02lld", v < 0 ? "-" : "",
                static_cast<long long>(a / 100), static_cast<long long>(a % 100));
  return text;
}

}  // namespace shell
