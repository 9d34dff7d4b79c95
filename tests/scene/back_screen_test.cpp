#include "scene/back_screen.h"

#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <fstream>

#include "common/temp_dir.h"
#include "formats/image_writers.h"
#include "formats/world_writers.h"
#include "graphics/glyph_font.h"
#include "platform/display.h"
#include "platform/files.h"
#include "platform/font.h"
#include "platform/text.h"
#include "world/map.h"

namespace scene {
namespace {

using graphics::Pack;
using graphics::TA2Image;

class TempInstall {
 public:
  TempInstall() {
    std::filesystem::create_directories(path_ / "ect");
    files_ = std::make_unique<platform::Files>(path_.string());
  }
  void Write(const std::string& name, const std::vector<uint8_t>& bytes) const {
    std::ofstream(path_ / name, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
  }
  const platform::Files& Files() const { return *files_; }

 private:
  test::TempDir dir_{"back-screen"};
  std::filesystem::path path_ = dir_.path();
  std::unique_ptr<platform::Files> files_;
};

// Rain and snow of `count` 2 x 4 pictures of one colour each.
std::vector<uint8_t> Drops(int count) {
  std::vector<formats::LibraryPicture> pics;
  for (int i = 0; i < count; ++i)
    pics.push_back({2, 4, 0, 0, std::vector<uint16_t>(8, Pack(31, 31, 31))});
  return formats::WriteQln1(pics);
}

struct BackScreenTest : ::testing::Test {
  TempInstall dir;
  platform::FontRenderer renderer;
  graphics::TFonts fonts{&renderer};
  graphics::TA2FontClass& font = fonts.Glyphs;
  void SetUp() override {
    dir.Write("ect/rain.qln", Drops(3));
    dir.Write("ect/snow.qln", Drops(3));
  }
};

// Pixels of one colour inside a rectangle of the picture.
int Count(const TA2Image& img, uint16_t colour, int x0, int y0, int x1, int y1) {
  int n = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) n += img.Pixel(x, y) == colour;
  return n;
}

TEST_F(BackScreenTest, CameraMapsWorldPointsWithPivotsAndShakes) {
  TBackScreen screen(dir.Files(), &fonts);
  EXPECT_EQ(screen.ViewWidth, 448);
  EXPECT_EQ(screen.ViewHeight, 363);
  screen.SetCamera(1200, 500, 0);
  TA2Image dot(4, 2, -16, -12);
  dot.Clear(Pack(31, 0, 0));
  screen.DrawAt(&dot, 1200, 500, false);
  EXPECT_EQ(screen.BackBuffer.Pixel(224 - 16, 181 - 12), Pack(31, 0, 0));
  EXPECT_EQ(screen.BackBuffer.Pixel(224 - 17, 181 - 12), 0);
  EXPECT_EQ(Count(screen.BackBuffer, Pack(31, 0, 0), 0, 0, 640, 480), 8);
  screen.DrawShadowedAt(&dot, 1200 + 100, 500);
  EXPECT_EQ(screen.BackBuffer.Pixel(324 - 16, 181 - 12), Pack(31, 0, 0));

  // Shake (100, 4): the camera's x varies by -4 .. +3 until the shake ends; y never moves.
  screen.Shake(100, 4, 1000);
  std::set<int> seen;
  for (int32_t now = 1000; now < 1100; ++now) {
    for (int i = 0; i < 20; ++i) {
      screen.SetCamera(1200, 500, now);
      seen.insert(screen.CameraX - 1200);
      EXPECT_EQ(screen.CameraY, 500);
    }
  }
  EXPECT_EQ(*seen.begin(), -4);
  EXPECT_EQ(*seen.rbegin(), 3);
  EXPECT_EQ(seen.size(), 8u);
  screen.SetCamera(1200, 500, 1100);
  EXPECT_EQ(screen.CameraX, 1200);

  // The whole back buffer goes to the display.
  platform::HeadlessDisplay display(640, 480);
  ASSERT_TRUE(display.Initialize(false));
  screen.Present(display);
  ASSERT_EQ(display.LastFrame().size(), 640u * 480u);
  EXPECT_EQ(display.LastFrame()[static_cast<size_t>(181 - 12) * 640 + 224 - 16], Pack(31, 0, 0));
  EXPECT_EQ(display.LastFrame()[0], screen.BackBuffer.Pixel(0, 0));
}

TEST_F(BackScreenTest, HealthBarIsTenOfTwentyPixelsAtHalf) {
  TBackScreen screen(dir.Files(), &fonts);
  screen.SetCamera(1000, 1000, 0);
  screen.DrawHealthBar(1000, 1000, 50, 36);
  const int left = 224 - 10, top = 181 - 36;
  for (int row = top - 1; row <= top + 3; ++row) {
    const bool bar = row >= top && row < top + 3;
    EXPECT_EQ(Count(screen.BackBuffer, Pack(22, 5, 5), left, row, left + 10, row + 1), bar ? 10 : 0)
        << row;
    EXPECT_EQ(Count(screen.BackBuffer, Pack(5, 5, 5), left + 10, row, left + 20, row + 1),
              bar ? 10 : 0)
        << row;
    EXPECT_EQ(screen.BackBuffer.Pixel(left - 1, row), 0);
    EXPECT_EQ(screen.BackBuffer.Pixel(left + 20, row), 0);
  }
  screen.DrawHealthBar(1000, 1100, 100, 36);
  EXPECT_EQ(Count(screen.BackBuffer, Pack(22, 5, 5), 0, top + 100, 640, top + 101), 20);
}

TEST_F(BackScreenTest, TwoPartNamesStackTheSecondInWhite) {
  TBackScreen screen(dir.Files(), &fonts);
  screen.SetCamera(0, 0, 0);
  const uint16_t gold = Pack(31, 25, 0);
  const int h = font.TextHeight("Ag");
  ASSERT_GT(h, 4);
  screen.DrawName(0, 0, gold, "Guard,Captain");
  const int base = 181;
  // The first part in its colour from 16 pixels above the anchor, its shadow one lower.
  EXPECT_GT(Count(screen.BackBuffer, gold, 150, base - 16, 300, base - 16 + h), 5);
  EXPECT_EQ(Count(screen.BackBuffer, gold, 0, 0, 640, base - 16), 0);
  EXPECT_GT(Count(screen.BackBuffer, Pack(3, 3, 3), 150, base - 15, 300, base - 15 + h), 0);
  // The second part in white from 32 pixels above, centred on the anchor.
  const int white = Count(screen.BackBuffer, Pack(31, 31, 31), 0, base - 32, 640, base - 32 + h);
  EXPECT_GT(white, 5);
  EXPECT_EQ(Count(screen.BackBuffer, Pack(31, 31, 31), 0, 0, 640, base - 32), 0);
  EXPECT_EQ(
      Count(screen.BackBuffer, Pack(31, 31, 31), 0, 0, 224 - font.TextWidth("Captain") / 2, 480),
      0);

  TBackScreen single(dir.Files(), &fonts);
  single.SetCamera(0, 0, 0);
  single.DrawName(0, 0, gold, "Guard,");
  EXPECT_EQ(Count(single.BackBuffer, Pack(31, 31, 31), 0, 0, 640, 480), 0);
}

TEST_F(BackScreenTest, SpeechWrapsAtWordsAndCutsLongRunsAtTwentyBytes) {
  std::vector<std::string> lines;
  TBackScreen::WrapSpeech(&fonts, lines, std::string(100, 'W'));
  ASSERT_GE(lines.size(), 5u);
  for (size_t i = 0; i + 1 < lines.size(); ++i) EXPECT_EQ(lines[i], std::string(20, 'W'));
  std::string joined;
  for (const auto& l : lines) joined += l;
  EXPECT_EQ(joined.substr(0, 100), std::string(100, 'W'));

  // A run of Korean characters: a cut never splits a character.
  std::string korean;
  for (int i = 0; i < 40; ++i) korean += platform::K("가");
  TBackScreen::WrapSpeech(&fonts, lines, "W" + korean);
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines[0].size(), 21u);  // the 20th byte starts a character: one more

  // Words gather until the line is wider than 80 pixels.
  TBackScreen::WrapSpeech(&fonts, lines, "hi there how are you doing today my friend");
  ASSERT_GE(lines.size(), 2u);
  for (const auto& l : lines) {
    EXPECT_LE(fonts.Canvas.TextWidth(l), 160);
    EXPECT_EQ(l.back(), ' ');
  }
  EXPECT_GT(fonts.Canvas.TextWidth(lines[0]), 80);

  // At most eleven lines.
  TBackScreen::WrapSpeech(&fonts, lines, std::string(1000, 'W'));
  EXPECT_EQ(lines.size(), 11u);
  TBackScreen::WrapSpeech(&fonts, lines, "");
  EXPECT_TRUE(lines.empty());
}

TEST_F(BackScreenTest, SpeechBoxDarkensWhatIsBehindIt) {
  TBackScreen screen(dir.Files(), &fonts);
  screen.SetCamera(0, 0, 0);
  screen.BackBuffer.Clear(Pack(20, 20, 20));
  const std::vector<std::string> lines = {"Hello", "world"};
  screen.DrawSpeech(0, 0, Pack(31, 31, 0), lines);
  const auto [w, hl] = font.MeasureLines(lines);
  const int h = 2 * hl + 1;
  const int left = 224 - (w + 8) / 2, top = 181 - h - 42;
  EXPECT_EQ(screen.BackBuffer.Pixel(left + 1, top + 1), Pack(16, 16, 16));
  EXPECT_EQ(screen.BackBuffer.Pixel(left - 1, top + 1), Pack(20, 20, 20));
  EXPECT_EQ(screen.BackBuffer.Pixel(left + 1, top + h + 6), Pack(20, 20, 20));
  EXPECT_GT(Count(screen.BackBuffer, Pack(31, 31, 0), left, top, left + w + 8, top + h + 6), 10);
  EXPECT_GT(Count(screen.BackBuffer, Pack(3, 3, 3), left, top, left + w + 8, top + h + 6), 10);
}

struct WeatherTest : BackScreenTest {
  world::TMap map{dir.Files()};
  void SetUp() override {
    BackScreenTest::SetUp();
    // Cells (0..9, 0..9) are inside a building.
    formats::MapData m(40, 40);
    for (int y = 0; y < 10; ++y)
      for (int x = 0; x < 10; ++x) m.At(x, y).Flags = 4;
    dir.Write("town.map", formats::WriteMap(m));
    ASSERT_EQ(map.LoadMap(".\\town.map", 5, 5), world::TMap::Load::kLoaded);
  }
};

TEST_F(WeatherTest, ParticlesAppearAtMostMaxOverTwentyPerFrame) {
  TBackScreen screen(dir.Files(), nullptr, 7);
  screen.StartWeather(true, 3, 0, 1080000, 20, 100, 0);
  size_t before = 0;
  int added_frames = 0;
  for (int frame = 0; frame < 60; ++frame) {
    screen.DrawWeather(frame, map);
    // Nothing lands within 60 frames at speed 3 (151 pixels take 51 frames) except at the
    // end, so growth is the number added.
    if (frame < 50) {
      EXPECT_LE(screen.Particles.size() - before, 4u);
      added_frames += screen.Particles.size() > before;
    }
    before = screen.Particles.size();
    EXPECT_LE(screen.Particles.size(), 100u + 4u);
  }
  EXPECT_GT(added_frames, 10);
  for (const auto& p : screen.Particles) {
    EXPECT_GE(p.StartX, -30);
    EXPECT_LT(p.StartX, 670);
    EXPECT_GE(p.StartY, -200);
    EXPECT_LT(p.StartY, 280);
  }
}

TEST_F(WeatherTest, AServersHugeWeatherIsKeptWithinTheScreensMeasure) {
  TBackScreen screen(dir.Files(), nullptr, 7);
  // Numbers from a message: a particle maximum of 640 million and a duration that would pass
  // the tick counter's range.
  screen.StartWeather(true, 3, 0, INT32_MAX, 20, 0x26262626, 1000);
  EXPECT_EQ(screen.WeatherMax, TBackScreen::kMaxParticles);
  EXPECT_EQ(screen.WeatherUntil, INT32_MAX);
  for (int frame = 0; frame < 300; ++frame) screen.DrawWeather(1000 + frame, map);
  EXPECT_LE(screen.Particles.size(), static_cast<size_t>(TBackScreen::kMaxParticles + 50));
  // A fall speed near the integer's end (a drop's own speed adds a random part to it), and one
  // that a 32-bit field turned negative.
  for (int speed : {0x66006600, -7}) {
    screen.Particles.clear();
    screen.StartWeather(true, speed, 1, 1000, 20, 200, 2000);
    EXPECT_GE(screen.WeatherSpeed, 0);
    EXPECT_LE(screen.WeatherSpeed, TBackScreen::kMaxFallSpeed);
    for (int frame = 0; frame < 20; ++frame) screen.DrawWeather(2000 + frame, map);
    for (const auto& p : screen.Particles) EXPECT_GE(p.Y, p.StartY) << speed;
  }
}

TEST_F(WeatherTest, RainSplashesOutsideAndEndsUnderRoofs) {
  TBackScreen screen(dir.Files(), &fonts);
  screen.StartWeather(true, 3, 0, 1000, 50, 0, 0);  // max 0: none added
  // With the camera at its start, back-buffer (x, y) lies over cell (x / 32, y / 24).
  TWeatherParticle roofed{.StartX = 100, .StartY = 50, .X = 100, .Y = 50 + 151};  // cell (3, 8)
  TWeatherParticle open{.StartX = 400, .StartY = 100, .X = 400, .Y = 100 + 151};
  TWeatherParticle falling{.StartX = 400, .StartY = 100, .X = 400, .Y = 100};
  screen.Particles = {roofed, open, falling};
  screen.DrawWeather(1, map);
  ASSERT_EQ(screen.Particles.size(), 2u);
  EXPECT_EQ(screen.Particles[0].X, 400);
  EXPECT_EQ(screen.Particles[0].ImageIndex, 1);  // splashing
  EXPECT_EQ(screen.Particles[1].Y, 103);         // still falling
  // Each was drawn lightened before it moved.
  EXPECT_NE(screen.BackBuffer.Pixel(100, 201), 0);
  EXPECT_NE(screen.BackBuffer.Pixel(400, 251), 0);
  EXPECT_NE(screen.BackBuffer.Pixel(401, 103), 0);
  EXPECT_EQ(screen.BackBuffer.Pixel(402, 251), 0);
  screen.DrawWeather(2, map);
  screen.DrawWeather(3, map);  // the splash ran through the three images
  ASSERT_EQ(screen.Particles.size(), 1u);

  // The weather ends after its duration: the last frame is still drawn, then nothing moves.
  const int y = screen.Particles[0].Y;
  screen.DrawWeather(1001, map);
  EXPECT_FALSE(screen.WeatherOn);
  EXPECT_EQ(screen.Particles[0].Y, y + 3);
  screen.DrawWeather(1002, map);
  EXPECT_EQ(screen.Particles[0].Y, y + 3);
}

TEST_F(WeatherTest, SnowWobblesAndWithoutLibrariesNothingStays) {
  TBackScreen screen(dir.Files(), nullptr, 3);
  screen.StartWeather(true, 2, 1, 100000, 50, 200, 0);
  for (int frame = 0; frame < 40; ++frame) screen.DrawWeather(frame, map);
  ASSERT_FALSE(screen.Particles.empty());
  int moved_sideways = 0;
  for (const auto& p : screen.Particles) {
    const int dx = p.X - p.StartX;
    EXPECT_GE(dx, -4);
    EXPECT_LE(dx, 4);
    moved_sideways += dx != 0;
    EXPECT_GE(p.Speed, 2);
    EXPECT_LE(p.Speed, 3);
  }
  EXPECT_GT(moved_sideways, 0);

  TempInstall empty;
  TBackScreen bare(empty.Files());
  bare.StartWeather(true, 3, 0, 100000, 50, 200, 0);
  for (int frame = 0; frame < 20; ++frame) bare.DrawWeather(frame, map);
  EXPECT_TRUE(bare.Particles.empty());
}

}  // namespace
}  // namespace scene
