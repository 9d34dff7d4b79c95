// Writers of the table files: string databases (255-byte nibble-swapped records, one line
// each) and the text translation table.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace formats {

// Lines longer than 254 bytes are cut.
std::vector<uint8_t> WriteStringDb(const std::vector<std::string>& lines);

// Entries of (source, replacement); texts longer than 199 bytes are cut.
std::vector<uint8_t> WriteTranslationTable(
    const std::vector<std::pair<std::string, std::string>>& entries);

}  // namespace formats
