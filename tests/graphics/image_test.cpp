/*
 * Checks 16-bit pictures with five bits per colour channel, first the operations on a single
 * picture, then the loaders that fill pictures from bytes. Input is built in memory: the writers
 * in formats produce a library or bitmap, a test may damage some of its bytes, and the loader's
 * result is compared with pixels worked out by hand. Sizes and pivots are checked together with
 * the pixels, because trimming and scaling have to change them in step.
 */
#include "graphics/image.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "graphics/image_lib.h"
#include "graphics/xdib.h"
#include "image_writers.h"
#include "shell/bytes.h"

namespace graphics {
namespace {

// Sample i holds base + i, row by row, so a pixel's value tells where it came from and a wrong row
// step shows up at once.
formats::LibraryPicture Picture(int w, int h, int px, int py, uint16_t base) {
  formats::LibraryPicture p{w, h, px, py, {}};
  for (int i = 0; i < w * h; ++i) p.samples.push_back(static_cast<uint16_t>(base + i));
  return p;
}

// Dividing by 8 takes a channel from 8 to 5 bits, which would turn 1 to 7 into 0. Palette colours
// lift such a channel to 1, while a true 0 stays 0: (4, 200, 0) gives (1, 25, 0). Without the
// lift, a dark grey such as (4, 4, 4) would become pixel 0, the transparent colour of a default
// picture.
TEST(PaletteTest, LiftsDarkChannelsSoTheyNeverTurnTransparent) {
  struct Case {
    uint8_t r, g, b;
    uint16_t want;
  };
  const Case cases[] = {
      {4, 200, 0, Pack(1, 25, 0)},
      {0, 0, 0, 0},
      {0, 0, 255, 31},
      {7, 8, 9, Pack(1, 1, 1)},
      {255, 255, 255, 0x7FFF},
      {1, 0, 0, Pack(1, 0, 0)},
  };
  // The unary plus turns uint8_t into int, so a failure prints numbers instead of characters.
  for (const auto& c : cases)
    EXPECT_EQ(PaletteToPixel(c.r, c.g, c.b), c.want) << +c.r << "," << +c.g << "," << +c.b;
  EXPECT_EQ(RgbToPixel(4, 200, 0), Pack(0, 25, 0));  // 24-bit pictures: no lifting
}

TEST(ImageTest, WidthRoundsUpAndSpansStopShortOfTheEdge) {
  EXPECT_EQ(TA2Image(1, 3).Width(), 4);
  EXPECT_EQ(TA2Image(5, 3).Width(), 8);
  EXPECT_EQ(TA2Image(8, 3).Width(), 8);
  TA2Image img(8, 2);
  // The arguments are x, y, colour, length: this covers columns 2 to 6.
  img.FillSpan(2, 0, 7, 5);  // ends at column 6: drawn
  EXPECT_EQ(img.Row(0)[6], 7);
  img.FillSpan(4, 1, 9, 4);  // x + length = Width: nothing
  for (int x = 0; x < 8; ++x) EXPECT_EQ(img.Row(1)[x], 0);
  // A start left of the picture drops the whole span; clipping it would still have painted column
  // 0 of row 1.
  img.FillSpan(-1, 1, 9, 2);
  img.FillSpan(0, 2, 9, 2);
  EXPECT_EQ(img.Row(1)[0], 0);
}

TEST(ImageTest, ResizeScalesPixelsAndPivots) {
  TA2Image img(32, 24, -16, -12);
  for (int y = 0; y < 24; ++y)
    for (int x = 0; x < 32; ++x) img.Row(y)[x] = static_cast<uint16_t>(y * 100 + x);
  img.Resize(16, 12);
  EXPECT_EQ(img.Width(), 16);
  EXPECT_EQ(img.Height(), 12);
  EXPECT_EQ(img.PivotX, -8);
  EXPECT_EQ(img.PivotY, -6);
  // Halving both sides makes pixel (5, 3) take the source pixel at (10, 6), with no blending.
  EXPECT_EQ(img.Row(3)[5], 6 * 100 + 10);
  img.Resize(5, 3);  // no rounding to 4
  EXPECT_EQ(img.Width(), 5);
}

TEST(ImageTest, TrimToContent) {
  TA2Image img(64, 64, -32, -40);
  for (int y = 5; y <= 9; ++y)
    for (int x = 10; x <= 12; ++x) img.Row(y)[x] = 0x1234;
  img.TrimToContent();
  EXPECT_EQ(img.Width(), 4);  // 3 rounded up
  EXPECT_EQ(img.Height(), 5);
  // The pivot moves by the columns and rows cut away, -32 + 10 and -40 + 5, so the content keeps
  // its place relative to the origin.
  EXPECT_EQ(img.PivotX, -22);
  EXPECT_EQ(img.PivotY, -35);
  EXPECT_EQ(img.Row(0)[0], 0x1234);
  EXPECT_EQ(img.Row(4)[2], 0x1234);
  EXPECT_EQ(img.Row(4)[3], 0);  // the rounding column holds the transparent colour

  TA2Image one(64, 64, 1, 2);
  one.Row(7)[7] = 5;
  // A single pixel counts as no content: the result is the 4 x 4 blank and the pivot stays 1
  // instead of moving to 1 + 7.
  one.TrimToContent();
  EXPECT_EQ(one.Width(), 4);
  EXPECT_EQ(one.Height(), 4);
  EXPECT_EQ(one.PivotX, 1);
  EXPECT_EQ(one.Row(0)[0], 0);

  TA2Image keyed(8, 8);
  keyed.TransparentColor = 9;
  keyed.Clear(9);
  keyed.Row(1)[1] = 0;  // different from the transparent colour: content
  keyed.Row(2)[3] = 0;
  keyed.TrimToContent();
  // Content spans columns 1 to 3 and rows 1 to 2; only the width is rounded up to 4.
  EXPECT_EQ(keyed.Width(), 4);
  EXPECT_EQ(keyed.Height(), 2);
}

TEST(ImageTest, CopyContentCutsFromARectangleAndReusesItsStorage) {
  TA2Image canvas(32, 32, -16, -16);
  for (int y = 10; y <= 14; ++y)
    for (int x = 6; x <= 8; ++x) canvas.Row(y)[x] = 0x0421;
  TA2Image cut(64, 64);
  cut.CopyContent(canvas, 4, 8, 20, 20);
  TA2Image whole = canvas;
  whole.TrimToContent();
  EXPECT_EQ(cut.Width(), whole.Width());
  EXPECT_EQ(cut.Height(), whole.Height());
  // The pivot shift is measured from the canvas, not from the rectangle: -16 + 6, and -16 + 10
  // below.
  EXPECT_EQ(cut.PivotX, -10);
  EXPECT_EQ(cut.PivotY, -6);
  EXPECT_EQ(cut.Row(4)[2], 0x0421);
  // The rectangle may reach past the picture; content outside it is not looked at.
  cut.CopyContent(canvas, -5, -5, 7, 100);
  EXPECT_EQ(cut.Width(), 4);
  EXPECT_EQ(cut.Height(), 5);
  EXPECT_EQ(cut.PivotX, -10);
  cut.CopyContent(canvas, 20, 20, 10, 10);  // empty: 4 x 4 blank at the source's pivots
  EXPECT_EQ(cut.Width(), 4);
  EXPECT_EQ(cut.PivotX, -16);
  EXPECT_EQ(cut.Row(0)[0], 0);
}

TEST(ImageTest, ClearFillsEveryPixelWhateverTheSizeAndColour) {
  for (int w : {4, 60, 64, 68, 400})
    for (int h : {1, 3, 33})
      for (uint16_t colour : {uint16_t{0}, uint16_t{0x0101}, uint16_t{0x7FE0}, uint16_t{31}}) {
        TA2Image img(w, h);
        // Differs from all the colours tried, so a Clear that skips this pixel is caught even when
        // the colour is 0.
        img.Row(0)[0] = 0x1111;
        img.Clear(colour);
        int wrong = 0;
        for (int y = 0; y < h; ++y)
          for (int x = 0; x < img.Width(); ++x) wrong += img.Row(y)[x] != colour;
        EXPECT_EQ(wrong, 0) << w << "x" << h << " colour " << colour;
      }
  TA2Image empty;
  empty.Clear(5);  // nothing to fill, nothing touched
  EXPECT_EQ(empty.Width(), 0);
}

TEST(ImageTest, TrimWidthKeepsOneColumnOfMargin) {
  TA2Image g(16, 2, 0, 0);
  g.Row(0)[5] = 1;
  g.Row(1)[8] = 1;
  g.TrimWidth();
  // Ink in columns 5 to 8 plus a margin on each side; unlike TrimToContent, the width is not
  // rounded to 4.
  EXPECT_EQ(g.Width(), 6);  // columns 4..9
  EXPECT_EQ(g.PivotX, 4);
  EXPECT_EQ(g.Row(0)[1], 1);
  TA2Image edge(8, 1);
  edge.Row(0)[1] = 1;  // smallest column 1 is not above 1: no margin added on the left
  edge.TrimWidth();
  EXPECT_EQ(edge.Width(), 2);
  TA2Image blank(8, 8);
  blank.TrimWidth();
  EXPECT_EQ(blank.Width(), 4);
  EXPECT_EQ(blank.Height(), 4);
}

TEST(ImageLibTest, LoadsBothKindsWithRoundedWidthsAndPalette) {
  auto p = Picture(5, 2, -3, -4, 1);
  const auto q1 = formats::WriteQln1({p, Picture(4, 1, 0, 0, 100)});
  TA2ImageLib lib;
  lib.TransparentColor = 7;
  ASSERT_EQ(lib.LoadFromBytes(q1), TA2ImageLib::Load::kComplete);
  ASSERT_EQ(lib.Count(), 2);
  const TA2Image* a = lib.Images(0);
  EXPECT_EQ(a->Width(), 8);
  EXPECT_EQ(a->Height(), 2);
  EXPECT_EQ(a->PivotX, -3);
  // Row 1, column 4 is sample 5 + 4 = 9, so 1 + 9. The source row is 5 wide and the loaded row 8,
  // so each side needs its own row step.
  EXPECT_EQ(a->Row(1)[4], 10);
  EXPECT_EQ(a->Row(1)[5], 0);
  EXPECT_EQ(a->TransparentColor, 7);
  EXPECT_EQ(lib.Images(2), nullptr);
  EXPECT_EQ(lib.Images(-1), nullptr);

  std::array<formats::Rgb, 256> pal{};
  pal[1] = {4, 200, 0};
  pal[2] = {0, 0, 255};
  formats::LibraryPicture idx{2, 1, 0, 0, {1, 2}};
  ASSERT_EQ(lib.LoadFromBytes(formats::WriteQln0({idx}, pal, "qln0")),
            TA2ImageLib::Load::kComplete);
  ASSERT_EQ(lib.Count(), 1);  // the earlier pictures are gone
  EXPECT_EQ(lib.Images(0)->Row(0)[0], Pack(1, 25, 0));
  EXPECT_EQ(lib.Images(0)->Row(0)[1], 31);
}

TEST(ImageLibTest, DamagedLibrariesLoadPartly) {
  TA2ImageLib lib;
  // Says 3 pictures, holds 2.
  auto bytes = formats::WriteQln1({Picture(4, 2, 0, 0, 1), Picture(4, 2, 0, 0, 9)});
  bytes[4] = 3;
  EXPECT_EQ(lib.LoadFromBytes(bytes), TA2ImageLib::Load::kPartial);
  EXPECT_EQ(lib.Count(), 2);
  // Cut inside the second picture.
  bytes.resize(bytes.size() - 3);
  // The header still says 3. Reading stops at the first incomplete picture and keeps those before
  // it.
  EXPECT_EQ(lib.LoadFromBytes(bytes), TA2ImageLib::Load::kPartial);
  EXPECT_EQ(lib.Count(), 1);
  // A size far beyond the file is refused before anything is made.
  auto huge = formats::WriteQln1({Picture(4, 1, 0, 0, 1)});
  huge[1036] = 0xFF;
  huge[1037] = 0xFF;
  huge[1038] = 0xFF;
  // Partial does not promise a picture: callers have to look at Count as well.
  EXPECT_EQ(lib.LoadFromBytes(huge), TA2ImageLib::Load::kPartial);
  EXPECT_EQ(lib.Count(), 0);
  std::string error;
  const std::vector<uint8_t> junk = {'B', 'M', 0, 0};
  EXPECT_EQ(lib.LoadFromBytes(junk, &error), TA2ImageLib::Load::kNotALibrary);
  EXPECT_EQ(error, "Not a valid Image Library File");
}

TEST(BitmapTest, BottomUpAndTopDownLoadTheSameAndErrorsAreNamed) {
  std::vector<formats::Rgb> pal = {{0, 0, 0}, {255, 0, 0}, {0, 255, 0}, {4, 4, 4}};
  std::vector<uint8_t> idx = {1, 2, 3, 0, 1, 2, 0, 0, 3};  // 3 x 3, rows padded to 4 bytes
  TA2Image a, b;
  std::string error;
  ASSERT_TRUE(a.LoadFromBitmapBytes(formats::WriteBmp8(3, 3, idx, pal, false), &error)) << error;
  ASSERT_TRUE(b.LoadFromBitmapBytes(formats::WriteBmp8(3, 3, idx, pal, true), &error)) << error;
  EXPECT_EQ(a.Width(), 3);  // the stored width, not rounded
  ASSERT_EQ(a.Height(), 3);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 3; ++x) EXPECT_EQ(a.Row(y)[x], b.Row(y)[x]);
  // Row 0 starts with index 1 and row 2 with index 0, so a picture loaded upside down would give 0
  // here.
  EXPECT_EQ(a.Row(0)[0], Pack(31, 0, 0));
  EXPECT_EQ(a.Row(0)[2], Pack(1, 1, 1));  // lifted
  EXPECT_EQ(a.Row(2)[2], Pack(1, 1, 1));

  // The same picture goes through each refusal below, so a failed load must leave the old size and
  // pivot in place.
  TA2Image c(8, 8, 3, 4);
  EXPECT_FALSE(c.LoadFromBitmapBytes(formats::WriteBmp16(2, 2, {1, 2, 3, 4}), &error));
  EXPECT_EQ(error, "The image must be an 8bpp (256 color) image");
  EXPECT_EQ(c.Width(), 8);  // unchanged
  auto compressed = formats::WriteBmp8(3, 3, idx, pal);
  // Byte 30 of a bitmap file starts the compression field, where 0 means uncompressed.
  compressed[30] = 1;
  EXPECT_FALSE(c.LoadFromBitmapBytes(compressed, &error));
  EXPECT_EQ(error, "The image must be uncompressed (RGB encoded)");
  EXPECT_FALSE(c.LoadFromBitmapBytes(std::vector<uint8_t>{'X', 'Y', 0, 0, 0}, &error));
  EXPECT_EQ(error, "Not a valid bitmap file");
  auto cut = formats::WriteBmp8(3, 3, idx, pal);
  cut.resize(cut.size() - 2);
  EXPECT_FALSE(c.LoadFromBitmapBytes(cut, &error));
  EXPECT_EQ(c.PivotX, 3);
}

TEST(XDibTest, ReadsEightSixteenAndTwentyFourBitsFromAStream) {
  std::vector<formats::Rgb> pal = {{0, 0, 0}, {255, 0, 0}};
  std::vector<uint8_t> stream = {0xAA};  // something before the bitmap
  const auto b8 = formats::WriteBmp8(2, 2, {1, 0, 0, 1}, pal);
  const auto b16 = formats::WriteBmp16(3, 2, {1, 2, 3, 4, 5, 6}, true);
  const auto b24 = formats::WriteBmp24(1, 2, {{8, 16, 255}, {0, 0, 7}});
  // Three bitmaps back to back: each load must stop exactly behind its own, row padding included,
  // or the next one starts in the wrong place.
  for (const auto* b : {&b8, &b16, &b24}) stream.insert(stream.end(), b->begin(), b->end());
  shell::ByteReader r(stream);
  r.Seek(1);
  TXDib d;
  ASSERT_TRUE(d.LoadFromStream(r));
  EXPECT_EQ(d.Width(), 2);
  EXPECT_EQ(d.Bits()[0], Pack(31, 0, 0));
  EXPECT_EQ(d.Bits()[1], 0);
  ASSERT_TRUE(d.LoadFromStream(r));
  EXPECT_EQ(d.Width(), 3);
  // Row 1, column 2 of a 3-wide picture: Bits holds the rows without the file's padding.
  EXPECT_EQ(d.Bits()[5], 6);
  ASSERT_TRUE(d.LoadFromStream(r));
  EXPECT_EQ(d.Height(), 2);
  EXPECT_EQ(d.Bits()[0], Pack(1, 2, 31));
  EXPECT_EQ(d.Bits()[1], 0);  // 7 / 8 = 0: no lifting for 24 bits
  EXPECT_EQ(r.Remaining(), 0u);
  // Unlike a refused TA2Image load, a failed read here empties the picture.
  EXPECT_FALSE(d.LoadFromStream(r));
  EXPECT_TRUE(d.Empty());

  auto b32 = formats::WriteBmp24(1, 1, {{1, 2, 3}});
  // Byte 28 starts the bits-per-pixel field; 32 is refused.
  b32[28] = 32;
  shell::ByteReader r32(b32);
  EXPECT_FALSE(d.LoadFromStream(r32));
  auto small = b8;
  // Two rows of 2 pixels, each padded to 4 bytes, need 8 bytes, but the header now claims 1.
  small[34] = 1;  // an image size smaller than its rows: refused, not over-read
  shell::ByteReader rs(small);
  EXPECT_FALSE(d.LoadFromStream(rs));
}

}  // namespace
}  // namespace graphics
