/*
 * Keeps the file as a plain list of lines and parses them again on every lookup. Load fills
 * lines_, FindSection and FindKey turn names into line indexes, and the read and write methods
 * work on those indexes. As no parsed copy exists, an edit only has to change lines_, but it makes
 * indexes found earlier stale. Changes stay in memory until UpdateFile writes the result of Text.
 */
#include "shell/ini_file.h"

#include <cstdio>
#include <optional>

#include "platform/files.h"
#include "shell/text_helpers.h"

namespace shell {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// Returns a view into the caller's text, so the result lives only as long as that text.
std::string_view Trim(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

// The part of a line that counts: without a leading byte-order mark on the first line.
std::string_view Content(const std::string& line, bool first) {
  std::string_view v(line);
  // A byte-order mark left in place would hide a "[" behind it, and the first section would not be
  // found.
  if (first && v.size() >= 3 && v.substr(0, 3) == "\xEF\xBB\xBF") v.remove_prefix(3);
  return Trim(v);
}

// The section name of a header line ("[name]"), or nullopt when the line is not one.
std::optional<std::string_view> SectionOf(std::string_view content) {
  if (content.empty() || content.front() != '[') return std::nullopt;
  content.remove_prefix(1);
  // Text after the "]" is ignored and a missing "]" is tolerated: "[ Main ] x" and "[Main" both
  // name "Main".
  const size_t close = content.find(']');
  return Trim(close == std::string_view::npos ? content : content.substr(0, close));
}

// Key and value of a key line, or nullopt for comments and other lines.
std::optional<std::pair<std::string_view, std::string_view>> KeyOf(std::string_view content) {
  if (content.empty() || content.front() == ';' || content.front() == '[') return std::nullopt;
  // Only the first "=" splits the line, so "a=b=c" has the key "a" and the value "b=c".
  const size_t eq = content.find('=');
  if (eq == std::string_view::npos) return std::nullopt;
  const std::string_view key = Trim(content.substr(0, eq));
  if (key.empty()) return std::nullopt;
  return std::make_pair(key, Trim(content.substr(eq + 1)));
}

// Hexadecimal digits fill the 32 bits directly, so "$FFFFFFFF" gives -1. A prefix with no digits
// after it is not taken as hexadecimal and goes to ParseDecimal.
std::optional<int32_t> ParseInteger(std::string_view s) {
  s = Trim(s);
  bool hex = false;
  if (s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
    s.remove_prefix(2);
    hex = true;
  } else if (s.size() > 1 && s[0] == '$') {
    s.remove_prefix(1);
    hex = true;
  }
  if (hex) {
    // Eight digits are the most that fit 32 bits, so v cannot overflow below. Leading zeros count
    // too: "$000000001" is refused.
    if (s.empty() || s.size() > 8) return std::nullopt;
    uint32_t v = 0;
    for (char c : s) {
      int d;
      if (c >= '0' && c <= '9')
        d = c - '0';
      else if (c >= 'a' && c <= 'f')
        d = c - 'a' + 10;
      else if (c >= 'A' && c <= 'F')
        d = c - 'A' + 10;
      else
        return std::nullopt;
      v = v * 16 + static_cast<uint32_t>(d);
    }
    return static_cast<int32_t>(v);
  }
  return shell::ParseDecimal(s);
}

}  // namespace

TIniFile::TIniFile(const platform::Files& files, std::string_view name) {
  if (auto host = files.Resolve(name)) {
    path_ = *host;
    Load();
  } else {
    // The object stays usable without a path: it starts empty and takes edits, but UpdateFile
    // returns false.
    valid_path_ = false;
  }
}

TIniFile::TIniFile(std::string host_path) : path_(std::move(host_path)) { Load(); }

void TIniFile::Load() {
  lines_.clear();
  platform::File f;
  if (!f.Open(path_, platform::File::Mode::kRead)) return;
  const int64_t size = f.Size();
  if (size <= 0) return;
  std::string text(static_cast<size_t>(size), '\0');
  // Cuts the text to the bytes really read, so a short read leaves no zero bytes at the end.
  text.resize(f.Read(text.data(), text.size()));
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines_.push_back(std::move(line));
    // Steps over the LF. A file that ends in LF gets no extra empty line: "a\n" loads as the one
    // line "a".
    start = end + 1;
  }
}

int TIniFile::FindSection(std::string_view section) const {
  const std::string_view want = Trim(section);
  for (size_t i = 0; i < lines_.size(); ++i) {
    auto name = SectionOf(Content(lines_[i], i == 0));
    if (name && SameTextIgnoringCase(*name, want)) return static_cast<int>(i);
  }
  return -1;
}

int TIniFile::SectionEnd(int header) const {
  size_t i = static_cast<size_t>(header) + 1;
  while (i < lines_.size() && !SectionOf(Content(lines_[i], false))) ++i;
  return static_cast<int>(i);
}

int TIniFile::FindKey(int header, std::string_view key) const {
  // Passes on a failed FindSection, so callers can chain the two lookups without a check between
  // them.
  if (header < 0) return -1;
  const std::string_view want = Trim(key);
  const int end = SectionEnd(header);
  for (int i = header + 1; i < end; ++i) {
    auto kv = KeyOf(Content(lines_[static_cast<size_t>(i)], false));
    if (kv && SameTextIgnoringCase(kv->first, want)) return i;
  }
  return -1;
}

std::string TIniFile::ReadString(std::string_view section, std::string_view key,
                                 std::string_view default_value) const {
  const int line = FindKey(FindSection(section), key);
  if (line < 0) return std::string(default_value);
  // KeyOf cannot be empty here, because FindKey returns only lines on which it succeeded.
  std::string_view value = KeyOf(Content(lines_[static_cast<size_t>(line)], false))->second;
  // The size check keeps a lone quote as it is. Blanks inside the quotes survive, since trimming
  // came before.
  if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
    value = value.substr(1, value.size() - 2);
  return std::string(value);
}

int32_t TIniFile::ReadInteger(std::string_view section, std::string_view key,
                              int32_t default_value) const {
  if (!ValueExists(section, key)) return default_value;
  // Quotes are already gone at this point, so Key="12" reads as 12.
  return ParseInteger(ReadString(section, key, "")).value_or(default_value);
}

bool TIniFile::SectionExists(std::string_view section) const { return FindSection(section) >= 0; }

bool TIniFile::ValueExists(std::string_view section, std::string_view key) const {
  return FindKey(FindSection(section), key) >= 0;
}

void TIniFile::WriteString(std::string_view section, std::string_view key, std::string_view value) {
  const std::string_view k = Trim(key);
  if (k.empty()) return;
  const int header = FindSection(section);
  if (header < 0) {
    // Puts one blank line before the new section, unless the file is empty or already ends in a
    // blank line.
    if (!lines_.empty() && !Content(lines_.back(), lines_.size() == 1).empty())
      lines_.emplace_back();
    std::string header(1, '[');
    header += Trim(section);
    header += ']';
    lines_.push_back(std::move(header));
    lines_.push_back(std::string(k) + "=" + std::string(value));
    return;
  }
  const int line = FindKey(header, k);
  if (line >= 0) {
    // Keep the key as the file spells it.
    std::string spelled(KeyOf(Content(lines_[static_cast<size_t>(line)], false))->first);
    // The whole line is rebuilt, so blanks around the key and old quotes go: ' Key = "1"' set to 2
    // becomes 'Key=2'. The value is stored as given; outer blanks are lost on reading unless it
    // carries its own quotes.
    lines_[static_cast<size_t>(line)] = spelled + "=" + std::string(value);
    return;
  }
  // After the section's last line that is not blank, so a blank line before the next section
  // stays where it is.
  int at = SectionEnd(header);
  while (at - 1 > header && Content(lines_[static_cast<size_t>(at - 1)], false).empty()) --at;
  // With the header at 0, keys at 1 and 2, a blank at 3 and the next header at 4, at goes from 4
  // to 3 and the key lands before the blank.
  lines_.insert(lines_.begin() + at, std::string(k) + "=" + std::string(value));
}

void TIniFile::WriteInteger(std::string_view section, std::string_view key, int32_t value) {
  WriteString(section, key, std::to_string(value));
}

// Removes the first match only; if the section holds the key twice, the second one counts from
// then on.
void TIniFile::DeleteKey(std::string_view section, std::string_view key) {
  const int line = FindKey(FindSection(section), key);
  if (line >= 0) lines_.erase(lines_.begin() + line);
}

void TIniFile::EraseSection(std::string_view section) {
  // Searches again after each erase because the indexes have moved, until no section of that name
  // is left.
  for (int header = FindSection(section); header >= 0; header = FindSection(section))
    lines_.erase(lines_.begin() + header, lines_.begin() + SectionEnd(header));
}

// The last line gets a CR LF too, even if the file had none there.
std::string TIniFile::Text() const {
  std::string out;
  for (const auto& l : lines_) {
    out += l;
    out += "\r\n";
  }
  return out;
}

bool TIniFile::UpdateFile() {
  if (!valid_path_ || path_.empty()) return false;
  const std::string text = Text();
  const std::string tmp = path_ + ".new";
  {
    platform::File f;
    if (!f.Open(tmp, platform::File::Mode::kWrite)) return false;
    const bool ok = f.Write(text.data(), text.size()) == text.size() && f.Flush();
    // Closed before the rename below, which needs the complete file under its temporary name.
    f.Close();
    if (!ok) {
      std::remove(tmp.c_str());
      return false;
    }
  }
  if (!platform::ReplaceHostFile(tmp, path_)) {
    std::remove(tmp.c_str());
    return false;
  }
  return true;
}

}  // namespace shell
