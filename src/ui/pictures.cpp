/*
 * Draws window pictures in code: button faces, a combo arrow, panels and sunken fields. Make picks
 * the painter for a described kind, and ComboArrow starts from a ButtonFace without words. Edges
 * are overlapping Fill rectangles, so the later call wins where two meet and their order matters.
 */
#include "ui/pictures.h"

#include <algorithm>

#include "graphics/glyph_font.h"

namespace ui::pictures {

using graphics::Pack;
using graphics::TA2Image;

namespace {

// Keeps each channel between 1 and 31, so a dark shade never has a channel at 0 and a bright one
// stays within five bits.
uint16_t Shade(int r, int g, int b, int delta) {
  return Pack(std::clamp(r + delta, 1, 31), std::clamp(g + delta, 1, 31),
              std::clamp(b + delta, 1, 31));
}

}  // namespace

TA2Image ButtonFace(graphics::TA2FontClass* font, int w, int h, const std::string& caption,
                    bool pressed) {
  TA2Image img(w, h);
  // Wood, a vertical gradient lit from above (darker and flatter when pressed).
  const int base_r = pressed ? 11 : 15, base_g = pressed ? 7 : 10, base_b = pressed ? 3 : 5;
  for (int y = 0; y < h; ++y) {
    // In a face 20 high the released lift falls from 3 in the top row to -2 in the bottom row,
    // while the pressed one rises from -1 to 1.
    const int lift = pressed ? (y * 3) / std::max(1, h) - 1 : 3 - (y * 6) / std::max(1, h);
    for (int x = 0; x < w; ++x) {
      // A faint grain along the board.
      const int grain = ((x * 7 + y * 13) % 11 == 0) ? -1 : 0;
      img.Row(y)[x] = Shade(base_r, base_g, base_b, lift + grain);
    }
  }
  // Gold rim: light on the upper and left edges, dark on the others (swapped when pressed).
  const uint16_t light = Pack(30, 25, 12), gold = Pack(24, 18, 6), dark = Pack(9, 6, 2);
  const uint16_t top = pressed ? dark : light, bottom = pressed ? light : dark;
  Fill(img, 0, 0, w, 1, gold);
  Fill(img, 0, h - 1, w, 1, gold);
  Fill(img, 0, 0, 1, h, gold);
  Fill(img, w - 1, 0, 1, h, gold);
  Fill(img, 1, 1, w - 2, 1, top);
  Fill(img, 1, 1, 1, h - 2, top);
  Fill(img, 1, h - 2, w - 2, 1, bottom);
  Fill(img, w - 2, 1, 1, h - 2, bottom);
  if (font && !caption.empty()) {
    const int tw = font->TextWidth(caption), th = font->TextHeight(caption);
    const int tx = (w - tw) / 2 + (pressed ? 1 : 0), ty = (h - th) / 2 + (pressed ? 1 : 0);
    font->DrawText(img, tx + 1, ty + 1, caption, Pack(3, 2, 1));
    font->DrawText(img, tx, ty, caption, pressed ? Pack(27, 22, 12) : Pack(31, 29, 20));
  }
  return img;
}

TA2Image ComboArrow(int w, int h) {
  TA2Image img = ButtonFace(nullptr, w, h, std::string(), false);
  // A gold triangle pointing down.
  const int cx = w / 2, cy = h / 2 - 2;
  // Five rows of 9, 7, 5, 3 and 1 pixels; the bounds test cuts them on a small tab.
  for (int r = 0; r < 5; ++r)
    for (int x = cx - (4 - r); x <= cx + (4 - r); ++x)
      if (x >= 0 && x < img.Width() && cy + r >= 0 && cy + r < h)
        img.Row(cy + r)[x] = Pack(30, 25, 12);
  return img;
}

TA2Image Make(TPictureKind kind, int w, int h, const std::string& caption,
              graphics::TA2FontClass* font) {
  switch (kind) {
    case TPictureKind::kButtonUp:
      return ButtonFace(font, w, h, caption, false);
    case TPictureKind::kButtonDown:
      return ButtonFace(font, w, h, caption, true);
    case TPictureKind::kComboArrow:
      return ComboArrow(w, h);
    case TPictureKind::kNone:
      break;
  }
  return TA2Image();
}

// The right end is taken from the uncut x, so x = -2 with w = 5 fills columns 0 to 2. A rectangle
// wholly outside the picture draws nothing.
void Fill(graphics::TA2Image& img, int x, int y, int w, int h, uint16_t colour) {
  const int from = std::max(x, 0), to = std::min(x + w, img.Width());
  if (from >= to) return;
  for (int row = std::max(y, 0); row < std::min(y + h, img.Height()); ++row)
    std::fill_n(img.Row(row) + from, to - from, colour);
}

void Sunken(graphics::TA2Image& img, int x, int y, int w, int h, uint16_t inside) {
  // The rim lies one pixel outside the given rectangle. The second fill leaves dark gold only
  // above and to the left, and the third leaves gold only below and to the right.
  Fill(img, x - 1, y - 1, w + 2, h + 2, kDarkGold);
  Fill(img, x, y, w + 1, h + 1, kGold);
  Fill(img, x, y, w, h, inside);
}

graphics::TA2Image WoodPanel(int w, int h) {
  graphics::TA2Image img(w, h);
  img.Clear(kWood);
  Fill(img, 0, 0, w, 1, kGold);
  Fill(img, 0, h - 1, w, 1, kDarkGold);
  Fill(img, 0, 0, 1, h, kGold);
  Fill(img, w - 1, 0, 1, h, kDarkGold);
  return img;
}

}  // namespace ui::pictures
