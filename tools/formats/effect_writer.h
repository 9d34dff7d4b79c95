// The effect data writer: "EFD0", "EFD1" or "EFD2" files from frame records (38 bytes each, as
// the reader holds them) and four lists of pictures (each a whole bitmap file).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace formats {

struct EffectFile {
  std::array<std::array<int16_t, 2>, 8> directions{};
  std::vector<std::array<uint8_t, 38>> frames;
  std::vector<std::vector<uint8_t>> main, back, third, fourth;  // bitmap files
};

// For "EFD0" only the main and back lists are written, and each frame keeps what the old
// record can hold.
std::vector<uint8_t> WriteEffect(const std::string& format, const EffectFile& effect);

}  // namespace formats
