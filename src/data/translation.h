// The text translation table: every fixed text the client shows passes through its client's
// table (Translate), which gives the table's replacement or the text itself.
//
//  File: 0 not read (8 bytes)  8 entry count  12 entries of 400 bytes: the replacement text,
//  then the source text, each 200 bytes nibble-swapped, ending at a zero byte; an empty field
//  reads as "New Line".
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platform {
class Files;
}

namespace data {

class TAnsStringClass {
 public:
  static constexpr size_t kField = 200;
  // A missing file keeps what the table had; a damaged one keeps the entries read before the
  // damage. False when the file is missing.
  bool LoadFromFile(const platform::Files& files, std::string_view name);
  void LoadFromBytes(std::span<const uint8_t> bytes);
  // The first entry whose source is exactly the text gives its replacement.
  std::string Translate(std::string_view text) const;
  size_t Count() const { return entries_.size(); }
  // (source, replacement) in file order.
  const std::vector<std::pair<std::string, std::string>>& Entries() const { return entries_; }

 private:
  std::vector<std::pair<std::string, std::string>> entries_;  // source, replacement
};

}  // namespace data
