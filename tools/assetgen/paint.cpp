/*
 * Paints on a canvas of 16-bit pixels with 5 bits per channel, where 0 means transparent and 31
 * marks shadow. Colours pass through ToPixel, which avoids both values, so only raw writes with
 * Set can produce them. The shapes test pixel centres, and the noise functions build on Hash01,
 * which has no state, so equal calls give equal pictures. Outline and ShadowEllipse depend on what
 * is already painted and therefore belong after the figure.
 */
#include "paint.h"

#include <algorithm>
#include <cmath>

namespace assetgen {

namespace {
int Clamp255(double v) { return std::clamp(static_cast<int>(std::lround(v)), 0, 255); }
double Smooth(double t) { return t * t * (3 - 2 * t); }
}  // namespace

Colour Colour::Scaled(double k) const {
  return {Clamp255(r * k), Clamp255(g * k), Clamp255(b * k)};
}

Colour Colour::Mixed(Colour o, double t) const {
  return {Clamp255(r + (o.r - r) * t), Clamp255(g + (o.g - g) * t), Clamp255(b + (o.b - b) * t)};
}

uint16_t ToPixel(Colour c) {
  int r = std::clamp(c.r, 0, 255) >> 3, g = std::clamp(c.g, 0, 255) >> 3,
      b = std::clamp(c.b, 0, 255) >> 3;
  // Black, for example, is stored as (1, 1, 1), which packs to 1057.
  if (r == 0 && g == 0 && b <= 1) b = 1, r = 1, g = 1;  // never transparent
  if (r == 0 && g == 0 && b == 31) g = 1;               // never the shadow marker
  return static_cast<uint16_t>((r << 10) | (g << 5) | b);
}

Colour FromPixel(uint16_t p) {
  // The low three bits are gone: 255 comes back as 248.
  return {((p >> 10) & 31) << 3, ((p >> 5) & 31) << 3, (p & 31) << 3};
}

double Hash01(int x, int y, uint32_t seed) {
  // Unsigned arithmetic wraps by definition, so negative coordinates are fine. The lowest 24 bits
  // divided by 2^24 give a value from 0 up to but not including 1.
  uint32_t h = static_cast<uint32_t>(x) * 0x9E3779B1u + static_cast<uint32_t>(y) * 0x85EBCA77u +
               seed * 0xC2B2AE3Du + 0x27D4EB2Fu;
  h ^= h >> 16;
  h *= 0x85EBCA6Bu;
  h ^= h >> 13;
  h *= 0xC2B2AE35u;
  h ^= h >> 16;
  return (h & 0xFFFFFF) / double(0x1000000);
}

double ValueNoise(double x, double y, double scale, uint32_t seed) {
  const double fx = x / scale, fy = y / scale;
  // Floor, unlike a plain cast, keeps the cells even across zero. The four corner hashes are then
  // mixed with smoothed weights, which hides the cell borders.
  const int ix = static_cast<int>(std::floor(fx)), iy = static_cast<int>(std::floor(fy));
  const double tx = Smooth(fx - ix), ty = Smooth(fy - iy);
  const double a = Hash01(ix, iy, seed), b = Hash01(ix + 1, iy, seed);
  const double c = Hash01(ix, iy + 1, seed), d = Hash01(ix + 1, iy + 1, seed);
  return (a + (b - a) * tx) * (1 - ty) + (c + (d - c) * tx) * ty;
}

// Each octave halves weight and scale, the scale stopping at 1. Dividing by the total weight keeps
// the result between 0 and 1, and needs at least one octave.
double Fractal(double x, double y, double scale, uint32_t seed, int octaves) {
  double sum = 0, weight = 0, w = 1;
  for (int i = 0; i < octaves; ++i) {
    sum += w * ValueNoise(x, y, scale, seed + static_cast<uint32_t>(i) * 7919u);
    weight += w;
    w *= 0.5;
    scale /= 2;
    if (scale < 1) scale = 1;
  }
  return sum / weight;
}

void Canvas::Blend(int x, int y, Colour c, double alpha) {
  if (!In(x, y)) return;
  const uint16_t old = px_[Index(x, y)];
  // Nothing sensible can be mixed with transparency or the shadow marker, so there the colour goes
  // on in full whatever alpha says.
  if (old == 0 || old == 31 || alpha >= 1) {
    Plot(x, y, c);
    return;
  }
  Plot(x, y, FromPixel(old).Mixed(c, alpha));
}

void Canvas::Fill(Colour c) { std::fill(px_.begin(), px_.end(), ToPixel(c)); }

void Canvas::FillRect(int x, int y, int w, int h, Colour c) {
  for (int j = y; j < y + h; ++j)
    for (int i = x; i < x + w; ++i) Plot(i, j, c);
}

void Canvas::FillEllipse(double cx, double cy, double rx, double ry, Colour c) {
  for (int y = static_cast<int>(cy - ry) - 1; y <= static_cast<int>(cy + ry) + 1; ++y)
    for (int x = static_cast<int>(cx - rx) - 1; x <= static_cast<int>(cx + rx) + 1; ++x) {
      const double dx = (x + 0.5 - cx) / rx, dy = (y + 0.5 - cy) / ry;
      if (dx * dx + dy * dy <= 1) Plot(x, y, c);
    }
}

void Canvas::ShadedEllipse(double cx, double cy, double rx, double ry, Colour c, double relief) {
  for (int y = static_cast<int>(cy - ry) - 1; y <= static_cast<int>(cy + ry) + 1; ++y)
    for (int x = static_cast<int>(cx - rx) - 1; x <= static_cast<int>(cx + rx) + 1; ++x) {
      const double dx = (x + 0.5 - cx) / rx, dy = (y + 0.5 - cy) / ry;
      const double d = dx * dx + dy * dy;
      if (d > 1) continue;
      // Light from the upper left.
      const double light = 1 + relief * (-0.6 * dx - 0.8 * dy) - 0.25 * relief * d;
      Plot(x, y, c.Scaled(light));
    }
}

void Canvas::FillPolygon(const std::vector<double>& xy, Colour c) {
  const size_t n = xy.size() / 2;
  if (n < 3) return;
  double min_y = xy[1], max_y = xy[1];
  for (size_t i = 0; i < n; ++i)
    min_y = std::min(min_y, xy[2 * i + 1]), max_y = std::max(max_y, xy[2 * i + 1]);
  for (int y = static_cast<int>(std::floor(min_y)); y <= static_cast<int>(std::ceil(max_y)); ++y) {
    const double sy = y + 0.5;
    std::vector<double> xs;
    for (size_t i = 0; i < n; ++i) {
      const double x0 = xy[2 * i], y0 = xy[2 * i + 1];
      const double x1 = xy[2 * ((i + 1) % n)], y1 = xy[2 * ((i + 1) % n) + 1];
      // The half-open test counts a corner shared by two edges once and skips level edges, which
      // would divide by zero.
      if ((y0 <= sy && y1 > sy) || (y1 <= sy && y0 > sy))
        xs.push_back(x0 + (sy - y0) / (y1 - y0) * (x1 - x0));
    }
    std::sort(xs.begin(), xs.end());
    // Sorted crossings pair up as entry and exit; crossings at 6 and 26 fill columns 6 to 25.
    for (size_t k = 0; k + 1 < xs.size(); k += 2)
      for (int x = static_cast<int>(std::lround(xs[k]));
           x < static_cast<int>(std::lround(xs[k + 1])); ++x)
        Plot(x, y, c);
  }
}

void Canvas::Line(double x0, double y0, double x1, double y1, Colour c) {
  // The extra step keeps samples less than a pixel apart, so the line has no gaps, and avoids
  // dividing by zero when both ends coincide.
  const int steps = static_cast<int>(std::max(std::fabs(x1 - x0), std::fabs(y1 - y0))) + 1;
  for (int i = 0; i <= steps; ++i) {
    const double t = static_cast<double>(i) / steps;
    Plot(static_cast<int>(std::floor(x0 + (x1 - x0) * t)),
         static_cast<int>(std::floor(y0 + (y1 - y0) * t)), c);
  }
}

void Canvas::Gradient(int x, int y, int w, int h, Colour top, Colour bottom) {
  for (int j = 0; j < h; ++j) {
    const Colour c = top.Mixed(bottom, h > 1 ? static_cast<double>(j) / (h - 1) : 0);
    for (int i = 0; i < w; ++i) Plot(x + i, y + j, c);
  }
}

void Canvas::Grain(double amount, double scale, uint32_t seed) {
  for (int y = 0; y < height_; ++y)
    for (int x = 0; x < width_; ++x) {
      const uint16_t p = px_[Index(x, y)];
      if (p == 0 || p == 31) continue;
      // Mixes 70 percent smooth noise with 30 percent per-pixel noise; the factor below stays
      // within 1 plus or minus amount.
      const double n = Fractal(x, y, scale, seed) * 0.7 + Hash01(x, y, seed ^ 0x55u) * 0.3;
      Plot(x, y, FromPixel(p).Scaled(1 + amount * (2 * n - 1)));
    }
}

void Canvas::Outline(Colour c) {
  // Ink goes into a copy while the tests read the old pixels, so the line stays one pixel wide.
  // Neighbours up to 31, the shadow marker included, raise no ink.
  std::vector<uint16_t> out = px_;
  const uint16_t ink = ToPixel(c);
  for (int y = 0; y < height_; ++y)
    for (int x = 0; x < width_; ++x) {
      if (px_[Index(x, y)] != 0) continue;
      const bool edge = (Get(x - 1, y) > 31) || (Get(x + 1, y) > 31) || (Get(x, y - 1) > 31) ||
                        (Get(x, y + 1) > 31);
      if (edge) out[Index(x, y)] = ink;
    }
  px_ = std::move(out);
}

void Canvas::ShadowEllipse(double cx, double cy, double rx, double ry) {
  for (int y = static_cast<int>(cy - ry) - 1; y <= static_cast<int>(cy + ry) + 1; ++y)
    for (int x = static_cast<int>(cx - rx) - 1; x <= static_cast<int>(cx + rx) + 1; ++x) {
      const double dx = (x + 0.5 - cx) / rx, dy = (y + 0.5 - cy) / ry;
      // Shadow fills only transparent pixels and so never covers the figure.
      if (dx * dx + dy * dy <= 1 && Get(x, y) == 0) Set(x, y, 31);
    }
}

void Canvas::Bevel(int x, int y, int w, int h, Colour light, Colour dark, int thickness) {
  for (int t = 0; t < thickness; ++t) {
    for (int i = x + t; i < x + w - t; ++i) Plot(i, y + t, light), Plot(i, y + h - 1 - t, dark);
    // The sides come second and decide the corners: lower left is light, upper right dark.
    for (int j = y + t; j < y + h - t; ++j) Plot(x + t, j, light), Plot(x + w - 1 - t, j, dark);
  }
}

void Canvas::Paste(const Canvas& src, int x, int y) {
  for (int j = 0; j < src.Height(); ++j)
    for (int i = 0; i < src.Width(); ++i) {
      const uint16_t p = src.Get(i, j);
      // Raw copying carries shadow markers over too, while transparent pixels leave the target as
      // it was.
      if (p != 0) Set(x + i, y + j, p);
    }
}

}  // namespace assetgen
