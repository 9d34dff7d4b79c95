/*
 * Paints the interface's materials, frames, buttons, emblems and lettering straight into a Canvas,
 * pixel by pixel. Later strokes cover earlier ones, so the order of calls matters: fill first,
 * then bevels and studs, then emblems or text, and cut the corners last. Textures take their noise
 * from canvas positions and a seed, which makes them repeatable. Lettering comes either from the
 * small built-in dot glyphs or from one shared font renderer, and is left out when that renderer
 * is not usable. WriteInterface runs the three writers in turn on the same Output.
 */
#include "ui_assets.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

#include "platform/font.h"
#include "platform/text.h"

namespace assetgen {

namespace ui {

namespace {

// Wood: long streaks along x with darker rings.
Colour WoodAt(int x, int y, uint32_t seed) {
  // Shrinking x by 0.12 stretches the noise about eight times along the grain. The same value then
  // bends the rings below, so that they waver instead of running as straight stripes.
  const double streak = Fractal(x * 0.12, y * 1.0, 6, seed, 3);
  const double ring = 0.5 + 0.5 * std::sin(y * 0.9 + streak * 9);
  return kWood.Mixed(kWoodDark, 0.25 + 0.45 * ring).Scaled(0.85 + 0.3 * streak);
}

}  // namespace

// The texture depends on the canvas position and not on the rectangle, so two adjoining fills with
// the same seed join without a seam.
void WoodFill(Canvas& c, int x, int y, int w, int h, uint32_t seed) {
  for (int j = y; j < y + h; ++j)
    for (int i = x; i < x + w; ++i) c.Plot(i, j, WoodAt(i, j, seed));
}

void LeatherFill(Canvas& c, int x, int y, int w, int h, uint32_t seed) {
  for (int j = y; j < y + h; ++j)
    for (int i = x; i < x + w; ++i) {
      // Smooth blotches make up 70 percent and single-pixel grain the rest. The altered seed keeps
      // the two from following the same pattern.
      const double n = Fractal(i, j, 10, seed, 3) * 0.7 + Hash01(i, j, seed ^ 0x3Cu) * 0.3;
      // A little darker towards the edges of the rectangle.
      const double ex = std::min(i - x, x + w - 1 - i), ey = std::min(j - y, y + h - 1 - j);
      // 0 on the border and 1 from 14 pixels inwards. Halfway, at 7 pixels, it is 0.5 and the dark
      // share below is 0.3, between 0.5 at the rim and 0.1 inside.
      const double edge = std::clamp(std::min(ex, ey) / 14.0, 0.0, 1.0);
      c.Plot(i, j, kLeather.Mixed(kLeatherDark, 0.5 - 0.4 * edge).Scaled(0.85 + 0.3 * n));
    }
}

void ParchmentFill(Canvas& c, int x, int y, int w, int h, uint32_t seed) {
  for (int j = y; j < y + h; ++j)
    for (int i = x; i < x + w; ++i) {
      const double n = Fractal(i, j, 18, seed, 4);
      const double ex = std::min(i - x, x + w - 1 - i), ey = std::min(j - y, y + h - 1 - j);
      const double edge = std::clamp(std::min(ex, ey) / 10.0, 0.0, 1.0);
      // Squaring the noise keeps most of the sheet light and leaves a few stains. For n = 0.5 the
      // dark share is 0.3 well inside and 0.75 on the border.
      c.Plot(i, j, kParchment.Mixed(kParchmentDark, 0.15 + 0.6 * n * n + 0.45 * (1 - edge)));
    }
}

// Paints only the border of thickness t and leaves the panel inside alone. The side pieces stop
// short of the top and bottom ones, and each piece has its own seed so that the grain differs.
void WoodFrame(Canvas& c, int x, int y, int w, int h, int t, uint32_t seed) {
  WoodFill(c, x, y, w, t, seed);
  WoodFill(c, x, y + h - t, w, t, seed + 1);
  WoodFill(c, x, y + t, t, h - 2 * t, seed + 2);
  WoodFill(c, x + w - t, y + t, t, h - 2 * t, seed + 3);
  c.Bevel(x, y, w, h, kWoodLight, kInk, 1);
  // Gold inlay: a light outer line and a dark inner line where the frame meets the panel.
  c.Bevel(x + t - 2, y + t - 2, w - 2 * t + 4, h - 2 * t + 4, kGoldLight, kGoldDark, 1);
  c.Bevel(x + t - 1, y + t - 1, w - 2 * t + 2, h - 2 * t + 2, kInk, kWoodLight, 1);
  // Thinner frames have no room for studs. At t = 6 a stud of radius 2 sits 3 pixels in and covers
  // offsets 1 to 5.
  if (t >= 6) {
    const int m = t / 2;
    Stud(c, x + m, y + m, std::max(2, t / 3));
    Stud(c, x + w - 1 - m, y + m, std::max(2, t / 3));
    Stud(c, x + m, y + h - 1 - m, std::max(2, t / 3));
    Stud(c, x + w - 1 - m, y + h - 1 - m, std::max(2, t / 3));
  }
}

void Well(Canvas& c, int x, int y, int w, int h, Colour inside) {
  // The top rows get half the grain and so stay darker, between 0.9 and 1.0 of the colour against
  // 0.9 to 1.1 below. Together with the shadow line drawn last, this makes the well look sunken.
  for (int j = y + 1; j < y + h - 1; ++j)
    for (int i = x + 1; i < x + w - 1; ++i)
      c.Plot(i, j, inside.Scaled(0.9 + 0.2 * Hash01(i, j, 77) * (j > y + 2 ? 1 : 0.5)));
  c.Bevel(x, y, w, h, kInk, kGoldDark.Mixed(kParchmentDark, 0.4), 1);
  // The inner shadow under the upper edge.
  for (int i = x + 1; i < x + w - 1; ++i) c.Plot(i, y + 1, inside.Scaled(0.6));
}

void GoldRule(Canvas& c, int x, int y, int w) {
  for (int i = x; i < x + w; ++i) {
    // Full brightness is reached 12 pixels from either end. The floor of 0.2 keeps the tips from
    // turning entirely dark.
    const double fade = std::clamp(std::min(i - x, x + w - 1 - i) / 12.0, 0.2, 1.0);
    c.Plot(i, y, kGoldDark.Mixed(kGoldLight, fade));
    c.Plot(i, y + 1, kGoldDark.Scaled(0.7 + 0.3 * fade));
  }
}

void Stud(Canvas& c, int x, int y, int r) {
  for (int j = -r; j <= r; ++j)
    for (int i = -r; i <= r; ++i) {
      // Counting steps along both axes gives a diamond, not a disc. The outermost ring is dark
      // gold whichever side it lies on, and the half towards the top left is lit.
      const int d = std::abs(i) + std::abs(j);
      if (d > r) continue;
      Colour col = (i + j < 0) ? kGoldLight : kGold;
      if (d == r) col = kGoldDark;
      c.Plot(x + i, y + j, col);
    }
}

// Call it after all painting, since anything drawn later would fill the cleared corners again.
void RoundCorners(Canvas& c, int radius) {
  const int w = c.Width(), h = c.Height();
  for (int j = 0; j < radius; ++j)
    for (int i = 0; i < radius; ++i) {
      // Measured from the pixel's centre to the centre of the corner's circle. With radius 2 only
      // the outermost pixel goes: 1.5 squared twice is 4.5, above 4, while its neighbour gives
      // 2.5. One corner is tested and mirrored to the other three.
      const double dx = radius - i - 0.5, dy = radius - j - 0.5;
      if (dx * dx + dy * dy <= radius * radius) continue;
      c.Set(i, j, 0), c.Set(w - 1 - i, j, 0), c.Set(i, h - 1 - j, 0),
          c.Set(w - 1 - i, h - 1 - j, 0);
    }
}

void DrawEmblem(Canvas& c, Emblem e, double cx, double cy, double s, Colour ink) {
  const double r = s / 2;
  // A second line one pixel to the right doubles the stroke. This thickens steep and slanted
  // strokes; a level one only gets longer.
  auto thick = [&](double x0, double y0, double x1, double y1) {
    c.Line(x0, y0, x1, y1, ink);
    c.Line(x0 + 1, y0, x1 + 1, y1, ink);
  };
  switch (e) {
    case Emblem::kNone:
      break;
    case Emblem::kCheck:
      thick(cx - r, cy, cx - r / 3, cy + r * 0.7);
      thick(cx - r / 3, cy + r * 0.7, cx + r, cy - r * 0.7);
      break;
    case Emblem::kCross:
      thick(cx - r * 0.7, cy - r * 0.7, cx + r * 0.7, cy + r * 0.7);
      thick(cx - r * 0.7, cy + r * 0.7, cx + r * 0.7, cy - r * 0.7);
      break;
    case Emblem::kSword:
      thick(cx - r * 0.8, cy + r * 0.8, cx + r * 0.8, cy - r * 0.8);
      c.Line(cx - r * 0.7, cy + r * 0.1, cx - r * 0.1, cy + r * 0.7, ink);
      thick(cx + r * 0.8, cy + r * 0.8, cx - r * 0.8, cy - r * 0.8);
      c.Line(cx + r * 0.7, cy + r * 0.1, cx + r * 0.1, cy + r * 0.7, ink);
      break;
    case Emblem::kShield:
      c.FillPolygon({cx - r * 0.7, cy - r * 0.8, cx + r * 0.7, cy - r * 0.8, cx + r * 0.7, cy, cx,
                     cy + r, cx - r * 0.7, cy},
                    ink);
      break;
    case Emblem::kFlag:
      thick(cx - r * 0.6, cy - r, cx - r * 0.6, cy + r);
      c.FillPolygon({cx - r * 0.5, cy - r, cx + r * 0.8, cy - r * 0.55, cx - r * 0.5, cy - r * 0.1},
                    ink);
      break;
    case Emblem::kEye:
      // The outline is plotted point by point at half height. A step of 0.05 keeps neighbouring
      // points within a pixel of each other up to a radius of 20.
      for (double a = 0; a < 2 * std::numbers::pi; a += 0.05) {
        c.Plot(static_cast<int>(cx + std::cos(a) * r), static_cast<int>(cy + std::sin(a) * r * 0.5),
               ink);
      }
      c.FillEllipse(cx, cy, r * 0.3, r * 0.3, ink);
      break;
    case Emblem::kCrown:
      c.FillPolygon({cx - r, cy + r * 0.6, cx - r, cy - r * 0.5, cx - r * 0.5, cy, cx, cy - r * 0.8,
                     cx + r * 0.5, cy, cx + r, cy - r * 0.5, cx + r, cy + r * 0.6},
                    ink);
      break;
    case Emblem::kArrowUp:
      c.FillPolygon({cx, cy - r * 0.6, cx + r * 0.75, cy + r * 0.45, cx - r * 0.75, cy + r * 0.45},
                    ink);
      break;
    case Emblem::kArrowDown:
      c.FillPolygon({cx, cy + r * 0.6, cx + r * 0.75, cy - r * 0.45, cx - r * 0.75, cy - r * 0.45},
                    ink);
      break;
  }
}

Canvas Button(int w, int h, bool pressed, Colour face, Emblem emblem) {
  Canvas c(w, h);
  // Face: lit from above when released, darker and flat when pressed.
  const Colour top = pressed ? face.Scaled(0.62) : face.Scaled(1.18);
  const Colour bottom = pressed ? face.Scaled(0.78) : face.Scaled(0.72);
  // The face starts one pixel in, leaving the outer row for the rim. It has to be there before the
  // grain, because Blend over a transparent pixel would set plain ink.
  c.Gradient(1, 1, w - 2, h - 2, top, bottom);
  for (int j = 1; j < h - 1; ++j)
    for (int i = 1; i < w - 1; ++i) c.Blend(i, j, kInk, 0.08 * Hash01(i, j, 404));
  // Border: gold rim, then the bevel that makes it raised or sunken.
  c.Bevel(0, 0, w, h, kGoldDark, kInk, 1);
  if (pressed) {
    c.Bevel(1, 1, w - 2, h - 2, face.Scaled(0.35), face.Scaled(0.9), 1);
  } else {
    c.Bevel(1, 1, w - 2, h - 2, kGoldLight, face.Scaled(0.45), 1);
    // A second inner bevel is added only on larger released buttons; on small ones it would crowd
    // out the face and emblem.
    if (w > 20 && h > 12) c.Bevel(2, 2, w - 4, h - 4, face.Scaled(1.3), face.Scaled(0.6), 1);
  }
  // The emblem moves one pixel down and right while pressed, as if it sank with the face.
  const double shift = pressed ? 1 : 0;
  const double size = std::min(w, h) * 0.55;
  if (emblem != Emblem::kNone) {
    // Drawn twice, one pixel apart on both axes: the ink copy first as a shadow, then the gold one
    // over it.
    DrawEmblem(c, emblem, w / 2.0 + shift + 0.5, h / 2.0 + shift + 0.5, size, kInk);
    DrawEmblem(c, emblem, w / 2.0 + shift - 0.5, h / 2.0 + shift - 0.5, size,
               pressed ? kGold : kGoldLight);
  }
  return c;
}

namespace {

// Rows of 5 dots, top first; bit 4 is the leftmost column.
struct Glyph {
  char ch;
  uint8_t rows[7];
};
constexpr Glyph kGlyphs[] = {
    {'A', {0x0E, 0x11, 0x11, 0x1F, 0x11, 0x11, 0x11}},
    {'E', {0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x1F}},
    {'F', {0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x10}},
    {'M', {0x11, 0x1B, 0x15, 0x15, 0x11, 0x11, 0x11}},
    {'N', {0x11, 0x19, 0x15, 0x13, 0x11, 0x11, 0x11}},
    {'O', {0x0E, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0E}},
    {'R', {0x1E, 0x11, 0x11, 0x1E, 0x14, 0x12, 0x11}},
    {'V', {0x11, 0x11, 0x11, 0x11, 0x11, 0x0A, 0x04}},
    {'0', {0x0E, 0x11, 0x13, 0x15, 0x19, 0x11, 0x0E}},
    {'1', {0x04, 0x0C, 0x04, 0x04, 0x04, 0x04, 0x0E}},
    {'2', {0x0E, 0x11, 0x01, 0x02, 0x04, 0x08, 0x1F}},
    {'3', {0x1F, 0x02, 0x04, 0x02, 0x01, 0x11, 0x0E}},
    {'4', {0x02, 0x06, 0x0A, 0x12, 0x1F, 0x02, 0x02}},
    {'5', {0x1F, 0x10, 0x1E, 0x01, 0x01, 0x11, 0x0E}},
    {'6', {0x06, 0x08, 0x10, 0x1E, 0x11, 0x11, 0x0E}},
    {'7', {0x1F, 0x01, 0x02, 0x04, 0x08, 0x08, 0x08}},
    {'8', {0x0E, 0x11, 0x11, 0x0E, 0x11, 0x11, 0x0E}},
    {'9', {0x0E, 0x11, 0x11, 0x0F, 0x01, 0x02, 0x0C}},
};

const Glyph* Find(char ch) {
  for (const auto& g : kGlyphs)
    if (g.ch == ch) return &g;
  // Only the characters in the table can be drawn. DrawCaps leaves a blank of normal width for
  // others, lower-case letters included.
  return nullptr;
}

}  // namespace

int CapsWidth(const char* text, int scale) {
  const int n = static_cast<int>(std::strlen(text));
  // A character takes five dots and a gap of one, and the gap after the last is dropped: three
  // characters at scale 2 take 36 - 2 = 34 pixels. The edge drawn by DrawCaps is not counted; it
  // reaches one pixel further left and two further right.
  return n == 0 ? 0 : n * 6 * scale - scale;
}

void DrawCaps(Canvas& c, const char* text, int x, int y, int scale, Colour face, Colour edge) {
  const bool edged = face.r != edge.r || face.g != edge.g || face.b != edge.b;
  // The edges of the whole text are drawn before any face, so that a letter's edge cannot cover
  // its neighbour. When both colours are equal the edge pass is skipped.
  for (int pass = edged ? 0 : 1; pass < 2; ++pass) {
    int cx = x;
    for (const char* p = text; *p; ++p, cx += 6 * scale) {
      const Glyph* g = Find(*p);
      if (!g) continue;
      for (int row = 0; row < 7; ++row)
        for (int col = 0; col < 5; ++col) {
          if (!(g->rows[row] >> (4 - col) & 1)) continue;
          for (int j = 0; j < scale; ++j)
            for (int i = 0; i < scale; ++i) {
              const int px = cx + col * scale + i, py = y + row * scale + j;
              if (pass == 0) {
                // The edge: one pixel around every dot block, offset down-right for depth.
                for (int d = -1; d <= 2; ++d)
                  c.Plot(px + d, py + 1, edge), c.Plot(px + 1, py + d, edge);
              } else {
                // Runs from 0 in the top pixel row to just under 1 in the last, shading the
                // letters from 1.15 down to about 0.75 of the face colour.
                const double t = (row * scale + j) / (7.0 * scale);
                c.Plot(px, py, face.Scaled(1.15 - 0.4 * t));
              }
            }
        }
    }
  }
}

formats::LibraryPicture Picture(const Canvas& c) {
  return {c.Width(), c.Height(), 0, 0, c.Pixels()};
}

Canvas Filler() {
  Canvas c(4, 4);
  c.Fill(kLeather);
  c.Plot(1, 1, kGoldDark);
  return c;
}

namespace {
// One renderer for every lettered picture (fonts are opened once).
platform::FontRenderer& Renderer() {
  // Constructed on the first lettering call and kept until the program ends.
  static platform::FontRenderer renderer;
  return renderer;
}
}  // namespace

// Returns the width of the text in pixels, without the shadow's extra column. When no font is
// usable it returns 0 and leaves the canvas untouched. With centre set, x is the middle of the
// text and not its left edge.
int Letter(Canvas& c, const char* utf8, int x, int y, Colour ink, Colour shadow, int point,
           bool centre) {
  platform::FontRenderer& renderer = Renderer();
  if (!renderer.Usable()) return 0;
  const std::string text = platform::Utf8ToCp949(utf8);
  const platform::TextBitmap bitmap = renderer.Render(text, "Arial", point);
  const int left = centre ? x - bitmap.width / 2 : x;
  // The first pass lays the shadow one pixel down and right; the second puts the ink at the exact
  // position on top of it.
  for (int pass = 0; pass < 2; ++pass)
    for (int j = 0; j < bitmap.height; ++j)
      for (int i = 0; i < bitmap.width; ++i)
        if (bitmap.pixels[static_cast<size_t>(j) * bitmap.width + i])
          c.Plot(left + i + (pass ? 0 : 1), y + j + (pass ? 0 : 1), pass ? ink : shadow);
  return bitmap.width;
}

void LetterPlate(Canvas& c, const char* utf8, Colour ink, Colour shadow, int point) {
  platform::FontRenderer& renderer = Renderer();
  // The fallback height of 0 has no effect on the picture, because Letter draws nothing in that
  // case. A line taller than the canvas gives a negative y, and the canvas drops the pixels
  // outside it.
  const int h = renderer.Usable() ? renderer.LineHeight("Arial", point) : 0;
  Letter(c, utf8, c.Width() / 2, (c.Height() - h) / 2, ink, shadow, point, true);
}

}  // namespace ui

void WriteInterface(Output& out) {
  ui::WriteBackgrounds(out);
  ui::WriteLibraries(out);
  ui::WriteMiniMaps(out);
}

}  // namespace assetgen
