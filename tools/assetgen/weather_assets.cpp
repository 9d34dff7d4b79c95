/*
 * Draws the rain and snow pictures dot by dot on small canvases, gathers each set in frame order,
 * and encodes and writes it as one library.
 */
#include "weather_assets.h"

#include <cmath>
#include <numbers>

#include "formats/image_writers.h"
#include "paint.h"

namespace assetgen {

namespace {

formats::LibraryPicture Picture(const Canvas& c) {
  return {c.Width(), c.Height(), 0, 0, c.Pixels()};
}

}  // namespace

void WriteWeather(Output& out) {
  std::vector<formats::LibraryPicture> rain;
  {
    Canvas drop(4, 14);
    // Whole-number y / 9 moves the streak from column 1 to 2 at row 9, while brightness climbs
    // from 0.7 to 1.0.
    for (int y = 0; y < 14; ++y)
      drop.Plot(1 + y / 9, y, Colour(170, 190, 230).Scaled(0.7 + 0.3 * y / 13.0));
    rain.push_back(Picture(drop));
  }
  for (int f = 0; f < 3; ++f) {  // the splash widens and fades
    Canvas splash(12, 6);
    const double r = 2 + f * 2;
    for (int k = 0; k < 10; ++k) {
      // From pi to 2 pi the sine is negative, so the dots form the upper half of a flattened ring;
      // at r = 6 it peaks at row 1.
      const double a = std::numbers::pi + k * std::numbers::pi / 9;
      splash.Plot(static_cast<int>(6 + std::cos(a) * r),
                  static_cast<int>(4 + std::sin(a) * r * 0.5),
                  Colour(190, 210, 240).Scaled(1.0 - 0.2 * f));
    }
    rain.push_back(Picture(splash));
  }
  out.Write(".\\ect\\rain.qln", formats::WriteQln1(rain));

  std::vector<formats::LibraryPicture> snow;
  for (int f = 0; f < 4; ++f) {
    Canvas flake(6, 6);
    if (f == 0) {
      flake.FillEllipse(3, 3, 2.2, 2.2, Colour(250, 250, 255));
    } else {
      for (int k = 0; k < 3; ++k)
        flake.Plot(2 + k % 2, 2 + k / 2, Colour(240, 244, 252).Scaled(1.0 - 0.15 * f));
    }
    snow.push_back(Picture(flake));
  }
  out.Write(".\\ect\\snow.qln", formats::WriteQln1(snow));
}

}  // namespace assetgen
