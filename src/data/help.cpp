/*
 * Reads help pages through an index and splits their markup into tokens. LoadIndex fills the
 * record table and derives the pages file's name; FindPage then picks a record, and ReadPage
 * fetches that part of the pages file and decodes it line by line. The resulting text goes to
 * TokenizeMarkup, and the tag functions work on the text of its opening tokens. The pages file is
 * opened anew for each page, so just the index stays in memory.
 */
#include "data/help.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "net/sixbit.h"
#include "platform/files.h"
#include "shell/bytes.h"

namespace data {

namespace {
std::string Lower(std::string_view s) {
  std::string r(s);
  for (auto& c : r) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return r;
}

std::string PagesNameFor(std::string_view index_name) {
  std::string n(index_name);
  const size_t slash = n.find_last_of("\\/");
  const size_t dot = n.rfind('.');
  // The dot must come after the last slash to count as an extension: ".\ect\help.idx" becomes
  // ".\ect\help.chp", while in ".\ect\help" the leading dot is left alone and ".chp" is appended.
  if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) n.erase(dot);
  return n + ".chp";
}
}  // namespace

bool THelpClass::LoadIndex(const platform::Files& files, std::string_view index_name) {
  // The old records go before the file is read, so after a failed load no page of the previous
  // index can be found.
  records_.clear();
  pages_name_ = PagesNameFor(index_name);
  auto bytes = files.ReadAll(index_name);
  if (!bytes) return false;
  LoadIndexBytes(*bytes, pages_name_);
  return true;
}

void THelpClass::LoadIndexBytes(std::span<const uint8_t> bytes, std::string pages_name) {
  records_.clear();
  pages_name_ = std::move(pages_name);
  shell::ByteReader r(bytes);
  // A remainder shorter than one record is ignored: 60 bytes give two records and 4 bytes left
  // over.
  for (size_t pos = 0; pos + kRecord <= bytes.size(); pos += kRecord)
    records_.push_back({r.FixedTextAt(pos, 20), r.I32At(pos + 20), r.I32At(pos + 24)});
}

// The pointer leads into the record table and is valid until an index is loaded again.
const THelpClass::Record* THelpClass::FindPage(std::string_view name) const {
  const std::string want = Lower(name);
  for (const auto& r : records_)
    if (Lower(r.name) == want) return &r;
  return nullptr;
}

std::string THelpClass::DecodePage(std::span<const uint8_t> stored) {
  // Lines end with CR LF; a final line break ends the last line and starts no new one.
  std::vector<std::span<const uint8_t>> lines;
  size_t start = 0;
  for (size_t i = 0; i < stored.size(); ++i) {
    if (stored[i] != '\n') continue;
    size_t stop = i;
    // A line may end in LF alone; the CR is dropped only when it belongs to this line.
    if (stop > start && stored[stop - 1] == '\r') --stop;
    lines.push_back(stored.subspan(start, stop - start));
    start = i + 1;
  }
  if (start < stored.size()) lines.push_back(stored.subspan(start));
  std::string out;
  std::vector<uint8_t> decoded;
  for (size_t k = 0; k < lines.size(); ++k) {
    // The break is added before the line is decoded, so an empty or undecodable line still keeps
    // its place on the page.
    if (k) out += "\r\n";
    const auto& line = lines[k];
    if (line.empty()) continue;
    // Four characters carry three bytes, and the 2 covers an incomplete last group: 10 characters
    // get 2 * 3 + 2 = 8 bytes, of which their 60 bits fill 7.
    decoded.assign(line.size() / 4 * 3 + 2, 0);
    const long n = net::DecodeSixBit(line.data(), line.size(), decoded.data());
    if (n <= 0) continue;  // a line that does not decode shows as an empty line
    const char* p = reinterpret_cast<const char*>(decoded.data());
    // The text ends at the first zero byte, or after n bytes if there is none.
    out.append(p, strnlen(p, static_cast<size_t>(n)));
  }
  return out;
}

std::string THelpClass::ReadPage(const platform::Files& files, const Record& record) const {
  if (record.offset < 0 || record.length <= 0) return {};
  auto path = files.Resolve(pages_name_);
  if (!path) return {};
  platform::File f;
  if (!f.Open(*path, platform::File::Mode::kRead)) return {};
  const int32_t length = std::min(record.length, kMaxPage);
  std::vector<uint8_t> stored(static_cast<size_t>(length));
  if (!f.Seek(record.offset)) return {};
  // The file may end before the recorded length, so the buffer is cut to what was read; otherwise
  // its zero filling would be decoded as page text.
  stored.resize(f.Read(stored.data(), stored.size()));
  return DecodePage(stored);
}

std::vector<MarkupToken> TokenizeMarkup(std::string_view page) {
  std::vector<MarkupToken> tokens;
  size_t i = 0;
  while (i < page.size()) {
    if (page[i] == '<') {
      const size_t close = page.find('>', i + 1);
      if (close == std::string_view::npos) {
        tokens.push_back({MarkupToken::Kind::kText, std::string(page.substr(i))});
        break;
      }
      // The slash is dropped from a closing tag: "</b>" gives "b", while "<b>" gives an opening
      // token "b". An empty "<>" gives an opening token without text.
      if (i + 1 < page.size() && page[i + 1] == '/')
        tokens.push_back(
            {MarkupToken::Kind::kClose, std::string(page.substr(i + 2, close - i - 2))});
      else
        tokens.push_back(
            {MarkupToken::Kind::kOpen, std::string(page.substr(i + 1, close - i - 1))});
      i = close + 1;
    } else {
      // The current character is not '<', so the text holds at least one character and the loop
      // moves forward.
      const size_t next = page.find('<', i);
      const size_t end = next == std::string_view::npos ? page.size() : next;
      tokens.push_back({MarkupToken::Kind::kText, std::string(page.substr(i, end - i))});
      i = end;
    }
  }
  return tokens;
}

std::string TagName(std::string_view tag) {
  const size_t blank = tag.find(' ');
  return std::string(tag.substr(0, blank));
}

// Just the beginning has to match, so "IMG src=a" passes for "im". An empty prefix matches every
// tag.
bool TagIs(std::string_view tag, std::string_view prefix) {
  const std::string name = Lower(TagName(tag));
  return name.size() >= prefix.size() && name.compare(0, prefix.size(), Lower(prefix)) == 0;
}

std::optional<std::string> TagAttribute(std::string_view tag, std::string_view name) {
  // The blank in front keeps the name from matching the end of a longer one: "src" is not found in
  // "a xsrc=1".
  std::string key(1, ' ');
  key += name;
  key += '=';
  const size_t at = tag.find(key);
  if (at == std::string_view::npos) return std::nullopt;
  size_t v = at + key.size();
  // Quotes let a value contain blanks: 'a href="x y"' gives "x y", while without them it would end
  // at "x". The closing quote must be of the same kind as the opening one.
  if (v < tag.size() && (tag[v] == '"' || tag[v] == '\'')) {
    const char quote = tag[v];
    const size_t end = tag.find(quote, v + 1);
    if (end == std::string_view::npos) return std::nullopt;
    return std::string(tag.substr(v + 1, end - v - 1));
  }
  const size_t end = tag.find(' ', v);
  return std::string(
      tag.substr(v, end == std::string_view::npos ? std::string_view::npos : end - v));
}

}  // namespace data
