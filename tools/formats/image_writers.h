// Writers of picture files: image libraries ("QLN0" through a palette, "QLN1" with 16-bit
// pixels) and Windows bitmap files of 8, 16 and 24 bits, bottom-up or top-down. Used by the
// tests and by assetgen.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace formats {

struct LibraryPicture {
  int width = 0;  // as stored; rows hold width rounded up to 4 samples
  int height = 0;
  int pivot_x = 0;
  int pivot_y = 0;
  // width * height values (rows top first, without the rounding): 16-bit pixels for QLN1,
  // palette indices for QLN0. The rounding columns are written as 0.
  std::vector<uint16_t> samples;
};

struct Rgb {
  uint8_t r = 0, g = 0, b = 0;
};

// "QLN1": 16-bit pixels. magic may be given in another letter case for tests.
std::vector<uint8_t> WriteQln1(const std::vector<LibraryPicture>& pictures,
                               const std::string& magic = "QLN1");
// "QLN0": palette indices and a 256-entry palette.
std::vector<uint8_t> WriteQln0(const std::vector<LibraryPicture>& pictures,
                               const std::array<Rgb, 256>& palette,
                               const std::string& magic = "QLN0");

// An 8-bit bitmap: indices (width * height, rows top first) and its palette (colours used =
// palette.size(), at most 256).
std::vector<uint8_t> WriteBmp8(int width, int height, const std::vector<uint8_t>& indices,
                               const std::vector<Rgb>& palette, bool top_down = false);
// A 16-bit bitmap of 5-5-5 pixels.
std::vector<uint8_t> WriteBmp16(int width, int height, const std::vector<uint16_t>& pixels,
                                bool top_down = false);
// A 24-bit bitmap of RGB pixels.
std::vector<uint8_t> WriteBmp24(int width, int height, const std::vector<Rgb>& pixels,
                                bool top_down = false);

// An 8-bit bitmap of a 5-5-5 picture, quantised to a palette of at most 256 colours (the most
// frequent ones; others map to the nearest). Pixel 0 keeps index 0 = black.
std::vector<uint8_t> WriteBmp8FromPixels(int width, int height, const std::vector<uint16_t>& pixels,
                                         bool top_down = false);

}  // namespace formats
