// Scenery objects and roof pieces. An object is drawn at its cell's top-left corner plus its
// pivot; the pivots below put the foot of each object near the middle of the cell's lower
// half. Shadows are painted with the shadow marker so the game darkens the ground under them.
#include <cmath>
#include <numbers>

#include "paint.h"
#include "world_assets.h"

namespace assetgen {

namespace {

// Near-black edge for the built props; plants, rock, fences and hay pass their own darker tint to
// Outline, while campfire, walls and roofs get no outline at all.
const Colour kInk(28, 24, 20);

// Packs the frames back to back in playing order. Width and height come from the first frame
// alone, so `frames` must not be empty and its canvases must share one size, or the frame offsets
// in `pixels` no longer fit. A single frame leaves animation_kind at 0.
formats::ObjectRecord Record(uint16_t id, const std::vector<Canvas>& frames, int pivot_x,
                             int pivot_y, int delay = 0) {
  formats::ObjectRecord o;
  o.id = id;
  o.width = frames.front().Width();
  o.height = frames.front().Height();
  o.pivot_x = pivot_x;
  o.pivot_y = pivot_y;
  o.frame_count = static_cast<int32_t>(frames.size());
  o.animation_kind = frames.size() > 1 ? 1 : 0;
  o.frame_delay = delay;
  for (const Canvas& c : frames)
    o.pixels.insert(o.pixels.end(), c.Pixels().begin(), c.Pixels().end());
  return o;
}

// Shades across the width as if the light came from the left. For the oak (cx 32, w 8), x runs 28
// to 35 and t from 0 to 0.875, so the factor falls from 1.2 to about 0.76 before the small
// per-pixel noise is added.
void Trunk(Canvas& c, double cx, double top, double bottom, double w) {
  for (int y = static_cast<int>(top); y < static_cast<int>(bottom); ++y)
    for (int x = static_cast<int>(cx - w / 2); x < static_cast<int>(cx + w / 2); ++x) {
      const double t = (x - (cx - w / 2)) / w;
      c.Plot(x, y, Colour(104, 72, 44).Scaled(1.2 - 0.5 * t + 0.08 * Hash01(x, y, 3)));
    }
}

// Paints trunk first so the crown hides its top, then foliage, noise, outline and ground shadow.
// The shadow centre sits 6 pixels right of the trunk, in keeping with light from the left.
Canvas Oak() {
  Canvas c(64, 80);
  Trunk(c, 32, 44, 77, 8);
  const Colour leaf(62, 122, 48);
  const double blobs[][3] = {{32, 30, 20}, {18, 38, 13}, {46, 38, 13},
                             {24, 20, 13}, {40, 18, 14}, {32, 44, 12}};
  for (const auto& b : blobs) c.ShadedEllipse(b[0], b[1], b[2], b[2] * 0.9, leaf, 0.45);
  // Leaf clusters: light tops, dark undersides.
  for (int y = 0; y < 60; ++y)
    for (int x = 0; x < 64; ++x) {
      const uint16_t p = c.Get(x, y);
      // Zero is the transparent pixel, so the noise cannot spread outside the crown. Rows below 50
      // are left alone to keep the bare trunk from being mottled like leaves.
      if (p == 0 || y > 50) continue;
      const double n = Fractal(x, y, 6, 5);
      // Both tests scale the colour read into `p`, and n cannot pass both, so a pixel is lightened
      // or darkened at most once.
      if (n > 0.62) c.Plot(x, y, FromPixel(p).Scaled(1.18));
      if (n < 0.33) c.Plot(x, y, FromPixel(p).Scaled(0.8));
    }
  c.Outline(Colour(24, 52, 24));
  c.ShadowEllipse(38, 74, 22, 6);
  return c;
}

Canvas Pine() {
  Canvas c(48, 88);
  Trunk(c, 24, 66, 85, 6);
  const Colour needle(38, 96, 58);
  for (int tier = 0; tier < 4; ++tier) {
    // Tiers start at rows 4, 19, 34 and 49, each 26 rows tall, so each lower one covers the last
    // 11 rows of the tier above. Half widths grow from 9 to 22.5, which just fits the 48-pixel
    // canvas.
    const double top = 4 + tier * 15, bottom = top + 26, half = 9 + tier * 4.5;
    c.FillPolygon({24, top, 24 + half, bottom, 24 - half, bottom},
                  needle.Scaled(0.9 + tier * 0.05));
    // Light on the left flank.
    for (int y = static_cast<int>(top); y < static_cast<int>(bottom); ++y)
      for (int x = 0; x < 24; ++x)
        if (c.Get(x, y) != 0 && Hash01(x, y, 9) > 0.55) c.Plot(x, y, needle.Scaled(1.25));
  }
  c.Outline(Colour(18, 44, 28));
  c.ShadowEllipse(30, 83, 16, 4.5);
  return c;
}

Canvas Bush() {
  Canvas c(36, 28);
  c.ShadedEllipse(12, 16, 10, 8, Colour(70, 132, 54), 0.5);
  c.ShadedEllipse(24, 15, 10, 9, Colour(64, 124, 50), 0.5);
  c.ShadedEllipse(18, 11, 9, 7, Colour(78, 142, 58), 0.5);
  // Berries zigzag between rows 10 and 16 at x = 8, 13, 18, 23, 28. No pixel test guards them, so
  // these positions have to stay inside the three ellipses if the bush is reshaped.
  for (int i = 0; i < 5; ++i) c.Plot(8 + i * 5, 10 + (i % 2) * 6, Colour(210, 50, 60));  // berries
  c.Outline(Colour(30, 60, 26));
  c.ShadowEllipse(21, 25, 15, 3);
  return c;
}

Canvas Rock() {
  Canvas c(30, 20);
  c.FillPolygon({3, 16, 6, 6, 14, 2, 24, 4, 28, 12, 25, 17}, Colour(140, 136, 128));
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 30; ++x) {
      const uint16_t p = c.Get(x, y);
      if (p == 0) continue;
      // Turns the flat polygon into a lit one: the factor drops downwards and to the right. Before
      // noise, (6, 6) gets about 1.02 and (25, 16) about 0.57.
      const double light = 1.25 - 0.03 * y - 0.008 * x + 0.1 * Fractal(x, y, 4, 12);
      c.Plot(x, y, FromPixel(p).Scaled(light));
    }
  c.Outline(Colour(60, 58, 54));
  c.ShadowEllipse(17, 17, 14, 3);
  return c;
}

// Rails run the full 32 pixels so neighbouring pieces join. Posts at 2 and 18 are 16 apart, and
// the next piece's first post lands at 34, so the spacing stays even along a run.
Canvas FenceH() {
  Canvas c(32, 28);
  const Colour wood(160, 116, 70);
  c.FillRect(0, 8, 32, 3, wood.Scaled(1.1));
  c.FillRect(0, 16, 32, 3, wood);
  for (int x : {2, 18}) {
    c.FillRect(x, 2, 5, 22, wood.Scaled(0.95));
    c.FillRect(x, 2, 1, 22, wood.Scaled(1.2));
    c.FillRect(x + 4, 2, 1, 22, wood.Scaled(0.7));
  }
  c.Outline(Colour(70, 46, 26));
  return c;
}

// Taller than a cell: with its pivot of -16 the 40-pixel rail covers rows -16 to 23, so stacked
// pieces overlap by 16 rows and leave no break in the rail.
Canvas FenceV() {
  Canvas c(12, 40);
  const Colour wood(160, 116, 70);
  c.FillRect(4, 0, 3, 40, wood.Scaled(1.05));
  c.FillRect(3, 6, 6, 24, wood.Scaled(0.95));
  c.FillRect(3, 6, 1, 24, wood.Scaled(1.2));
  c.Outline(Colour(70, 46, 26));
  return c;
}

// A timber-framed plaster wall, 32 x 48; `kind` 0 plain, 1 window, 2 door, 3 back.
Canvas Wall(int kind) {
  Canvas c(32, 48);
  const Colour plaster = kind == 3 ? Colour(196, 182, 150) : Colour(232, 218, 182);
  const Colour beam(96, 62, 36);
  c.Gradient(0, 0, 32, 48, plaster.Scaled(1.04), plaster.Scaled(0.9));
  c.Grain(0.05, 4, 31);
  c.FillRect(0, 0, 32, 3, beam);
  c.FillRect(0, 22, 32, 2, beam);
  c.FillRect(0, 0, 3, 48, beam);
  for (int y = 40; y < 48; ++y)  // stone footing
    for (int x = 0; x < 32; ++x)
      c.Plot(x, y,
             Colour(120, 116, 108)
                 .Scaled(((x / 6 + y / 4) % 2 ? 0.85 : 1.05) + 0.05 * Hash01(x, y, 7)));
  if (kind == 1) {
    c.FillRect(9, 8, 14, 12, beam);
    c.Gradient(11, 10, 10, 8, Colour(150, 200, 230), Colour(70, 110, 160));
    c.FillRect(15, 10, 2, 8, beam);
    c.Plot(12, 11, Colour(230, 240, 250));
  } else if (kind == 2) {
    // The door reaches row 47, so it cuts through both the middle beam and the stone footing.
    c.FillRect(7, 14, 18, 34, beam.Scaled(0.8));
    c.Gradient(9, 16, 14, 32, Colour(130, 86, 48), Colour(92, 58, 32));
    for (int x = 12; x < 23; x += 4) c.FillRect(x, 16, 1, 32, Colour(80, 50, 28));
    // The handle lies on the plank joint at x = 20, so it has to be plotted after the joints.
    c.Plot(20, 32, Colour(230, 200, 90));
  } else {
    // Kinds 0 and 3 both end up here and get crossed braces between the top and middle beams; they
    // differ only in plaster colour.
    c.Line(3, 3, 31, 22, beam);
    c.Line(3, 22, 31, 3, beam);
  }
  return c;
}

// Logs stay fixed while the flame tips move over a base held at row 27. Flames go from the widest
// to the narrowest, so the pale core ends up on top.
std::vector<Canvas> Campfire() {
  std::vector<Canvas> frames;
  for (int f = 0; f < 4; ++f) {
    Canvas c(32, 34);
    c.ShadowEllipse(16, 30, 14, 3.5);
    c.Line(5, 30, 27, 24, Colour(100, 66, 40));
    c.Line(5, 29, 27, 23, Colour(120, 80, 46));
    c.Line(5, 24, 27, 30, Colour(92, 60, 36));
    c.Line(5, 23, 27, 29, Colour(112, 76, 44));
    // Gives 0, 2, 0, -2 over the four frames, so the last frame leads back into the first without
    // a jump.
    const double sway = std::sin(f * std::numbers::pi / 2) * 2;
    c.FillPolygon({8, 27, 16 + sway, 4.0 + f % 2 * 2, 24, 27}, Colour(230, 110, 30));
    // Leans against the outer flame and peaks in the opposite frames: the outer tip is at rows 4,
    // 6, 4, 6 while this one is at 13, 11, 13, 11.
    c.FillPolygon({11, 27, 16 - sway * 0.6, 11.0 + (f + 1) % 2 * 2, 21, 27}, Colour(250, 190, 50));
    c.FillPolygon({13, 27, 16 + sway * 0.3, 17, 19, 27}, Colour(255, 245, 170));
    frames.push_back(c);
  }
  return frames;
}

Canvas Well() {
  Canvas c(40, 44);
  c.ShadowEllipse(22, 40, 18, 4);
  c.FillRect(5, 2, 3, 26, Colour(100, 68, 40));
  c.FillRect(32, 2, 3, 26, Colour(100, 68, 40));
  c.FillPolygon({0, 8, 20, 0, 40, 8, 36, 10, 4, 10}, Colour(150, 60, 44));
  c.FillRect(8, 12, 24, 1, Colour(80, 60, 40));  // rope beam
  c.FillRect(19, 13, 1, 10, Colour(200, 180, 140));
  // The stone ring comes after the posts and rope so that it stands in front of their lower ends.
  // The smaller water ellipse then leaves a rim of stone visible around it.
  c.ShadedEllipse(20, 32, 18, 9, Colour(150, 146, 136), 0.4);
  c.FillEllipse(20, 30, 12, 5, Colour(30, 50, 80));
  c.Outline(kInk);
  return c;
}

Canvas Barrel() {
  Canvas c(20, 26);
  c.ShadowEllipse(12, 23, 9, 2.5);
  c.ShadedEllipse(10, 13, 8, 11, Colour(150, 100, 56), 0.5);
  c.FillRect(2, 6, 16, 2, Colour(90, 90, 96));
  c.FillRect(2, 18, 16, 2, Colour(90, 90, 96));
  // Painted after the body and hoops, so the lid closes the top of the barrel.
  c.FillEllipse(10, 3.5, 7, 2.5, Colour(120, 80, 46));
  c.Outline(kInk);
  return c;
}

Canvas Sign() {
  Canvas c(28, 36);
  c.ShadowEllipse(16, 33, 8, 2);
  c.FillRect(12, 10, 4, 24, Colour(110, 76, 44));
  // The board covers the upper part of the post, which starts at row 10 behind it.
  c.FillRect(2, 4, 24, 12, Colour(176, 130, 80));
  c.Bevel(2, 4, 24, 12, Colour(206, 160, 104), Colour(120, 84, 48));
  for (int i = 0; i < 3; ++i) c.FillRect(6, 7 + i * 3, 12 + (i % 2) * 4, 1, Colour(80, 50, 30));
  c.Outline(kInk);
  return c;
}

// The two frames share all their geometry; only the glass colour and one bright pixel change, so
// nothing but the light flickers.
std::vector<Canvas> Lamp() {
  std::vector<Canvas> frames;
  for (int f = 0; f < 2; ++f) {
    Canvas c(20, 52);
    c.ShadowEllipse(12, 49, 6, 2);
    c.FillRect(9, 10, 3, 40, Colour(60, 60, 66));
    c.FillRect(6, 48, 9, 3, Colour(70, 70, 76));
    c.FillRect(5, 2, 11, 10, Colour(50, 50, 56));
    c.FillRect(7, 4, 7, 6, f ? Colour(255, 230, 150) : Colour(250, 210, 110));
    c.Outline(kInk);
    if (f) c.Plot(10, 6, Colour(255, 255, 220));
    frames.push_back(c);
  }
  return frames;
}

Canvas Stump() {
  Canvas c(24, 18);
  c.ShadowEllipse(13, 15, 11, 3);
  c.ShadedEllipse(12, 11, 9, 6, Colour(110, 76, 44), 0.3);
  // The cut face overlaps the top of the shaded body, and the smaller ellipse inside it forms a
  // growth ring.
  c.FillEllipse(12, 7, 8, 3.5, Colour(190, 150, 100));
  c.FillEllipse(12, 7, 4, 1.8, Colour(160, 120, 76));
  c.Outline(kInk);
  return c;
}

Canvas Hay() {
  Canvas c(36, 30);
  c.ShadowEllipse(20, 27, 16, 3);
  c.ShadedEllipse(18, 17, 16, 12, Colour(220, 190, 90), 0.5);
  for (int i = 0; i < 20; ++i) {
    // Separate hash rows supply x and y. Starts fall in 6 to 30 and 8 to 24, and each straw rises
    // 2 rows over 3 columns, staying on the canvas. Straws near the corners can poke past the
    // mound, so the outline is drawn after them.
    const double x = 6 + Hash01(i, 0, 77) * 24, y = 8 + Hash01(i, 1, 77) * 16;
    c.Line(x, y, x + 3, y - 2, Colour(240, 214, 120));
  }
  c.Outline(Colour(110, 84, 30));
  return c;
}

std::vector<Canvas> Fountain() {
  std::vector<Canvas> frames;
  for (int f = 0; f < 3; ++f) {
    Canvas c(56, 52);
    c.ShadowEllipse(30, 46, 26, 5);
    c.ShadedEllipse(28, 38, 26, 11, Colour(170, 166, 156), 0.4);
    c.FillEllipse(28, 36, 21, 7, Colour(60, 110, 180));
    c.FillRect(25, 14, 6, 22, Colour(176, 172, 162));
    c.FillEllipse(28, 14, 9, 3, Colour(160, 156, 146));
    for (int k = 0; k < 7; ++k) {
      // Fans seven jets around straight up in steps of 0.35 radians. The middle one, k = 3, has a
      // cosine of about 0 and rises and falls in place; the outer two land about 14 pixels to
      // either side.
      const double a = -std::numbers::pi / 2 + (k - 3) * 0.35;
      for (int s = 0; s < 16; ++s) {
        const double t = s / 15.0;
        const double x = 28 + std::cos(a) * 16 * t,
                     y = 10 - std::sin(-a) * 0 - 10 * std::sin(std::numbers::pi * t) + 24 * t * t;
        // Leaves out every third drop, with the gaps moving each frame. The pattern repeats after
        // three frames, the number made here, so the animation loops cleanly.
        if ((s + f) % 3 != 0)
          c.Plot(static_cast<int>(x), static_cast<int>(y), Colour(190, 220, 250));
      }
    }
    for (int k = 0; k < 6; ++k) c.Plot(14 + k * 6 + f, 36 + (k + f) % 3, Colour(230, 240, 255));
    c.Outline(kInk);
    frames.push_back(c);
  }
  return frames;
}

std::vector<Canvas> Banner() {
  std::vector<Canvas> frames;
  for (int f = 0; f < 4; ++f) {
    Canvas c(30, 60);
    c.ShadowEllipse(7, 57, 6, 2);
    c.FillRect(4, 2, 3, 56, Colour(96, 66, 40));
    for (int x = 7; x < 28; ++x) {
      // The swing grows from 0 at the pole to 2 pixels at x = 27, so the cloth stays attached. A
      // quarter turn per frame closes the loop after four; at x = 27 the shifts are 1, 2, -1, -2.
      const int wave = static_cast<int>(
          std::lround(std::sin((x - 7) * 0.35 + f * std::numbers::pi / 2) * 2 * (x - 7) / 20.0));
      for (int y = 4; y < 20; ++y)
        c.Plot(x, y + wave, (y < 12) ? Colour(190, 40, 50) : Colour(230, 200, 80));
    }
    c.Outline(kInk);
    frames.push_back(c);
  }
  return frames;
}

// A roof piece: shingled, lit from the top; `row` 0 back (ridge at the top), 1 middle,
// 2 front (with the eave hanging over the wall); `col` 0 left edge, 1 middle, 2 right edge.
Canvas Roof(int row, int col, bool chimney) {
  const int h = row == 2 ? 32 : 24;
  Canvas c(32, h);
  const Colour tile(164, 72, 52);
  for (int y = 0; y < h; ++y) {
    // Courses are 5 rows high, which does not divide 24, so restarting at each piece would break
    // them. Row 1 starts at 24, the last line of course 4, just where row 0 stopped.
    const int world_y = row * 24 + y;  // continuous shingle courses across rows
    const double slope = row == 0 ? 1.15 - 0.006 * y : (row == 1 ? 1.0 : 0.88 - 0.004 * y);
    for (int x = 0; x < 32; ++x) {
      const int course = world_y / 5;
      // Dark pixels are the bottom line of each course and the upright joints every 8 columns,
      // moved by 4 in odd courses. As 32 is a multiple of 8, joints also line up between pieces
      // side by side.
      const bool gap = world_y % 5 == 4 || ((x + (course % 2) * 4) % 8 == 0 && world_y % 5 != 0);
      // This `col` hides the int parameter inside the loop only; the edge tests further down use
      // the parameter again.
      Colour col = tile.Scaled(slope * (0.93 + 0.1 * Hash01(x / 8 + course * 5, course, 201)));
      if (gap) col = col.Scaled(0.68);
      c.Plot(x, y, col);
    }
  }
  if (row == 0)
    for (int x = 0; x < 32; ++x)
      c.Plot(x, 0, Colour(110, 48, 36)), c.Plot(x, 1, Colour(196, 100, 76));
  if (row == 2)
    for (int x = 0; x < 32; ++x)
      c.Plot(x, h - 1, Colour(70, 34, 26)), c.Plot(x, h - 2, Colour(120, 56, 40));
  // Side edges come after ridge and eave lines, so they own the corner pixels. The left edge has a
  // light inner line and the right a dark one.
  if (col == 0)
    for (int y = 0; y < h; ++y) c.Plot(0, y, Colour(90, 40, 30)), c.Plot(1, y, Colour(190, 96, 72));
  if (col == 2)
    for (int y = 0; y < h; ++y)
      c.Plot(31, y, Colour(70, 32, 24)), c.Plot(30, y, Colour(120, 54, 40));
  if (chimney) {
    // Starts at row 2 to leave the two ridge lines intact. The cap is drawn last, one pixel wider
    // on each side than the stack.
    c.FillRect(12, 2, 9, 14, Colour(130, 120, 110));
    c.Bevel(12, 2, 9, 14, Colour(170, 160, 150), Colour(90, 84, 78));
    c.FillRect(11, 2, 11, 2, Colour(80, 76, 70));
  }
  return c;
}

}  // namespace

// Pivots follow from the canvas sizes. The oak's shadow centre (38, 74) with pivot (-16, -56)
// lands at row 18 of a 24-row cell, and its trunk at column 16 of 32. Walls use -24 so that their
// 48 rows end at the cell's bottom edge. Changing a canvas size or the foot of a drawing means
// changing its pivot too.
std::vector<formats::ObjectRecord> MakeObjects() {
  return {
      Record(kObjOak, {Oak()}, -16, -56),
      Record(kObjPine, {Pine()}, -8, -64),
      Record(kObjBush, {Bush()}, -2, -6),
      Record(kObjRock, {Rock()}, 1, 2),
      Record(kObjFenceH, {FenceH()}, 0, -8),
      Record(kObjFenceV, {FenceV()}, 10, -16),
      Record(kObjWallFront, {Wall(0)}, 0, -24),
      Record(kObjWallWindow, {Wall(1)}, 0, -24),
      Record(kObjWallDoor, {Wall(2)}, 0, -24),
      Record(kObjWallBack, {Wall(3)}, 0, -24),
      Record(kObjCampfire, Campfire(), 0, -12, 12),
      Record(kObjWell, {Well()}, -4, -22),
      Record(kObjBarrel, {Barrel()}, 6, -4),
      Record(kObjSign, {Sign()}, 2, -14),
      Record(kObjLamp, Lamp(), 6, -30, 45),
      Record(kObjStump, {Stump()}, 4, 2),
      Record(kObjHay, {Hay()}, -2, -8),
      Record(kObjFountain, Fountain(), -12, -28, 15),
      Record(kObjBanner, Banner(), 8, -38, 18),
  };
}

// All pieces share one pivot, so rows placed in successive cells meet 24 pixels apart and the
// front row's 8 extra rows hang below. The chimney piece has the size and pivot of the back middle
// piece and can take its place.
std::vector<formats::ObjectRecord> MakeRoofs() {
  std::vector<formats::ObjectRecord> out;
  for (int row = 0; row < 3; ++row)
    for (int col = 0; col < 3; ++col)
      out.push_back(Record(RoofPiece(row, col), {Roof(row, col, false)}, 0, -36));
  out.push_back(Record(kRoofChimney, {Roof(0, 1, true)}, 0, -36));
  return out;
}

}  // namespace assetgen
