// A typical frame of the game, drawn by the processor: a 640 x 480 back buffer covered with 460
// opaque map tiles, 100 sprites with shadows, 30 dyed and 20 lightened figures, 10 glows through
// a blend table and 200 glyph-sized masks for text. The pictures are made here, deterministic.
#pragma once

#include <cstdint>
#include <vector>

#include "graphics/colour_tables.h"
#include "graphics/image.h"
#include "graphics/xdib.h"

namespace bench {

class FrameScene {
 public:
  static constexpr int kWidth = 640, kHeight = 480;
  static constexpr int kTiles = 460, kSprites = 100, kDyed = 30, kLightened = 20, kGlows = 10,
                       kGlyphs = 200;

  FrameScene() : frame(kWidth, kHeight) {
    for (int i = 0; i < 8; ++i) {
      graphics::TA2Image tile(32, 24);
      for (int p = 0; p < 32 * 24; ++p)
        tile.Bits()[p] = static_cast<uint16_t>((Next() & 0x7FFF) | 1);
      tiles.push_back(std::move(tile));
    }
    sprite = Figure(false);
    dyed = Figure(true);
    glow = graphics::TA2Image(64, 96);
    for (int y = 0; y < 96; ++y)
      for (int x = 0; x < 64; ++x) {
        const int r = Ellipse(x, y, 32, 48, 30, 46);
        if (r < 1024) glow.Row(y)[x] = graphics::Pack(31 - r / 40, 28 - r / 40, 20 - r / 60);
      }
    std::vector<uint16_t> fx(128 * 128, 0);
    for (int y = 0; y < 128; ++y)
      for (int x = 0; x < 128; ++x) {
        const int r = Ellipse(x, y, 64, 64, 62, 62);
        if (r < 1024) fx[y * 128 + x] = graphics::Pack(28 - r / 40, 20 - r / 60, 31 - r / 34);
      }
    effect.Assign(128, 128, std::move(fx));
    for (int i = 0; i < 16; ++i) {
      graphics::TA2Image g;
      g.SetSize(7, 12);  // glyphs keep their trimmed width
      for (int p = 0; p < 7 * 12; ++p) g.Bits()[p] = Next() % 10 < 3 ? 0x7FFF : 0;
      glyphs.push_back(std::move(g));
    }
    // Sprites and effects may stand partly outside the frame, as at its edges in the game.
    for (int i = 0; i < kSprites + kDyed + kLightened; ++i)
      figures.push_back({static_cast<int>(Next() % 680) - 40, static_cast<int>(Next() % 540) - 60});
    for (int i = 0; i < kGlows; ++i)
      glows.push_back({static_cast<int>(Next() % 700) - 100, static_cast<int>(Next() % 560) - 100});
    for (int i = 0; i < kGlyphs; ++i)
      texts.push_back({static_cast<int>(Next() % 630), static_cast<int>(Next() % 470)});
  }

  // The layers of a frame, for measuring them one by one.
  enum Part : unsigned {
    kTileLayer = 1,
    kShadowed = 2,
    kDyedLayer = 4,
    kLightenedLayer = 8,
    kGlowLayer = 16,
    kText = 32,
    kAll = 63
  };

  void Compose(unsigned parts = kAll) {
    const graphics::ColourTables& t = graphics::Tables();
    // 20 x 20 tiles cover the frame; 60 more lie on top (objects on the ground).
    if (parts & kTileLayer)
      for (int i = 0; i < kTiles; ++i) {
        const int cell = i < 400 ? i : (i * 37) % 400;
        frame.Draw(&tiles[i % 8], (cell % 20) * 32 + (i < 400 ? 0 : 16), (cell / 20) * 24, false);
      }
    int f = 0;
    if (parts & kShadowed)
      for (int i = 0; i < kSprites; ++i)
        frame.DrawWithShadow(&sprite, figures[f + i].x, figures[f + i].y, t.shadow,
                             graphics::kShadowMarker);
    f += kSprites;
    if (parts & kDyedLayer)
      for (int i = 0; i < kDyed; ++i)
        frame.DrawDyed(&dyed, figures[f + i].x, figures[f + i].y, 2, graphics::Pack(28, 6, 4));
    f += kDyed;
    if (parts & kLightenedLayer)
      for (int i = 0; i < kLightened; ++i)
        frame.DrawLighten(&glow, figures[f + i].x, figures[f + i].y, 50);
    if (parts & kGlowLayer)
      for (int i = 0; i < kGlows; ++i) frame.DrawBlendTable(&effect, glows[i].x, glows[i].y, t.t0);
    if (parts & kText)
      for (int i = 0; i < kGlyphs; ++i)
        frame.DrawMask(&glyphs[i % 16], texts[i].x, texts[i].y, graphics::Pack(31, 31, 20));
  }

  graphics::TA2Image frame;

 private:
  struct Point {
    int x, y;
  };

  uint32_t Next() {
    seed_ = seed_ * 1664525u + 1013904223u;
    return seed_ >> 8;
  }
  // 0 at the centre, 1024 on the rim, more outside.
  static int Ellipse(int x, int y, int cx, int cy, int rx, int ry) {
    const int dx = (x - cx) * 32 / rx, dy = (y - cy) * 32 / ry;
    return dx * dx + dy * dy;
  }
  // A standing figure over an oval of shadow; with clothes of pure green when it is dyed.
  graphics::TA2Image Figure(bool clothes) {
    graphics::TA2Image s(64, 96);
    for (int y = 0; y < 96; ++y)
      for (int x = 0; x < 64; ++x) {
        uint16_t p = 0;
        if (Ellipse(x, y, 32, 86, 28, 9) < 1024) p = graphics::kShadowMarker;
        if (Ellipse(x, y, 32, 46, 16, 42) < 1024) {
          p = static_cast<uint16_t>((Next() & 0x7BDE) | 0x0421);  // no channel 0: never 31
          if (clothes && y > 30 && y < 70) p = graphics::Pack(0, 8 + (x + y) % 20, 0);
        }
        s.Row(y)[x] = p;
      }
    return s;
  }

  uint32_t seed_ = 12345;
  std::vector<graphics::TA2Image> tiles, glyphs;
  graphics::TA2Image sprite, dyed, glow;
  graphics::TXDib effect;
  std::vector<Point> figures, glows, texts;
};

}  // namespace bench
