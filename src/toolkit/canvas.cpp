/*
 * Draws into a 16-bit image after moving the caller's coordinates by the origin and cutting them
 * to the clip. Both the origin and the clip are kept in image coordinates, so the drawing methods
 * add the origin first and intersect afterwards. Sub copies the canvas and narrows it for a nested
 * area, sharing the same target image, which must outlive all the copies.
 */
#include "toolkit/canvas.h"

#include "graphics/image.h"
#include "platform/font.h"

namespace toolkit {

uint16_t MixColour(uint16_t a, uint16_t b, int alpha) {
  alpha = std::clamp(alpha, 0, 256);
  // The weights add up to 256 and the 128 rounds to nearest: mixing 0 and 31 at alpha 64 gives
  // (1984 + 128) >> 8 = 8, where plain truncation would give 7.
  auto mix = [&](int ca, int cb) { return (ca * (256 - alpha) + cb * alpha + 128) >> 8; };
  return graphics::Pack(mix(graphics::Red(a), graphics::Red(b)),
                        mix(graphics::Green(a), graphics::Green(b)),
                        mix(graphics::Blue(a), graphics::Blue(b)));
}

TCanvas::TCanvas(graphics::TA2Image& target)
    : target_(&target), clip_{0, 0, target.Width(), target.Height()} {}

TCanvas TCanvas::Sub(const TRect& r) const {
  TCanvas c = *this;
  c.ox_ = ox_ + r.Left;
  c.oy_ = oy_ + r.Top;
  // Intersecting with the current clip means a nested canvas can only shrink the area, even when r
  // reaches outside it.
  c.clip_ = clip_.Intersect({c.ox_, c.oy_, c.ox_ + r.Width(), c.oy_ + r.Height()});
  return c;
}

// When the clip cuts three columns off the left of this canvas, Left is 3, not 0.
TRect TCanvas::ClipRect() const {
  return {clip_.Left - ox_, clip_.Top - oy_, clip_.Right - ox_, clip_.Bottom - oy_};
}

void TCanvas::Pixel(int x, int y, uint16_t colour) {
  x += ox_;
  y += oy_;
  if (clip_.Contains(x, y)) target_->Row(y)[x] = colour;
}

void TCanvas::FillRect(const TRect& r, uint16_t colour) {
  const TRect a = clip_.Intersect({r.Left + ox_, r.Top + oy_, r.Right + ox_, r.Bottom + oy_});
  // Rectangles that do not meet give a negative width or height, so stop before using them.
  if (a.Empty()) return;
  for (int y = a.Top; y < a.Bottom; ++y) std::fill_n(target_->Row(y) + a.Left, a.Width(), colour);
}

void TCanvas::FrameRect(const TRect& r, uint16_t colour) {
  if (r.Empty()) return;
  // The strips overlap at the corners, which does no harm with a solid colour but would show if
  // they were blended.
  FillRect({r.Left, r.Top, r.Right, r.Top + 1}, colour);
  FillRect({r.Left, r.Bottom - 1, r.Right, r.Bottom}, colour);
  FillRect({r.Left, r.Top, r.Left + 1, r.Bottom}, colour);
  FillRect({r.Right - 1, r.Top, r.Right, r.Bottom}, colour);
}

void TCanvas::BlendRect(const TRect& r, uint16_t colour, int alpha) {
  const TRect a = clip_.Intersect({r.Left + ox_, r.Top + oy_, r.Right + ox_, r.Bottom + oy_});
  for (int y = a.Top; y < a.Bottom; ++y) {
    uint16_t* row = target_->Row(y);
    for (int x = a.Left; x < a.Right; ++x) row[x] = MixColour(row[x], colour, alpha);
  }
}

void TCanvas::Draw(const graphics::TA2Image& picture, int x, int y, bool transparent) {
  const int left = x + ox_, top = y + oy_;
  const TRect a = clip_.Intersect(TRect::Bounds(left, top, picture.Width(), picture.Height()));
  for (int ty = a.Top; ty < a.Bottom; ++ty) {
    // Skips the source columns that were clipped away: a picture at image column -5 with the clip
    // at 0 starts from its column 5.
    const uint16_t* src = picture.Row(ty - top) + (a.Left - left);
    uint16_t* dst = target_->Row(ty) + a.Left;
    for (int i = 0; i < a.Width(); ++i)
      if (!transparent || src[i] != 0) dst[i] = src[i];
  }
}

void TCanvas::DrawMask(const platform::TextBitmap& text, int x, int y, uint16_t colour) {
  // The loops index by width and height, so a pixel buffer of another size is refused rather than
  // read out of bounds.
  if (text.pixels.size() != static_cast<size_t>(text.width) * text.height) return;
  const int left = x + ox_, top = y + oy_;
  const TRect a = clip_.Intersect(TRect::Bounds(left, top, text.width, text.height));
  for (int ty = a.Top; ty < a.Bottom; ++ty) {
    const uint16_t* src = text.pixels.data() + static_cast<size_t>(ty - top) * text.width;
    uint16_t* dst = target_->Row(ty);
    for (int tx = a.Left; tx < a.Right; ++tx)
      if (src[tx - left] != 0) dst[tx] = colour;
  }
}

}  // namespace toolkit
