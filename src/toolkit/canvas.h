// TCanvas: drawing onto a TA2Image through an origin and a clip rectangle, so a control paints
// in its own coordinates and never outside its bounds.
#pragma once

#include <algorithm>
#include <cstdint>

namespace graphics {
class TA2Image;
}
namespace platform {
struct TextBitmap;
}

namespace toolkit {

// Left/top inclusive, right/bottom exclusive.
struct TRect {
  int Left = 0, Top = 0, Right = 0, Bottom = 0;
  static TRect Bounds(int left, int top, int width, int height) {
    return {left, top, left + width, top + height};
  }
  int Width() const { return Right - Left; }
  int Height() const { return Bottom - Top; }
  bool Empty() const { return Right <= Left || Bottom <= Top; }
  bool Contains(int x, int y) const { return x >= Left && x < Right && y >= Top && y < Bottom; }
  TRect Intersect(const TRect& o) const {
    return {std::max(Left, o.Left), std::max(Top, o.Top), std::min(Right, o.Right),
            std::min(Bottom, o.Bottom)};
  }
  TRect Inflate(int d) const { return {Left - d, Top - d, Right + d, Bottom + d}; }
};

class TCanvas {
 public:
  // The whole image, origin at its top-left corner.
  explicit TCanvas(graphics::TA2Image& target);

  // A canvas for the rectangle r (in this canvas's coordinates): its origin is r's top-left
  // corner and it is clipped to r and to this canvas's clip.
  TCanvas Sub(const TRect& r) const;
  // The clip rectangle in this canvas's coordinates.
  TRect ClipRect() const;

  void Pixel(int x, int y, uint16_t colour);
  void FillRect(const TRect& r, uint16_t colour);
  // A one-pixel outline just inside r.
  void FrameRect(const TRect& r, uint16_t colour);
  // Mixes colour into the pixels of r: alpha 0 leaves them, 256 replaces them.
  void BlendRect(const TRect& r, uint16_t colour, int alpha);
  // A picture with its top-left corner at (x, y); with transparent, its pixel 0 is skipped.
  void Draw(const graphics::TA2Image& picture, int x, int y, bool transparent);
  // Rendered text: every inked pixel in the colour.
  void DrawMask(const platform::TextBitmap& text, int x, int y, uint16_t colour);

  graphics::TA2Image& Target() { return *target_; }

 private:
  graphics::TA2Image* target_;
  int ox_ = 0, oy_ = 0;  // origin in image coordinates
  TRect clip_;           // in image coordinates
};

// Mixes two 5-5-5 pixels: alpha 0 gives a, 256 gives b.
uint16_t MixColour(uint16_t a, uint16_t b, int alpha);

}  // namespace toolkit
