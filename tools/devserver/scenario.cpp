/*
 * Turns a scenario text into a list of server records, each with a delay and the number of the
 * line it came from. ParseScenario splits the text into lines, and ParseLine replaces the
 * variables in a line before cutting it into delay, message kind and the remainder. That remainder
 * is read as hex bytes after raw, or by the parser of the server message with the given code. The
 * first bad line stops the work with its number in the error, and the caller's list is then left
 * as it was. LoadScenarioFile only fetches the text and does not parse it.
 */
#include "devserver/scenario.h"

#include <filesystem>
#include <fstream>

#include "devserver/shown_text.h"
#include "net/messages.h"
#include "shell/text_helpers.h"

namespace devserver {

namespace fs = std::filesystem;

namespace {

constexpr int64_t kMaxDelayMs = 600000;
constexpr size_t kMaxRawBytes = 4094;  // code and body: a record of at most 4096 bytes
constexpr uintmax_t kMaxFileBytes = 1 << 20;

bool IsBlank(char c) { return c == ' ' || c == '\t'; }
bool IsWordStart(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }
bool IsWordChar(char c) { return IsWordStart(c) || (c >= '0' && c <= '9'); }

// The next blank-separated word of `s`, taken off its front.
std::string_view NextWord(std::string_view* s) {
  *s = shell::TrimBlanks(*s);
  // The word is a view into the caller's text, which must outlive it. It comes back empty when
  // only blanks are left, and callers use that to notice a missing part.
  size_t end = 0;
  while (end < s->size() && !IsBlank((*s)[end])) ++end;
  const std::string_view word = s->substr(0, end);
  s->remove_prefix(end);
  return word;
}

// A CP949 value for the inside of a quoted text: ", \ and every byte that is not printable
// ASCII escaped, so it reaches the message byte for byte and cannot end the text.
std::string QuotedValue(const std::string& v) {
  static const char* hex = "0123456789abcdef";
  std::string out;
  for (char c : v) {
    // Plain char may be signed, so without this step a byte such as B0 could turn negative and
    // index outside the hex table. As unsigned it is written \xb0.
    const unsigned char u = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (u < 0x20 || u >= 0x7F) {
      out += "\\x";
      out += hex[u >> 4];
      out += hex[u & 15];
    } else {
      out += c;
    }
  }
  return out;
}

// Whether a value can stand outside quotes as one plain value, without starting another field.
bool IsPlainWord(const std::string& v) {
  // An empty value would vanish outside quotes and let the next word take its place, so it is
  // refused there. Inside quotes it is allowed.
  if (v.empty()) return false;
  for (char c : v) {
    const unsigned char u = static_cast<unsigned char>(c);
    if (u <= 0x20 || u >= 0x7F || c == '"' || c == '\\' || c == '=' || c == '[' || c == ']' ||
        c == ',' || c == '$')
      return false;
  }
  return true;
}

// Replaces $word with its value and $$ with $, minding whether it stands in a quoted text.
bool Substitute(std::string_view line, const ScenarioVars& vars, std::string* out,
                std::string* why) {
  out->clear();
  bool quoted = false;
  for (size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    // An escaped character is copied together with its backslash. This way \" does not end the
    // quoted text and a $ after a backslash is not taken for a variable.
    if (quoted && c == '\\' && i + 1 < line.size()) {
      *out += c;
      *out += line[++i];
      continue;
    }
    if (c == '"') quoted = !quoted;
    if (c != '$') {
      *out += c;
      continue;
    }
    if (i + 1 < line.size() && line[i + 1] == '$') {
      *out += '$';
      ++i;
      continue;
    }
    // The longest run of word characters is the name, so $hero2 looks up "hero2" even when "hero"
    // exists.
    size_t end = i + 1;
    while (end < line.size() && IsWordChar(line[end])) ++end;
    const std::string name(line.substr(i + 1, end - i - 1));
    if (name.empty() || !IsWordStart(name[0])) {
      *why = "a $ must start a variable name ($$ writes a $)";
      return false;
    }
    const auto it = vars.find(name);
    if (it == vars.end()) {
      *why = "unknown variable $" + name;
      return false;
    }
    // The value goes straight to the output and is not scanned again, so a $ inside it starts no
    // further replacement.
    if (quoted) {
      *out += QuotedValue(it->second);
    } else if (IsPlainWord(it->second)) {
      *out += it->second;
    } else {
      *why = "$" + name + " is \"" + Shown(it->second) +
             "\", which can only stand inside a quoted text";
      return false;
    }
    // The loop's own ++i then lands on the first character after the name.
    i = end - 1;
  }
  return true;
}

bool ParseRaw(std::string_view hex, std::vector<uint8_t>* record, std::string* why) {
  std::vector<uint8_t> bytes;
  for (size_t i = 0; i < hex.size();) {
    if (IsBlank(hex[i])) {
      ++i;
      continue;
    }
    // The two digits of a byte must touch, while blanks between bytes are optional: "0A1B" and "0A
    // 1B" are equal, but "0 A" and a single last digit are refused.
    if (i + 1 >= hex.size() || shell::HexDigitValue(hex[i]) < 0 ||
        shell::HexDigitValue(hex[i + 1]) < 0) {
      size_t end = i;
      while (end < hex.size() && !IsBlank(hex[end])) ++end;
      *why = "raw: \"" + Shown(hex.substr(i, end - i)) + "\" is not bytes in hex (two digits each)";
      return false;
    }
    // Tested before the byte is added, so exactly kMaxRawBytes bytes pass and one more fails.
    if (bytes.size() == kMaxRawBytes) {
      *why = "raw: more than " + std::to_string(kMaxRawBytes) + " bytes";
      return false;
    }
    bytes.push_back(
        static_cast<uint8_t>(shell::HexDigitValue(hex[i]) * 16 + shell::HexDigitValue(hex[i + 1])));
    i += 2;
  }
  if (bytes.empty()) {
    *why = "raw: no bytes (it needs at least the code)";
    return false;
  }
  record->clear();
  // The length goes in front, low byte first, and does not count itself: "0A 1B 2C" becomes 03 00
  // 0A 1B 2C.
  record->push_back(static_cast<uint8_t>(bytes.size()));
  record->push_back(static_cast<uint8_t>(bytes.size() >> 8));
  record->insert(record->end(), bytes.begin(), bytes.end());
  return true;
}

// A number of 1 to `digits` decimal digits within 0..max.
bool ParseDecimal(std::string_view s, size_t digits, int64_t max, int64_t* out) {
  // The digit limit keeps v far from overflow before the range is tested. It counts leading zeros
  // too: with 3 digits allowed, "007" is 7 but "0007" is refused. Signs fail as non-digits.
  if (s.empty() || s.size() > digits) return false;
  int64_t v = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + (c - '0');
  }
  if (v > max) return false;
  *out = v;
  return true;
}

bool ParseLine(std::string_view line, const ScenarioVars& vars, ScenarioStep* step,
               std::string* why) {
  std::string text;
  // Replacing comes before splitting, so a variable can also supply the delay or the code. The
  // views taken below point into text and are valid only within this call.
  if (!Substitute(line, vars, &text, why)) return false;
  std::string_view rest = text;
  const std::string_view delay = NextWord(&rest);
  if (!ParseDecimal(delay, 6, kMaxDelayMs, &step->delay_ms)) {
    *why = "the delay \"" + Shown(delay) + "\" is not a number of milliseconds 0.." +
           std::to_string(kMaxDelayMs);
    return false;
  }
  const std::string_view what = NextWord(&rest);
  if (what.empty()) {
    *why = "a message code or raw must follow the delay";
    return false;
  }
  if (what == "raw") return ParseRaw(rest, &step->record, why);
  int64_t code = 0;
  if (!ParseDecimal(what, 3, 255, &code)) {
    *why = "\"" + Shown(what) + "\" is neither a message code 0..255 nor raw";
    return false;
  }
  const net::MessageInfo* info = net::FindServerMessage(static_cast<uint8_t>(code));
  if (!info) {
    *why = "code " + std::to_string(code) + " is not a server message (send it with raw)";
    return false;
  }
  std::string parse_why;
  // The message's own parser fills the record; its reason is prefixed with the code and name here,
  // and with the line number by ParseScenario.
  if (!info->parse(rest, &step->record, &parse_why)) {
    *why = std::to_string(code) + " (" + info->name + "): " + parse_why;
    return false;
  }
  return true;
}

}  // namespace

bool ParseScenario(std::string_view text, const ScenarioVars& vars,
                   std::vector<ScenarioStep>* steps, std::string* error) {
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);  // a byte-order mark
  std::vector<ScenarioStep> out;
  int number = 0;
  while (!text.empty()) {
    // Blank and comment lines are counted too, so the number matches what an editor shows.
    ++number;
    const size_t nl = text.find('\n');
    std::string_view line = text.substr(0, nl);
    // A last line without a newline takes all that is left, which ends the loop.
    text.remove_prefix(nl == std::string_view::npos ? text.size() : nl + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    line = shell::TrimBlanks(line);
    // A # marks a comment only at the start of a line; later in a line it belongs to the message.
    // Variables in comments are not looked up, so unknown names there do no harm.
    if (line.empty() || line.front() == '#') continue;
    ScenarioStep step;
    step.line = number;
    std::string why;
    if (!ParseLine(line, vars, &step, &why)) {
      *error = "line " + std::to_string(number) + ": " + why;
      return false;
    }
    out.push_back(std::move(step));
  }
  *steps = std::move(out);
  return true;
}

bool LoadScenarioFile(const std::string& path, std::string* text, std::string* error) {
  std::error_code ec;
  // The error_code overloads report failure through ec instead of throwing, so a bad path ends as
  // an error text.
  if (!fs::is_regular_file(path, ec)) {
    *error = "scenario " + path + ": " + (fs::exists(path, ec) ? "not a file" : "no such file");
    return false;
  }
  const uintmax_t size = fs::file_size(path, ec);
  if (ec) {
    *error = "scenario " + path + ": " + ec.message();
    return false;
  }
  if (size > kMaxFileBytes) {
    *error = "scenario " + path + " is " + std::to_string(size) + " bytes, more than 1 MiB";
    return false;
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    *error = "scenario " + path + ": cannot be opened";
    return false;
  }
  // Read to the end, but never past the cap, in case the file grew since its size was taken.
  std::string out;
  char buf[65536];
  // The last read usually comes up short and fails although it delivered bytes; the gcount test
  // keeps that tail. The loop ends when a read brings nothing.
  while (in.read(buf, sizeof buf) || in.gcount() > 0) {
    out.append(buf, static_cast<size_t>(in.gcount()));
    if (out.size() > kMaxFileBytes) {
      *error = "scenario " + path + " is more than 1 MiB";
      return false;
    }
  }
  // The loop ends the same way at the end of the file and on a failed read; only bad() tells them
  // apart, so a partly read scenario is not returned as whole.
  if (in.bad()) {
    *error = "scenario " + path + ": read error";
    return false;
  }
  *text = std::move(out);
  return true;
}

}  // namespace devserver
