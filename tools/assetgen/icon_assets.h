// The game's icon: a sword upright on a night-blue medallion with a gold rim, drawn at any size
// with smooth edges, for the desktop entry (PNG files) and the Windows programs (an .ico).
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/png_file.h"

namespace assetgen {

// The icon as 8-bit RGBA, `size` x `size` pixels, transparent outside the medallion.
platform::RgbaImage DrawIcon(int size);

// An icon file of Windows whose images are PNG files: (size, the PNG's bytes) each, smallest
// first. Empty when an image is larger than 256 or there are none.
std::vector<uint8_t> IcoFile(const std::vector<std::pair<int, std::vector<uint8_t>>>& pngs);

// The sizes written: morvane-SIZE.png for each, and morvane.ico holding all of them.
inline constexpr int kIconSizes[] = {16, 32, 48, 64, 128, 256};

// Writes the PNG files and the .ico into `dir` (made when missing). False, with a message on
// standard error, when one cannot be written.
bool WriteIcons(const std::string& dir);

}  // namespace assetgen
