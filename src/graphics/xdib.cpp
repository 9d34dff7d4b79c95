#include "graphics/xdib.h"

#include <algorithm>

#include "graphics/image.h"
#include "shell/bytes.h"

namespace graphics {

void TXDib::Clear() {
  width_ = height_ = 0;
  bits_.clear();
}

void TXDib::Assign(int width, int height, std::vector<uint16_t> bits) {
  if (width <= 0 || height <= 0 || bits.size() != static_cast<size_t>(width) * height) {
    Clear();
    return;
  }
  width_ = width;
  height_ = height;
  bits_ = std::move(bits);
}

bool TXDib::LoadFromStream(shell::ByteReader& r) {
  //  At the reader's position:  0 "BM"  10 pixel offset (from the "BM")
  //  14 info header size  18 width  22 height (< 0: top-down)  28 bits per pixel
  //  34 image size (0: rows x padded row)  46 colours used; palette after the info header.
  Clear();
  const size_t base = r.Pos();
  if (!r.Has(14) || r.U16At(base) != 19778) return false;
  const uint32_t offset = r.U32At(base + 10);
  if (offset < 14 || !r.Has(offset)) return false;
  const uint32_t info_size = r.U32At(base + 14);
  const int32_t width = r.I32At(base + 18);
  const int32_t stored_height = r.I32At(base + 22);
  const int bpp = r.U16At(base + 28);
  const uint32_t image_size = r.U32At(base + 34);
  uint32_t colours = r.U32At(base + 46);
  const int64_t height = stored_height < 0 ? -static_cast<int64_t>(stored_height) : stored_height;
  if (width <= 0 || height <= 0 || width > 32768 || height > 32768) return false;
  if (bpp != 8 && bpp != 16 && bpp != 24) return false;
  const size_t stride = (static_cast<size_t>(width) * (bpp / 8) + 3) & ~size_t{3};
  const size_t block = image_size ? image_size : stride * static_cast<size_t>(height);
  // The rows must lie inside the block, and the block inside the bytes.
  if (stride * static_cast<size_t>(height) > block || !r.Has(offset + static_cast<size_t>(block)))
    return false;

  uint16_t palette[256] = {};
  if (bpp == 8) {
    if (colours == 0 || colours > 256) colours = 256;
    // Entries that lie beyond the headers (inside the pixel offset) stay black.
    const size_t pal = base + 14 + static_cast<size_t>(info_size);
    for (uint32_t i = 0; i < colours; ++i) {
      const size_t e = pal + static_cast<size_t>(i) * 4;
      if (e + 4 > base + offset) break;
      palette[i] = PaletteToPixel(r.U8At(e + 2), r.U8At(e + 1), r.U8At(e));
    }
  }
  std::vector<uint16_t> out(static_cast<size_t>(width) * height);
  const uint8_t* pixels = r.Data().data() + base + offset;
  for (int64_t y = 0; y < height; ++y) {
    const int64_t src_row = stored_height > 0 ? height - 1 - y : y;
    const uint8_t* src = pixels + static_cast<size_t>(src_row) * stride;
    uint16_t* dst = out.data() + static_cast<size_t>(y) * width;
    if (bpp == 8) {
      for (int32_t x = 0; x < width; ++x) dst[x] = palette[src[x]];
    } else if (bpp == 16) {
      for (int32_t x = 0; x < width; ++x)
        dst[x] = static_cast<uint16_t>(src[2 * x] | (src[2 * x + 1] << 8));
    } else {
      for (int32_t x = 0; x < width; ++x)
        dst[x] = RgbToPixel(src[3 * x + 2], src[3 * x + 1], src[3 * x]);
    }
  }
  width_ = width;
  height_ = static_cast<int>(height);
  bits_ = std::move(out);
  r.Seek(base + offset + block);
  return true;
}

}  // namespace graphics
