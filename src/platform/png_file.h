// PNG files: frames and pictures written out for screenshots, tools and tests, and read back.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace platform {

// 8-bit RGBA, rows top first.
struct RgbaImage {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgba;
};

// One 5-5-5 channel widened to 8 bits: value * 255 / 31, rounded.
inline uint8_t Widen5(unsigned v) { return static_cast<uint8_t>((v * 255 + 15) / 31); }

// A picture of 16-bit pixels (bit 15 zero, 5 bits each of red, green, blue), `pitch` pixels a
// row, as an RGB PNG; with transparent_zero, pixel 0 is fully transparent (RGBA PNG).
bool WritePng555(const std::string& host_path, const uint16_t* pixels, int width, int height,
                 int pitch, bool transparent_zero = false);
bool WritePngRgba(const std::string& host_path, const RgbaImage& image);
std::optional<RgbaImage> ReadPng(const std::string& host_path);

}  // namespace platform
