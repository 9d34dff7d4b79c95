// Arbitrary bytes as an image library: loads what it can, never reads outside the bytes, and
// every picture it keeps has exactly the pixels its size says.
#include <cstdint>
#include <span>

#include "graphics/image_lib.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  graphics::TA2ImageLib lib;
  lib.LoadFromBytes(std::span<const uint8_t>(data, size));
  for (int i = 0; i < lib.Count(); ++i) {
    const auto* img = lib.Images(i);
    if (img->Width() % 4 != 0) __builtin_trap();
    if (img->Width() > 0 && img->Height() > 0) {
      volatile uint16_t last = img->Row(img->Height() - 1)[img->Width() - 1];
      (void)last;
    }
  }
  return 0;
}
