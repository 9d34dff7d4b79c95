// Ground and overlay tiles, 32 x 24. Noise on a tile is periodic with shared values on the
// tile's edges, so any variant joins any other without a seam.
#include <cmath>
#include <numbers>

#include "paint.h"
#include "world_assets.h"

namespace assetgen {

namespace {

// Both sizes divide evenly by the noise steps 4 and 8 used below; a step that did not would
// misplace the shared edge points in TileNoise.
constexpr int kW = 32, kH = 24;

// Value noise over a lattice of `step` pixels whose edge points are the same for every
// variant (seed `base`) and whose inner points differ (seed `variant`).
double TileNoise(int x, int y, int step, uint32_t base, uint32_t variant) {
  const int nx = kW / step, ny = kH / step;
  auto lattice = [&](int ix, int iy) {
    const bool edge = ix == 0 || iy == 0 || ix >= nx || iy >= ny;
    // The remainder maps the far edge onto the near one: with step 8, nx is 4, so column 4 reads
    // column 0. Edge points ignore `variant`, which is what lets different variants meet; only
    // inner points mix it into the seed.
    return edge ? Hash01(ix % nx, iy % ny, base) : Hash01(ix, iy, variant * 131u + base);
  };
  // Samples at pixel centres, so the last column (3.9375 for step 8) and the neighbour's first
  // (0.0625) lie equally far from the shared edge.
  const double fx = (x + 0.5) / step, fy = (y + 0.5) / step;
  const int ix = static_cast<int>(fx), iy = static_cast<int>(fy);
  // Flattens the blend at both ends, so no crease shows where lattice cells meet.
  auto s = [](double t) { return t * t * (3 - 2 * t); };
  const double tx = s(fx - ix), ty = s(fy - iy);
  const double a = lattice(ix, iy), b = lattice(ix + 1, iy), c = lattice(ix, iy + 1),
               d = lattice(ix + 1, iy + 1);
  return (a + (b - a) * tx) * (1 - ty) + (c + (d - c) * tx) * ty;
}

// Coarse shapes plus finer grain, with weights adding up to 1. It uses up seeds `base` and `base +
// 1`, so a caller wanting unrelated noise needs another one.
double Detail(int x, int y, uint32_t base, uint32_t variant) {
  return 0.6 * TileNoise(x, y, 8, base, variant) + 0.4 * TileNoise(x, y, 4, base + 1, variant);
}

Canvas Grass(int v) {
  Canvas c(kW, kH);
  const Colour base(78, 138, 58), light(118, 170, 74), dark(52, 104, 44);
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) {
      const double n = Detail(x, y, 11, static_cast<uint32_t>(v));
      // Highlights start only above n = 0.65. For n = 0.5 the first mix gets 0.6 and the second 0;
      // for n = 0.75 they get 0.9 and 0.1.
      c.Plot(x, y, dark.Mixed(base, n * 1.2).Mixed(light, std::max(0.0, n - 0.65)));
    }
  // Blades: short light and dark strokes.
  for (int i = 0; i < 14; ++i) {
    // Each property of a blade has its own seed, so position and colour do not move together. y
    // lies in 2 to 22, which leaves room for the two pixels above it.
    const int x = static_cast<int>(Hash01(i, v, 21) * kW),
              y = static_cast<int>(Hash01(i, v, 22) * (kH - 3)) + 2;
    const Colour blade = Hash01(i, v, 23) < 0.5 ? light : dark;
    c.Plot(x, y, blade);
    c.Plot(x, y - 1, blade.Scaled(1.08));
    if (Hash01(i, v, 24) < 0.5) c.Plot(x + 1, y - 2, blade.Scaled(1.12));
  }
  return c;
}

Canvas Path(int v) {
  Canvas c(kW, kH);
  const Colour base(158, 124, 84), dark(120, 92, 60), light(184, 152, 108);
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) {
      const double n = Detail(x, y, 31, static_cast<uint32_t>(v));
      Colour col = dark.Mixed(base, n * 1.3);
      if (Hash01(x, y, 33 + v) > 0.93) col = col.Scaled(0.85);
      // Tested after the dark grit, so a pixel that passes both becomes a light pebble.
      if (Hash01(x, y, 34 + v) > 0.96) col = light;
      c.Plot(x, y, col);
    }
  // Ruts.
  for (int x = 0; x < kW; ++x) {
    // Rows vary by one pixel at most between variants (7 or 8, and 17 or 16), so ruts carry on
    // from tile to tile. Skipping some columns keeps them ragged.
    if (Hash01(x, v, 35) < 0.7) c.Blend(x, 7 + (v % 2), dark.Scaled(0.9), 0.35);
    if (Hash01(x, v, 36) < 0.7) c.Blend(x, 17 - (v % 2), dark.Scaled(0.9), 0.35);
  }
  return c;
}

Canvas Sand(int v) {
  Canvas c(kW, kH);
  const Colour base(222, 200, 142), dark(196, 172, 118), light(238, 222, 172);
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) {
      const double n = TileNoise(x, y, 8, 41, static_cast<uint32_t>(v));
      // The wave fits the tile exactly: x adds 32 / 16 = 2 full turns and y adds 48 / 16 = 3. It
      // does not depend on `v`, so ripples run on through mixed variants.
      const double ripple = 0.5 + 0.5 * std::sin((x + 2.0 * y) * 2 * std::numbers::pi / 16.0);
      Colour col = dark.Mixed(base, 0.5 + 0.5 * n).Mixed(light, 0.25 * ripple);
      if (Hash01(x, y, 42 + v) > 0.9) col = col.Scaled(0.92);
      c.Plot(x, y, col);
    }
  return c;
}

Canvas Water(int v) {
  Canvas c(kW, kH);
  const Colour deep(38, 86, 152), base(54, 110, 178), light(150, 190, 230);
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) {
      const double n = 0.65 * TileNoise(x, y, 8, 51, static_cast<uint32_t>(v)) +
                       0.35 * TileNoise(x, y, 4, 52, static_cast<uint32_t>(v));
      c.Plot(x, y, deep.Mixed(base, n));
    }
  // A few short glints.
  for (int i = 0; i < 4; ++i) {
    // Starts at x = 26 at most and is up to 4 pixels long, so a glint ends by column 29 and is not
    // cut off at the right edge. Its end pixels are blended more weakly to soften it.
    const int x = static_cast<int>(Hash01(i, v, 53) * (kW - 5)),
              y = 1 + static_cast<int>(Hash01(i, v, 54) * (kH - 2));
    const int len = 2 + static_cast<int>(Hash01(i, v, 55) * 3);
    for (int k = 0; k < len; ++k) c.Blend(x + k, y, light, k == 0 || k == len - 1 ? 0.35 : 0.6);
  }
  return c;
}

Canvas Floor(int v) {
  Canvas c(kW, kH);
  const Colour wood(150, 104, 62), dark(104, 70, 40);
  for (int y = 0; y < kH; ++y) {
    const int plank = y / 6;
    // Staggers the board ends by plank and by variant: v = 0 puts them at 0, 13, 26 and 7, and v =
    // 1 at 7, 20, 1 and 14.
    const int seam = (plank * 13 + v * 7) % kW;
    for (int x = 0; x < kW; ++x) {
      const double grain =
          0.5 + 0.5 * std::sin(x * 0.7 + Hash01(plank, v, 61) * 6 + std::sin(x * 0.2) * 2);
      Colour col = wood.Scaled(0.9 + 0.12 * grain + 0.06 * Hash01(plank, v, 62));
      // Row 23 is a gap line, so the tile below starts with a fresh plank.
      if (y % 6 == 5 || x == seam) col = dark;
      c.Plot(x, y, col);
    }
  }
  return c;
}

Canvas Forest(int v) {
  Canvas c(kW, kH);
  const Colour base(52, 96, 44), dark(34, 66, 32), earth(96, 76, 48);
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) {
      const double n = Detail(x, y, 71, static_cast<uint32_t>(v));
      Colour col = dark.Mixed(base, n * 1.3);
      // Bare earth patches use periodic noise too, so they continue over tile edges. Adding 5 to
      // the variant keeps their inner points from repeating those of the fine Detail layer, which
      // also has seed 72.
      if (TileNoise(x, y, 8, 72, static_cast<uint32_t>(v) + 5) > 0.72) col = col.Mixed(earth, 0.55);
      if (Hash01(x, y, 73 + v) > 0.95) col = col.Scaled(1.25);
      c.Plot(x, y, col);
    }
  return c;
}

Canvas Stone(int v) {
  Canvas c(kW, kH);
  const Colour gap(80, 78, 74);
  c.Fill(gap);
  // Four rows of 6 pixels; stones 8 wide, every other row shifted by 4 (periodic across tiles).
  for (int row = 0; row < 4; ++row)
    for (int k = -1; k < 5; ++k) {
      const int x0 = k * 8 + (row % 2) * 4;
      // Adding 4 before the second remainder is needed because -1 % 4 is -1 in C++. Thus k = -1
      // and k = 3 share a shade, and a split stone matches when the same variant lies next to it.
      const double shade = 0.85 + 0.25 * Hash01(((k % 4) + 4) % 4 + row * 4, v, 81);
      const Colour stone = Colour(150, 144, 132).Scaled(shade);
      // Fills 7 by 5 pixels of each 8 by 6 slot; the rest keeps the gap colour.
      for (int y = row * 6; y < row * 6 + 5; ++y)
        for (int x = x0; x < x0 + 7; ++x) {
          if (x < 0 || x >= kW) continue;
          double lit = 1.0;
          if (y == row * 6) lit = 1.18;
          // Comes second on purpose of order: the top right corner counts as shadow, not
          // highlight.
          if (y == row * 6 + 4 || x == x0 + 6) lit = 0.8;
          c.Plot(x, y, stone.Scaled(lit * (0.95 + 0.1 * Hash01(x, y, 82 + v))));
        }
    }
  return c;
}

Canvas Field(int v) {
  Canvas c(kW, kH);
  const Colour soil(112, 80, 50), furrow(82, 58, 36), sprout(96, 150, 60);
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) {
      // Four 6-row furrow bands fill the 24 rows exactly, so fields join vertically. The soil seed
      // leaves out `v`, so both variants have the same ground and only variant 1 adds sprouts.
      Colour col = (y % 6 < 2) ? furrow : soil.Scaled(0.92 + 0.16 * Hash01(x, y, 91));
      if (v == 1 && y % 6 == 3 && (x + y) % 5 < 2)
        col = sprout.Scaled(0.9 + 0.2 * Hash01(x, y, 92));
      c.Plot(x, y, col);
    }
  return c;
}

// ---- Overlays: transparent background.

Canvas Flowers(int v) {
  static const Colour petals[6] = {{220, 60, 60},  {240, 210, 60}, {240, 240, 240},
                                   {170, 90, 210}, {90, 140, 230}, {240, 140, 180}};
  Canvas c(kW, kH);
  for (int i = 0; i < 5; ++i) {
    const int x = 3 + static_cast<int>(Hash01(i, v, 101) * (kW - 6));
    const int y = 3 + static_cast<int>(Hash01(i, v, 102) * (kH - 6));
    c.Plot(x, y + 1, Colour(60, 120, 50));
    c.Plot(x, y + 2, Colour(60, 120, 50));
    // The first three flowers take colour v and the last two the next one, wrapping round: v = 5
    // gives entries 5 and 0.
    const Colour p = petals[(v + i / 3) % 6];
    // The lower petal replaces the upper stem pixel, leaving green only at y + 2.
    c.Plot(x - 1, y, p), c.Plot(x + 1, y, p), c.Plot(x, y - 1, p), c.Plot(x, y + 1, p.Scaled(0.85));
    c.Plot(x, y, Colour(250, 220, 90));
  }
  return c;
}

Canvas Pebbles(int v) {
  Canvas c(kW, kH);
  for (int i = 0; i < 4; ++i) {
    // The margin of 4 exceeds the largest radius, 2.8 * 1.3 = 3.64, so no pebble is cut off by the
    // tile edge.
    const double x = 4 + Hash01(i, v, 111) * (kW - 8), y = 4 + Hash01(i, v, 112) * (kH - 8);
    const double r = 1.2 + Hash01(i, v, 113) * 1.6;
    c.ShadedEllipse(x, y, r * 1.3, r, Colour(150, 146, 140), 0.5);
  }
  return c;
}

Canvas Tufts(int v) {
  Canvas c(kW, kH);
  for (int i = 0; i < 3; ++i) {
    const int x = 4 + static_cast<int>(Hash01(i, v, 121) * (kW - 8));
    const int y = 6 + static_cast<int>(Hash01(i, v, 122) * (kH - 8));
    for (int b = -2; b <= 2; ++b) {
      const Colour g = Colour(86, 150, 62).Scaled(0.85 + 0.1 * (b + 2));
      // Lengths are 3, 4, 5, 4, 3 from left to right; b = -1 works because its remainder, -1,
      // still counts as true. Tips spread wider than the roots, which gives the fan.
      const int len = 3 + (b == 0 ? 2 : (b % 2 ? 1 : 0));
      c.Line(x + b * 0.6, y, x + b * 1.4, y - len, g);
    }
  }
  return c;
}

Canvas Foam(int v) {
  Canvas c(kW, kH);
  for (int i = 0; i < 3; ++i) {
    // The wider margin on the right leaves room for the 8-pixel streak, which ends by column 30.
    const double x = 4 + Hash01(i, v, 131) * (kW - 12), y = 3 + Hash01(i, v, 132) * (kH - 6);
    for (int k = 0; k < 8; ++k)
      c.Plot(static_cast<int>(x) + k, static_cast<int>(y + std::sin(k * 0.8) * 1.2),
             Colour(200, 225, 245));
  }
  return c;
}

Canvas Leaves(int v) {
  static const Colour tones[3] = {{190, 110, 40}, {170, 70, 30}, {200, 160, 50}};
  Canvas c(kW, kH);
  for (int i = 0; i < 6; ++i) {
    const double x = 2 + Hash01(i, v, 141) * (kW - 4), y = 2 + Hash01(i, v, 142) * (kH - 4);
    // Six leaves over three tones give two of each in every variant; `v` only changes which leaf
    // gets which.
    c.FillEllipse(x, y, 1.6, 1.0, tones[(i + v) % 3]);
  }
  return c;
}

// Variants are stored one after another, so variant n starts n * 768 pixels in.
formats::TileRecord Record(int id, const std::vector<Canvas>& variants) {
  formats::TileRecord t;
  t.id = id;
  t.count_a = static_cast<int32_t>(variants.size());
  for (const Canvas& c : variants)
    t.pixels.insert(t.pixels.end(), c.Pixels().begin(), c.Pixels().end());
  return t;
}

// Calls the painter with 0 to count - 1, so `count` decides which variants exist and the index
// doubles as their noise seed.
template <class Painter>
formats::TileRecord Make(int id, int count, Painter paint) {
  std::vector<Canvas> v;
  for (int i = 0; i < count; ++i) v.push_back(paint(i));
  return Record(id, v);
}

}  // namespace

// Some counts are tied to their painters: Field needs 2 for its sprouting variant and Flowers 6 to
// start once from each petal colour. Tile 0 is a single grass tile, the same picture as the first
// variant of kTileGrass.
std::vector<formats::TileRecord> MakeTiles() {
  return {
      Make(0, 1, Grass),
      Make(kTileGrass, 8, Grass),
      Make(kTilePath, 4, Path),
      Make(kTileSand, 4, Sand),
      Make(kTileWater, 4, Water),
      Make(kTileFloor, 4, Floor),
      Make(kTileForest, 4, Forest),
      Make(kTileStone, 4, Stone),
      Make(kTileField, 2, Field),
      Make(kOverlayFlowers, 6, Flowers),
      Make(kOverlayPebbles, 4, Pebbles),
      Make(kOverlayTufts, 4, Tufts),
      Make(kOverlayFoam, 4, Foam),
      Make(kOverlayLeaves, 4, Leaves),
  };
}

}  // namespace assetgen
