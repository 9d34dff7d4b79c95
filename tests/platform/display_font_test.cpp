#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <vector>

#include "common/temp_dir.h"
#include "platform/display.h"
#include "platform/font.h"
#include "platform/png_file.h"
#include "platform/text.h"

namespace platform {
namespace {

TEST(HeadlessDisplayTest, FrameWrittenAsPngDecodesToTheSamePicture) {
  HeadlessDisplay d(640, 480);
  int inits = 0;
  d.OnInitialize = [&] { ++inits; };
  std::vector<uint16_t> frame(640 * 480 + 640);  // pitch wider than the picture
  d.Present(frame.data(), 641);
  EXPECT_EQ(d.FramesPresented(), 0);  // not ready yet: nothing shown
  ASSERT_TRUE(d.Initialize(false));
  EXPECT_EQ(inits, 1);
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 640; ++x)
      frame[y * 641 + x] =
          static_cast<uint16_t>(((x & 31) << 10) | ((y & 31) << 5) | ((x + y) & 31));
  d.Present(frame.data(), 641);
  EXPECT_EQ(d.FramesPresented(), 1);
  const test::TempDir dir;
  const std::string path = dir.Str("headless.png");
  ASSERT_TRUE(d.WritePng(path));
  auto img = ReadPng(path);
  std::remove(path.c_str());
  ASSERT_TRUE(img);
  ASSERT_EQ(img->width, 640);
  ASSERT_EQ(img->height, 480);
  for (int y = 0; y < 480; y += 7) {
    for (int x = 0; x < 640; x += 5) {
      const uint8_t* px = &img->rgba[(y * 640 + x) * 4];
      ASSERT_EQ(px[0], Widen5(x & 31)) << x << "," << y;
      ASSERT_EQ(px[1], Widen5(y & 31));
      ASSERT_EQ(px[2], Widen5((x + y) & 31));
      ASSERT_EQ(px[3], 255);
    }
  }
  EXPECT_EQ(Widen5(31), 255);
  EXPECT_EQ(Widen5(16), 132);  // 16 * 255 / 31 = 131.6, rounded
  EXPECT_TRUE(d.SetFullScreen(true));
  EXPECT_TRUE(d.FullScreen());
  EXPECT_EQ(inits, 2);
}

TEST(HeadlessDisplayTest, TransparentZeroPng) {
  const uint16_t px[2] = {0, 0x7FFF};
  const test::TempDir dir;
  const std::string path = dir.Str("alpha.png");
  ASSERT_TRUE(WritePng555(path, px, 2, 1, 2, true));
  auto img = ReadPng(path);
  ASSERT_TRUE(img);
  EXPECT_EQ(img->rgba[3], 0);
  EXPECT_EQ(img->rgba[7], 255);
  EXPECT_EQ(img->rgba[4], 255);
  // A picture written again replaces the file whole and leaves no temporary file; one that
  // cannot be written leaves the old file as it was.
  const uint16_t other[2] = {0x7C00, 0x7C00};
  ASSERT_TRUE(WritePng555(path, other, 2, 1, 2, false));
  EXPECT_FALSE(std::filesystem::exists(path + ".part"));
  img = ReadPng(path);
  ASSERT_TRUE(img);
  EXPECT_EQ(img->rgba[0], 255);
  EXPECT_EQ(img->rgba[3], 255);
  std::filesystem::create_directory(path + ".part");  // the temporary name is taken
  EXPECT_FALSE(WritePng555(path, px, 2, 1, 2, true));
  img = ReadPng(path);
  ASSERT_TRUE(img);
  EXPECT_EQ(img->rgba[0], 255) << "the old picture stays";
}

TEST(SdlDisplayTest, DummyDriverWindowPresents) {
  Input* no_input = nullptr;
  SdlDisplay d(640, 480, "test", no_input);
  ASSERT_TRUE(d.Initialize(false)) << d.LastError();
  EXPECT_TRUE(d.Ready());
  EXPECT_GE(d.Scale(), 1);
  std::vector<uint16_t> frame(640 * 480, 0x1F);
  d.Present(frame.data(), 640);
  d.Pump();
  EXPECT_EQ(d.FramesPresented(), 1);
  EXPECT_TRUE(d.SetFullScreen(true));
  EXPECT_TRUE(d.Ready());
  EXPECT_TRUE(d.FullScreen());
}

TEST(FontRendererTest, InksLettersAndHangulButNotBlanks) {
  FontRenderer fonts;
  ASSERT_TRUE(fonts.Usable());
  const auto a = fonts.Render("A", "Arial", 9);
  const auto ga = fonts.Render(K("가"), "Arial", 9);  // Hangul from the Korean fallback
  const auto blank = fonts.Render(" ", "Arial", 9);
  EXPECT_TRUE(a.Inked());
  EXPECT_TRUE(ga.Inked());
  EXPECT_FALSE(blank.Inked());
  EXPECT_GT(blank.width, 0);
  EXPECT_EQ(a.height, ga.height);  // one line height whatever the characters
  EXPECT_GT(ga.width, a.width / 2);
  // Inked pixels carry the ink, the rest are 0: no anti-aliasing shades.
  for (uint16_t p : ga.pixels) EXPECT_TRUE(p == 0 || p == 0x7FFF);
  const auto red = fonts.Render("A", "Arial", 9, 0x7C00);
  for (uint16_t p : red.pixels) EXPECT_TRUE(p == 0 || p == 0x7C00);
  EXPECT_EQ(fonts.Render("", "Arial", 9).width, 0);
}

TEST(FontRendererTest, PointSizeAtNinetySixDpi) {
  FontRenderer fonts;
  ASSERT_TRUE(fonts.Usable());
  // Size 9 at 96 dpi is a 12-pixel em: a capital stands about 9 pixels tall, and the line
  // (ascent and descent of both fonts) is between 12 and 18.
  const auto cap = fonts.Render("H", "Arial", 9);
  int top = cap.height, bottom = -1;
  for (int y = 0; y < cap.height; ++y)
    for (int x = 0; x < cap.width; ++x)
      if (cap.pixels[y * cap.width + x]) {
        top = std::min(top, y);
        bottom = std::max(bottom, y);
      }
  EXPECT_GE(bottom - top + 1, 8);
  EXPECT_LE(bottom - top + 1, 10);
  EXPECT_GE(fonts.LineHeight("Arial", 9), 12);
  EXPECT_LE(fonts.LineHeight("Arial", 9), 18);
  EXPECT_GT(fonts.LineHeight("Arial", 18), fonts.LineHeight("Arial", 9));
  EXPECT_NE(fonts.KoreanFontFile().find("Nanum"), std::string::npos);
}

}  // namespace
}  // namespace platform
