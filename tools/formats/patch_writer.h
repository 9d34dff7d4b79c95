// The delta patch writer: finds the runs of the new version that exist anywhere in the old one
// (at any offset, any number of times) and writes copies for them and literals for the rest.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace formats {

struct QcdRecord {
  uint8_t kind = 3;  // 1 copy, 2 copy with substitution, 3 literal
  uint16_t length = 0;
  uint32_t offset = 0;
  uint8_t from = 0, to = 0;
  std::vector<uint8_t> data;
};

// A patch file from records as they are (for tests that need odd or broken patches).
std::vector<uint8_t> WriteQcd(const std::vector<QcdRecord>& records);

// The marker of patches that carry check values (bytes 4..7 of the header).
inline constexpr char kQcdChecksMarker[5] = "QCK1";

// A patch that turns `old_version` into `new_version`, with check values of both.
std::vector<uint8_t> DiffQcd(std::span<const uint8_t> old_version,
                             std::span<const uint8_t> new_version);

}  // namespace formats
