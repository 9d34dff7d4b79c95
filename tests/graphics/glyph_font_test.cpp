/*
 * Checks how text becomes glyph images and how those are measured and drawn. CharacterCodes cuts a
 * byte string into codes and GetGlyph turns each code into an image. Expected text widths, heights
 * and split limits are mostly worked out from those images, not from fixed pixel counts. The last
 * tests cover copying from a text canvas and two fonts sharing one renderer.
 */
#include "graphics/glyph_font.h"

#include <gtest/gtest.h>

#include "platform/font.h"
#include "platform/text.h"

namespace graphics {
namespace {

struct GlyphTest : ::testing::Test {
  // Must stay above font, which takes its address: members are built in this order and destroyed
  // in reverse.
  platform::FontRenderer renderer;
  TA2FontClass font{&renderer};
};

TEST_F(GlyphTest, KoreanCharacterIsOneGlyphWithATwoByteCode) {
  const std::string ga = platform::K("가");
  ASSERT_EQ(ga.size(), 2u);
  const auto codes = CharacterCodes(ga + "A");
  ASSERT_EQ(codes.size(), 2u);
  // The first byte is the low half of the code. Where char is signed, a byte above 127 would enter
  // the sum as a negative number without the casts.
  EXPECT_EQ(codes[0], static_cast<uint8_t>(ga[0]) + 256 * static_cast<uint8_t>(ga[1]));
  EXPECT_EQ(codes[1], 'A');
  const TA2Image* g = font.GetGlyph(codes[0]);
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(font.GetGlyph(codes[0]), g);  // cached
  EXPECT_EQ(font.GetGlyph(0), nullptr);
  EXPECT_EQ(font.GetGlyph(0x4100), nullptr);  // low byte 0: empty text
  const TA2Image* space = font.GetGlyph(' ');
  // A blank renders no ink: TrimWidth leaves the 4 x 4 blank.
  ASSERT_NE(space, nullptr);
  EXPECT_EQ(space->Width(), 4);
}

TEST_F(GlyphTest, WidthsFollowTheGlyphsAndDrawTextAdvances) {
  const int a = font.GetGlyph('A')->Width();
  const int b = font.GetGlyph('B')->Width();
  // One blank column follows each glyph, the last one included.
  EXPECT_EQ(font.TextWidth("AB"), a + 1 + b + 1);
  EXPECT_EQ(font.TextWidth(""), 0);
  EXPECT_EQ(font.TextHeight("AB"), font.GetGlyph('A')->Height());
  const auto [w, h] = font.MeasureLines({"A", "AB", ""});
  EXPECT_EQ(w, font.TextWidth("AB"));
  EXPECT_EQ(h, font.TextHeight("A"));

  TA2Image canvas(64, 20);
  font.DrawText(canvas, 0, 0, "AB", 0x7C00);
  int inked = 0;
  for (int y = 0; y < canvas.Height(); ++y)
    for (int x = 0; x < canvas.Width(); ++x) {
      const uint16_t p = canvas.Row(y)[x];
      EXPECT_TRUE(p == 0 || p == 0x7C00);
      if (p) {
        ++inked;
        // The blank column after B counts in the width but gets no ink.
        EXPECT_LT(x, a + 1 + b);
      }
    }
  EXPECT_GT(inked, 10);

  const auto [head, rest] = font.SplitToWidth("ABAB", font.TextWidth("AB") + 1);
  EXPECT_EQ(head + rest, "ABAB");
  EXPECT_FALSE(head.empty());
  EXPECT_LE(font.TextWidth(head), font.TextWidth("AB") + 2);
  EXPECT_EQ(font.SplitToWidth("AB", 0), (std::pair<std::string, std::string>{"", "AB"}));
  EXPECT_EQ(font.SplitToWidth("AB", 1000), (std::pair<std::string, std::string>{"AB", ""}));
  // A Korean character is never cut in half.
  const std::string kor = platform::K("가나다");
  const auto [kh, kr] = font.SplitToWidth(kor, font.TextWidth(platform::K("가")) + 2);
  EXPECT_EQ(kh.size() % 2, 0u);
  EXPECT_EQ(kh + kr, kor);
}

TEST(TextCanvasTest, CopyBringsTheTopLeftPart) {
  platform::FontRenderer renderer;
  TTextCanvas canvas(&renderer);
  canvas.Fill(0, 0, 20, 10, 0x001F);
  TA2Image target(32, 16);
  // The size is given as height, then width: 10 rows of 20 columns at (4, 2) cover columns 4 to 23
  // and rows 2 to 11.
  canvas.CopyTo(target, 4, 2, false, 10, 20);
  EXPECT_EQ(target.Row(2)[4], 0x001F);
  EXPECT_EQ(target.Row(11)[23], 0x001F);
  EXPECT_EQ(target.Row(12)[4], 0);
  EXPECT_GT(canvas.TextOut(0, 0, "Hi", 0x7FFF), 0);
}

// Two fonts of one renderer (two clients in one process) keep their own glyphs and names.
TEST_F(GlyphTest, EachFontKeepsItsOwnGlyphs) {
  TA2FontClass other{&renderer, "Arial", 14};
  const TA2Image* mine = font.GetGlyph('W');
  const TA2Image* theirs = other.GetGlyph('W');
  ASSERT_TRUE(mine && theirs);
  EXPECT_NE(mine, theirs);
  EXPECT_GT(theirs->Height(), mine->Height()) << "14 points against 9";
  other.SetFontName("DejaVu Sans");
  EXPECT_EQ(font.FontName(), "Arial");
  EXPECT_EQ(font.GetGlyph('W'), mine);
}

}  // namespace
}  // namespace graphics
