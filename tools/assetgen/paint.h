// Pictures drawn by code: a canvas of 5-5-5 pixels with the shapes, gradients, noise, outlines
// and shading assetgen draws everything with. Colours are given as 8-bit RGB and stored the
// way the game's pictures store them (pixel 0 is transparent, pure blue 31 marks shadow).
// Everything is deterministic: noise comes from a hash of the position and a seed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace assetgen {

struct Colour {
  int r = 0, g = 0, b = 0;
  Colour() = default;
  constexpr Colour(int r_, int g_, int b_) : r(r_), g(g_), b(b_) {}
  Colour Scaled(double k) const;               // each channel times k
  Colour Mixed(Colour other, double t) const;  // t = 0: this, 1: other
};

// A 5-5-5 pixel that is never 0 (transparent) nor the shadow marker.
uint16_t ToPixel(Colour c);
Colour FromPixel(uint16_t p);

// Hash noise in 0..1 for an integer position.
double Hash01(int x, int y, uint32_t seed);
// Smooth value noise in 0..1; `scale` pixels per lattice cell.
double ValueNoise(double x, double y, double scale, uint32_t seed);
// A few octaves of value noise in 0..1.
double Fractal(double x, double y, double scale, uint32_t seed, int octaves = 3);

class Canvas {
 public:
  Canvas(int width, int height)
      : width_(width), height_(height), px_(static_cast<size_t>(width) * height, 0) {}
  int Width() const { return width_; }
  int Height() const { return height_; }
  const std::vector<uint16_t>& Pixels() const { return px_; }
  uint16_t Get(int x, int y) const { return In(x, y) ? px_[Index(x, y)] : 0; }
  void Set(int x, int y, uint16_t p) {
    if (In(x, y)) px_[Index(x, y)] = p;
  }
  void Plot(int x, int y, Colour c) { Set(x, y, ToPixel(c)); }
  // Blends a colour over what is there (alpha 0..1); over transparent pixels it just sets.
  void Blend(int x, int y, Colour c, double alpha);

  void Fill(Colour c);
  void FillRect(int x, int y, int w, int h, Colour c);
  void FillEllipse(double cx, double cy, double rx, double ry, Colour c);
  // An ellipse lit from the top left: lighter there, darker at the bottom right.
  void ShadedEllipse(double cx, double cy, double rx, double ry, Colour c, double relief = 0.35);
  void FillPolygon(const std::vector<double>& xy, Colour c);
  void Line(double x0, double y0, double x1, double y1, Colour c);
  // Vertical gradient over a rectangle.
  void Gradient(int x, int y, int w, int h, Colour top, Colour bottom);
  // Multiplies every non-transparent pixel by 1 +- amount of fractal noise.
  void Grain(double amount, double scale, uint32_t seed);
  // A dark outline around the drawn (non-zero) shape, on transparent pixels next to it.
  void Outline(Colour c);
  // Pixels of `mark` colour become the shadow marker (for the shadows drawn under sprites).
  void ShadowEllipse(double cx, double cy, double rx, double ry);
  // A bevelled frame: light top-left edges, dark bottom-right.
  void Bevel(int x, int y, int w, int h, Colour light, Colour dark, int thickness = 1);
  // Copies a canvas onto this one (transparent pixels skipped).
  void Paste(const Canvas& src, int x, int y);

 private:
  bool In(int x, int y) const { return x >= 0 && y >= 0 && x < width_ && y < height_; }
  size_t Index(int x, int y) const { return static_cast<size_t>(y) * width_ + x; }
  int width_, height_;
  std::vector<uint16_t> px_;
};

}  // namespace assetgen
