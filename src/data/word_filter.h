// TWordFilter: every text players write to one another passes through its client's filter
// before it is shown or sent. It lets every text through unchanged unless a word list is installed
// (".\ect\badwords.txt": one word a line, CP949, CR LF or LF); then each occurrence of a listed
// word of 2 to 6 bytes is masked with '*'.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace platform {
class Files;
}

namespace data {

class TWordFilter {
 public:
  // Loads the word list when the file exists (true); words outside 2..6 bytes are ignored.
  bool LoadFromFile(const platform::Files& files, std::string_view name);
  void SetWords(std::vector<std::string> words);
  bool Active() const { return !words_.empty(); }
  std::string Filter(std::string_view text) const;

 private:
  std::vector<std::string> words_;
};

}  // namespace data
