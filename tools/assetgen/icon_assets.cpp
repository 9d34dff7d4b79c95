#include "icon_assets.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>

#include "output.h"
#include "platform/files.h"

namespace assetgen {

namespace {

struct Rgba {
  double r = 0, g = 0, b = 0, a = 0;
};

Rgba Mix(Rgba a, Rgba b, double t) {
  t = std::clamp(t, 0.0, 1.0);
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t,
          a.a + (b.a - a.a) * t};
}

constexpr Rgba kNightTop{38, 74, 120, 255}, kNightBottom{10, 22, 48, 255};
constexpr Rgba kGoldLight{255, 224, 130, 255}, kGoldDark{160, 108, 34, 255};
constexpr Rgba kSteelLight{236, 242, 250, 255}, kSteelDark{132, 148, 172, 255};
constexpr Rgba kGrip{92, 46, 26, 255}, kGem{200, 40, 48, 255};

bool InRect(double x, double y, double x0, double y0, double x1, double y1) {
  return x >= x0 && x <= x1 && y >= y0 && y <= y1;
}

// The colour of the icon at a point of the unit square (0,0 top left), painted back to front:
// the medallion, its rim, a few stars, then the sword.
Rgba Sample(double x, double y) {
  const double dx = x - 0.5, dy = y - 0.5;
  const double r = std::sqrt(dx * dx + dy * dy);
  Rgba c;
  if (r > 0.48) return c;
  // The rim: gold, lit from the top left.
  if (r > 0.425) return Mix(kGoldLight, kGoldDark, 0.5 + (dx + dy) * 1.1);
  c = Mix(kNightTop, kNightBottom, y * 1.1);
  // Stars on both sides of the blade.
  static constexpr double kStars[][3] = {
      {0.27, 0.30, 0.018}, {0.72, 0.26, 0.014}, {0.33, 0.52, 0.011}, {0.70, 0.48, 0.016}};
  for (const auto& s : kStars) {
    const double sx = x - s[0], sy = y - s[1];
    if (std::abs(sx) + std::abs(sy) < s[2]) c = kGoldLight;
  }
  // The blade: a long point from y 0.14, 0.09 wide, its left face lit, a fuller down the
  // middle.
  const double half = 0.045;
  if (y >= 0.14 && y <= 0.66) {
    const double w = y < 0.26 ? half * (y - 0.14) / 0.12 : half;
    if (std::abs(dx) <= w) {
      if (std::abs(dx) < w * 0.18 && y > 0.26) return Mix(kSteelDark, kSteelLight, 0.35);
      return dx < 0 ? Mix(kSteelLight, kSteelDark, (y - 0.14) * 0.6) : kSteelDark;
    }
  }
  // The crossguard, the grip with its bands, the pommel with a gem.
  if (InRect(x, y, 0.30, 0.655, 0.70, 0.715)) {
    const double end = std::max(0.0, std::abs(dx) - 0.16) / 0.04;
    return Mix(Mix(kGoldLight, kGoldDark, (y - 0.655) / 0.06), kGoldDark, end);
  }
  if (InRect(x, y, 0.472, 0.715, 0.528, 0.83)) {
    const bool band = std::fmod((y - 0.715) / 0.028, 1.0) < 0.3;
    return band ? kGoldDark : Mix(kGrip, Rgba{60, 28, 14, 255}, (dx + 0.028) / 0.056);
  }
  const double px = x - 0.5, py = y - 0.865;
  const double pr = std::sqrt(px * px + py * py);
  if (pr < 0.018) return kGem;
  if (pr < 0.042) return Mix(kGoldLight, kGoldDark, 0.5 + (px + py) * 12);
  return c;
}

void Put16(std::vector<uint8_t>& out, unsigned v) {
  out.push_back(static_cast<uint8_t>(v));
  out.push_back(static_cast<uint8_t>(v >> 8));
}

void Put32(std::vector<uint8_t>& out, uint32_t v) {
  Put16(out, v & 0xFFFF);
  Put16(out, v >> 16);
}

}  // namespace

platform::RgbaImage DrawIcon(int size) {
  platform::RgbaImage img;
  if (size <= 0) return img;
  img.width = img.height = size;
  img.rgba.assign(static_cast<size_t>(size) * size * 4, 0);
  // Four by four samples a pixel: smooth edges at every size.
  constexpr int kSub = 4;
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      Rgba sum;
      for (int sy = 0; sy < kSub; ++sy) {
        for (int sx = 0; sx < kSub; ++sx) {
          const Rgba s = Sample((x + (sx + 0.5) / kSub) / size, (y + (sy + 0.5) / kSub) / size);
          // Colours summed weighted by their cover, so edges do not darken.
          sum.r += s.r * s.a;
          sum.g += s.g * s.a;
          sum.b += s.b * s.a;
          sum.a += s.a;
        }
      }
      uint8_t* p = &img.rgba[(static_cast<size_t>(y) * size + x) * 4];
      if (sum.a > 0) {
        p[0] = static_cast<uint8_t>(std::lround(sum.r / sum.a));
        p[1] = static_cast<uint8_t>(std::lround(sum.g / sum.a));
        p[2] = static_cast<uint8_t>(std::lround(sum.b / sum.a));
      }
      p[3] = static_cast<uint8_t>(std::lround(sum.a / (kSub * kSub)));
    }
  }
  return img;
}

// The icon file: a 6-byte header (0, type 1, count), a 16-byte entry per image (width and
// height, 0 meaning 256; no palette; 1 plane; 32 bits; the size and offset of its data), then
// the images' data, here PNG files as they are.
std::vector<uint8_t> IcoFile(const std::vector<std::pair<int, std::vector<uint8_t>>>& pngs) {
  std::vector<uint8_t> out;
  if (pngs.empty() || pngs.size() > 0xFFFF) return out;
  Put16(out, 0);
  Put16(out, 1);
  Put16(out, static_cast<unsigned>(pngs.size()));
  uint32_t offset = static_cast<uint32_t>(6 + 16 * pngs.size());
  for (const auto& [size, png] : pngs) {
    if (size <= 0 || size > 256) return {};
    out.push_back(static_cast<uint8_t>(size == 256 ? 0 : size));
    out.push_back(static_cast<uint8_t>(size == 256 ? 0 : size));
    out.push_back(0);
    out.push_back(0);
    Put16(out, 1);
    Put16(out, 32);
    Put32(out, static_cast<uint32_t>(png.size()));
    Put32(out, offset);
    offset += static_cast<uint32_t>(png.size());
  }
  for (const auto& entry : pngs) out.insert(out.end(), entry.second.begin(), entry.second.end());
  return out;
}

bool WriteIcons(const std::string& dir) {
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  std::vector<std::pair<int, std::vector<uint8_t>>> pngs;
  for (int size : kIconSizes) {
    const std::string path = dir + "/morvane-" + std::to_string(size) + ".png";
    std::optional<std::vector<uint8_t>> bytes;
    if (platform::WritePngRgba(path, DrawIcon(size))) bytes = platform::ReadHostFile(path);
    if (!bytes) {
      std::fprintf(stderr, "assetgen: cannot write %s\n", path.c_str());
      return false;
    }
    pngs.emplace_back(size, std::move(*bytes));
  }
  return Output(dir).Write("morvane.ico", IcoFile(pngs));
}

}  // namespace assetgen
