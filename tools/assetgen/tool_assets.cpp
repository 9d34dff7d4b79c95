#include "tool_assets.h"

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "formats/image_writers.h"
#include "paint.h"

namespace assetgen {

namespace {

const Colour kIron(88, 90, 100), kWood(140, 96, 56), kInk(28, 24, 22);
const Colour kSpark(255, 220, 120), kFlame(250, 150, 40);

// A bar of `thickness` from (x0, y0) to (x1, y1), drawn as a polygon.
void Bar(Canvas& c, double x0, double y0, double x1, double y1, double thickness, Colour colour) {
  const double len = std::hypot(x1 - x0, y1 - y0);
  if (len <= 0) return;
  const double nx = -(y1 - y0) / len * thickness / 2, ny = (x1 - x0) / len * thickness / 2;
  c.FillPolygon({x0 + nx, y0 + ny, x1 + nx, y1 + ny, x1 - nx, y1 - ny, x0 - nx, y0 - ny}, colour);
}

// 연금술사: the hammer rests on the anvil, rises over frames 1..4, falls and strikes at 6 with a
// shower of sparks that fade at 7.
Canvas Anvil(int frame) {
  Canvas c(kToolSize, kToolSize);
  c.FillEllipse(27, 51, 18, 3, Colour(52, 44, 38));  // its shadow on the floor
  // The block and the anvil: a stepped waist, the face and the horn to the left.
  c.FillRect(17, 42, 20, 9, kWood.Scaled(0.75));
  c.Line(17, 42, 36, 42, kWood.Scaled(1.1));
  c.FillPolygon({20, 42, 34, 42, 31, 36, 23, 36}, kIron.Scaled(0.8));
  c.FillPolygon({6, 30, 14, 29, 44, 29, 44, 36, 16, 36, 10, 33}, kIron);
  c.Line(10, 29, 44, 29, kIron.Scaled(1.7));
  c.Line(44, 29, 44, 36, kIron.Scaled(0.6));
  c.Grain(0.08, 4, 11);
  const double lift[kToolFrames] = {0.55, 0.8, 1.1, 1.4, 1.6, 0.95, 0.55, 0.65};
  const double gx = 50, gy = 44, reach = 25, a = lift[frame];
  const double hx = gx - reach * std::cos(a), hy = gy - reach * std::sin(a);
  Bar(c, hx, hy, gx + 2, gy + 1, 2.2, kWood.Scaled(1.1));
  const double dx = std::cos(a), dy = std::sin(a), nx = -dy, ny = dx;
  c.FillPolygon(
      {hx + nx * 6 + dx * 3, hy + ny * 6 + dy * 3, hx - nx * 6 + dx * 3, hy - ny * 6 + dy * 3,
       hx - nx * 6 - dx * 3, hy - ny * 6 - dy * 3, hx + nx * 6 - dx * 3, hy + ny * 6 - dy * 3},
      kIron.Scaled(1.25));
  c.Outline(kInk);
  if (frame == 6 || frame == 7) {
    const double fade = frame == 6 ? 1.0 : 0.55;
    for (int k = 0; k < 14; ++k) {
      const double ang = std::numbers::pi * (1.05 + 0.9 * Hash01(k, frame, 21));
      const double r = (frame == 6 ? 5 : 10) + 9 * Hash01(k, 3, 22);
      const int x = static_cast<int>(24 + std::cos(ang) * r),
                y = static_cast<int>(28 + std::sin(ang) * r * 0.8);
      c.Plot(x, y, kSpark.Scaled(fade + 0.2 * Hash01(k, 1, 23)));
      if (frame == 6) c.Plot(x + 1, y, kFlame);
    }
  }
  return c;
}

// 복식가: an embroidery hoop on its stand; the needle goes down and up through the cloth along
// a row of stitches that grows frame by frame.
Canvas Hoop(int frame) {
  Canvas c(kToolSize, kToolSize);
  c.FillEllipse(28, 52, 14, 3, Colour(52, 44, 38));  // its shadow on the floor
  Bar(c, 28, 36, 28, 50, 3, kWood.Scaled(0.8));
  c.FillRect(19, 49, 18, 3, kWood.Scaled(0.7));
  c.ShadedEllipse(28, 24, 20, 15, kWood.Scaled(1.1), 0.4);  // the hoop
  c.FillEllipse(28, 24, 17, 12.5, Colour(236, 228, 206));   // the cloth
  for (int y = 12; y < 37; y += 3) c.Line(12, y, 44, y, Colour(226, 216, 192));
  for (int y = 0; y < kToolSize; ++y)  // the cloth stays inside the hoop
    for (int x = 0; x < kToolSize; ++x)
      if (std::pow((x + 0.5 - 28) / 17, 2) + std::pow((y + 0.5 - 24) / 12.5, 2) > 1 &&
          std::pow((x + 0.5 - 28) / 20, 2) + std::pow((y + 0.5 - 24) / 15, 2) < 1 &&
          c.Get(x, y) != 0 && (y % 3 == 0) && x > 11 && x < 45 && y > 11 && y < 37)
        c.Plot(x, y, kWood.Scaled(1.1));
  // A flower stitched in red: petals done so far, then the needle at the next one.
  const Colour thread(190, 40, 60);
  const int done = frame;
  for (int k = 0; k < done; ++k) {
    const double a0 = k * std::numbers::pi / 4, a1 = a0 + std::numbers::pi / 4;
    c.Line(28 + std::cos(a0) * 8, 24 + std::sin(a0) * 6, 28 + std::cos(a1) * 8,
           24 + std::sin(a1) * 6, thread);
    c.Line(28, 24, 28 + std::cos(a0) * 8, 24 + std::sin(a0) * 6, thread.Scaled(0.8));
  }
  c.ShadedEllipse(28, 24, 2, 2, Colour(240, 200, 60), 0.5);
  c.Outline(kInk);
  const double a = done * std::numbers::pi / 4;
  const double px = 28 + std::cos(a) * 8, py = 24 + std::sin(a) * 6;
  const double up = frame % 2 ? 10 : 4;  // the needle is drawn out, then pushed in
  c.Line(px, py - 1, px + 3, py - up, Colour(220, 224, 235));
  c.Line(px + 1, py - 1, px + 4, py - up, Colour(160, 165, 180));
  c.Line(px + 3, py - up, 50, 6, thread);  // the thread to the spool
  c.FillRect(47, 2, 6, 7, thread.Scaled(0.9));
  c.FillRect(46, 1, 8, 2, kWood), c.FillRect(46, 8, 8, 2, kWood);
  return c;
}

// 장인: a workbench with a plank; the plane rides along it and back, curling shavings off.
Canvas Workbench(int frame) {
  Canvas c(kToolSize, kToolSize);
  c.FillEllipse(28, 52, 24, 3, Colour(52, 44, 38));  // its shadow on the floor
  c.FillRect(6, 30, 4, 21, kWood.Scaled(0.7)), c.FillRect(46, 30, 4, 21, kWood.Scaled(0.7));
  c.FillRect(8, 42, 40, 3, kWood.Scaled(0.65));
  c.FillPolygon({2, 26, 54, 26, 54, 32, 2, 32}, kWood);
  c.Line(2, 26, 54, 26, kWood.Scaled(1.35));
  c.Grain(0.1, 5, 31);
  const Colour plank(214, 176, 122);
  c.FillRect(8, 20, 40, 6, plank);
  c.Line(8, 20, 47, 20, plank.Scaled(1.15));
  const double pos[kToolFrames] = {0, 0.2, 0.45, 0.7, 0.9, 0.7, 0.4, 0.15};
  const int x = static_cast<int>(9 + pos[frame] * 26);
  const bool forward = frame >= 1 && frame <= 4;
  // Shavings left behind the plane while it pushes forward.
  if (forward)
    for (int k = 0; k < 3; ++k) {
      const int sx = x - 3 - k * 4;
      c.ShadedEllipse(sx, 17 - (k % 2), 2.2, 2.2, plank.Scaled(1.2), 0.5);
      c.Plot(sx, 17 - (k % 2), plank.Scaled(0.8));
    }
  c.FillPolygon({static_cast<double>(x), 19, x + 14.0, 19, x + 12.0, 12, x + 2.0, 12},
                kWood.Scaled(0.9));
  c.FillRect(x + 5, 7, 4, 6, kWood.Scaled(1.2));         // the handle
  c.Line(x + 6, 12, x + 10, 19, Colour(190, 196, 206));  // the blade
  c.Outline(kInk);
  return c;
}

// 연단술사: a cauldron over a fire; bubbles rise through the brew and steam drifts up.
Canvas Cauldron(int frame) {
  Canvas c(kToolSize, kToolSize);
  c.FillEllipse(28, 52, 20, 3, Colour(52, 44, 38));  // its shadow on the floor
  for (int k = 0; k < 5; ++k) {                      // logs and flames
    const double fx = 16 + k * 6, h = 6 + 4 * Hash01(k, frame, 41);
    c.FillPolygon({fx - 3, 50, fx + 3, 50, fx + 0.5 * std::sin(frame + k), 50 - h},
                  kFlame.Scaled(0.9 + 0.2 * Hash01(k, frame, 42)));
    c.FillPolygon({fx - 1.5, 50, fx + 1.5, 50, fx, 50 - h * 0.5}, Colour(255, 230, 120));
  }
  Bar(c, 12, 51, 44, 49, 3, kWood.Scaled(0.6));
  c.ShadedEllipse(28, 36, 19, 12, Colour(66, 66, 74), 0.55);
  c.FillRect(9, 26, 38, 3, Colour(96, 96, 106));
  const Colour brew(80, 160, 90);
  c.FillEllipse(28, 27, 17, 3.2, brew);
  for (int k = 0; k < 4; ++k) {  // bubbles at the surface, each at its own phase
    const int phase = (frame + k * 2) % kToolFrames;
    if (phase < 4)
      c.ShadedEllipse(16 + k * 8, 27 - phase * 0.5, 1 + phase * 0.6, 1 + phase * 0.5,
                      brew.Scaled(1.35), 0.6);
  }
  c.Outline(kInk);
  for (int k = 0; k < 3; ++k) {  // steam wisps rising and swaying
    const double t = ((frame + k * 3) % kToolFrames) / double(kToolFrames);
    const double sx = 18 + k * 10 + std::sin((t + k) * std::numbers::pi * 2) * 3, sy = 22 - t * 20;
    const double r = 2.5 + t * 4;
    for (int y = static_cast<int>(sy - r); y <= sy + r; ++y)
      for (int x2 = static_cast<int>(sx - r); x2 <= sx + r; ++x2)
        if (std::hypot(x2 + 0.5 - sx, y + 0.5 - sy) < r)
          c.Blend(x2, y, Colour(230, 236, 240), 0.55 * (1 - t));
  }
  return c;
}

}  // namespace

void WriteTools(Output& out) {
  Canvas (*draw[kToolLibraries])(int) = {Anvil, Hoop, Workbench, Cauldron};
  for (int t = 0; t < kToolLibraries; ++t) {
    std::vector<formats::LibraryPicture> frames;
    for (int f = 0; f < kToolFrames; ++f) {
      const Canvas c = draw[t](f);
      frames.push_back({c.Width(), c.Height(), 0, 0, c.Pixels()});
    }
    out.Write("m0" + std::to_string(t + 1) + ".qln", formats::WriteQln1(frames));
  }
}

}  // namespace assetgen
