/*
 * Converts field values between their stored form and readable text, for the layout templates that
 * print and parse messages. Going out, Quote turns CP949 bytes into escaped UTF-8. Coming back,
 * SplitFields cuts a line into name and value views, and the parser for the field's type checks
 * and converts each value. Failures return false with a reason, in which Shown makes the offending
 * input printable.
 */
#include "net/layout.h"

#include <algorithm>
#include <cstdio>

#include "platform/text.h"
#include "shell/text_helpers.h"

namespace net::detail {

namespace {

constexpr const char* kHex = "0123456789abcdef";
constexpr size_t kLongestText = 4093;  // a word text's most characters
constexpr const char* kNoZero =
    "a text cannot hold a zero byte: the message's text would end there";

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string Range(int64_t min, int64_t max) {
  return std::to_string(min) + ".." + std::to_string(max);
}

// Converts a run of UTF-8 characters to CP949 onto `out`.
bool AppendCp949(std::string_view utf8, std::string* out, std::string* why) {
  if (utf8.empty()) return true;
  // The whole run is decoded once before converting, because the search further down ignores
  // DecodeUtf8's result and relies on len to advance.
  for (size_t i = 0; i < utf8.size();) {
    uint32_t cp = 0;
    size_t len = 0;
    if (!platform::DecodeUtf8(utf8, i, &cp, &len)) {
      *why = "the text is not valid UTF-8";
      return false;
    }
    i += len;
  }
  const std::string cp949 = platform::Utf8ToCp949(utf8);
  if (platform::Cp949ToUtf8(cp949) != utf8) {
    // The conversion drops what it cannot map: find the first such character to name it.
    for (size_t i = 0; i < utf8.size();) {
      uint32_t cp = 0;
      size_t len = 0;
      platform::DecodeUtf8(utf8, i, &cp, &len);
      // A single character that converts to nothing is the one that was dropped.
      if (platform::Utf8ToCp949(utf8.substr(i, len)).empty()) {
        char buf[16];
        std::snprintf(buf, sizeof buf, "U+%04X", static_cast<unsigned>(cp));
        *why = std::string("character ") + buf + " has no CP949 form";
        return false;
      }
      i += len;
    }
    // Every character maps, only not back to itself: the conversion stands.
  }
  *out += cp949;
  return true;
}

void AppendHexEscape(unsigned char u, std::string* out) {
  *out += "\\x";
  *out += kHex[u >> 4];
  *out += kHex[u & 15];
}

// UTF-8 text with ", \ and control bytes escaped.
void AppendEscaped(std::string_view utf8, std::string* out) {
  for (char c : utf8) {
    // As a signed char, a UTF-8 byte from 0x80 up would be negative and pass for a control byte
    // below.
    const unsigned char u = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      *out += '\\';
      *out += c;
    } else if (u < 0x20) {
      AppendHexEscape(u, out);
    } else {
      *out += c;
    }
  }
}

}  // namespace

std::string Quote(const std::string& cp949) {
  std::string out = "\"";
  const std::string utf8 = platform::Cp949ToUtf8(cp949);
  // Usual case: the bytes survive the trip to UTF-8 and back, so the converted text can be shown
  // whole.
  if (platform::Utf8ToCp949(utf8) == cp949) {
    AppendEscaped(utf8, &out);
  } else {
    // The conversion dropped or changed bytes (a lead byte without its trail byte, bytes no
    // character starts with): go character by character and write what does not come back
    // as itself as \xNN, so the text shows every byte.
    const std::string_view all = cp949;
    for (size_t i = 0; i < all.size();) {
      const unsigned char u = static_cast<unsigned char>(all[i]);
      // ASCII bytes stand alone, so they are escaped one at a time and never taken as the start of
      // a pair.
      if (u < 0x80) {
        AppendEscaped(all.substr(i, 1), &out);
        ++i;
        continue;
      }
      if (i + 1 < all.size()) {
        const std::string_view pair = all.substr(i, 2);
        const std::string c = platform::Cp949ToUtf8(pair);
        // The pair counts as a character only if it converts back to the same two bytes. For the
        // bytes B0 22 it does not: B0 is written as \xb0, and 22, a quote, is then handled by
        // itself and written as \".
        if (!c.empty() && platform::Utf8ToCp949(c) == pair) {
          AppendEscaped(c, &out);
          i += 2;
          continue;
        }
      }
      AppendHexEscape(u, &out);
      ++i;
    }
  }
  out += '"';
  return out;
}

// For messages only: quotes and backslashes are not escaped, so the result cannot be read back.
std::string Shown(std::string_view s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    // Counts input bytes, not output characters. A text of exactly 40 bytes is shown whole, and 40
    // escaped bytes make 160 characters before the dots.
    if (i == 40) {
      out += "...";
      break;
    }
    const unsigned char u = static_cast<unsigned char>(s[i]);
    if (u >= 0x20 && u < 0x7F) {
      out += s[i];
    } else {
      out += "\\x";
      out += kHex[u >> 4];
      out += kHex[u & 15];
    }
  }
  return out;
}

// The pairs are views into text, which must outlive them. On failure, out keeps the pairs found
// before the error.
bool SplitFields(std::string_view text, std::vector<FieldText>* out, std::string* error) {
  out->clear();
  const size_t n = text.size();
  size_t i = 0;
  for (;;) {
    while (i < n && IsBlank(text[i])) ++i;
    if (i == n) return true;
    const size_t start = i;
    while (i < n && text[i] != '=' && !IsBlank(text[i])) ++i;
    const std::string_view name = text.substr(start, i - start);
    // No blank may stand before the '=': "a =1" fails here with the name "a".
    if (i == n || text[i] != '=') {
      *error = "expected field=value, found \"" + Shown(name) + "\"";
      return false;
    }
    if (name.empty()) {
      *error = "a value without a field name: \"" + Shown(text.substr(start, 20)) + "\"";
      return false;
    }
    const std::string field(name);
    const size_t value_start = ++i;
    if (i < n && text[i] == '"') {
      // A backslash takes the next character with it, so in "a\"b" the middle quote does not end
      // the text. Escapes are only stepped over here; Unquote decodes and checks them.
      for (++i; i < n && text[i] != '"'; ++i)
        if (text[i] == '\\' && i + 1 < n) ++i;
      if (i == n) {
        *error = "field " + field + ": the text has no closing quote";
        return false;
      }
      ++i;
    } else if (i < n && text[i] == '[') {
      while (i < n && text[i] != ']') ++i;
      if (i == n) {
        *error = "field " + field + ": the list has no closing ]";
        return false;
      }
      ++i;
    } else {
      while (i < n && !IsBlank(text[i])) ++i;
    }
    const std::string_view value = text.substr(value_start, i - value_start);
    // Catches "a=" and "a= 1". An empty text "" or an empty list [] still has its two delimiters
    // and passes.
    if (value.empty()) {
      *error = "field " + field + ": no value";
      return false;
    }
    // Only a quoted text or a list can get here, as in a="x"y; a plain run stops at a blank or the
    // end.
    if (i < n && !IsBlank(text[i])) {
      size_t end = i;
      while (end < n && !IsBlank(text[end])) ++end;
      *error = "field " + field + ": unexpected \"" + Shown(text.substr(i, end - i)) +
               "\" after the value";
      return false;
    }
    out->push_back({name, value});
  }
}

// Writes out only on success. For "-0x10" with a range of -128 to 127, the sign is noted, the
// prefix selects base 16, and the result is -16.
bool ParseInteger(std::string_view s, int64_t min, int64_t max, int64_t* out, std::string* why) {
  size_t i = 0;
  bool negative = false;
  if (!s.empty() && s[0] == '-') {
    // An unsigned field refuses the sign itself, so even "-0" fails.
    if (min >= 0) {
      *why = "\"" + Shown(s) + "\" is negative, the field holds " + Range(min, max);
      return false;
    }
    negative = true;
    i = 1;
  }
  int base = 10;
  // Needs at least one character after the prefix; a bare "0x" stays decimal and fails at the x.
  if (s.size() - i > 2 && s[i] == '0' && (s[i + 1] == 'x' || s[i + 1] == 'X')) {
    base = 16;
    i += 2;
  }
  // Reached by an empty text or a lone '-'.
  if (i == s.size()) {
    *why = "\"" + Shown(s) + "\" is not a number (decimal or 0x hex)";
    return false;
  }
  uint64_t v = 0;
  bool huge = false;
  for (; i < s.size(); ++i) {
    const int d =
        base == 16 ? shell::HexDigitValue(s[i]) : (s[i] >= '0' && s[i] <= '9' ? s[i] - '0' : -1);
    if (d < 0) {
      *why = "\"" + Shown(s) + "\" is not a number (decimal or 0x hex)";
      return false;
    }
    // With growth stopped past 2^40, v stays below 2^45 and neither the multiplication nor the
    // negation can overflow. The loop goes on, so a stray character later in a huge number is
    // still reported as not a number.
    if (v > (uint64_t{1} << 40))
      huge = true;  // far outside any member; stop growing
    else
      v = v * base + d;
  }
  const int64_t value = negative ? -static_cast<int64_t>(v) : static_cast<int64_t>(v);
  if (huge || value < min || value > max) {
    *why = Shown(s) + " is outside " + Range(min, max);
    return false;
  }
  *out = value;
  return true;
}

bool ParseIntegerList(std::string_view s, size_t max_count, int64_t min, int64_t max,
                      std::vector<int64_t>* out, std::string* why) {
  out->clear();
  // The size test comes first because a single character cannot be both brackets.
  if (s.size() < 2 || s.front() != '[' || s.back() != ']') {
    *why = "\"" + Shown(s) + "\" is not a list [a,b,...]";
    return false;
  }
  const std::string_view inner = s.substr(1, s.size() - 2);
  // "[]" and "[ ]" are valid empty lists; without this test the blank would be refused as an empty
  // first element.
  if (shell::TrimBlanks(inner).empty()) return true;
  size_t start = 0;
  for (;;) {
    const size_t comma = inner.find(',', start);
    const std::string_view element = shell::TrimBlanks(
        inner.substr(start, comma == std::string_view::npos ? inner.npos : comma - start));
    const std::string where = "element " + std::to_string(out->size() + 1);
    // Checked before the element is parsed: with max_count 2, "[1,2,3]" fails on reaching the
    // third element, whatever it holds.
    if (out->size() == max_count) {
      *why = "more than " + std::to_string(max_count) + " elements, the field holds " +
             std::to_string(max_count);
      return false;
    }
    if (element.empty()) {
      *why = where + " is empty";
      return false;
    }
    int64_t v = 0;
    std::string element_why;
    if (!ParseInteger(element, min, max, &v, &element_why)) {
      *why = where + ": " + element_why;
      return false;
    }
    out->push_back(v);
    if (comma == std::string_view::npos) return true;
    // After a final comma, start equals the length of inner, which substr accepts. "[1,]"
    // therefore comes round once more and is refused because element 2 is empty.
    start = comma + 1;
  }
}

bool Unquote(std::string_view s, std::string* cp949, std::string* why) {
  if (s.size() < 2 || s.front() != '"' || s.back() != '"') {
    *why = "\"" + Shown(s) + "\" is not a text in double quotes";
    return false;
  }
  const std::string_view inner = s.substr(1, s.size() - 2);
  std::string out;
  // Collected so that multi-byte characters are converted whole. It is flushed before each \xNN
  // byte, which goes to out unconverted, and this keeps the two in order.
  std::string run;  // UTF-8 waiting for conversion
  for (size_t i = 0; i < inner.size(); ++i) {
    const char c = inner[i];
    if (c == '"') {
      *why = "a quote inside the text must be written \\\"";
      return false;
    }
    if (c == '\0') {
      *why = kNoZero;
      return false;
    }
    if (c != '\\') {
      run += c;
      continue;
    }
    // A backslash at the very end yields a zero here, which matches no escape and is refused as
    // unknown.
    const char e = i + 1 < inner.size() ? inner[i + 1] : '\0';
    if (e == '"' || e == '\\') {
      run += e;
      ++i;
    } else if (e == 'x' && i + 3 < inner.size() && shell::HexDigitValue(inner[i + 2]) >= 0 &&
               shell::HexDigitValue(inner[i + 3]) >= 0) {
      const char byte = static_cast<char>(shell::HexDigitValue(inner[i + 2]) * 16 +
                                          shell::HexDigitValue(inner[i + 3]));
      if (byte == '\0') {
        *why = kNoZero;
        return false;
      }
      if (!AppendCp949(run, &out, why)) return false;
      run.clear();
      out += byte;
      // The escape has four characters; the loop's own increment steps over the fourth.
      i += 3;
    } else {
      *why = "unknown escape \"" + Shown(inner.substr(i, e == 'x' ? 4 : 2)) +
             "\" (write \\\", \\\\ or \\xNN)";
      return false;
    }
  }
  // Converts what followed the last \xNN. The caller's string is set only after this succeeds, so
  // a failure leaves it as it was.
  if (!AppendCp949(run, &out, why)) return false;
  *cp949 = std::move(out);
  return true;
}

bool ParseHexBytes(std::string_view s, std::span<uint8_t> out, std::string* why) {
  if (s.size() > out.size() * 2) {
    *why =
        std::to_string(s.size()) + " hex digits, the field holds " + std::to_string(out.size() * 2);
    return false;
  }
  if (s.size() % 2 != 0) {
    *why = "an odd number of hex digits (" + std::to_string(s.size()) + ")";
    return false;
  }
  // All digits are checked before anything is written, so a refused text leaves out unchanged.
  for (char c : s) {
    if (shell::HexDigitValue(c) < 0) {
      *why = "\"" + Shown(std::string_view(&c, 1)) + "\" is not a hex digit";
      return false;
    }
  }
  // Clears the tail that a short text does not reach: "0aff" in a 51-byte field gives 0x0A, 0xFF
  // and 49 zeros. An empty text is accepted and clears the field.
  std::fill(out.begin(), out.end(), uint8_t{0});
  for (size_t i = 0; i < s.size() / 2; ++i)
    out[i] = static_cast<uint8_t>(shell::HexDigitValue(s[2 * i]) * 16 +
                                  shell::HexDigitValue(s[2 * i + 1]));
  return true;
}

// Name and fixed fields give up one byte for the closing zero, so 19 bytes hold 18. A short text
// has a separate length byte and can use its full size.
size_t TextCapacity(Kind kind, uint16_t size) {
  switch (kind) {
    case Kind::kName:
      return 18;
    case Kind::kFixedText:
      // A width of 0 is handled apart, since 0 - 1u would wrap to a huge capacity.
      return size > 0 ? size - 1u : 0;
    case Kind::kShortText:
      return size;
    // Word texts and zero-ended texts have no width in their table entry, so the general limit
    // applies.
    default:
      return kLongestText;
  }
}

}  // namespace net::detail
