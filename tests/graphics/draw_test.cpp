// Drawing modes, colour tables and clipping. Each mode is also compared, on random pictures at
// random (partly outside) positions, with a per-pixel reference written here from the rule, once
// with the vector loops and once with the plain ones.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "graphics/colour_tables.h"
#include "graphics/image.h"
#include "graphics/xdib.h"

namespace graphics {
namespace {

// The row length equals the width: the references below find a pixel at y * Width() + x in Bits(),
// so a size that SetSize rounded up would make them address the wrong pixels.
TA2Image Make(int width, int height, uint16_t fill = 0) {
  TA2Image image;
  image.SetSize(width, height);  // exact width, odd ones included
  image.Clear(fill);
  return image;
}

// Copies the whole block, not just the part a mode should touch, so comparing two results also
// catches a pixel changed outside the drawn area. An empty picture gives an empty vector.
std::vector<uint16_t> PixelsOf(const TA2Image& image) {
  return std::vector<uint16_t>(image.Bits(), image.Bits() + image.Width() * image.Height());
}

// A destination that draws with the widest loops the processor has (2), with the eight-pixel
// ones (1) or with the plain ones (0).
TA2Image Loops(TA2Image image, int loops) {
  // The picture comes in by value, so one prepared destination can be handed in for each loop kind
  // and keeps its pixels. A value of 2 leaves both flags false.
  image.PlainLoops = loops == 0;
  image.NarrowLoops = loops == 1;
  return image;
}

// ---- Colour tables.

TEST(ColourTables, ValuesFromTheDefinitions) {
  const ColourTables& t = Tables();
  struct Case {
    const char* what;
    // Held as int so that the byte tables and the 16-bit tables share one list, and a failing
    // entry prints as a number instead of a character.
    int got, want;
  } cases[] = {
      {"shadow (31,31,31)", t.shadow[Pack(31, 31, 31)], Pack(23, 23, 23)},
      {"shadow (20,5,4): 17-3, 4-3 floor 0, 3-3", t.shadow[Pack(20, 5, 4)], Pack(14, 1, 0)},
      {"shadow drops bit 15", t.shadow[0x8000 | Pack(31, 0, 0)], Pack(23, 0, 0)},
      {"darken4 (3,4,31)", t.darken4[Pack(3, 4, 31)], Pack(0, 0, 27)},
      {"darken5 (5,6,31)", t.darken5[Pack(5, 6, 31)], Pack(0, 1, 26)},
      {"t0 (31,31)", t.t0[31][31], 31},
      {"t0 (16,16)", t.t0[16][16], 24},
      {"t0 (0,9)", t.t0[0][9], 9},
      {"t0 (10,20): 12*10/32 + 20", t.t0[10][20], 23},
      {"t1 (16,16): c capped at 31", t.t1[16][16], 31},
      {"t1 (8,16): c 16, 15*16/31 + 16", t.t1[8][16], 23},
      {"t1 (10,5): c 320/27 = 11, 20*5/31 + 11", t.t1[10][5], 14},
      {"t1 (0,0)", t.t1[0][0], 0},
      {"t3 (16,16) = t0 (16,10)", t.t3[16][16], 21},
      {"t3 (0,31) = t0 (0,20)", t.t3[0][31], 20},
  };
  for (const auto& c : cases) EXPECT_EQ(c.got, c.want) << c.what;
  for (int i = 0; i < 32; ++i)
    for (int j = 0; j < 32; ++j) {
      // The third table must hold the same values as the first for all 1024 index pairs. The limit
      // of 31 in the next loop matters because Pack places each result in a five-bit channel; a
      // larger one would spill into the channel beside it.
      ASSERT_EQ(t.t2[i][j], t.t0[i][j]) << i << "," << j;
      for (auto* table : {t.t0, t.t1, t.t2, t.t3}) ASSERT_LE(table[i][j], 31) << i << "," << j;
    }
  // Each call must return the same object, because ShadeTable and BlendOf below hand out pointers
  // into it.
  EXPECT_EQ(&Tables(), &Tables());
}

TEST(ColourTables, CellMarker) {
  const TA2Image& m = CellMarker();
  ASSERT_EQ(m.Width(), 32);
  ASSERT_EQ(m.Height(), 24);
  // The pivot is minus half the size in each direction, -32 / 2 and -24 / 2. The grey checked
  // below, 0x4210, is Pack(16, 16, 16).
  EXPECT_EQ(m.PivotX, -16);
  EXPECT_EQ(m.PivotY, -12);
  for (uint16_t p : PixelsOf(m)) ASSERT_EQ(p, 0x4210);
}

// ---- The modes' own edge cases.

TEST(Draw, TransparentAllZeroChangesNothingOpaqueCopiesEverything) {
  // The 5x5 source at (1, 1) covers 1 to 5 in both directions, so (5, 5) is the last pixel copied
  // and (6, 5) the first one left alone. The value 0 counts as transparent only when the flag is
  // true.
  TA2Image dst = Make(8, 8, Pack(3, 4, 5));
  const TA2Image zeros = Make(5, 5, 0);
  dst.Draw(&zeros, 1, 1, true);
  for (uint16_t p : PixelsOf(dst)) ASSERT_EQ(p, Pack(3, 4, 5));
  dst.Draw(&zeros, 1, 1, false);
  EXPECT_EQ(dst.Pixel(1, 1), 0);
  EXPECT_EQ(dst.Pixel(5, 5), 0);
  EXPECT_EQ(dst.Pixel(6, 5), Pack(3, 4, 5));
  EXPECT_EQ(dst.Pixel(0, 0), Pack(3, 4, 5));
}

TEST(Draw, OntoItselfReadsThePictureAsItWas) {
  // Source and destination overlap, shifted by one pixel. A plain left-to-right copy in place
  // would read pixels it had just written and spread the first 1 over the whole row. The ninth
  // value falls off the right edge.
  TA2Image img = Make(9, 1);
  for (int i = 0; i < 9; ++i) img.Bits()[i] = static_cast<uint16_t>(i + 1);
  img.Draw(&img, 1, 0, false);
  const std::vector<uint16_t> want = {1, 1, 2, 3, 4, 5, 6, 7, 8};
  EXPECT_EQ(PixelsOf(img), want);
}

TEST(DrawWithShadow, MarkerDarkensThroughTableOthersCopyTransparentSkipped) {
  for (int vector : {2, 1, 0}) {
    // Twelve pixels are more than one group of eight: pixels 1 and 2 test the copied and the
    // transparent case inside the first group, 9 and 11 test the pixels left over after it.
    TA2Image dst = Loops(Make(12, 1, Pack(31, 31, 31)), vector);
    TA2Image src = Make(12, 1, kShadowMarker);
    src.Bits()[1] = Pack(1, 2, 3);
    src.Bits()[2] = 7;  // the transparent colour
    src.Bits()[9] = 0;  // not transparent here: copied
    src.TransparentColor = 7;
    dst.DrawWithShadow(&src, 0, 0, Tables().shadow, kShadowMarker);
    EXPECT_EQ(dst.Pixel(0, 0), Pack(23, 23, 23)) << vector;
    EXPECT_EQ(dst.Pixel(1, 0), Pack(1, 2, 3)) << vector;
    EXPECT_EQ(dst.Pixel(2, 0), Pack(31, 31, 31)) << vector;
    EXPECT_EQ(dst.Pixel(9, 0), 0) << vector;
    EXPECT_EQ(dst.Pixel(11, 0), Pack(23, 23, 23)) << vector;
  }
}

// The three tables are computed in the vector lanes; every destination value must come out as
// the table says, in both paths.
TEST(DrawWithShadow, EveryDestinationValueMatchesEachTable) {
  const ColourTables& t = Tables();
  TA2Image dst_all = Make(256, 256);
  // 256 x 256 is 65536, so each 16-bit value occurs once, at the index equal to it. After the
  // draw, pixel i must therefore be table[i], values with bit 15 set included.
  for (int i = 0; i < 65536; ++i) dst_all.Bits()[i] = static_cast<uint16_t>(i);
  const TA2Image markers = Make(256, 256, kShadowMarker);
  for (int vector : {2, 1, 0}) {
    for (const uint16_t* table : {t.shadow, t.darken4, t.darken5}) {
      TA2Image dst = Loops(dst_all, vector);
      dst.DrawWithShadow(&markers, 0, 0, table, kShadowMarker);
      for (int i = 0; i < 65536; ++i)
        ASSERT_EQ(dst.Bits()[i], table[i]) << "pixel " << i << " vector " << vector;
    }
  }
}

TEST(DrawDyed, PureGreenTakesTheTint) {
  // Green g gives k = g + 1, and each channel becomes k * tint / 32 + brightness, limited to
  // 0..31. For green 15, k is 16: red tint 31 gives 16 * 31 / 32 = 15, brightness 20 lifts that to
  // 35, cut to 31, while the empty channels become 20. With brightness -99 every channel ends at
  // 0, and the black result is lifted to 1.
  struct Case {
    uint16_t source;
    int brightness;
    uint16_t tint, want;
  } cases[] = {
      {Pack(0, 15, 0), 0, Pack(31, 0, 0), Pack(15, 0, 0)},
      {Pack(0, 15, 0), 0, 0, 1},                                // black lifted to 1
      {Pack(0, 31, 0), 0, Pack(31, 31, 31), Pack(31, 31, 31)},  // k = 32
      {Pack(0, 0, 0), 3, Pack(31, 16, 0), Pack(3, 3, 3)},       // k = 1: 31/32 = 0
      {Pack(0, 15, 0), 20, Pack(31, 0, 0), Pack(31, 20, 20)},   // limited to 31
      {Pack(0, 15, 0), -10, Pack(31, 31, 0), Pack(5, 5, 0)},    // floor 0 on every channel
      {Pack(0, 15, 0), -99, Pack(31, 31, 31), 1},
      {Pack(1, 15, 0), 0, Pack(31, 0, 0), Pack(1, 15, 0)},  // not pure green: copied
      {Pack(0, 15, 1), 0, Pack(31, 0, 0), Pack(0, 15, 1)},
  };
  for (int vector : {2, 1, 0}) {
    for (const auto& c : cases) {
      // Nine pixels make one group of eight and one left over, so both the eight-pixel loop and
      // its remainder must give the same colour.
      TA2Image dst = Loops(Make(9, 1, Pack(9, 9, 9)), vector);
      TA2Image src = Make(9, 1, c.source);
      src.TransparentColor = 0xFFFF;  // so that a source 0 is dyed too
      dst.DrawDyed(&src, 0, 0, c.brightness, c.tint);
      for (uint16_t p : PixelsOf(dst))
        ASSERT_EQ(p, c.want) << "source " << c.source << " brightness " << c.brightness << " tint "
                             << c.tint << " vector " << vector;
    }
  }
}

// The percentage says how far a brighter source channel falls back to the destination; a channel
// where the source is not brighter keeps the destination value. Values outside 0..100 act like the
// nearer limit, so 250 equals 100 and -7 equals 0.
TEST(DrawLighten, HundredKeepsDestinationZeroTakesBrighterChannels) {
  const uint16_t d = Pack(10, 20, 5);
  const uint16_t s = Pack(25, 3, 6);
  struct Case {
    int percent;
    uint16_t want;
  } cases[] = {
      {100, d},
      {250, d},
      {0, Pack(25, 20, 6)},
      {-7, Pack(25, 20, 6)},
      // K = 32768: red 25 + floor(-15 / 2) = 17, blue 6 + floor(-1 / 2) = 5.
      {50, Pack(17, 20, 5)},
  };
  for (int vector : {2, 1, 0}) {
    for (const auto& c : cases) {
      TA2Image dst = Loops(Make(11, 1, d), vector);
      TA2Image src = Make(11, 1, s);
      // Two pixels must stay as they were at every percentage, the marker in the first group of
      // eight and the transparent colour behind it.
      src.Bits()[3] = kShadowMarker;
      src.Bits()[10] = 5;
      src.TransparentColor = 5;
      dst.DrawLighten(&src, 0, 0, c.percent);
      for (int i = 0; i < 11; ++i)
        ASSERT_EQ(dst.Pixel(i, 0), i == 3 || i == 10 ? d : c.want)
            << "percent " << c.percent << " pixel " << i << " vector " << vector;
    }
  }
}

TEST(DrawShimmer, ReadsFurtherOnIntoNextRowsAndZeroPastTheEnd) {
  TA2Image dst = Make(4, 2);
  // Values of 100, 200 up to 800 show which pixel was read. With offset 3, pixel 0 reads 400 and
  // pixel 2 reads 600 from the next row, since the offset counts along the block and ignores row
  // ends.
  for (int i = 0; i < 8; ++i) dst.Bits()[i] = static_cast<uint16_t>(100 * (i + 1));
  TA2Image src = Make(4, 2, 1);
  src.Bits()[1] = kShadowMarker;  // skipped
  dst.DrawShimmer(&src, 0, 0, 0xFFFF, 3);
  // Pixel i becomes old[i + 3] - 1 (16-bit wrap of + 0xFFFF); from i = 5 on it reads past the
  // block: 0 + 0xFFFF.
  const std::vector<uint16_t> want = {399, 200, 599, 699, 799, 0xFFFF, 0xFFFF, 0xFFFF};
  EXPECT_EQ(PixelsOf(dst), want);

  // Adding INT_MAX to any index above 0 no longer fits an int, so the position read needs a wider
  // type. Both extreme offsets fall outside the block and read 0, which leaves the addend 2
  // whatever the pixel held before.
  TA2Image far = Make(4, 2, 5);
  far.DrawShimmer(&src, 0, 0, 2, INT_MAX);
  EXPECT_EQ(far.Pixel(0, 0), 2);
  far.DrawShimmer(&src, 0, 0, 2, INT_MIN);
  EXPECT_EQ(far.Pixel(0, 0), 2);
}

TEST(DrawBlendTable, ChannelsThroughTableWhereSourceSetOrDestinationIs31) {
  const ColourTables& t = Tables();
  // The table is indexed by destination channel first, source channel second: pixel 0 becomes
  // t0[16][16] = 24, t0[31][31] = 31 and t0[0][5] = 5. Pixel 2 is the exception to the rule that a
  // source 0 is skipped.
  TA2Image dst = Make(3, 1);
  dst.Bits()[0] = Pack(16, 31, 0);
  dst.Bits()[1] = Pack(16, 31, 0);
  dst.Bits()[2] = kShadowMarker;
  TXDib effect;
  effect.Assign(3, 1, {Pack(16, 31, 5), 0, 0});
  dst.DrawBlendTable(&effect, 0, 0, t.t0);
  EXPECT_EQ(dst.Pixel(0, 0), Pack(24, 31, 5));
  EXPECT_EQ(dst.Pixel(1, 0), Pack(16, 31, 0));  // source 0: untouched
  // With the built-in tables a destination 31 under a source 0 comes out as 31 again; a table
  // of our own shows that it is blended.
  EXPECT_EQ(dst.Pixel(2, 0), kShadowMarker);
  uint8_t own[32][32];
  for (int i = 0; i < 32; ++i)
    for (int j = 0; j < 32; ++j) own[i][j] = static_cast<uint8_t>((i + 2 * j + 1) % 32);
  // This draw works on the result of the first one, so pixel 0 starts with red 24 and blue 5, not
  // with the 16 and 0 set at the top.
  dst.DrawBlendTable(&effect, 0, 0, own);
  EXPECT_EQ(dst.Pixel(0, 0), Pack(25, 30, 16));  // (24+32+1, 31+62+1, 5+10+1) mod 32
  EXPECT_EQ(dst.Pixel(1, 0), Pack(16, 31, 0));
  EXPECT_EQ(dst.Pixel(2, 0), Pack(1, 1, 0));
}

TEST(DrawEffectImage, CopiesOrDarkensUnderSetPixels) {
  TXDib effect;
  effect.Assign(9, 1, {Pack(1, 2, 3), 0, 0, 0, 0, 0, 0, 0, 9});
  for (int vector : {2, 1, 0}) {
    TA2Image dst = Loops(Make(9, 1, Pack(31, 31, 31)), vector);
    dst.DrawEffectImage(&effect, 0, 0, false);
    EXPECT_EQ(dst.Pixel(0, 0), Pack(1, 2, 3));
    EXPECT_EQ(dst.Pixel(1, 0), Pack(31, 31, 31));
    EXPECT_EQ(dst.Pixel(8, 0), 9);
    // The first draw has changed pixels 0 and 8, so the row is made white again. With the flag
    // true the effect's own colours play no part: any non-zero pixel darkens the destination under
    // it through the shadow table.
    dst.Clear(Pack(31, 31, 31));
    dst.DrawEffectImage(&effect, 0, 0, true);
    EXPECT_EQ(dst.Pixel(0, 0), Pack(23, 23, 23));
    EXPECT_EQ(dst.Pixel(1, 0), Pack(31, 31, 31));
    EXPECT_EQ(dst.Pixel(8, 0), Pack(23, 23, 23));
  }
  // An empty effect, a null effect and a null table must each leave the picture as it was.
  TA2Image dst = Make(4, 4, 3);
  TXDib empty;
  dst.DrawEffectImage(&empty, 0, 0, false);
  dst.DrawBlendTable(&empty, 0, 0, Tables().t0);
  dst.DrawEffectImage(nullptr, 0, 0, true);
  dst.DrawBlendTable(&effect, 0, 0, nullptr);
  for (uint16_t p : PixelsOf(dst)) EXPECT_EQ(p, 3);
}

TEST(DrawMesh, LevelsCopyADottedPattern) {
  TA2Image src = Make(4, 4);
  for (int i = 0; i < 16; ++i) src.Bits()[i] = static_cast<uint16_t>(i + 1);
  TA2Image dst = Make(6, 6, 0xAAAA);
  dst.DrawMesh(&src, 0, 0, false, 1);
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 6; ++x) {
      // At level 1 only even rows take part, and each gets (3 - 0) / 2 = 1 pixel. Row 0 starts one
      // pixel in and row 2 at the left edge; row 4 lies below the four source rows.
      const bool copied = (x == 1 && y == 0) || (x == 0 && y == 2);
      EXPECT_EQ(dst.Pixel(x, y), copied ? src.Pixel(x, y) : 0xAAAA) << x << "," << y;
    }

  // Level 2 over a 16-wide source: rows 0 and 8 start at L + 1 + 2, row 4 at L + 1; (R - L) / 4
  // = 3 pixels each, the 0 pixels included. Level 3: rows 0 and 8, (R - L) / 8 = 1 pixel each,
  // at L + 4 on row 0 (0 mod 16) and at L on row 8.
  struct Case {
    int level;
    std::vector<std::pair<int, int>> copied;
  } cases[] = {
      {2, {{3, 0}, {7, 0}, {11, 0}, {1, 4}, {5, 4}, {9, 4}, {3, 8}, {7, 8}, {11, 8}}},
      {3, {{4, 0}, {0, 8}}},
      {4, {}},
      {-1, {}},
  };
  TA2Image wide = Make(16, 10);  // every pixel 0: copied as it is
  for (const auto& c : cases) {
    TA2Image canvas = Make(16, 10, 0xAAAA);
    // The flag is true and the source all 0, yet the listed pixels must turn to 0: the flag leaves
    // out zeros only at level 0.
    canvas.DrawMesh(&wide, 0, 0, true, c.level);
    int changed = 0;
    for (int y = 0; y < 10; ++y)
      for (int x = 0; x < 16; ++x) changed += canvas.Pixel(x, y) == 0;
    // The count is checked as well as the positions, so that an extra pixel outside the list fails
    // too. The canvas holds no 0 of its own, which makes each 0 a copied pixel.
    EXPECT_EQ(changed, static_cast<int>(c.copied.size())) << "level " << c.level;
    for (auto [x, y] : c.copied)
      EXPECT_EQ(canvas.Pixel(x, y), 0) << c.level << ": " << x << "," << y;
  }
  TA2Image canvas = Make(6, 6, 0xAAAA);
  canvas.DrawMesh(&src, 1, 1, true, 0);  // level 0 is Draw
  EXPECT_EQ(canvas.Pixel(1, 1), 1);
  EXPECT_EQ(canvas.Pixel(4, 4), 16);
}

// A source whose pixels name their own position lands on a blank destination; the touched
// pixels must be exactly the expected rectangle, each showing the source pixel under it.
TEST(Clipping, EveryEdgeAndOutside) {
  struct Case {
    int x, y;
    int x0, y0, x1, y1;  // expected touched rectangle, [x0, x1) x [y0, y1)
  } cases[] = {
      {2, 1, 2, 1, 7, 5},
      {-2, 1, 0, 1, 3, 5},
      {6, 1, 6, 1, 10, 5},
      {2, -3, 2, 0, 7, 1},
      {2, 4, 2, 4, 7, 6},
      {-4, -3, 0, 0, 1, 1},
      {9, 5, 9, 5, 10, 6},
      {-5, 0, 0, 0, 0, 0},
      {10, 0, 0, 0, 0, 0},
      {0, -4, 0, 0, 0, 0},
      {0, 6, 0, 0, 0, 0},
      {INT_MAX, INT_MAX, 0, 0, 0, 0},
      {INT_MIN, INT_MIN, 0, 0, 0, 0},
      {INT_MIN, 0, 0, 0, 0, 0},
      {-1, INT_MAX, 0, 0, 0, 0},
  };
  // Source values start at 0x100, so none is 0. The transparent draw then skips nothing, and a 0
  // in the destination means that the pixel was not touched.
  TA2Image src = Make(5, 4);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 5; ++x) src.Bits()[y * 5 + x] = static_cast<uint16_t>(0x100 + y * 16 + x);
  for (const auto& c : cases) {
    TA2Image dst = Make(10, 6);
    dst.Draw(&src, c.x, c.y, true);
    for (int y = 0; y < 6; ++y)
      for (int x = 0; x < 10; ++x) {
        // At (-4, -3) only the source's last pixel, column 4 of row 3, is left, and destination
        // (0, 0) must show 0x100 + 3 * 16 + 4. The differences below are taken only when inside is
        // true; for the INT_MIN positions, whose rectangles are empty, they would overflow.
        const bool inside = x >= c.x0 && x < c.x1 && y >= c.y0 && y < c.y1;
        const uint16_t want =
            inside ? static_cast<uint16_t>(0x100 + (y - c.y) * 16 + (x - c.x)) : 0;
        ASSERT_EQ(dst.Pixel(x, y), want)
            << "at " << c.x << "," << c.y << " pixel " << x << "," << y;
      }
  }
}

// ---- Every mode against a per-pixel reference.

int FloorDiv(int64_t num, int64_t den) {  // den > 0
  // C++ division cuts towards zero, while this rounds down: -15 over 2 gives -((15 + 1) / 2) = -8,
  // not -7. Lighten relies on it, because its differences are negative.
  return static_cast<int>(num >= 0 ? num / den : -((-num + den - 1) / den));
}

// One set of settings serves all modes, and each mode reads just the fields it needs. That lets
// every mode share one signature and run from the same loop.
struct Params {
  uint16_t colour, shadow_value, addend;
  int brightness, percent, offset, level;
  bool flag;
  int table;  // 0..3: shadow, darken4, darken5, a made-up table (looked up)
  int blend;  // 0..4: t0..t3, a made-up table
};

std::vector<uint16_t> MadeUpTable() {
  std::vector<uint16_t> t(65536);
  // The product wraps in 32 bits and its upper half becomes the entry, so entry 1 is 40503. Such
  // entries may have bit 15 set.
  for (int i = 0; i < 65536; ++i) t[i] = static_cast<uint16_t>(i * 2654435761u >> 16);
  return t;
}

const uint16_t* ShadeTable(int which) {
  // Built on the first call and then left unchanged, so the pointer returned stays valid for the
  // whole run. The index must be 0..3; it is not checked.
  static const std::vector<uint16_t> made_up = MadeUpTable();
  const ColourTables& t = Tables();
  const uint16_t* tables[] = {t.shadow, t.darken4, t.darken5, made_up.data()};
  return tables[which];
}

struct MadeUpBlend {
  uint8_t t[32][32];
  MadeUpBlend() {
    // The remainder keeps entries within five bits. Entry [0][0] is 1 and [31][0] is 26, so a
    // destination 31 under a source 0 visibly changes, to Pack(1, 1, 26).
    for (int i = 0; i < 32; ++i)
      for (int j = 0; j < 32; ++j) t[i][j] = static_cast<uint8_t>((i * 7 + j * 3 + 1) % 32);
  }
};

const uint8_t (*BlendOf(int which))[32] {
  static const MadeUpBlend made_up;
  const ColourTables& t = Tables();
  // Each element points to rows of 32 bytes, so the result is used as table[destination][source].
  // The index must be 0..4.
  const uint8_t(*tables[])[32] = {t.t0, t.t1, t.t2, t.t3, made_up.t};
  return tables[which];
}

// The rule of each mode for one destination pixel d under source pixel s.
uint16_t Dye(uint16_t s, uint16_t d, uint16_t tc, const Params& p) {
  if (s == tc) return d;
  if (Red(s) != 0 || Blue(s) != 0) return s;
  // The added 1 lets green 31 reach k = 32, the full tint, while green 0 still gives k = 1. The
  // products are never negative, so only the brightness can bring a channel below 0.
  const int k = Green(s) + 1;
  auto channel = [&](int t) { return std::min(std::max(k * t / 32 + p.brightness, 0), 31); };
  const uint16_t out =
      Pack(channel(Red(p.colour)), channel(Green(p.colour)), channel(Blue(p.colour)));
  return out == 0 ? 1 : out;
}

uint16_t Lighten(uint16_t s, uint16_t d, uint16_t tc, const Params& p) {
  if (s == tc || s == 31) return d;
  // The percentage becomes a fraction of 65536, cut to a whole number: 1 percent is 655. Limiting
  // it first keeps k within 0..65536, so a result never passes the destination value.
  const int64_t k = std::min(std::max(p.percent, 0), 100) * 65536 / 100;
  int ch[3];
  for (int c = 0; c < 3; ++c) {
    const int shift = 10 - 5 * c;
    const int sv = (s >> shift) & 31, dv = (d >> shift) & 31;
    // Starts at the source and moves back towards the destination. At 25 percent k is 16384, and
    // source 25 over destination 10 gives 25 + floor(-3.75) = 21.
    ch[c] = sv > dv ? sv + FloorDiv((dv - sv) * k, 65536) : dv;
  }
  // Bit 15 is taken from the destination; the source's bit 15 is dropped.
  return static_cast<uint16_t>((d & 0x8000) | Pack(ch[0], ch[1], ch[2]));
}

using Apply = std::function<void(TA2Image& dst, const TA2Image& src, const TXDib& dib, int x, int y,
                                 const Params& p)>;
// Reference: visits every source pixel in order and applies the rule where it lands inside.
using Rule = std::function<uint16_t(uint16_t s, uint16_t d, const TA2Image& src, const Params& p)>;

void Reference(TA2Image& dst, const TA2Image& src, int x, int y, const Params& p,
               const Rule& rule) {
  for (int sy = 0; sy < src.Height(); ++sy)
    for (int sx = 0; sx < src.Width(); ++sx) {
      // Positions are summed in 64 bits so that a far-off x or y cannot overflow before the bounds
      // test.
      const int64_t dx = int64_t{x} + sx, dy = int64_t{y} + sy;
      if (dx < 0 || dy < 0 || dx >= dst.Width() || dy >= dst.Height()) continue;
      uint16_t& d = dst.Bits()[dy * dst.Width() + dx];
      d = rule(src.Bits()[sy * src.Width() + sx], d, src, p);
    }
}

// Has a loop of its own because the result depends on other destination pixels and on the order of
// the visit. It works in place from the top left: a positive offset reads pixels not yet drawn,
// while a negative one reads pixels that may already hold a new value, so with -1 the addends pile
// up along a row.
void ReferenceShimmer(TA2Image& dst, const TA2Image& src, int x, int y, const Params& p) {
  const int64_t total = int64_t{dst.Width()} * dst.Height();
  for (int sy = 0; sy < src.Height(); ++sy)
    for (int sx = 0; sx < src.Width(); ++sx) {
      const int64_t dx = int64_t{x} + sx, dy = int64_t{y} + sy;
      if (dx < 0 || dy < 0 || dx >= dst.Width() || dy >= dst.Height()) continue;
      const uint16_t s = src.Bits()[sy * src.Width() + sx];
      if (s == src.TransparentColor || s == 31) continue;
      // The offset is added to the index in the whole block, so it can cross row ends. The sum is
      // 64 bits wide because offsets of INT_MAX and INT_MIN are used.
      const int64_t at = dy * dst.Width() + dx, from = at + p.offset;
      const uint16_t further = from >= 0 && from < total ? dst.Bits()[from] : 0;
      dst.Bits()[at] = static_cast<uint16_t>(further + p.addend);
    }
}

void ReferenceMesh(TA2Image& dst, const TA2Image& src, int x, int y, const Params& p) {
  if (p.level == 0) {
    Reference(dst, src, x, y, p, [&](uint16_t s, uint16_t d, const TA2Image&, const Params&) {
      return p.flag && s == 0 ? d : s;
    });
    return;
  }
  // The spacing of the dots, in rows and in columns. Any level other than 1, 2 or 3 gets 0 here
  // and returns before the remainder below would divide by it.
  const int e = p.level == 1 ? 2 : p.level == 2 ? 4 : p.level == 3 ? 8 : 0;
  // These are the clipped edges, with the right and bottom ones included. If nothing is visible,
  // the right edge falls left of the left one, or the bottom above the top.
  const int64_t left = std::max<int64_t>(x, 0),
                right = std::min<int64_t>(int64_t{x} + src.Width(), dst.Width()) - 1;
  const int64_t top = std::max<int64_t>(y, 0),
                bottom = std::min<int64_t>(int64_t{y} + src.Height(), dst.Height()) - 1;
  if (e == 0 || left > right || top > bottom) return;
  for (int64_t r = top; r <= bottom; ++r) {
    // Rows are chosen by their number in the destination, not in the source, so moving the picture
    // down by one row selects other source rows.
    if (r % e != 0) continue;
    // Columns count from the clipped left edge, and every second chosen row is shifted by half the
    // spacing.
    int64_t c = left + (e == 4 ? 1 : 0) + (r % (2 * e) == 0 ? e / 2 : 0);
    // The division rounds down, so dots near the right edge can be missing: a picture four wide
    // has right - left = 3 and gets none at a spacing of 4. It also keeps c within the right edge
    // despite the shift.
    for (int64_t n = 0; n < (right - left) / e; ++n, c += e)
      dst.Bits()[r * dst.Width() + c] = src.Bits()[(r - y) * src.Width() + (c - x)];
  }
}

// Pairs the call under test with the reference that gives the expected picture; both take the same
// arguments.
struct Mode {
  const char* name;
  Apply apply;
  std::function<void(TA2Image&, const TA2Image&, const TXDib&, int, int, const Params&)> reference;
};

std::vector<Mode> Modes() {
  auto by_rule = [](Rule rule) {
    // The rule is captured by value because the returned function outlives this call. Modes whose
    // result depends on neighbours or on the row and column cannot use it and bring their own
    // reference.
    return [rule](TA2Image& dst, const TA2Image& src, const TXDib&, int x, int y, const Params& p) {
      Reference(dst, src, x, y, p, rule);
    };
  };
  return {
      {"Draw",
       [](TA2Image& d, const TA2Image& s, const TXDib&, int x, int y, const Params& p) {
         d.Draw(&s, x, y, p.flag);
       },
       [](TA2Image& dst, const TA2Image& src, const TXDib&, int x, int y, const Params& p) {
         // Draw skips the value 0 and pays no attention to the source's TransparentColor; the same
         // holds for DrawMask below.
         Reference(dst, src, x, y, p, [](uint16_t s, uint16_t d, const TA2Image&, const Params& q) {
           return q.flag && s == 0 ? d : s;
         });
       }},
      {"DrawWithShadow",
       [](TA2Image& d, const TA2Image& s, const TXDib&, int x, int y, const Params& p) {
         d.DrawWithShadow(&s, x, y, ShadeTable(p.table), p.shadow_value);
       },
       by_rule([](uint16_t s, uint16_t d, const TA2Image& src, const Params& p) -> uint16_t {
         // The transparent colour is tested before the shadow value. The random trials can make
         // the two equal, and then the destination must stay as it is.
         if (s == src.TransparentColor) return d;
         return s == p.shadow_value ? ShadeTable(p.table)[d] : s;
       })},
      {"DrawDyed",
       [](TA2Image& d, const TA2Image& s, const TXDib&, int x, int y, const Params& p) {
         d.DrawDyed(&s, x, y, p.brightness, p.colour);
       },
       by_rule([](uint16_t s, uint16_t d, const TA2Image& src, const Params& p) {
         return Dye(s, d, src.TransparentColor, p);
       })},
      {"DrawLighten",
       [](TA2Image& d, const TA2Image& s, const TXDib&, int x, int y, const Params& p) {
         d.DrawLighten(&s, x, y, p.percent);
       },
       by_rule([](uint16_t s, uint16_t d, const TA2Image& src, const Params& p) {
         return Lighten(s, d, src.TransparentColor, p);
       })},
      {"DrawShimmer",
       [](TA2Image& d, const TA2Image& s, const TXDib&, int x, int y, const Params& p) {
         d.DrawShimmer(&s, x, y, p.addend, p.offset);
       },
       [](TA2Image& dst, const TA2Image& src, const TXDib&, int x, int y, const Params& p) {
         ReferenceShimmer(dst, src, x, y, p);
       }},
      {"DrawMask",
       [](TA2Image& d, const TA2Image& s, const TXDib&, int x, int y, const Params& p) {
         d.DrawMask(&s, x, y, p.colour);
       },
       by_rule([](uint16_t s, uint16_t d, const TA2Image&, const Params& p) {
         return s != 0 ? p.colour : d;
       })},
      {"DrawMesh",
       [](TA2Image& d, const TA2Image& s, const TXDib&, int x, int y, const Params& p) {
         d.DrawMesh(&s, x, y, p.flag, p.level);
       },
       [](TA2Image& dst, const TA2Image& src, const TXDib&, int x, int y, const Params& p) {
         ReferenceMesh(dst, src, x, y, p);
       }},
      // The effect picture holds the same pixels as src (src has no transparent colour set
      // when these run, see below).
      {"DrawBlendTable",
       [](TA2Image& d, const TA2Image&, const TXDib& e, int x, int y, const Params& p) {
         d.DrawBlendTable(&e, x, y, BlendOf(p.blend));
       },
       by_rule([](uint16_t s, uint16_t d, const TA2Image&, const Params& p) -> uint16_t {
         // The exception compares the whole 16-bit value with 31, that is blue 31 with red, green
         // and bit 15 all clear. A blue of 31 beside any other set bit is skipped under a source
         // 0.
         if (s == 0 && d != 31) return d;
         const auto* t = BlendOf(p.blend);
         return Pack(t[Red(d)][Red(s)], t[Green(d)][Green(s)], t[Blue(d)][Blue(s)]);
       })},
      {"DrawEffectImage",
       [](TA2Image& d, const TA2Image&, const TXDib& e, int x, int y, const Params& p) {
         d.DrawEffectImage(&e, x, y, p.flag);
       },
       by_rule([](uint16_t s, uint16_t d, const TA2Image&, const Params& p) -> uint16_t {
         if (s == 0) return d;
         return p.flag ? Tables().shadow[d] : s;
       })},
  };
}

// Pixels that exercise every branch: 0, the shadow marker, pure greens, the transparent colour
// and anything at all (bit 15 included).
uint16_t RandomPixel(std::mt19937& rng, uint16_t transparent) {
  // Evenly spread 16-bit values would hit 0 or 31 about once in 65536 pixels, so the special
  // values get one chance in eight each. The default case takes the remaining three.
  switch (rng() % 8) {
    case 0:
      return 0;
    case 1:
      return 31;
    case 2:
      return static_cast<uint16_t>((rng() % 32) << 5);
    case 3:
      return transparent;
    case 4:
      return static_cast<uint16_t>(rng());
    default:
      return static_cast<uint16_t>(rng() & 0x7FFF);
  }
}

TA2Image RandomImage(std::mt19937& rng, int width, int height, uint16_t transparent) {
  TA2Image image = Make(width, height);
  for (int i = 0; i < width * height; ++i) image.Bits()[i] = RandomPixel(rng, transparent);
  return image;
}

TEST(DrawModes, VectorAndPlainLoopsEqualThePerPixelRule) {
  // The fixed seed gives the same pictures on every run, so the trial number in a failure message
  // is enough to find the case again. An extra call to rng changes everything drawn after it.
  std::mt19937 rng(20240611);
  const std::vector<Mode> modes = Modes();
  for (int trial = 0; trial < 1500; ++trial) {
    // Each size may come out as 0, so empty sources and destinations are part of the trials.
    const int dw = static_cast<int>(rng() % 71), dh = static_cast<int>(rng() % 23);
    const int sw = static_cast<int>(rng() % 75), sh = static_cast<int>(rng() % 27);
    const bool effect_mode = trial % 4 == 0;  // the TXDib modes need no transparent colour
    // Reads as (effect_mode || rng() % 2) ? 0 : RandomPixel(...). The effect trials therefore
    // always get 0, which their rules treat as the unset colour.
    const uint16_t tc = effect_mode || rng() % 2 ? 0 : RandomPixel(rng, 0);
    TA2Image src = RandomImage(rng, sw, sh, tc);
    src.TransparentColor = tc;
    const TA2Image dst0 = RandomImage(rng, dw, dh, 0);
    TXDib dib;
    dib.Assign(sw, sh, PixelsOf(src));
    // Runs from -sw - 4 to dw + 3, so the source can lie wholly outside on either side, touch an
    // edge or overlap in part. The line for y does the same.
    const int x = static_cast<int>(rng() % (dw + sw + 8)) - sw - 4;
    const int y = static_cast<int>(rng() % (dh + sh + 8)) - sh - 4;
    Params p;
    p.colour = RandomPixel(rng, 0);
    p.shadow_value = rng() % 3 ? 31 : RandomPixel(rng, tc);
    p.addend = static_cast<uint16_t>(rng());
    p.brightness = static_cast<int>(rng() % 81) - 40;
    p.percent = static_cast<int>(rng() % 121) - 10;
    // Three times in four the offset is -20..179, which covers reading backwards and past the end;
    // otherwise it is one of the two extreme values.
    p.offset = rng() % 4 ? static_cast<int>(rng() % 200) - 20 : (rng() % 2 ? INT_MAX : INT_MIN);
    // Gives -1..4, one step beyond the valid levels on each side.
    p.level = static_cast<int>(rng() % 6) - 1;
    p.flag = rng() % 2;
    p.table = static_cast<int>(rng() % 4);
    p.blend = static_cast<int>(rng() % 5);
    for (const Mode& mode : modes) {
      const bool is_effect = std::string(mode.name).starts_with("DrawBlend") ||
                             std::string(mode.name).starts_with("DrawEffect");
      // Each trial runs either the two effect modes or all the others: 375 trials for the former,
      // 1125 for the latter.
      if (is_effect != effect_mode) continue;
      TA2Image want = dst0;
      mode.reference(want, src, dib, x, y, p);
      for (int vector : {2, 1, 0}) {
        TA2Image got = Loops(dst0, vector);
        mode.apply(got, src, dib, x, y, p);
        ASSERT_EQ(PixelsOf(got), PixelsOf(want))
            << mode.name << " trial " << trial << " vector " << vector << " dst " << dw << "x" << dh
            << " src " << sw << "x" << sh << " at " << x << "," << y;
      }
    }
  }
}

// The vector lanes over every input that matters: every green with tints that put each channel
// value in each channel, over a brightness range past both limits.
TEST(DrawModes, DyedEveryGreenTintChannelAndBrightness) {
  TA2Image src = Make(35, 1);
  for (int g = 0; g < 32; ++g) src.Bits()[g] = Pack(0, g, 0);
  // The last three pixels are a colour that is not pure green, then a green of 7 with bit 15 set,
  // first without and then with some blue.
  src.Bits()[32] = Pack(3, 3, 0);
  src.Bits()[33] = 0x8000 | Pack(0, 7, 0);
  src.Bits()[34] = 0x8000 | Pack(0, 7, 1);
  const TA2Image dst0 = Make(35, 1, Pack(5, 5, 5));
  Params p{};
  for (int v = 0; v < 32; ++v) {
    // Since 7 is odd, v * 7 % 32 takes each value once as v runs over 0..31, so all three channels
    // see every tint value.
    p.colour = Pack(v, 31 - v, v * 7 % 32);
    // Without brightness a channel is at most 31, so at -33 every channel is held at 0 and at 33
    // every channel is held at 31.
    for (p.brightness = -33; p.brightness <= 33; ++p.brightness) {
      TA2Image want = dst0;
      Reference(want, src, 0, 0, p, [](uint16_t s, uint16_t d, const TA2Image&, const Params& q) {
        return Dye(s, d, 0xFFFF, q);
      });
      for (int vector : {2, 1, 0}) {
        TA2Image got = Loops(dst0, vector);
        src.TransparentColor = 0xFFFF;
        got.DrawDyed(&src, 0, 0, p.brightness, p.colour);
        ASSERT_EQ(PixelsOf(got), PixelsOf(want))
            << "tint " << p.colour << " brightness " << p.brightness << " vector " << vector;
      }
    }
  }
}

// Every pair of source and destination channel values, in every channel, at every percent.
TEST(DrawModes, LightenEveryChannelPairAndPercent) {
  TA2Image src = Make(1024, 1), dst0 = Make(1024, 1);
  for (int i = 0; i < 1024; ++i) {
    // The index splits into two five-bit numbers, giving all 1024 pairs. Red holds the pair, green
    // holds it swapped and blue holds it shifted. The one source with red and green both 0 has
    // blue 9, so the skipped marker value never occurs.
    const int s = i >> 5, d = i & 31;
    src.Bits()[i] = Pack(s, d, (s + 9) % 32);
    dst0.Bits()[i] = static_cast<uint16_t>((i % 3 == 0 ? 0x8000 : 0) | Pack(d, s, (d + 5) % 32));
  }
  src.TransparentColor = 0xFFFF;
  Params p{};
  for (p.percent = -1; p.percent <= 101; ++p.percent) {
    TA2Image want = dst0;
    Reference(want, src, 0, 0, p, [](uint16_t s, uint16_t d, const TA2Image&, const Params& q) {
      return Lighten(s, d, 0xFFFF, q);
    });
    for (int vector : {2, 1, 0}) {
      TA2Image got = Loops(dst0, vector);
      got.DrawLighten(&src, 0, 0, p.percent);
      ASSERT_EQ(PixelsOf(got), PixelsOf(want)) << "percent " << p.percent << " vector " << vector;
    }
  }
}

// Every pair of destination and source channel values, in every channel, through each table
// (the built-in ones are computed in the vector lanes).
TEST(DrawModes, BlendEveryChannelPairEachTable) {
  std::vector<uint16_t> s(1024);
  TA2Image dst0 = Make(1024, 1);
  for (int n = 0; n < 1024; ++n) {
    const int i = n >> 5, j = n & 31;
    // No source is 0, because red and green add up to 31. Every pixel is therefore blended, and
    // the skipping rule does not hide any pair.
    s[n] = Pack(j, 31 - j, (j + 11) % 32);
    dst0.Bits()[n] = Pack(i, (i + 3) % 32, 31 - i);
  }
  TXDib effect;
  // The same pixels are stored twice: the draw call takes them from the TXDib, the reference from
  // a TA2Image.
  effect.Assign(1024, 1, s);
  TA2Image src = Make(1024, 1);
  std::copy(s.begin(), s.end(), src.Bits());
  Params p{};
  for (p.blend = 0; p.blend < 5; ++p.blend) {
    TA2Image want = dst0;
    Reference(want, src, 0, 0, p, [](uint16_t sv, uint16_t d, const TA2Image&, const Params& q) {
      const auto* t = BlendOf(q.blend);
      return sv == 0 && d != 31
                 ? d
                 : Pack(t[Red(d)][Red(sv)], t[Green(d)][Green(sv)], t[Blue(d)][Blue(sv)]);
    });
    for (int vector : {2, 1, 0}) {
      TA2Image got = Loops(dst0, vector);
      got.DrawBlendTable(&effect, 0, 0, BlendOf(p.blend));
      ASSERT_EQ(PixelsOf(got), PixelsOf(want)) << "table " << p.blend << " vector " << vector;
    }
  }
}

TEST(DrawModes, EmptyPicturesAndMissingSourcesDrawNothing) {
  const TA2Image empty;
  TA2Image src = Make(6, 5, 9);
  TXDib dib;
  dib.Assign(6, 5, PixelsOf(src));
  const std::vector<Mode> modes = Modes();
  // The fields follow the order of Params: level 1 and percent 50 are values with which a filled
  // source would leave a mark.
  const Params p{9, 31, 1, 0, 50, 3, 1, true, 0, 0};
  // The extreme positions must not upset the clipping arithmetic when a width or height is 0.
  for (int pos : {INT_MIN, -1, 0, 1, INT_MAX}) {
    for (const Mode& mode : modes) {
      TA2Image dst = Make(7, 7, 4);
      mode.apply(dst, empty, TXDib{}, pos, pos, p);
      for (uint16_t px : PixelsOf(dst)) ASSERT_EQ(px, 4) << mode.name << " at " << pos;
      // The other way round: a filled source on a destination without pixels, which must keep its
      // width of 0.
      TA2Image none;
      mode.apply(none, src, dib, pos, pos, p);
      EXPECT_EQ(none.Width(), 0);
    }
  }
  TA2Image dst = Make(7, 7, 4);
  dst.Draw(nullptr, 0, 0, false);
  dst.DrawWithShadow(nullptr, 0, 0, Tables().shadow, 31);
  dst.DrawDyed(nullptr, 0, 0, 0, 0);
  dst.DrawLighten(nullptr, 0, 0, 0);
  dst.DrawShimmer(nullptr, 0, 0, 1, 0);
  dst.DrawMask(nullptr, 0, 0, 1);
  dst.DrawMesh(nullptr, 0, 0, false, 1);
  for (uint16_t px : PixelsOf(dst)) ASSERT_EQ(px, 4);
}

}  // namespace
}  // namespace graphics
