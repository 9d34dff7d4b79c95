// TA2Image: the one picture type. 16-bit pixels (bit 15 zero, then 5 bits each of red, green
// and blue), rows top first with a stride of Width pixels, and a pivot added when the picture
// is placed in the world. Pixel 0 is transparent in every transparent draw; pixel 31 (pure
// blue) in sprites marks shadow.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace platform {
class Display;
class Files;
}  // namespace platform

namespace graphics {

class TXDib;

constexpr uint16_t kShadowMarker = 31;

inline int Red(uint16_t p) { return (p >> 10) & 31; }
inline int Green(uint16_t p) { return (p >> 5) & 31; }
inline int Blue(uint16_t p) { return p & 31; }
inline uint16_t Pack(int r, int g, int b) {
  return static_cast<uint16_t>((r << 10) | (g << 5) | b);
}

// An 8-bit palette colour as a pixel: each channel v / 8, but a non-zero v below 8 gives 1, so
// dark colours never turn transparent.
uint16_t PaletteToPixel(uint8_t red, uint8_t green, uint8_t blue);
// The same without the lifting (24-bit pictures).
inline uint16_t RgbToPixel(uint8_t red, uint8_t green, uint8_t blue) {
  return Pack(red >> 3, green >> 3, blue >> 3);
}

// n pixels from n 8-bit samples through a 256-entry palette, and from n 16-bit little-endian
// samples (2n bytes).
void PalettePixels(const uint8_t* samples, size_t n, const uint16_t* palette, uint16_t* out);
void WidePixels(const uint8_t* samples, size_t n, uint16_t* out);

// Width rounded up to a multiple of 4 (1..4 -> 4).
constexpr int RoundWidth(int w) { return w <= 0 ? 0 : (w + 3) & ~3; }

class TA2Image {
 public:
  TA2Image() = default;
  // width is rounded up to a multiple of 4; every pixel 0.
  TA2Image(int width, int height, int pivot_x = 0, int pivot_y = 0);

  int PivotX = 0;
  int PivotY = 0;
  int Width() const { return view_ ? view_width_ : width_; }
  int Height() const { return view_ ? view_height_ : height_; }
  uint16_t* Bits() { return bits_.data(); }
  const uint16_t* Bits() const { return view_ ? view_ : bits_.data(); }
  uint16_t* Row(int y) { return bits_.data() + static_cast<size_t>(y) * width_; }
  const uint16_t* Row(int y) const { return Bits() + static_cast<size_t>(y) * Width(); }
  uint16_t Pixel(int x, int y) const {
    return x >= 0 && y >= 0 && x < Width() && y < Height() ? Row(y)[x] : 0;
  }

  // Makes this picture a read-only view of width x height pixels owned elsewhere (stride
  // width), which must stay alive while the view is used. A view is only ever a source: its
  // own pixels are dropped, so drawing onto it or clearing it does nothing. Any change of size
  // ends the view. Copies of a view are views of the same pixels.
  void ShowPixels(const uint16_t* pixels, int width, int height);
  bool IsView() const { return view_ != nullptr; }
  uint16_t TransparentColor = 0;
  // Drawing onto this picture runs the one-pixel-at-a-time loops instead of the SSE2 ones (they
  // give the same pixels; the tests compare the two). Without SSE2 they always run.
  bool PlainLoops = false;
  // The eight-pixel SSE2 loops even where sixteen-pixel AVX2 ones exist and the processor has
  // them (the tests compare all three).
  bool NarrowLoops = false;

  void Clear(uint16_t colour);
  // Sets `length` pixels of row y from column x; only when x >= 0, x + length < Width and
  // 0 <= y < Height.
  void FillSpan(int x, int y, uint16_t colour, int length);
  // Scales to exactly new_width x new_height (no rounding) by nearest sample; the pivots scale
  // too.
  void Resize(int new_width, int new_height);
  // Cuts down to the smallest rectangle holding every pixel other than TransparentColor (width
  // rounded up to 4); a blank image, or one with a single such pixel, becomes 4 x 4 of 0.
  void TrimToContent();
  // Becomes the smallest part of `source` within [left, right) x [top, bottom) that holds every
  // pixel other than the source's TransparentColor, cut as TrimToContent cuts (so the same
  // result when nothing lies outside the rectangle), with the source's pivots moved by the cut.
  // Reuses this picture's storage; `source` must not be this picture.
  void CopyContent(const TA2Image& source, int left, int top, int right, int bottom);
  // Cuts away empty columns left and right, keeping one column of margin (no rounding); used
  // on glyphs.
  void TrimWidth();
  // Replaces the picture by an 8-bit uncompressed bitmap file's. On failure returns false with
  // the error text and leaves the image as it was.
  bool LoadFromBitmap(const platform::Files& files, std::string_view name, std::string* error);
  bool LoadFromBitmapBytes(std::span<const uint8_t> bytes, std::string* error);

  // Width x height of exactly these sizes (for readers that must keep a stored width).
  void SetSize(int width, int height);

  // Drawing onto this picture stays inside columns left..right - 1 and rows top..bottom - 1
  // (cut to the picture) until ResetClip. Only the Draw operations below keep to it; Clear,
  // FillSpan and writes through Row do not.
  void SetClip(int left, int top, int right, int bottom);
  void ResetClip() { clipped_ = false; }
  struct Bounds {
    int left, top, right, bottom;
  };
  // Where drawing onto this picture lands: the clip cut to the picture, or the whole picture.
  Bounds DrawBounds() const;

  // ---- Drawing onto this image; the source's top-left corner at (x, y), clipped to this image
  // (and its clip). A null source draws nothing; pivots are not applied here.
  void Draw(const TA2Image* source, int x, int y, bool transparent);
  void DrawWithShadow(const TA2Image* source, int x, int y, const uint16_t* table,
                      uint16_t shadow_value);
  void DrawDyed(const TA2Image* source, int x, int y, int brightness, uint16_t tint);
  void DrawLighten(const TA2Image* source, int x, int y, int percent);
  void DrawShimmer(const TA2Image* source, int x, int y, uint16_t addend, int offset);
  void DrawBlendTable(const TXDib* effect, int x, int y, const uint8_t (*table)[32]);
  void DrawEffectImage(const TXDib* effect, int x, int y, bool darken);
  void DrawMask(const TA2Image* source, int x, int y, uint16_t colour);
  void DrawMesh(const TA2Image* source, int x, int y, bool transparent, int level);

 private:
  int width_ = 0;
  int height_ = 0;
  bool clipped_ = false;
  Bounds clip_{};
  std::vector<uint16_t> bits_;
  const uint16_t* view_ = nullptr;
  int view_width_ = 0;
  int view_height_ = 0;
};

// The picture (its first `width` columns and `height` rows) as a complete 24-bit Windows bitmap
// file: 5-bit channels widened to 8 bits, rows bottom-up, each padded to 4 bytes.
std::vector<uint8_t> BitmapFileBytes(const TA2Image& image, int width, int height);

// Hands a picture to the display at (x, y) of its frame, unscaled (the back buffer is handed
// over whole at (0, 0)).
void DrawImageToCanvas(platform::Display& display, int x, int y, const TA2Image& image);

}  // namespace graphics
