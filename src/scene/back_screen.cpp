/*
 * Composes a frame in BackBuffer: world images, effects, bars, names and speech are placed through
 * ScreenX and ScreenY, so SetCamera has to come before them. DrawAt and its variants go through
 * Place, which adds the pivot and culls. Weather particles live in picture coordinates and are
 * turned back into map cells only to find roofs. The shake and the weather share one random
 * generator, so a seed repeats a run only when the calls come in the same order.
 */
#include "scene/back_screen.h"

#include <algorithm>
#include <climits>

#include "graphics/colour_tables.h"
#include "graphics/glyph_font.h"
#include "graphics/xdib.h"
#include "platform/display.h"
#include "platform/files.h"
#include "shell/text_helpers.h"
#include "world/map.h"

namespace scene {

using graphics::Pack;
using graphics::TA2Image;

TBackScreen::TBackScreen(const platform::Files& files, graphics::TFonts* fonts, uint32_t seed)
    : fonts_(fonts), random_(seed) {
  RainImages.LoadFromFile(files, ".\\ect\\rain.qln");
  SnowImages.LoadFromFile(files, ".\\ect\\snow.qln");
}

int TBackScreen::Random(int n) {
  // Keeps the remainder from dividing by zero, and a negative n from turning into a huge unsigned
  // one.
  if (n <= 0) return 0;
  return static_cast<int>(random_() % static_cast<uint32_t>(n));
}

void TBackScreen::SetCamera(int x, int y, int32_t now) {
  CameraX = x;
  CameraY = y;
  // Only x shakes: an amount of 4 gives Random(8) - 4, so -4 to 3 pixels, drawn anew on each call.
  if (now < ShakeUntil) CameraX = x + Random(2 * ShakeAmount) - ShakeAmount;
}

void TBackScreen::Shake(int32_t duration, int amount, int32_t now) {
  ShakeUntil = now + duration;
  ShakeAmount = amount;
}

bool TBackScreen::Culled(const TA2Image& image, int sx, int sy) const {
  return (sx > ViewWidth && sy > ViewHeight) || (sx < -image.Width() && sy < -image.Height());
}

template <class DrawFn>
void TBackScreen::Place(const TA2Image* image, int x, int y, DrawFn draw) {
  if (!image) return;
  const int sx = ScreenX(x) + image->PivotX;
  const int sy = ScreenY(y) + image->PivotY;
  if (!Culled(*image, sx, sy)) draw(sx, sy);
}

void TBackScreen::DrawAt(const TA2Image* image, int x, int y, bool transparent) {
  Place(image, x, y, [&](int sx, int sy) { BackBuffer.Draw(image, sx, sy, transparent); });
}

void TBackScreen::DrawShadowedAt(const TA2Image* image, int x, int y) {
  Place(image, x, y, [&](int sx, int sy) {
    BackBuffer.DrawWithShadow(image, sx, sy, graphics::Tables().shadow, graphics::kShadowMarker);
  });
}

void TBackScreen::DrawAtShimmer(const TA2Image* image, int x, int y, uint16_t addend, int offset) {
  Place(image, x, y,
        [&](int sx, int sy) { BackBuffer.DrawShimmer(image, sx, sy, addend, offset); });
}

void TBackScreen::DrawAtLighten(const TA2Image* image, int x, int y, int percent) {
  Place(image, x, y, [&](int sx, int sy) { BackBuffer.DrawLighten(image, sx, sy, percent); });
}

void TBackScreen::DrawEffectAt(const graphics::TXDib* effect, int x, int y,
                               const uint8_t (*table)[32]) {
  if (effect) BackBuffer.DrawBlendTable(effect, ScreenX(x), ScreenY(y), table);
}

void TBackScreen::DrawEffectAtPlain(const graphics::TXDib* effect, int x, int y, bool darken) {
  if (effect) BackBuffer.DrawEffectImage(effect, ScreenX(x), ScreenY(y), darken);
}

void TBackScreen::DrawHealthBar(int x, int y, int percent, int lift) {
  const int left = ScreenX(x) - 10;
  const int top = ScreenY(y) - lift;
  for (int row = top; row < top + 3; ++row) {
    BackBuffer.FillSpan(left, row, Pack(5, 5, 5), 20);
    // The red part goes over the dark track, one pixel for each full 5 percent: 50 gives 10 of the
    // 20, and 4 gives none.
    BackBuffer.FillSpan(left, row, Pack(22, 5, 5), percent / 5);
  }
}

// Without a comma the whole text is the first part; anything after a second comma is not drawn, so
// "A,B,C" shows A and B.
void TBackScreen::DrawName(int x, int y, uint16_t colour, std::string_view text) {
  if (!fonts_) return;
  graphics::TA2FontClass& font = fonts_->Glyphs;
  const size_t comma = text.find(',');
  const std::string_view first = text.substr(0, comma);
  const std::string_view rest =
      comma == std::string_view::npos ? std::string_view{} : text.substr(comma + 1);
  const int base = ScreenY(y);
  int left = ScreenX(x) - font.TextWidth(first) / 2;
  font.DrawText(BackBuffer, left + 1, base - 15, first, Pack(3, 3, 3));
  font.DrawText(BackBuffer, left, base - 16, first, colour);
  const std::string_view second = rest.substr(0, rest.find(','));
  if (second.empty()) return;
  left = ScreenX(x) - font.TextWidth(second) / 2;
  font.DrawText(BackBuffer, left + 1, base - 31, second, Pack(2, 2, 2));
  font.DrawText(BackBuffer, left, base - 32, second, Pack(31, 31, 31));
}

namespace {

int CanvasWidth(graphics::TFonts* fonts, std::string_view text) {
  return fonts ? fonts->Canvas.TextWidth(text) : 0;
}

// The first 20 bytes of a line, one more when a two-byte character starts at the 20th.
size_t SpeechCut(const std::string& line) {
  size_t i = 0;
  while (i < 20 && i < line.size()) i = shell::NextCharStart(line, i);
  return i;
}

}  // namespace

void TBackScreen::WrapSpeech(graphics::TFonts* fonts, std::vector<std::string>& lines,
                             std::string text) {
  lines.clear();
  while (lines.size() < 11 && !text.empty()) {
    std::string line;
    for (;;) {
      const size_t space = text.find(' ');
      line += text.substr(0, space);
      // The space erased with the word is put back, so that when the tail of a cut line returns to
      // the text it stays apart from the next word.
      line += ' ';
      text.erase(0, space == std::string::npos ? text.size() : space + 1);
      if (CanvasWidth(fonts, line) > 160) {
        const size_t cut = SpeechCut(line);
        text.insert(0, line.substr(cut));
        line.resize(cut);
        break;
      }
      // Past 80 pixels the line is full enough: two words of 60 share a line, while a word of 70
      // followed by one of 100 passes 160 and is cut.
      if (text.empty() || CanvasWidth(fonts, line) > 80) break;
    }
    lines.push_back(std::move(line));
  }
}

void TBackScreen::DrawSpeech(int x, int y, uint16_t colour, const std::vector<std::string>& lines) {
  if (lines.empty()) return;
  DrawSpeechBox(x, y, SpeechBox(fonts_, colour, lines));
}

TA2Image TBackScreen::SpeechBox(graphics::TFonts* fonts, uint16_t colour,
                                const std::vector<std::string>& lines) {
  if (lines.empty() || !fonts) return {};
  graphics::TA2FontClass& font = fonts->Glyphs;
  const auto [w, hl] = font.MeasureLines(lines);
  const int n = static_cast<int>(lines.size());
  // One pixel separates the lines: 3 lines of height 12 give h = 38, and h / n + 1 = 13 is the
  // step between them. The box is then 44 high with its top 80 above the point; its bottom stays
  // 36 above the point for any number of lines.
  const int h = n * hl + n - 1;
  TA2Image box(w + 8, h + 6, -(w + 8) / 2, -h - 42);
  // Pixels that no text covers keep the marker, and DrawSpeechBox passes it with the darken4 table
  // to get the darkened background.
  box.Clear(graphics::kShadowMarker);
  for (int i = 0; i < n; ++i)
    font.DrawText(box, 8, 3 + i * (h / n + 1) + 1, lines[static_cast<size_t>(i)], Pack(3, 3, 3));
  for (int i = 0; i < n; ++i)
    font.DrawText(box, 7, 3 + i * (h / n + 1), lines[static_cast<size_t>(i)], colour);
  return box;
}

void TBackScreen::DrawSpeechBox(int x, int y, const TA2Image& box) {
  if (box.Width() == 0) return;
  BackBuffer.DrawWithShadow(&box, ScreenX(x) + box.PivotX, ScreenY(y) + box.PivotY,
                            graphics::Tables().darken4, graphics::kShadowMarker);
}

void TBackScreen::StartWeather(bool on, int speed, int kind, int32_t duration, int percent, int max,
                               int32_t now) {
  WeatherOn = on;
  WeatherSpeed = std::clamp(speed, 0, kMaxFallSpeed);
  WeatherKind = kind;
  // A server's values are kept within what a screen can hold and a tick counter can count.
  WeatherUntil =
      static_cast<int32_t>(std::clamp<int64_t>(int64_t{now} + duration, INT32_MIN, INT32_MAX));
  WeatherPercent = percent;
  WeatherMax = std::clamp(max, 0, kMaxParticles);
}

void TBackScreen::DrawWeather(int32_t now, const world::TMap& map) {
  if (!WeatherOn) return;
  if (WeatherUntil < now) WeatherOn = false;  // this frame is still drawn

  if (static_cast<int>(Particles.size()) < WeatherMax) {
    // A WeatherMax of 200 adds 0 to 9 particles a frame, so the count can end up to 8 above it.
    const int add = Random(WeatherMax / 20);
    for (int i = 0; i < add; ++i) {
      TWeatherParticle p;
      p.X = p.StartX = Random(700) - 30;
      p.Y = p.StartY = Random(480) - 200;
      // Used by snow only: 15 to 29 for a WeatherSpeed of 15. Rain falls at WeatherSpeed itself.
      p.Speed = WeatherSpeed + Random(WeatherSpeed);
      p.Percent = Random(50);
      p.WobbleIndex = Random(20);
      Particles.push_back(p);
    }
  }

  const int rain_count = RainImages.Count();
  // Runs each frame once a particle has fallen its rows, at speed 15 after 11 steps (165 rows). It
  // undoes ScreenX and ScreenY to find the cell, then steps through the splash images until
  // rain_count ends the particle.
  auto land = [&](TWeatherParticle& p) {
    const int col = (CameraX + p.X - ViewWidth / 2) / world::kCellWidth;
    const int row = (CameraY + p.Y - ViewHeight / 2) / world::kCellHeight;
    if (map.IsInside(col, row))
      p.ImageIndex = rain_count;  // no splash under a roof
    else
      ++p.ImageIndex;
  };
  if (WeatherKind == 0) {
    for (TWeatherParticle& p : Particles) {
      BackBuffer.DrawLighten(RainImages.Images(p.ImageIndex), p.X, p.Y, WeatherPercent);
      if (p.Y - p.StartY < kFallRows)
        p.Y += WeatherSpeed;
      else
        land(p);
    }
  } else {
    int c = 0;
    for (TWeatherParticle& p : Particles) {
      BackBuffer.DrawLighten(SnowImages.Images(p.ImageIndex), p.X, p.Y, p.Percent);
      if (p.Y - p.StartY < kFallRows) {
        // c runs from 0 to 4 while Random(4) stops at 3, so a flake sways one time in four, and
        // never when c is 4. The offset is taken from StartX, which keeps the flake within 4
        // pixels of it.
        if (Random(4) == c) {
          p.X = p.StartX + kWobble[p.WobbleIndex];
          p.WobbleIndex = (p.WobbleIndex + 1) % 40;
        }
        p.Y += p.Speed;
        c = (c + 1) % 5;
      } else {
        land(p);
      }
    }
  }
  // Snow ends by the rain library's count too; when that library is empty, each particle is gone
  // after one frame.
  std::erase_if(Particles, [&](const TWeatherParticle& p) { return p.ImageIndex >= rain_count; });
}

void TBackScreen::Present(platform::Display& display) const {
  graphics::DrawImageToCanvas(display, 0, 0, BackBuffer);
}

}  // namespace scene
