// TA2ImageLib: a numbered sequence of pictures loaded whole from an image library file.
//
//  Header (1036 bytes)                      Entry (20 bytes, then the pixels)
//   0  magic "QLN0" (8-bit, palette) or      0  width W as stored (rows hold W4 = W rounded
//      "QLN1" (16-bit), any letter case         up to 4 samples)
//   4  number of pictures N                  4  height H
//   8  reserved                              8  pivot x
//  12  palette: 256 x (red, green, blue, -)  12 pivot y
//                                           16  reserved
//                                           20  H rows of W4 samples: a palette index (QLN0)
//                                               or a 16-bit pixel (QLN1)
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "graphics/image.h"

namespace platform {
class Files;
}

namespace graphics {

class TA2ImageLib {
 public:
  enum class Load { kComplete, kPartial, kMissing, kNotALibrary };

  int32_t LastUsed = 0;
  uint16_t TransparentColor = 0;

  // A missing file shows "File Not Found : NAME" and keeps what the library held; a file that
  // is not a library empties it ("Not a valid Image Library File" in *error); a damaged one
  // keeps the pictures read before the damage.
  Load LoadFromFile(const platform::Files& files, std::string_view name,
                    std::string* error = nullptr);
  Load LoadFromBytes(std::span<const uint8_t> bytes, std::string* error = nullptr);

  int Count() const { return static_cast<int>(images_.size()); }
  // The picture at index, or nullptr outside 0..Count()-1. The library keeps ownership.
  TA2Image* Images(int index) {
    return index >= 0 && index < Count() ? images_[static_cast<size_t>(index)].get() : nullptr;
  }
  const TA2Image* Images(int index) const {
    return index >= 0 && index < Count() ? images_[static_cast<size_t>(index)].get() : nullptr;
  }
  void Add(std::unique_ptr<TA2Image> image) { images_.push_back(std::move(image)); }
  void Clear() { images_.clear(); }
  // Bytes of pixels held, for the caches' accounting.
  size_t PixelBytes() const;

 private:
  std::vector<std::unique_ptr<TA2Image>> images_;
};

}  // namespace graphics
