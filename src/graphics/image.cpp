/*
 * Sizes, trims, scales and loads 16-bit pictures, and turns them into display frames or bitmap
 * files. A picture either owns its pixels in bits_ or shows borrowed ones through view_; steps
 * that give it storage of its own set view_ back to null, because the read accessors prefer the
 * view. Where new pixels are computed from old ones or from a file, they are built in a separate
 * buffer and moved in at the end, together with the new sizes. Trimming adds the columns and rows
 * cut at the left and top to the pivot, so the content keeps its place in the world.
 */
#include "graphics/image.h"

#include <algorithm>
#include <cstring>

#include "platform/display.h"
#include "platform/files.h"
#include "shell/bytes.h"

namespace graphics {

// Red 5, green 0 and blue 200 become 1, 0 and 25, which pack to 1049. Only pure black gives pixel
// 0, the transparent one.
uint16_t PaletteToPixel(uint8_t red, uint8_t green, uint8_t blue) {
  auto lift = [](uint8_t v) { return v == 0 ? 0 : (v < 8 ? 1 : v >> 3); };
  return Pack(lift(red), lift(green), lift(blue));
}

// Only the width is rounded: asking for 5 x 3 gives 8 x 3, so code that fills through Bits must
// step by Width and not by the width it passed.
TA2Image::TA2Image(int width, int height, int pivot_x, int pivot_y)
    : PivotX(pivot_x), PivotY(pivot_y) {
  SetSize(RoundWidth(width), height);
}

void TA2Image::ShowPixels(const uint16_t* pixels, int width, int height) {
  // Swapping with an empty vector releases the memory at once; clear() would keep the capacity.
  std::vector<uint16_t>().swap(bits_);
  // The zero sizes make a view unwritable: DrawBounds comes out empty and FillSpan refuses every
  // span, while Width and Height report the view's own sizes.
  width_ = height_ = 0;
  view_ = pixels;
  view_width_ = pixels ? std::max(0, width) : 0;
  view_height_ = pixels ? std::max(0, height) : 0;
}

void TA2Image::SetClip(int left, int top, int right, int bottom) {
  clip_ = {left, top, right, bottom};
  clipped_ = true;
}

TA2Image::Bounds TA2Image::DrawBounds() const {
  if (!clipped_) return {0, 0, width_, height_};
  // A clip lying wholly right of a picture 100 wide becomes left = right = 100, an empty area, so
  // the bounds never point outside the pixels.
  return {std::clamp(clip_.left, 0, width_), std::clamp(clip_.top, 0, height_),
          std::clamp(clip_.right, 0, width_), std::clamp(clip_.bottom, 0, height_)};
}

// The old pixels are lost even when the size stays the same: all become 0. Pivots, clip and
// TransparentColor are kept.
void TA2Image::SetSize(int width, int height) {
  view_ = nullptr;
  width_ = std::max(0, width);
  height_ = std::max(0, height);
  bits_.assign(static_cast<size_t>(width_) * height_, 0);
}

void TA2Image::Clear(uint16_t colour) {
  if (bits_.empty()) return;
  uint16_t* p = bits_.data();
  const size_t n = bits_.size();
  // memset repeats a single byte, so this works only when both halves of the colour are equal, as
  // in 0x0000 or 0x2121.
  if ((colour & 0xFF) == (colour >> 8)) {  // black and the like: a byte fill
    std::memset(p, colour & 0xFF, n * sizeof(uint16_t));
    return;
  }
  // Any other colour: a short run, then copies of what is already filled, doubling.
  size_t filled = std::min<size_t>(n, 64);
  std::fill_n(p, filled, colour);
  while (filled < n) {
    // The filled run grows 64, 128, 256 and so on. Capping k at filled keeps the two ranges apart,
    // as memcpy requires, and capping it at n - filled stops at the end.
    const size_t k = std::min(filled, n - filled);
    std::memcpy(p + filled, p, k * sizeof(uint16_t));
    filled += k;
  }
}

void TA2Image::FillSpan(int x, int y, uint16_t colour, int length) {
  if (x < 0 || length < 0 || x + length >= width_ || y < 0 || y >= height_) return;
  std::fill_n(Row(y) + x, length, colour);
}

void TA2Image::Resize(int new_width, int new_height) {
  if (new_width <= 0 || new_height <= 0 || width_ <= 0 || height_ <= 0) return;
  std::vector<uint16_t> out(static_cast<size_t>(new_width) * new_height);
  for (int i = 0; i < new_height; ++i) {
    const uint16_t* src = Row(static_cast<int>(static_cast<int64_t>(height_) * i / new_height));
    uint16_t* dst = out.data() + static_cast<size_t>(i) * new_width;
    // Going from 4 to 6 columns reads source columns 0, 0, 1, 2, 2, 3. The index always stays
    // below width_, and the 64-bit product cannot overflow.
    for (int j = 0; j < new_width; ++j) dst[j] = src[static_cast<int64_t>(width_) * j / new_width];
  }
  // The pivots must be scaled before width_ and height_ are overwritten, since the ratio needs the
  // old sizes.
  PivotX = static_cast<int>(static_cast<int64_t>(PivotX) * new_width / width_);
  PivotY = static_cast<int>(static_cast<int64_t>(PivotY) * new_height / height_);
  width_ = new_width;
  height_ = new_height;
  bits_ = std::move(out);
  view_ = nullptr;
}

// The result is built in a second picture because CopyContent overwrites its target while still
// reading the source.
void TA2Image::TrimToContent() {
  TA2Image out;
  out.CopyContent(*this, 0, 0, Width(), Height());
  *this = std::move(out);
}

void TA2Image::CopyContent(const TA2Image& source, int left, int top, int right, int bottom) {
  left = std::max(left, 0);
  top = std::max(top, 0);
  right = std::min(right, source.Width());
  bottom = std::min(bottom, source.Height());
  const uint16_t clear = source.TransparentColor;
  int min_x = right, max_x = -1, min_y = bottom, max_y = -1;
  for (int y = top; y < bottom; ++y) {
    const uint16_t* row = source.Row(y);
    int x = left;
    while (x < right && row[x] == clear) ++x;
    if (x == right) continue;
    // The row is known to hold a visible pixel at x, so the scan from the right stops there at the
    // latest and needs no bounds test.
    int last = right - 1;
    while (row[last] == clear) --last;
    min_x = std::min(min_x, x);
    max_x = std::max(max_x, last);
    min_y = std::min(min_y, y);
    max_y = std::max(max_y, y);
  }
  PivotX = source.PivotX;
  PivotY = source.PivotY;
  TransparentColor = clear;
  view_ = nullptr;
  // max_x stays -1 when nothing visible was found. The second test is false for a lone pixel,
  // which therefore takes the blank branch too.
  if (max_x >= 0 && (min_x < max_x || min_y < max_y)) {
    const int w = RoundWidth(max_x - min_x + 1);
    const int h = max_y - min_y + 1;
    width_ = w;
    height_ = h;
    bits_.assign(static_cast<size_t>(w) * h, clear);
    // Rounding can ask for more columns than the source has. Content in columns 3..7 of a source
    // 10 wide gives w = 8 but n = 7, and the last column keeps the clear colour.
    const int n = std::min(w, source.Width() - min_x);
    for (int y = 0; y < h; ++y)
      std::memcpy(Row(y), source.Row(min_y + y) + min_x, static_cast<size_t>(n) * 2);
    PivotX += min_x;
    PivotY += min_y;
  } else {
    SetSize(4, 4);
  }
}

// Empty here means pixel 0, whatever TransparentColor says. Content in columns 5..9 of a picture
// 16 wide is cut to columns 4..10, so it becomes 7 wide and PivotX grows by 4.
void TA2Image::TrimWidth() {
  int min_x = width_, max_x = -1;
  for (int y = 0; y < height_; ++y) {
    const uint16_t* row = Row(y);
    for (int x = 0; x < width_; ++x) {
      if (row[x] == 0) continue;
      min_x = std::min(min_x, x);
      max_x = std::max(max_x, x);
    }
  }
  if (max_x < 0) {
    SetSize(4, 4);
    return;
  }
  if (min_x > 1) --min_x;
  if (max_x < width_ - 1) ++max_x;
  if (min_x >= max_x) {
    SetSize(4, 4);
    return;
  }
  const int w = max_x - min_x + 1;
  std::vector<uint16_t> out(static_cast<size_t>(w) * height_);
  for (int y = 0; y < height_; ++y)
    std::memcpy(out.data() + static_cast<size_t>(y) * w, Row(y) + min_x,
                static_cast<size_t>(w) * 2);
  PivotX += min_x;
  width_ = w;
  bits_ = std::move(out);
  view_ = nullptr;
}

bool TA2Image::LoadFromBitmap(const platform::Files& files, std::string_view name,
                              std::string* error) {
  auto data = files.ReadAll(name);
  if (!data) {
    if (error) *error = std::string(name) + " File not Found";
    return false;
  }
  return LoadFromBitmapBytes(*data, error);
}

bool TA2Image::LoadFromBitmapBytes(std::span<const uint8_t> bytes, std::string* error) {
  //  File header (14 bytes)        Information header (40 bytes, from 14)
  //   0  "BM"                        14 header size     18 width     22 height (< 0: top-down)
  //  10  pixel offset                28 bits per pixel  30 compression  46 colours used
  //  Palette from 14 + header size: entries of blue, green, red, unused.
  auto fail = [&](const char* text) {
    if (error) *error = text;
    return false;
  };
  shell::ByteReader r(bytes);
  if (r.Size() < 14 || r.U16At(0) != 19778) return fail("Not a valid bitmap file");
  if (r.Size() < 54) return fail("Not a valid bitmap file");
  const uint32_t header_size = r.U32At(14);
  const int32_t width = r.I32At(18);
  const int32_t stored_height = r.I32At(22);
  if (r.U16At(28) != 8) return fail("The image must be an 8bpp (256 color) image");
  if (r.U32At(30) != 0) return fail("The image must be uncompressed (RGB encoded)");
  uint32_t colours = r.U32At(46);
  if (colours == 0 || colours > 256) colours = 256;
  // Widened before negating, because the lowest 32-bit value has no positive counterpart.
  const int64_t height = stored_height < 0 ? -static_cast<int64_t>(stored_height) : stored_height;
  if (width <= 0 || height <= 0 || width > 32768 || height > 32768)
    return fail("Could not allocate memory for bitmap bits");
  // Bitmap rows are padded to 4 bytes: a width of 5 takes 8 bytes per row. The picture itself
  // keeps the exact width.
  const size_t stride = (static_cast<size_t>(width) + 3) & ~size_t{3};
  const size_t offset = r.U32At(10);
  // The offset is tested first so that the unsigned subtraction cannot wrap around.
  if (offset > bytes.size() || stride * height > bytes.size() - offset)
    return fail("Could not allocate memory for bitmap bits");

  // Zeroed so that samples at or above the number of colours used become pixel 0.
  uint16_t palette[256] = {};
  const size_t pal = 14 + static_cast<size_t>(header_size);
  for (uint32_t i = 0; i < colours; ++i)
    palette[i] =
        PaletteToPixel(r.U8At(pal + i * 4 + 2), r.U8At(pal + i * 4 + 1), r.U8At(pal + i * 4));
  std::vector<uint16_t> out(static_cast<size_t>(width) * height);
  for (int64_t y = 0; y < height; ++y) {
    // With a stored height of 3, picture row 0 comes from file row 2.
    const int64_t src_row = stored_height > 0 ? height - 1 - y : y;  // positive: bottom-up
    PalettePixels(bytes.data() + offset + static_cast<size_t>(src_row) * stride,
                  static_cast<size_t>(width), palette, out.data() + static_cast<size_t>(y) * width);
  }
  // Every check has passed by now; earlier returns leave the picture untouched.
  width_ = width;
  height_ = static_cast<int>(height);
  bits_ = std::move(out);
  view_ = nullptr;
  return true;
}

void DrawImageToCanvas(platform::Display& display, int x, int y, const TA2Image& image) {
  const int dw = display.Width(), dh = display.Height();
  // A picture exactly as wide as the display and at least as high can be handed over without a
  // copy. Pixel 0 is not skipped on either path.
  if (x == 0 && y == 0 && image.Width() == dw && image.Height() >= dh) {
    display.Present(image.Bits(), image.Width());
    return;
  }
  // Anything else lands on a black frame of the display's size.
  std::vector<uint16_t> frame(static_cast<size_t>(dw) * dh, 0);
  for (int row = 0; row < image.Height(); ++row) {
    const int ty = y + row;
    if (ty < 0 || ty >= dh) continue;
    for (int col = 0; col < image.Width(); ++col) {
      const int tx = x + col;
      if (tx >= 0 && tx < dw) frame[static_cast<size_t>(ty) * dw + tx] = image.Row(row)[col];
    }
  }
  display.Present(frame.data(), dw);
}

std::vector<uint8_t> BitmapFileBytes(const TA2Image& image, int width, int height) {
  width = std::clamp(width, 0, image.Width());
  height = std::clamp(height, 0, image.Height());
  // Three bytes per pixel, padded to 4: a width of 5 takes 15 bytes and gets a pitch of 16. The
  // padding stays 0 from the vector's fill.
  const uint32_t pitch = (static_cast<uint32_t>(width) * 3 + 3) & ~3u;
  const uint32_t data = pitch * static_cast<uint32_t>(height);
  std::vector<uint8_t> out(54 + data, 0);
  auto put32 = [&](size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) out[at + i] = static_cast<uint8_t>(v >> (8 * i));
  };
  out[0] = 'B';
  out[1] = 'M';
  put32(2, static_cast<uint32_t>(out.size()));
  put32(10, 54);
  put32(14, 40);
  put32(18, static_cast<uint32_t>(width));
  put32(22, static_cast<uint32_t>(height));
  out[26] = 1;   // planes
  out[28] = 24;  // bits per pixel
  put32(34, data);
  put32(38, 2835);  // 72 dots an inch
  put32(42, 2835);
  // Repeating the top bits at the bottom spreads 0..31 over the full 0..255: 31 gives 255 and 16
  // gives 132.
  auto widen = [](int c) { return static_cast<uint8_t>((c << 3) | (c >> 2)); };
  for (int y = 0; y < height; ++y) {
    const uint16_t* row = image.Row(y);
    // The header's height is positive, which means bottom-up, so picture row 0 goes last.
    uint8_t* o = out.data() + 54 + static_cast<size_t>(height - 1 - y) * pitch;
    for (int x = 0; x < width; ++x) {
      const uint16_t p = row[x];
      *o++ = widen(Blue(p));
      *o++ = widen(Green(p));
      *o++ = widen(Red(p));
    }
  }
  return out;
}

}  // namespace graphics
