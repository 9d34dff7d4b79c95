/*
 * Turns a speaker's markup into plain fields in a single loop that alternates between runs of text
 * and tags. Opening tags go on a stack and the latest text is remembered; it is the closing tag
 * that decides which field the text goes to. Tag names are compared in lower case, while attribute
 * names must match exactly.
 */
#include "windows/trade_markup.h"

#include <cctype>

#include "shell/text_helpers.h"

namespace windows {

namespace {

constexpr size_t kMaxCommands = 4;

// The cast matters: tolower is undefined for negative values, which bytes above 127 can be in a
// signed char.
std::string Lower(std::string_view s) {
  std::string r(s);
  for (char& c : r) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return r;
}

// Strips control characters as well as spaces, and an all-blank run gives an empty view.
std::string_view Trim(std::string_view s) {
  size_t a = 0, b = s.size();
  while (a < b && static_cast<unsigned char>(s[a]) <= ' ') ++a;
  while (b > a && static_cast<unsigned char>(s[b - 1]) <= ' ') --b;
  return s.substr(a, b - a);
}

// The tag's name: its content up to the first blank.
std::string_view TagName(std::string_view content) {
  size_t end = 0;
  while (end < content.size() && static_cast<unsigned char>(content[end]) > ' ') ++end;
  return content.substr(0, end);
}

// Only the CR LF pair becomes a space; a lone CR or LF is kept.
std::string JoinLines(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
      out.push_back(' ');
      ++i;
    } else {
      out.push_back(text[i]);
    }
  }
  return out;
}

}  // namespace

std::optional<std::string> TagAttribute(std::string_view content, std::string_view name) {
  // The leading space makes the match start at an attribute, so "name" is not found inside
  // "filename=".
  const std::string key = " " + std::string(name) + "=";
  const size_t at = content.find(key);
  if (at == std::string_view::npos) return std::nullopt;
  std::string_view rest = content.substr(at + key.size());
  if (!rest.empty() && (rest[0] == '"' || rest[0] == '\'')) {
    const char quote = rest[0];
    rest.remove_prefix(1);
    // Without a closing quote find gives npos, and substr then takes everything left.
    return std::string(rest.substr(0, rest.find(quote)));
  }
  return std::string(rest.substr(0, rest.find(' ')));
}

TTradeMarkup ParseTradeMarkup(std::string_view m) {
  TTradeMarkup out;
  // These views and text point into m; whatever is returned is copied into strings.
  std::vector<std::string_view> open;  // the contents of the open tags
  std::string_view text;
  size_t pos = 0;
  bool started = false;
  while (pos < m.size()) {
    if (m[pos] != '<') {
      // Text up to the next tag.
      const size_t next = m.find('<', pos);
      const size_t end = next == std::string_view::npos ? m.size() : next;
      text = Trim(m.substr(pos, end - pos));
      pos = end;
      if (!started) break;  // a markup begins with a tag
      continue;
    }
    const size_t close = m.find('>', pos);
    if (close == std::string_view::npos) break;  // a tag left open ends the reading
    std::string_view content = m.substr(pos + 1, close - pos - 1);
    pos = close + 1;
    // Text is cleared after every tag, so a closing tag sees only what directly precedes it. In
    // "<title>A<b>B</b></title>" the title comes out empty, because "A" is cleared at <b> and "B"
    // at </b>.
    if (!content.empty() && content[0] == '/') {
      const std::string name = Lower(TagName(content.substr(1)));
      if (name == "title") {
        out.title = std::string(text);
      } else if (name.rfind("text", 0) == 0) {
        out.body = JoinLines(text);
      } else if (name == "command" && out.commands.size() < kMaxCommands) {
        // The send attribute sits on the opening tag, so it is read from the top of the stack
        // before the pop below. Names are not checked against each other when popping.
        const std::string_view top = open.empty() ? std::string_view() : open.back();
        out.commands.push_back(
            {std::string(text), TagAttribute(top, "send").value_or(std::string())});
      }
      text = {};
      if (!open.empty()) open.pop_back();
      started = true;
      continue;
    }
    const std::string name = Lower(TagName(content));
    // An image has no closing tag, so it is not pushed; otherwise the next closing tag would pop
    // it instead of its own.
    if (name.rfind("image", 0) == 0) {
      TTradeMarkup::Picture p;
      p.library = TagAttribute(content, "name").value_or(std::string());
      p.image = shell::StrToIntSafe(TagAttribute(content, "value").value_or(std::string()));
      out.picture = p;
    } else {
      open.push_back(content);
    }
    text = {};
    started = true;
  }
  return out;
}

}  // namespace windows
