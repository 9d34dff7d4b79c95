/*
 * Masks listed words in a text with asterisks, byte for byte, so the length stays the same.
 * Loading splits a file into words and passes them to SetWords, whose length limits match the
 * window sizes that Filter tries.
 */
#include "data/word_filter.h"

#include <algorithm>

#include "platform/files.h"
#include "shell/text_helpers.h"

namespace data {

bool TWordFilter::LoadFromFile(const platform::Files& files, std::string_view name) {
  auto bytes = files.ReadAll(name);
  if (!bytes) return false;
  std::vector<std::string> words;
  std::string cur;
  for (uint8_t b : *bytes) {
    if (b == '\n' || b == '\r') {
      // In a CR LF file the CR ends the word and the LF then finds nothing to add. The clear that
      // follows gives the moved-from string a known state.
      if (!cur.empty()) words.push_back(std::move(cur));
      cur.clear();
    } else {
      cur += static_cast<char>(b);
    }
  }
  if (!cur.empty()) words.push_back(std::move(cur));
  SetWords(std::move(words));
  return true;
}

void TWordFilter::SetWords(std::vector<std::string> words) {
  words.erase(std::remove_if(words.begin(), words.end(),
                             [](const std::string& w) { return w.size() < 2 || w.size() > 6; }),
              words.end());
  words_ = std::move(words);
}

std::string TWordFilter::Filter(std::string_view text) const {
  std::string out(text);
  if (words_.empty()) return out;
  // Windows of 2 to 6 bytes over the unmasked text; a double-byte character is stepped over
  // whole, so a window never starts in the middle of one.
  for (size_t len = 2; len <= 6; ++len) {
    if (text.size() < len) break;
    for (size_t j = 0; j + len <= text.size();) {
      // Cut from text, not out: with "ab" and "abcd" listed, masking "ab" first does not stop
      // "abcd" from matching later.
      const std::string_view window = text.substr(j, len);
      for (const auto& w : words_) {
        if (w.size() == len && w == window) {
          std::fill_n(out.begin() + static_cast<long>(j), len, '*');
          break;
        }
      }
      j = shell::NextCharStart(text, j);
    }
  }
  return out;
}

}  // namespace data
