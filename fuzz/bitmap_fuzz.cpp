// Arbitrary bytes as an 8-bit bitmap file and as embedded bitmaps read one after another.
#include <cstdint>
#include <span>
#include <string>

#include "graphics/image.h"
#include "graphics/xdib.h"
#include "shell/bytes.h"

// Runs both loaders over the same input and reads the last pixel of each non-empty picture they
// accept, so a buffer shorter than its stated size is overrun here.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::span<const uint8_t> bytes(data, size);
  graphics::TA2Image img;
  std::string error;
  if (img.LoadFromBitmapBytes(bytes, &error) && img.Width() > 0 && img.Height() > 0) {
    volatile uint16_t last = img.Row(img.Height() - 1)[img.Width() - 1];
    (void)last;
  }
  shell::ByteReader r(bytes);
  graphics::TXDib dib;
  for (int i = 0; i < 8 && dib.LoadFromStream(r); ++i) {
    // A loaded bitmap must have pixels: a zero product would wrap the index below.
    if (static_cast<size_t>(dib.Width()) * dib.Height() == 0) __builtin_trap();
    volatile uint16_t last = dib.Bits()[static_cast<size_t>(dib.Width()) * dib.Height() - 1];
    (void)last;
  }
  return 0;
}
