// Help files and the page markup.
//
// Index ".\ect\help.idx": 28-byte records to the end of the file: a 20-byte page name (ended by
// a zero byte), the page's offset and length (at most 4,095) in the pages file, which has the
// index's name with the extension ".chp". A page is text lines ended by CR LF, each stored in the
// 6-bit text encoding of the frames.
//
// Markup: "<tag attributes>", "</tag>" and text between. Attributes are name=value with the
// value in double or single quotes or up to the next blank.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace platform {
class Files;
}

namespace data {

class THelpClass {
 public:
  struct Record {
    std::string name;
    int32_t offset = 0;
    int32_t length = 0;
  };
  static constexpr size_t kRecord = 28;
  static constexpr int32_t kMaxPage = 4095;

  // Reads the index; false when it is missing ("File Open Error" is the caller's to show).
  bool LoadIndex(const platform::Files& files, std::string_view index_name);
  void LoadIndexBytes(std::span<const uint8_t> bytes, std::string pages_name);
  // The first record whose name equals `name` ignoring letter case.
  const Record* FindPage(std::string_view name) const;
  // The page's markup; empty when the pages file cannot be read. Lines that do not decode are
  // empty lines.
  std::string ReadPage(const platform::Files& files, const Record& record) const;
  static std::string DecodePage(std::span<const uint8_t> stored);
  const std::vector<Record>& Records() const { return records_; }
  const std::string& PagesName() const { return pages_name_; }

 private:
  std::string pages_name_;
  std::vector<Record> records_;
};

struct MarkupToken {
  enum class Kind { kOpen, kClose, kText };
  Kind kind;
  std::string text;  // kOpen: what stands between '<' and '>' (name and attributes);
                     // kClose: the name; kText: the text
};

// The page's tokens, in order. A '<' without a '>' makes the rest of the page text.
std::vector<MarkupToken> TokenizeMarkup(std::string_view page);
// The tag's name: its first word.
std::string TagName(std::string_view tag);
// Whether the tag's name begins with `prefix` (ignoring letter case), as the help window
// recognises elements by their first letters.
bool TagIs(std::string_view tag, std::string_view prefix);
// An attribute's value: found by a blank, the name (letter case mattering) and '='; a quoted
// value without its closing quote counts as absent.
std::optional<std::string> TagAttribute(std::string_view tag, std::string_view name);

}  // namespace data
