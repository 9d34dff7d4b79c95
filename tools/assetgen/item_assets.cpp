/*
 * Draws the item pictures, the magic icons and the help page's map in code and packs them into
 * picture libraries. Each small function paints one motif on its own canvas, working from back to
 * front and usually closing with Outline, which inks transparent pixels beside painted ones. Items
 * and Magics gather the canvases with their names, and a picture's number is its position in that
 * list. The name functions and WriteItems walk the same lists, which keeps names and library
 * entries in step. WriteItems then passes the encoded bytes to Output.
 */
#include "item_assets.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>

#include "formats/image_writers.h"
#include "paint.h"

namespace assetgen {

namespace {

const Colour kSteel(180, 186, 196), kWood(140, 96, 56), kLeather(150, 100, 60), kGold(236, 196, 70);
const Colour kInk(30, 26, 24);

// Width and height travel with the pixels, so one library can hold pictures of unlike size, as the
// magic library does.
formats::LibraryPicture Picture(const Canvas& c) {
  return {c.Width(), c.Height(), 0, 0, c.Pixels()};
}

// Length is measured along the diagonal: 0.7071 turns it into equal steps right and up, so a
// length of 24 puts the tip near (24, 8). The axe ignores both length and width, and the spear
// uses only length, hence the zeros passed by Items. The plain blade divides by width and needs
// one above zero.
Canvas Blade(double length, double width, Colour hilt, bool axe = false, bool spear = false) {
  Canvas c(32, 32);
  // Drawn along the diagonal from the lower left (hilt) to the upper right (tip).
  const double hx = 7, hy = 25;
  const double tx = hx + length * 0.7071, ty = hy - length * 0.7071;
  if (spear) {
    // The shaft stops 4 pixels short of the tip in both directions, where it meets the back edge
    // of the steel head. A length of 30 puts that tip near (28, 4).
    c.Line(3, 29, tx - 4, ty + 4, kWood), c.Line(4, 29, tx - 3, ty + 4, kWood.Scaled(0.8));
    c.FillPolygon({tx - 6, ty + 2, tx + 1, ty - 1, tx - 2, ty + 6}, kSteel);
  } else if (axe) {
    c.Line(5, 28, 22, 8, kWood), c.Line(6, 28, 23, 8, kWood.Scaled(0.8));
    c.FillPolygon({17, 6, 28, 4, 29, 16, 22, 14}, kSteel);
    c.Line(28, 4, 29, 16, kSteel.Scaled(1.25));
  } else {
    // Parallel strokes half a pixel apart build the blade. Their offset shrinks from 0.7 w at the
    // hilt to 0.35 w at the tip, which gives the taper. A width of 3.5 makes eight strokes, shaded
    // from 1.1 down to 0.85 of the steel colour.
    for (double w = -width / 2; w <= width / 2; w += 0.5)
      c.Line(hx + 3 + w * 0.7, hy - 3 + w * 0.7, tx + w * 0.35, ty + w * 0.35,
             kSteel.Scaled(1.1 - 0.25 * (w / width + 0.5)));
    c.Line(hx + 3, hy - 3, tx, ty, kSteel.Scaled(1.3));
    c.Line(hx - 1, hy - 5, hx + 5, hy + 1, hilt);  // guard
    c.Line(hx - 1, hy - 4, hx + 5, hy + 2, hilt.Scaled(0.8));
    c.Line(hx - 3, hy + 3, hx + 1, hy - 1, kLeather);  // grip
    c.Plot(static_cast<int>(hx - 4), static_cast<int>(hy + 4), kGold);
  }
  c.Outline(kInk);
  return c;
}

Canvas Bow() {
  Canvas c(32, 32);
  for (int i = 0; i <= 40; ++i) {
    // The angle runs from about -69 to +69 degrees around (8, 16): step 0 lands on (13, 3), step
    // 20 on (24, 16) and step 40 on (13, 28). The darker plot one pixel to the right thickens the
    // limb.
    const double a = -std::numbers::pi / 2.6 + i * (std::numbers::pi / 1.3) / 40;
    c.Plot(static_cast<int>(8 + std::cos(a) * 16), static_cast<int>(16 + std::sin(a) * 13), kWood);
    c.Plot(static_cast<int>(9 + std::cos(a) * 16), static_cast<int>(16 + std::sin(a) * 13),
           kWood.Scaled(0.8));
  }
  c.Line(22, 4, 22, 28, Colour(230, 230, 220));
  c.Outline(kInk);
  return c;
}

Canvas Staff() {
  Canvas c(32, 32);
  c.Line(6, 29, 22, 9, kWood), c.Line(7, 29, 23, 9, kWood.Scaled(0.8));
  // The orb goes on after the shaft because it has to cover the shaft's upper end at (22, 9).
  c.ShadedEllipse(24, 7, 4.5, 4.5, Colour(120, 170, 255), 0.6);
  c.Outline(kInk);
  return c;
}

Canvas Helmet() {
  Canvas c(32, 32);
  c.ShadedEllipse(16, 17, 11, 10, kSteel, 0.5);
  c.FillRect(5, 17, 23, 8, Colour(0, 0, 0));
  // Black does not mean transparent: ToPixel lifts it to a very dark grey. The same 23 by 8 area
  // is therefore cleared again with raw zeros. The dome above row 17 and a narrow strip of the
  // ellipse below row 24 survive.
  for (int y = 17; y < 25; ++y)
    for (int x = 5; x < 28; ++x) c.Set(x, y, 0);
  // The band and the nose guard stand inside the cleared area, so they can only be painted after
  // it.
  c.FillRect(5, 17, 22, 3, kSteel.Scaled(0.85));
  c.FillRect(14, 17, 4, 8, kSteel.Scaled(0.9));
  c.Outline(kInk);
  return c;
}

Canvas Garment(Colour cloth, bool armour) {
  Canvas c(32, 32);
  c.FillPolygon({10, 5, 22, 5, 29, 11, 25, 15, 23, 12, 23, 28, 9, 28, 9, 12, 7, 15, 3, 11}, cloth);
  // The polygon serves as a stencil: only pixels it filled are repainted, with light fading to the
  // right and downwards, from about 1.04 at the left sleeve (4, 11) to 0.72 at the hem (22, 27).
  // This has to happen before Outline, or the ink would be recoloured as cloth.
  for (int y = 5; y < 28; ++y)
    for (int x = 3; x < 29; ++x)
      if (c.Get(x, y) != 0) c.Plot(x, y, cloth.Scaled(1.15 - 0.012 * x - 0.006 * y));
  if (armour) {
    for (int y = 9; y < 28; y += 4) c.Line(9, y, 22, y, cloth.Scaled(0.7));
  } else {
    c.Line(16, 5, 12, 14, cloth.Scaled(0.6));
    c.FillRect(9, 17, 14, 2, Colour(60, 50, 40));  // belt
  }
  c.Outline(kInk);
  return c;
}

Canvas Boots() {
  Canvas c(32, 32);
  for (int k = 0; k < 2; ++k) {
    const int x = 6 + k * 11;
    // The casts are needed because a braced list of doubles rejects an int variable as a narrowing
    // conversion, while x + 7.0 is a double already. The two boots start at columns 6 and 17.
    c.FillPolygon({static_cast<double>(x), 8, x + 7.0, 8, x + 7.0, 22, x + 11.0, 24, x + 11.0, 28,
                   static_cast<double>(x), 28},
                  kLeather.Scaled(1.0 - 0.1 * k));
    c.FillRect(x, 8, 7, 2, kLeather.Scaled(1.25));
  }
  c.Outline(kInk);
  return c;
}

Canvas Hood() {
  Canvas c(32, 32);
  c.ShadedEllipse(16, 15, 11, 11, Colour(90, 110, 160), 0.4);
  // Order makes the shape: the dark face opening covers the cowl, and the shoulders then cover the
  // opening from row 20 down.
  c.FillEllipse(16, 18, 6, 6, Colour(40, 36, 40));
  c.FillPolygon({8, 20, 24, 20, 27, 28, 5, 28}, Colour(90, 110, 160).Scaled(0.85));
  c.Outline(kInk);
  return c;
}

Canvas Shield() {
  Canvas c(32, 32);
  c.FillPolygon({6, 5, 26, 5, 26, 16, 16, 29, 6, 16}, Colour(160, 50, 50));
  // Shades only what the polygon filled, losing 0.015 for each step right or down: 1.035 at (6, 5)
  // and 0.6 at (25, 15). The gold cross follows so that it keeps its full colour.
  for (int y = 5; y < 29; ++y)
    for (int x = 6; x < 27; ++x)
      if (c.Get(x, y) != 0) c.Plot(x, y, Colour(160, 50, 50).Scaled(1.2 - 0.015 * (x + y)));
  c.Line(16, 6, 16, 27, kGold), c.Line(7, 13, 25, 13, kGold);
  c.Outline(kInk);
  return c;
}

Canvas Potion(Colour liquid) {
  Canvas c(32, 32);
  c.ShadedEllipse(16, 20, 9, 9, Colour(210, 225, 235), 0.3);
  // The liquid is smaller than the glass and set 1.5 pixels lower, which leaves 3.5 pixels of
  // glass above it and half a pixel below.
  c.FillEllipse(16, 21.5, 7.5, 7, liquid);
  c.FillRect(13, 5, 6, 8, Colour(210, 225, 235));
  c.FillRect(12, 3, 8, 3, Colour(150, 110, 70));
  c.Plot(12, 17, Colour(255, 255, 255)), c.Plot(12, 18, Colour(255, 255, 255));
  c.Outline(kInk);
  return c;
}

// The grain value is roughly the share of filled pixels that turn dark, since Hash01 spreads
// evenly between 0 and 1: the ore's 0.3 speckles about three in ten. The hash depends only on
// position and seed, so the same arguments give the same picture. Radii of 5 and 11 stretch the
// lump into an upright root.
Canvas Lump(Colour base, double grain, uint32_t seed, double rx = 10, double ry = 8) {
  Canvas c(32, 32);
  c.ShadedEllipse(16, 18, rx, ry, base, 0.5);
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x)
      if (c.Get(x, y) != 0 && Hash01(x, y, seed) < grain) c.Plot(x, y, base.Scaled(0.6));
  c.Outline(kInk);
  return c;
}

Canvas Logs() {
  Canvas c(32, 32);
  for (int k = 0; k < 3; ++k) {  // three logs stacked, their cut ends to the right
    // Rows are 6 apart and each log is 6 high, so the logs touch without a gap. The middle one
    // starts at column 6, the others at 4.
    const int y = 9 + k * 6, x0 = 4 + (k % 2) * 2;
    c.FillRect(x0, y - 3, 20, 6, kWood.Scaled(0.95 - 0.05 * k));
    c.FillRect(x0, y - 3, 20, 1, kWood.Scaled(1.2));
    c.FillEllipse(x0 + 20, y, 3, 3, Colour(200, 160, 110));
    c.Plot(x0 + 20, y, Colour(150, 110, 70));
  }
  c.Outline(kInk);
  return c;
}

Canvas Cloth(Colour colour) {
  Canvas c(32, 32);
  c.FillPolygon({5, 10, 27, 8, 28, 24, 6, 26}, colour);
  for (int y = 8; y < 27; y += 3) c.Line(5, y + 1, 28, y, colour.Scaled(0.85));
  c.Outline(kInk);
  return c;
}

Canvas Spool() {
  Canvas c(32, 32);
  c.FillRect(10, 6, 12, 3, kWood), c.FillRect(10, 23, 12, 3, kWood);
  c.FillRect(11, 9, 10, 14, Colour(220, 220, 230));
  // Thread lines fall on every second row, which lets the lighter ground show between them.
  for (int y = 10; y < 23; y += 2) c.Line(11, y, 20, y, Colour(190, 190, 205));
  c.Outline(kInk);
  return c;
}

Canvas Herb(Colour leaf) {
  Canvas c(32, 32);
  c.Line(16, 28, 16, 10, Colour(70, 110, 50));
  for (int k = 0; k < 3; ++k) {
    // Each right leaf sits two pixels higher than its left partner, and each pair is a little
    // brighter than the pair above it.
    c.FillEllipse(11, 12 + k * 5, 5, 2.5, leaf.Scaled(1.0 + 0.08 * k));
    c.FillEllipse(21, 10 + k * 5, 5, 2.5, leaf.Scaled(0.9 + 0.08 * k));
  }
  c.Outline(kInk);
  return c;
}

Canvas Coins() {
  Canvas c(32, 32);
  // The coins climb in a zigzag, (11, 22), (20, 18), (11, 14), (20, 10), and each one overlaps the
  // coin before it.
  for (int k = 0; k < 4; ++k) c.ShadedEllipse(11 + (k % 2) * 9, 22 - k * 4, 7, 4, kGold, 0.6);
  c.Outline(Colour(110, 80, 20));
  return c;
}

Canvas Key() {
  Canvas c(32, 32);
  c.ShadedEllipse(9, 16, 6, 6, kGold, 0.5);
  c.FillEllipse(9, 16, 2.5, 2.5, Colour(0, 0, 0));
  // Raw zeros open the hole that the black ellipse only darkened. The centres that pass the
  // distance test form a 4 by 4 square; Outline then inks the 12 pixels around its rim and leaves
  // 2 by 2 open.
  for (int y = 14; y < 19; ++y)
    for (int x = 7; x < 12; ++x)
      if (std::hypot(x + 0.5 - 9, y + 0.5 - 16) < 2.5) c.Set(x, y, 0);
  c.FillRect(14, 15, 15, 3, kGold);
  c.FillRect(24, 18, 2, 4, kGold), c.FillRect(27, 18, 2, 3, kGold);
  c.Outline(Colour(110, 80, 20));
  return c;
}

Canvas Scroll() {
  Canvas c(32, 32);
  c.FillRect(7, 8, 18, 17, Colour(236, 222, 180));
  for (int y = 11; y < 23; y += 3) c.Line(10, y, 22, y, Colour(150, 130, 100));
  // The rolls come after the sheet and its writing because they cover the sheet's top and bottom
  // edges.
  c.ShadedEllipse(16, 8, 11, 2.5, Colour(200, 180, 130), 0.4);
  c.ShadedEllipse(16, 25, 11, 2.5, Colour(200, 180, 130), 0.4);
  c.Outline(kInk);
  return c;
}

Canvas Apple() {
  Canvas c(32, 32);
  c.ShadedEllipse(16, 18, 10, 9, Colour(200, 40, 40), 0.6);
  c.Line(16, 9, 18, 5, kWood);
  c.FillEllipse(21, 7, 3.5, 1.8, Colour(80, 150, 60));
  c.Outline(kInk);
  return c;
}

Canvas Bread() {
  Canvas c(32, 32);
  c.ShadedEllipse(16, 18, 13, 8, Colour(210, 150, 80), 0.6);
  for (int k = 0; k < 3; ++k) c.Line(9 + k * 6, 14, 12 + k * 6, 20, Colour(240, 200, 130));
  c.Outline(kInk);
  return c;
}

Canvas Ring(bool necklace) {
  Canvas c(32, 32);
  if (necklace) {
    for (int i = 0; i <= 30; ++i) {
      // Half a turn with y growing downwards makes the chain hang: it starts at (27, 10), reaches
      // row 22 at step 15 and ends at (5, 10). The pendant, whose top is at 19.5, then covers the
      // lowest links.
      const double a = std::numbers::pi * i / 30;
      c.Plot(static_cast<int>(16 + std::cos(a) * 11), static_cast<int>(10 + std::sin(a) * 12),
             kGold);
    }
    c.ShadedEllipse(16, 24, 4, 4.5, Colour(80, 200, 160), 0.7);
  } else {
    c.ShadedEllipse(16, 19, 9, 8, kGold, 0.5);
    c.FillEllipse(16, 19, 5.5, 4.5, Colour(0, 0, 0));
    // The finger hole needs raw zeros for the same reason as the key's, and the test uses the same
    // centre and radii as the black ellipse above.
    for (int y = 0; y < 32; ++y)
      for (int x = 0; x < 32; ++x)
        if (std::pow((x + 0.5 - 16) / 5.5, 2) + std::pow((y + 0.5 - 19) / 4.5, 2) < 1)
          c.Set(x, y, 0);
    c.ShadedEllipse(16, 10, 3.5, 3, Colour(220, 60, 90), 0.8);
  }
  c.Outline(Colour(110, 80, 20));
  return c;
}

// A curved single-edged blade (환도): the edge follows an arc from the hilt to the tip.
Canvas Sabre() {
  Canvas c(32, 32);
  for (int i = 0; i <= 60; ++i) {
    const double t = i / 60.0;
    // The sine term lifts the middle of the blade off the straight diagonal: at t = 0.5 the centre
    // is (18.5, 10) instead of (18.5, 13.5), while both ends stay in place. The half width shrinks
    // from 2.2 to 0.66 towards the tip.
    const double x = 10 + t * 17, y = 22 - t * 17 - std::sin(t * std::numbers::pi) * 3.5;
    const double half = 2.2 * (1 - 0.7 * t);
    for (double w = -half; w <= half; w += 0.5)
      c.Plot(static_cast<int>(x + w * 0.6), static_cast<int>(y + w * 0.8),
             kSteel.Scaled(1.15 - 0.12 * (w + half)));
  }
  c.Line(10, 22, 26, 6, kSteel.Scaled(1.3));
  c.Line(6, 19, 12, 25, kGold), c.Line(6, 20, 12, 26, kGold.Scaled(0.8));  // guard
  c.Line(4, 28, 9, 23, kLeather), c.Line(5, 28, 10, 23, kLeather.Scaled(0.8));
  c.Outline(kInk);
  return c;
}

// A moon glaive (월도): a long shaft with a broad crescent blade at its head.
Canvas Glaive() {
  Canvas c(32, 32);
  c.Line(4, 30, 20, 12, kWood), c.Line(5, 30, 21, 12, kWood.Scaled(0.8));
  // The crescent is what remains of a disc of radius 9 around (21, 10) after a disc of radius 8.5
  // around (16, 15) is taken away. The x + y test trims the horn at the upper left, which would
  // otherwise reach to about (12, 7).
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x)
      if (std::hypot(x + 0.5 - 21, y + 0.5 - 10) < 9 &&
          std::hypot(x + 0.5 - 16, y + 0.5 - 15) > 8.5 && x + y > 24)
        c.Plot(x, y, kSteel.Scaled(1.2 - 0.015 * (x + y)));
  c.FillRect(18, 13, 4, 2, kGold);
  c.Outline(kInk);
  return c;
}

// A wide conical straw hat (삿갓) with its chin cord.
Canvas StrawHat() {
  Canvas c(32, 32);
  const Colour straw(214, 184, 112);
  c.FillPolygon({16, 6, 30, 21, 2, 21}, straw);
  // Within the filled cone, every fourth diagonal is darkened by 0.12 to suggest the weave, on top
  // of a fade from left to right.
  for (int y = 6; y < 22; ++y)
    for (int x = 2; x < 31; ++x)
      if (c.Get(x, y) != 0)
        c.Plot(x, y, straw.Scaled(1.15 - 0.012 * x - ((x + y) % 4 == 0 ? 0.12 : 0)));
  c.ShadedEllipse(16, 21, 14, 2.5, straw.Scaled(0.85), 0.4);
  c.Line(10, 23, 16, 28, Colour(120, 70, 40)), c.Line(22, 23, 16, 28, Colour(120, 70, 40));
  c.Outline(kInk);
  return c;
}

// A leather glove (가죽장갑): palm, four fingers and the thumb, a cuff at the wrist.
Canvas Glove() {
  Canvas c(32, 32);
  c.FillRect(9, 13, 13, 11, kLeather);
  // The fingers start at columns 9, 12, 16 and 19, and the outer two begin two rows lower. The
  // column left free at 15 is narrow enough for Outline to fill it, which draws a dark line
  // between the middle fingers.
  for (int k = 0; k < 4; ++k)
    c.FillRect(9 + k * 3 + (k > 1), 5 + (k == 0 || k == 3 ? 2 : 0), 3, 9,
               kLeather.Scaled(1.05 - 0.04 * k));
  c.FillPolygon({21, 16, 27, 11, 29, 13, 23, 21}, kLeather.Scaled(0.9));
  c.FillRect(8, 24, 15, 5, kLeather.Scaled(1.25));
  c.Line(8, 26, 22, 26, kLeather.Scaled(0.7));
  c.Outline(kInk);
  return c;
}

// A gold-wrapped pill (청심환) on a red cord.
Canvas Pill() {
  Canvas c(32, 32);
  c.ShadedEllipse(16, 18, 9, 9, kGold, 0.7);
  c.Line(7, 18, 25, 18, kGold.Scaled(0.75));
  c.Line(16, 9, 16, 4, Colour(200, 40, 40)), c.Line(17, 9, 19, 4, Colour(200, 40, 40));
  c.Plot(12, 14, Colour(255, 250, 220)), c.Plot(13, 13, Colour(255, 250, 220));
  c.Outline(Colour(110, 80, 20));
  return c;
}

// The craft tools as they stand in the village (upright ground objects).
Canvas Anvil() {
  Canvas c(32, 32);
  const Colour iron(92, 94, 102);
  c.FillRect(11, 22, 10, 7, kWood.Scaled(0.8));                // the block it stands on
  c.FillRect(13, 16, 6, 6, iron.Scaled(0.85));                 // waist
  c.FillPolygon({4, 10, 27, 10, 28, 16, 8, 16, 3, 12}, iron);  // face and horn
  c.Line(5, 10, 27, 10, iron.Scaled(1.5));
  c.Outline(kInk);
  return c;
}

Canvas Loom() {
  Canvas c(32, 32);
  // The posts end on row 28, as do the anvil's block and the bench's legs, so the ink puts the
  // feet of all three on row 29.
  c.FillRect(4, 6, 3, 23, kWood), c.FillRect(25, 6, 3, 23, kWood);
  c.FillRect(4, 6, 24, 3, kWood.Scaled(1.1)), c.FillRect(4, 22, 24, 3, kWood.Scaled(0.9));
  for (int x = 8; x < 25; x += 2) c.Line(x, 9, x, 21, Colour(230, 225, 210));
  c.FillRect(8, 14, 16, 5, Colour(170, 60, 60));  // the cloth being woven
  c.Outline(kInk);
  return c;
}

Canvas Bench() {
  Canvas c(32, 32);
  c.FillRect(3, 13, 26, 4, kWood.Scaled(1.1));
  c.Line(3, 13, 28, 13, kWood.Scaled(1.4));
  c.FillRect(5, 17, 3, 12, kWood.Scaled(0.8)), c.FillRect(24, 17, 3, 12, kWood.Scaled(0.8));
  c.FillRect(9, 8, 12, 5, Colour(200, 160, 110));         // a plank on it
  c.FillPolygon({22, 7, 28, 7, 28, 11, 22, 11}, kSteel);  // the plane
  c.Outline(kInk);
  return c;
}

Canvas Cauldron() {
  Canvas c(32, 32);
  // The legs go first so that the pot hides their upper ends.
  c.Line(8, 29, 12, 22, kInk), c.Line(24, 29, 20, 22, kInk);  // legs
  c.ShadedEllipse(16, 19, 12, 9, Colour(70, 70, 78), 0.5);
  c.FillEllipse(16, 12, 11, 3, Colour(90, 160, 80));  // the brew
  c.Line(5, 12, 27, 12, Colour(110, 110, 120));
  c.Outline(kInk);
  return c;
}

// A magic icon: a bevelled tile in the school's colour with a white glyph.
Canvas Icon(Colour tint, const std::function<void(Canvas&)>& glyph) {
  Canvas c(32, 32);
  // The gradient covers the whole tile, so an icon has no transparent pixels and needs no outline.
  // A tint of (60, 120, 200) runs from (72, 144, 240) at the top to (33, 66, 110) at the bottom.
  c.Gradient(0, 0, 32, 32, tint.Scaled(1.2), tint.Scaled(0.55));
  c.Bevel(0, 0, 32, 32, tint.Mixed(Colour(255, 255, 255), 0.5), tint.Scaled(0.35), 2);
  // The glyph is painted last and in 32 x 32 coordinates, though the finished icon is reduced
  // later.
  glyph(c);
  return c;
}

const Colour kWhite(250, 250, 245);

// Picture 0 means "no picture" to the windows that show items; it holds a plain pouch, which
// the ground shows for a thing no picture was made for.
Canvas Pouch() {
  Canvas c(32, 32);
  c.FillEllipse(16, 20, 8, 7, Colour(120, 100, 70));
  c.FillRect(13, 11, 6, 4, Colour(100, 80, 55));
  c.Outline(Colour(40, 30, 20));
  return c;
}

// The order is part of the data: a server refers to a picture by its position, so the helmet is 7
// because it stands eighth here. Add new entries at the end; inserting or removing one renumbers
// all that follow. Each call draws the whole set afresh.
std::vector<std::pair<std::string, Canvas>> Items() {
  return {
      {"", Pouch()},
      {"단검", Blade(15, 3, kGold)},
      {"장검", Blade(24, 3.5, kGold)},
      {"도끼", Blade(0, 0, kGold, true)},
      {"창", Blade(30, 0, kGold, false, true)},
      {"활", Bow()},
      {"지팡이", Staff()},
      {"철모", Helmet()},
      {"갑옷", Garment(kSteel.Scaled(0.9), true)},
      {"도복", Garment(Colour(230, 230, 220), false)},
      {"가죽신", Boots()},
      {"두건", Hood()},
      {"방패", Shield()},
      {"회복약", Potion(Colour(220, 40, 50))},
      {"해독약", Potion(Colour(60, 190, 80))},
      {"기력환", Lump(Colour(120, 70, 40), 0.1, 3, 6, 6)},
      {"철광석", Lump(Colour(110, 104, 100), 0.3, 4)},
      {"나무", Logs()},
      {"가죽", Cloth(kLeather)},
      {"천", Cloth(Colour(200, 190, 160))},
      {"실", Spool()},
      {"약초", Herb(Colour(80, 170, 70))},
      {"독초", Herb(Colour(140, 90, 170))},
      {"물", Potion(Colour(80, 140, 230))},
      {"인삼", Lump(Colour(220, 190, 140), 0.05, 5, 5, 11)},
      {"꿀", Potion(Colour(240, 170, 40))},
      {"금화", Coins()},
      {"열쇠", Key()},
      {"두루마리", Scroll()},
      {"사과", Apple()},
      {"빵", Bread()},
      {"반지", Ring(false)},
      {"목걸이", Ring(true)},
      // Goods of the crafts' recipes, then the craft tools standing in the village.
      {"환도", Sabre()},
      {"월도", Glaive()},
      {"무사복", Garment(Colour(60, 70, 120), false)},
      {"가죽갑옷", Garment(kLeather.Scaled(1.05), true)},
      {"삿갓", StrawHat()},
      {"가죽장갑", Glove()},
      {"청심환", Pill()},
      {"모루", Anvil()},
      {"베틀", Loom()},
      {"작업대", Bench()},
      {"약탕관", Cauldron()},
  };
}

// A picture made smaller by averaging (for 32 x 32 drawings shown as 24 x 24 icons).
Canvas Shrink(const Canvas& src, int w, int h) {
  Canvas out(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      // Integer division splits the source into blocks that neither overlap nor leave gaps. From
      // 32 to 24, target columns 0, 1 and 2 take source columns 0, 1 and 2 to 3, and the pattern
      // repeats. The max keeps at least one source pixel per block when the target is larger than
      // the source.
      const int x0 = x * src.Width() / w, x1 = std::max(x0 + 1, (x + 1) * src.Width() / w);
      const int y0 = y * src.Height() / h, y1 = std::max(y0 + 1, (y + 1) * src.Height() / h);
      int r = 0, g = 0, b = 0, n = 0;
      for (int sy = y0; sy < y1; ++sy)
        for (int sx = x0; sx < x1; ++sx) {
          const uint16_t p = src.Get(sx, sy);
          // Transparent pixels are left out of both sum and count, so they do not darken the
          // average. A block with nothing painted is not written at all.
          if (p == 0) continue;
          r += (p >> 10) & 31, g += (p >> 5) & 31, b += p & 31, ++n;
        }
      // The averages are already 5-bit channels, so they are packed directly instead of passing
      // through Colour.
      if (n > 0) out.Set(x, y, static_cast<uint16_t>(((r / n) << 10) | ((g / n) << 5) | (b / n)));
    }
  return out;
}

// Magic 0 is the empty frame a magic slot shows under its icon (drawn at 4, 3).
Canvas EmptyMagicFrame() {
  Canvas c(32, 32);
  // The second bevel is painted over the first on rows 1 and 30 and adds a line at columns 2 and
  // 29. Both draw edges only, so the middle is left unpainted. An icon of 24 x 24 placed at (4, 3)
  // covers columns 4 to 27 and rows 3 to 26, clear of these lines.
  c.Bevel(0, 0, 32, 32, Colour(120, 100, 60), Colour(40, 30, 20), 2);
  c.Bevel(2, 1, 28, 30, Colour(30, 24, 18), Colour(90, 75, 45), 1);
  return c;
}

// Builds the icons in library order. The glyph functions capture nothing and only paint on the
// tile they are given, so any of them can be paired with any tint.
std::vector<std::pair<std::string, Canvas>> Magics() {
  auto flame = [](Canvas& c) {
    c.FillPolygon({16, 5, 24, 18, 21, 27, 11, 27, 8, 18}, Colour(255, 200, 80));
    c.FillPolygon({16, 13, 20, 22, 16, 26, 12, 22}, kWhite);
  };
  auto flake = [](Canvas& c) {
    // Three strokes through the centre, 60 degrees apart, make six arms.
    for (int k = 0; k < 3; ++k) {
      const double a = k * std::numbers::pi / 3;
      c.Line(16 - std::cos(a) * 11, 16 - std::sin(a) * 11, 16 + std::cos(a) * 11,
             16 + std::sin(a) * 11, kWhite);
    }
  };
  auto cross = [](Canvas& c) {
    c.FillRect(13, 6, 6, 20, kWhite), c.FillRect(6, 13, 20, 6, kWhite);
  };
  auto bolt = [](Canvas& c) {
    c.FillPolygon({18, 4, 9, 18, 15, 18, 12, 28, 23, 13, 17, 13}, Colour(255, 250, 150));
  };
  auto crescent = [](Canvas& c) {
    // Keeps what lies within 11 of the tile's centre but more than 9 from a point to the upper
    // right, so the crescent is thickest at the lower left.
    for (int y = 0; y < 32; ++y)
      for (int x = 0; x < 32; ++x)
        if (std::hypot(x - 15.5, y - 15.5) < 11 && std::hypot(x - 20.5, y - 12.5) > 9)
          c.Plot(x, y, kWhite);
  };
  auto rock = [](Canvas& c) {
    c.FillPolygon({6, 26, 10, 12, 17, 7, 25, 11, 27, 26}, Colour(200, 170, 120));
  };
  auto ring = [](Canvas& c) {
    // Paints the band of pixels whose distance from the centre lies between 7 and 11.
    for (int y = 0; y < 32; ++y)
      for (int x = 0; x < 32; ++x)
        if (std::fabs(std::hypot(x - 15.5, y - 15.5) - 9) < 2) c.Plot(x, y, kWhite);
  };
  auto drop = [](Canvas& c) {
    c.FillPolygon({16, 5, 23, 18, 16, 27, 9, 18}, Colour(190, 250, 120));
  };
  auto star = [](Canvas& c) {
    std::vector<double> p;
    // Ten corners alternate between radius 12 and 5. The angle starts at -90 degrees, which points
    // up because y grows downwards, so the first corner is (16, 4).
    for (int k = 0; k < 10; ++k) {
      const double a = -std::numbers::pi / 2 + k * std::numbers::pi / 5, r = k % 2 ? 5 : 12;
      p.push_back(16 + std::cos(a) * r), p.push_back(16 + std::sin(a) * r);
    }
    c.FillPolygon(p, Colour(255, 250, 200));
  };
  auto arrow = [](Canvas& c) {
    c.FillPolygon({5, 13, 18, 13, 18, 7, 27, 16, 18, 25, 18, 19, 5, 19}, kWhite);
  };
  auto fist = [](Canvas& c) {  // an impact: a core and its rays
    c.FillEllipse(16, 16, 5, 5, kWhite);
    for (int k = 0; k < 8; ++k) {
      const double a = k * std::numbers::pi / 4;
      c.Line(16 + std::cos(a) * 8, 16 + std::sin(a) * 8, 16 + std::cos(a) * 12,
             16 + std::sin(a) * 12, kWhite);
    }
  };
  auto sword = [](Canvas& c) {
    c.Line(8, 24, 25, 7, kWhite), c.Line(9, 24, 26, 7, kWhite), c.Line(6, 18, 14, 26, kGold);
  };
  std::vector<std::pair<std::string, Canvas>> drawn = {
      {"화염술", Icon(Colour(200, 70, 40), flame)},
      {"빙결술", Icon(Colour(60, 120, 200), flake)},
      {"회복술", Icon(Colour(60, 160, 80), cross)},
      {"번개술", Icon(Colour(110, 80, 180), bolt)},
      {"바람베기", Icon(Colour(60, 150, 150), crescent)},
      {"대지술", Icon(Colour(130, 100, 60), rock)},
      {"철벽", Icon(Colour(120, 120, 140), ring)},
      {"독무", Icon(Colour(90, 140, 50), drop)},
      {"광명", Icon(Colour(200, 170, 60), star)},
      {"질풍", Icon(Colour(70, 130, 170), arrow)},
      {"태산압정", Icon(Colour(150, 80, 60), fist)},
      {"일섬", Icon(Colour(90, 90, 110), sword)},
  };
  // Icons are 24 x 24: inside the frame of a magic slot, and in the bottom bar's shortcut slots.
  std::vector<std::pair<std::string, Canvas>> magics = {{"", EmptyMagicFrame()}};
  // Only the drawn icons are reduced; the empty frame at position 0 stays 32 x 32. The frame has
  // to come first, since it shifts the icons to numbers 1 and up.
  for (auto& [name, picture] : drawn) magics.push_back({name, Shrink(picture, 24, 24)});
  return magics;
}

}  // namespace

std::vector<std::string> ItemNames() {
  // The pictures are drawn and thrown away just to read the names, so callers that need the list
  // often should keep it.
  std::vector<std::string> names;
  for (const auto& [name, picture] : Items()) names.push_back(name);
  return names;
}

std::vector<std::string> MagicNames() {
  // Position 0 belongs to the empty frame, so a name's index here is its picture number without
  // any offset.
  std::vector<std::string> names;
  for (const auto& [name, picture] : Magics()) names.push_back(name);
  return names;
}

void WriteItems(Output& out) {
  std::vector<formats::LibraryPicture> items, magics;
  for (const auto& [name, picture] : Items()) items.push_back(Picture(picture));
  for (const auto& [name, picture] : Magics()) magics.push_back(Picture(picture));
  // The results of the writes are not looked at here; Output remembers a failure and main reports
  // it at the end.
  out.Write("item.qln", formats::WriteQln1(items));
  out.Write("newmagic.qln", formats::WriteQln1(magics));

  // The help page's picture: a map of the village on parchment.
  Canvas help(84, 112);
  help.Gradient(0, 0, 84, 112, Colour(238, 224, 186), Colour(214, 194, 150));
  // Grain changes each pixel painted so far by up to 6 percent either way, so it belongs right
  // after the parchment; the bevel, roads and houses that follow stay even in colour.
  help.Grain(0.06, 6, 91);
  help.Bevel(0, 0, 84, 112, Colour(250, 240, 210), Colour(150, 120, 80), 2);
  help.FillRect(40, 8, 4, 96, Colour(170, 130, 90));  // roads
  help.FillRect(8, 54, 68, 4, Colour(170, 130, 90));
  // The plaza covers the crossing of the two roads, so it must be painted after them.
  help.FillRect(32, 46, 20, 20, Colour(160, 156, 150));  // the plaza
  help.ShadedEllipse(42, 56, 3, 3, Colour(80, 130, 200), 0.3);
  for (const auto& [x, y] :
       std::vector<std::pair<int, int>>{{30, 36}, {48, 36}, {30, 70}, {48, 70}, {18, 46}, {60, 46}})
    help.FillRect(x, y, 8, 6, Colour(170, 70, 50));
  help.ShadedEllipse(64, 88, 9, 6, Colour(80, 130, 200), 0.3);  // the lake
  // Odd trees get a centre between rows 10 and 14, even ones between 106 and 110, seven along each
  // edge. The second hash argument, 1 or 2, gives column and row independent values from the same
  // seed.
  for (int k = 0; k < 14; ++k)
    help.ShadedEllipse(6 + Hash01(k, 1, 92) * 72, 6 + (k % 2 ? 4 : 100) + Hash01(k, 2, 92) * 4, 3,
                       3, Colour(60, 120, 50), 0.4);
  out.Write(".\\sprite\\helpimg.qln", formats::WriteQln1({Picture(help)}));
}

}  // namespace assetgen
