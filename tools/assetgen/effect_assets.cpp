/*
 * Computes the game's visual effects from formulas and writes each as one numbered file. A builder
 * per effect evaluates a brightness function over every pixel through Glow, collects the resulting
 * bitmaps in the picture lists of an EffectFile, and adds frame records that refer to those
 * pictures by index. Pictures and frames therefore have to be appended in step. WriteEffects walks
 * the catalogue from Effects, picks the builder by effect number and passes the result to the
 * format writer named in the entry.
 */
#include "effect_assets.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <string>

#include "formats/effect_writer.h"
#include "formats/image_writers.h"
#include "paint.h"

namespace assetgen {

namespace {

// One frame record: ticks shown, then (image, x, y, draw kind) for the main, back, third and
// fourth pictures; an image of -1 is none.
struct Layer {
  // The defaults describe an absent picture, which is why Frame can be called with trailing layers
  // left out or given as {}.
  int image = -1, x = 0, y = 0, kind = 0;
};

// Packs one record at fixed byte offsets. Image, x and y take two bytes each, and the first three
// layers start 9 bytes apart, at 2, 11 and 20; the fourth starts at 29. Bytes not set here stay
// zero.
std::array<uint8_t, 38> Frame(int ticks, Layer main, Layer back = {}, Layer third = {},
                              Layer fourth = {}) {
  std::array<uint8_t, 38> f{};
  // Stores the low byte first. Negative values keep their two's complement form, so -1 becomes FF
  // FF and -32 becomes E0 FF.
  auto put16 = [&](int at, int v) {
    f[static_cast<size_t>(at)] = static_cast<uint8_t>(v & 0xFF);
    f[static_cast<size_t>(at) + 1] = static_cast<uint8_t>((v >> 8) & 0xFF);
  };
  f[1] = static_cast<uint8_t>(ticks);
  put16(2, main.image), put16(4, main.x), put16(6, main.y), put16(8, 0x0101);
  f[10] = static_cast<uint8_t>(main.kind);
  put16(11, back.image), put16(13, back.x), put16(15, back.y);
  f[19] = static_cast<uint8_t>(back.kind);
  put16(20, third.image), put16(22, third.x), put16(24, third.y);
  f[28] = static_cast<uint8_t>(third.kind);
  put16(29, fourth.image), put16(31, fourth.x), put16(33, fourth.y);
  f[35] = 1, f[36] = 1, f[37] = 11;
  return f;
}

// A glow picture on black: `shape` gives the brightness 0..1 at a point relative to the centre.
template <class Shape>
std::vector<uint8_t> Glow(int w, int h, Colour colour, Shape shape) {
  std::vector<uint16_t> px(static_cast<size_t>(w) * h, 0);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      // The half pixel puts the origin between the middle pixels: for a width of 64, x runs from
      // -31.5 to 31.5. Clamping lets shapes add up several terms or go below zero.
      const double v = std::clamp(shape(x - w / 2.0 + 0.5, y - h / 2.0 + 0.5), 0.0, 1.0);
      // Faint values stay at pixel 0, which keeps the picture's edge fully black.
      if (v < 0.04) continue;
      // Bright cores go towards white.
      const Colour c = colour.Scaled(v).Mixed(Colour(255, 255, 255), std::max(0.0, v - 0.75) * 2);
      // Packs 5 bits per channel with red on top: (255, 200, 120) gives 31, 25, 15, which is
      // 0x7F2F.
      px[static_cast<size_t>(y) * w + x] =
          static_cast<uint16_t>(((c.r >> 3) << 10) | ((c.g >> 3) << 5) | (c.b >> 3));
    }
  return formats::WriteBmp16(w, h, px);
}

// Brightness is 1 at distance r from the centre and falls to about 0.37 at `width` inside or
// outside it. The width must not be 0.
double Ring(double x, double y, double r, double width) {
  return std::exp(-std::pow((std::hypot(x, y) - r) / width, 2));
}

formats::EffectFile HitFlash() {  // a star burst that grows and fades
  formats::EffectFile e;
  for (int i = 0; i < 5; ++i) {
    const double size = 6 + i * 5, fade = 1.0 - i * 0.18;
    e.main.push_back(Glow(64, 64, Colour(255, 200, 120), [&](double x, double y) {
      const double a = std::atan2(y, x), d = std::hypot(x, y);
      // cos(8a) peaks eight times round the circle. The glow reaches the full `size` along a ray
      // but only 0.45 of it between two rays.
      const double rays = 0.5 + 0.5 * std::cos(a * 8);
      return fade * std::exp(-d / (size * (0.45 + 0.55 * rays)));
    }));
    e.frames.push_back(Frame(3, {i, -32, -56, 2}));
  }
  return e;
}

formats::EffectFile Heal() {  // sparkles rising over a ring on the ground
  formats::EffectFile e;
  for (int i = 0; i < 8; ++i) {
    e.main.push_back(Glow(48, 72, Colour(120, 255, 140), [&](double x, double y) {
      double v = 0;
      for (int k = 0; k < 6; ++k) {
        // Each spark climbs 8 pixels a frame and wraps after 64, so the eight frames repeat
        // without a vertical jump. Spark 0 goes from y = 30 to y = -26.
        const double sx = std::sin(k * 2.1 + i * 0.5) * 14, sy = 30 - std::fmod(k * 13 + i * 8, 64);
        v += std::exp(-(std::pow(x - sx, 2) + std::pow(y - sy, 2)) / 6);
      }
      return v;
    }));
    e.frames.push_back(Frame(4, {i, -24, -64, 2}, {0, -28, -8, 0}));
  }
  // Scaling y by 2.6 flattens the circle into an ellipse, 22 pixels across the half width and
  // about 8.5 down, which fits the 20-pixel height. All frames share this one picture as back
  // image 0.
  e.back.push_back(Glow(56, 20, Colour(80, 220, 110),
                        [](double x, double y) { return 0.8 * Ring(x, y * 2.6, 22, 3); }));
  return e;
}

formats::EffectFile LevelUp() {  // a golden pillar of light (the oldest format)
  formats::EffectFile e;
  for (int i = 0; i < 6; ++i) {
    // Rises from 0.43 to 0.97 in the two middle frames and falls back, never reaching 0, so no
    // frame is empty.
    const double glow = std::sin(std::numbers::pi * (i + 1) / 7);
    e.main.push_back(Glow(40, 96, Colour(255, 210, 90), [&](double x, double y) {
      return glow * std::exp(-std::pow(x / (6 + 3 * glow), 2)) *
             (0.6 + 0.4 * std::cos(y * 0.3 + i));
    }));
    e.frames.push_back(Frame(5, {i, -20, -90, 2}, {0, -28, -10, 0}));
  }
  e.back.push_back(Glow(56, 20, Colour(255, 200, 80),
                        [](double x, double y) { return Ring(x, y * 2.6, 18, 5); }));
  return e;
}

formats::EffectFile FireAura() {  // flames round the figure, with a scorched shadow under it
  formats::EffectFile e;
  for (int i = 0; i < 6; ++i) {
    e.main.push_back(Glow(56, 72, Colour(255, 120, 40), [&](double x, double y) {
      // Adding i * 9 moves the noise pattern up by 7.5 pixels per frame, which makes the flames
      // climb. The offsets of 100 keep both noise coordinates positive.
      const double flick = Fractal(x * 1.5 + 100, y * 1.2 + i * 9 + 100, 8, 77);
      const double body = std::exp(-std::pow(x / 20, 2)) * std::clamp((y + 36) / 60.0, 0.0, 1.0);
      return body * (flick * 2.4 - 0.55);
    }));
    e.third.push_back(Glow(32, 32, Colour(255, 230, 120), [&](double x, double y) {
      return std::exp(-(x * x + y * y) / (20 + 8 * std::sin(i)));
    }));
    e.frames.push_back(Frame(4, {i, -28, -66, 2}, {}, {i, -16, -40, 4}, {0, -24, -6, 0}));
  }
  // Built by hand because Glow would shade it: a flat ellipse in one dark grey, 8 of 31 in each
  // channel. Every frame uses it as fourth image 0.
  std::vector<uint16_t> shadow(48 * 14, 0);
  for (int y = 0; y < 14; ++y)
    for (int x = 0; x < 48; ++x)
      if (std::pow((x - 23.5) / 24, 2) + std::pow((y - 6.5) / 7, 2) <= 1)
        shadow[static_cast<size_t>(y) * 48 + x] = 0x2108;
  e.fourth.push_back(formats::WriteBmp16(48, 14, shadow));
  return e;
}

formats::EffectFile Slash() {  // a crescent swept in each of the eight directions, 3 frames each
  formats::EffectFile e;
  for (int d = 0; d < 8; ++d) {
    // Screen y grows downwards, so direction 0 gives the offset (0, -10) and direction 2 gives
    // (12, 0).
    const double facing = d * std::numbers::pi / 4 - std::numbers::pi / 2;  // 0 up, clockwise
    e.directions[static_cast<size_t>(d)] = {
        static_cast<int16_t>(std::lround(std::cos(facing) * 12)),
        static_cast<int16_t>(std::lround(std::sin(facing) * 10))};
    for (int f = 0; f < 3; ++f) {
      const double sweep = (f - 1) * 0.6;
      e.main.push_back(Glow(64, 64, Colour(200, 220, 255), [&](double x, double y) {
        const double a = std::atan2(y, x) - facing - sweep;
        // Brings the angle difference back into -pi..pi. For direction 7 facing is 5pi/4 while
        // atan2 returns -3pi/4 for the same heading; the raw difference of -2pi would leave the
        // crescent dark there.
        const double wrapped = std::remainder(a, 2 * std::numbers::pi);
        return Ring(x, y, 22, 2.5) * std::exp(-std::pow(wrapped / 0.8, 2)) * (1.0 - f * 0.2);
      }));
      // Direction d owns frames 3d to 3d + 2, in the order the pictures were appended.
      e.frames.push_back(Frame(2, {d * 3 + f, -32, -48, 1}));
    }
  }
  return e;
}

formats::EffectFile MagicHit() {  // a blue burst
  formats::EffectFile e;
  for (int i = 0; i < 4; ++i) {
    e.main.push_back(Glow(72, 72, Colour(110, 160, 255), [&](double x, double y) {
      // The ring widens from radius 6 to 30 while the core shrinks, so the burst seems to empty
      // outwards.
      return Ring(x, y, 6 + i * 8, 3 + i) * (1 - i * 0.15) +
             std::exp(-(x * x + y * y) / (30.0 / (i + 1)));
    }));
    e.frames.push_back(Frame(3, {i, -36, -60, 3}));
  }
  return e;
}

}  // namespace

std::vector<EffectInfo> Effects() {
  return {{1, "EFD2", "hit flash", 0},       {2, "EFD1", "healing sparkles", 0},
          {3, "EFD0", "level-up pillar", 0}, {4, "EFD2", "fire aura", 5},
          {5, "EFD2", "sword slash", 2},     {3000, "EFD1", "magic hit", 0}};
}

// The number selects the drawing, and a number without its own case, such as 3000, gets MagicHit.
// A new entry in Effects needs a case here to look different.
void WriteEffects(Output& out) {
  for (const EffectInfo& info : Effects()) {
    formats::EffectFile e;
    switch (info.number) {
      case 1:
        e = HitFlash();
        break;
      case 2:
        e = Heal();
        break;
      case 3:
        e = LevelUp();
        break;
      case 4:
        e = FireAura();
        break;
      case 5:
        e = Slash();
        break;
      default:
        e = MagicHit();
        break;
    }
    out.Write(".\\effect\\_" + std::to_string(info.number) + ".eft",
              formats::WriteEffect(info.format, e));
  }
}

}  // namespace assetgen
