// TXDib: a bitmap embedded in the effect data files, 8, 16 or 24 bits, bottom-up or top-down,
// read into 16-bit pixels. Bad content leaves it empty; it never fails loudly.
#pragma once

#include <cstdint>
#include <vector>

namespace shell {
class ByteReader;
}

namespace graphics {

class TXDib {
 public:
  int Width() const { return width_; }
  int Height() const { return height_; }
  const uint16_t* Bits() const { return bits_.data(); }
  uint16_t* Bits() { return bits_.data(); }
  bool Empty() const { return bits_.empty(); }
  void Clear();
  // Reads one bitmap file image from the reader's position and moves it past the pixels.
  // False (and empty) when the bytes are not a bitmap of a supported depth.
  bool LoadFromStream(shell::ByteReader& reader);
  // For tests and tools: a picture made in code.
  void Assign(int width, int height, std::vector<uint16_t> bits);

 private:
  int width_ = 0;
  int height_ = 0;
  std::vector<uint16_t> bits_;
};

}  // namespace graphics
