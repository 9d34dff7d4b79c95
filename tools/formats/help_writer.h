// The help files' writer: the pages file (each page's lines in the 6-bit text encoding, CR LF
// after each) and the index of 28-byte records.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace formats {

struct HelpFiles {
  std::vector<uint8_t> index;
  std::vector<uint8_t> pages;
};

// Pages as (name, markup); the markup's lines are split at CR LF (or LF).
HelpFiles WriteHelp(const std::vector<std::pair<std::string, std::string>>& pages);

}  // namespace formats
