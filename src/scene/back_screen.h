// TBackScreen: the 640 x 480 picture of each frame and the camera that places the world on
// it. The map, the scene, the labels and the weather are drawn into BackBuffer, then the game
// windows, and Present hands it to the display.
//
// A world pixel (x, y) lands at x + ViewWidth / 2 - CameraX, y + ViewHeight / 2 - CameraY,
// plus the image's pivot.
#pragma once

#include <cstdint>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "graphics/glyph_font.h"
#include "graphics/image.h"
#include "graphics/image_lib.h"
#include "world/world_canvas.h"

namespace platform {
class Display;
class Files;
}  // namespace platform

namespace graphics {
class TXDib;
}

namespace world {
class TMap;
}

namespace scene {

struct TWeatherParticle {
  int StartX = 0, StartY = 0;
  int X = 0, Y = 0;
  int ImageIndex = 0;
  int Percent = 0;
  int Speed = 0;
  int WobbleIndex = 0;
};

class TBackScreen : public world::TWorldCanvas {
 public:
  static constexpr int kWidth = 640;
  static constexpr int kHeight = 480;
  static constexpr int kFallRows = 151;       // pixels a particle falls before it lands
  static constexpr int kMaxParticles = 1000;  // the most a weather may ask for
  // A faster fall takes a drop past the bottom of the picture in its first frame: nothing
  // faster looks any different.
  static constexpr int kMaxFallSpeed = 1000;
  static constexpr int kWobble[40] = {0,  0,  0,  0,  1,  1,  1,  2,  2,  2,  3,  3,  3,  4,
                                      4,  4,  4,  4,  4,  4,  0,  0,  0,  0,  -1, -1, -1, -1,
                                      -2, -2, -3, -3, -3, -4, -4, -4, -4, -4, -4, -4};

  // Loads ".\ect\rain.qln" and ".\ect\snow.qln" (missing ones stay empty). seed: the weather's
  // and the shake's random numbers; fonts: the client's text for names and bubbles (none: no
  // text is drawn).
  TBackScreen(const platform::Files& files, graphics::TFonts* fonts = nullptr, uint32_t seed = 1);

  graphics::TA2Image BackBuffer{kWidth, kHeight};
  int ViewWidth = 640 - 192;
  int ViewHeight = 363;
  int CameraX = 224;
  int CameraY = 181;
  int32_t ShakeUntil = 0;
  int ShakeAmount = 4;
  bool WeatherOn = false;
  int WeatherKind = 0;  // 0 rain, 1 snow
  int WeatherSpeed = 15;
  int WeatherMax = 200;
  int WeatherPercent = 50;
  int32_t WeatherUntil = 0;
  graphics::TA2ImageLib RainImages;
  graphics::TA2ImageLib SnowImages;
  std::vector<TWeatherParticle> Particles;

  void SetCamera(int x, int y, int32_t now);
  void Shake(int32_t duration, int amount, int32_t now);

  // Back-buffer position of a world point (no pivot).
  int ScreenX(int x) const { return x + ViewWidth / 2 - CameraX; }
  int ScreenY(int y) const { return y + ViewHeight / 2 - CameraY; }

  // World drawing: the image at the world point plus its pivot, skipped when far off the view.
  void DrawAt(const graphics::TA2Image* image, int x, int y, bool transparent) override;
  void DrawShadowedAt(const graphics::TA2Image* image, int x, int y) override;
  void DrawAtShimmer(const graphics::TA2Image* image, int x, int y, uint16_t addend, int offset);
  void DrawAtLighten(const graphics::TA2Image* image, int x, int y, int percent);
  // Effect pictures have no pivot.
  void DrawEffectAt(const graphics::TXDib* effect, int x, int y, const uint8_t (*table)[32]);
  void DrawEffectAtPlain(const graphics::TXDib* effect, int x, int y, bool darken);

  // A 20-pixel bar, three rows high, `lift` pixels above the world point.
  void DrawHealthBar(int x, int y, int percent, int lift);
  // "first,second": the first part 16 pixels above the point in the colour, the second 32
  // above in white; each with a dark shadow one pixel down and right.
  void DrawName(int x, int y, uint16_t colour, std::string_view text);
  // Lines of a speech bubble: at most 11, each about 80 to 160 pixels wide; a line that grows
  // past 160 pixels is cut after 20 bytes (21 when a two-byte character starts at the 20th).
  // Measured on the fonts' text canvas (none: every line is as short as can be).
  static void WrapSpeech(graphics::TFonts* fonts, std::vector<std::string>& lines,
                         std::string text);
  // The lines in a darkened box above the world point.
  void DrawSpeech(int x, int y, uint16_t colour, const std::vector<std::string>& lines);
  // The same in two halves, so that a figure can keep its box while its words stay: the box
  // (its pivots place it over the point) and its drawing.
  static graphics::TA2Image SpeechBox(graphics::TFonts* fonts, uint16_t colour,
                                      const std::vector<std::string>& lines);
  void DrawSpeechBox(int x, int y, const graphics::TA2Image& box);

  void StartWeather(bool on, int speed, int kind, int32_t duration, int percent, int max,
                    int32_t now);
  // Once per frame: adds, draws and moves the rain or snow; drops landing on a cell inside a
  // building end at once.
  void DrawWeather(int32_t now, const world::TMap& map);

  void Present(platform::Display& display) const;

 private:
  bool Culled(const graphics::TA2Image& image, int sx, int sy) const;
  // Places an image at a world point (camera and pivot) and draws it unless it is culled.
  template <class DrawFn>
  void Place(const graphics::TA2Image* image, int x, int y, DrawFn draw);
  int Random(int n);  // 0 .. n - 1; 0 when n <= 0

  graphics::TFonts* fonts_;
  std::mt19937 random_;
};

}  // namespace scene
