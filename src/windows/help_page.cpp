/*
 * Reads help markup in a single pass, gathering text in `pending` until a closing tag tells which
 * field of the page it belongs to. The stack of open tags keeps their full text, because a
 * command's attributes are needed only when it closes. Body lines keep their opening tags, and
 * HelpLineAction and HelpLineShown later take such a line apart for clicking and drawing.
 */
#include "windows/help_page.h"

#include "data/help.h"
#include "shell/text_helpers.h"

namespace windows {

namespace {

// Strips blanks and control characters from both ends. The casts matter: where char is signed, the
// bytes of Korean text would be negative and count as blanks.
std::string Trimmed(std::string_view text) {
  size_t first = 0, last = text.size();
  while (first < last && static_cast<unsigned char>(text[first]) <= ' ') ++first;
  while (last > first && static_cast<unsigned char>(text[last - 1]) <= ' ') --last;
  return std::string(text.substr(first, last - first));
}

std::string Flattened(std::string text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    // A carriage return with its line feed becomes one blank, not two.
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
      out += ' ';
      ++i;
    } else if (text[i] == '\r' || text[i] == '\n') {
      out += ' ';
    } else {
      out += text[i];
    }
  }
  return out;
}

// Splits at line feeds and drops the carriage return before each. One empty line at the start and
// one at the end are removed, since the breaks next to the body tags would otherwise show as blank
// rows. Empty lines in between stay.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::string line;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\n') {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      lines.push_back(std::move(line));
      line.clear();
    } else {
      line += text[i];
    }
  }
  if (!line.empty() && line.back() == '\r') line.pop_back();
  lines.push_back(std::move(line));
  if (!lines.empty() && lines.front().empty()) lines.erase(lines.begin());
  if (!lines.empty() && lines.back().empty()) lines.pop_back();
  return lines;
}

}  // namespace

THelpPage ParseHelpPage(std::string_view markup, const std::string& close_caption) {
  THelpPage page;
  page.commands[0] = {THelpCommand::kSend, "close", close_caption, true};
  std::vector<std::string> open;
  std::string pending;
  bool in_body = false;
  int counter = 0;
  for (const data::MarkupToken& t : data::TokenizeMarkup(markup)) {
    switch (t.kind) {
      case data::MarkupToken::Kind::kText:
        // Body text is appended untrimmed so that its line breaks survive for Lines. Elsewhere
        // each piece of text replaces the one before.
        if (in_body)
          pending += t.text;
        else
          pending = Trimmed(t.text);
        break;
      case data::MarkupToken::Kind::kOpen:
        if (in_body) {
          // The brackets are put back so that HelpLineAction can read the tag again from the
          // finished line.
          pending += "<" + t.text + ">";
          break;
        }
        // An image is complete in its opening tag, so it is not pushed and waits for no closing
        // tag.
        if (data::TagIs(t.text, "image")) {
          page.has_image = true;
          page.image_library = data::TagAttribute(t.text, "name").value_or("");
          page.image_value = shell::StrToIntSafe(data::TagAttribute(t.text, "value").value_or(""));
        } else {
          open.push_back(t.text);
          if (data::TagIs(t.text, "body")) in_body = true;
        }
        pending.clear();
        break;
      case data::MarkupToken::Kind::kClose: {
        const bool body_end = data::TagIs(t.text, "body");
        if (in_body && !body_end) break;  // "</a>" and the like inside a line
        if (data::TagIs(t.text, "title")) {
          page.title = pending;
        } else if (data::TagIs(t.text, "text")) {
          page.text = Flattened(pending);
        } else if (data::TagIs(t.text, "command")) {
          // Commands fill the slots in order. A fifth one is still counted but has no slot and is
          // ignored.
          if (counter < THelpPage::kCommands && !open.empty()) {
            THelpCommand& c = page.commands[static_cast<size_t>(counter)];
            const std::string& tag = open.back();
            c.caption = pending;
            if (auto link = data::TagAttribute(tag, "link")) {
              c.kind = THelpCommand::kLink;
              c.text = *link;
            } else if (auto send = data::TagAttribute(tag, "send")) {
              c.kind = THelpCommand::kSend;
              c.text = *send;
            } else {
              c.text.clear();
            }
            c.shown = true;
          }
          ++counter;
        } else if (body_end) {
          page.body = Lines(pending);
          in_body = false;
        }
        pending.clear();
        if (!open.empty()) open.pop_back();
        break;
      }
    }
    // This is tested after each token, so the walk ends as soon as the outermost element has
    // closed.
    if (open.empty()) break;
  }
  return page;
}

THelpLineAction HelpLineAction(const std::string& line) {
  const std::vector<data::MarkupToken> tokens = data::TokenizeMarkup(line);
  if (tokens.empty() || tokens[0].kind != data::MarkupToken::Kind::kOpen) return {};
  const std::string& tag = tokens[0].text;
  // The blank after the letter is required, so a tag that merely starts with the same letter is
  // not taken for a link.
  if (tag.size() < 2 || tag[0] != 'a' || tag[1] != ' ') return {};
  if (auto link = data::TagAttribute(tag, "link")) return {THelpCommand::kLink, *link};
  if (auto send = data::TagAttribute(tag, "send")) return {THelpCommand::kSend, *send};
  return {};
}

std::string HelpLineShown(const std::string& line) {
  // Any leading tag is cut off, not just links. A line whose bracket never closes is shown whole.
  if (line.empty() || line[0] != '<') return line;
  const size_t end = line.find('>');
  return end == std::string::npos ? line : line.substr(end + 1);
}

}  // namespace windows
