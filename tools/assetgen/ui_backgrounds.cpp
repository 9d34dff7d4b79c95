// The windows' background bitmaps, the two frame decorations and the mini map pictures. The
// windows load their backgrounds as 8-bit bitmaps; every place where a window puts a control
// that writes white text is dark, every place that gets dark text is parchment.
#include <algorithm>
#include <cmath>

#include "ui_assets.h"
#include "world_assets.h"

namespace assetgen {
namespace ui {

namespace {

// Pure blue: where a window drawn in darkening mode shows the scene behind it darkened.
constexpr uint16_t kDarkenMarker = 31;

void Save(Output& out, const std::string& name, const Canvas& c) {
  out.Write(name, formats::WriteBmp8FromPixels(c.Width(), c.Height(), c.Pixels()));
}

// A slot where a toolkit button sits: a shallow recess a little larger than the button.
void ButtonSlot(Canvas& c, int x, int y, int w, int h) {
  Well(c, x - 2, y - 2, w + 4, h + 4, kLeatherDark.Scaled(0.8));
}

// A line of stitches (leather) or a thin inked border (parchment) just inside a panel.
void Border(Canvas& c, int x, int y, int w, int h, bool light) {
  int k = 0;
  auto dot = [&](int px, int py) {
    if (light) {
      c.Blend(px, py, Colour(120, 90, 50), 0.45);
    } else if (k % 5 < 3) {
      c.Plot(px, py, Colour(150, 120, 84));
      c.Plot(px + 1, py + 1, kLeatherDark.Scaled(0.6));
    }
    ++k;
  };
  for (int i = x; i < x + w; ++i) dot(i, y);
  for (int j = y + 1; j < y + h; ++j) dot(x + w - 1, j);
  for (int i = x + w - 2; i >= x; --i) dot(i, y + h - 1);
  for (int j = y + h - 2; j > y; --j) dot(x, j);
}

// A panel: wooden frame, leather (dark) or parchment (light) inside.
void Panel(Canvas& c, int x, int y, int w, int h, int frame, bool light, uint32_t seed) {
  if (light)
    ParchmentFill(c, x + frame, y + frame, w - 2 * frame, h - 2 * frame, seed);
  else
    LeatherFill(c, x + frame, y + frame, w - 2 * frame, h - 2 * frame, seed);
  if (w - 2 * frame > 24 && h - 2 * frame > 24)
    Border(c, x + frame + 3, y + frame + 3, w - 2 * frame - 6, h - 2 * frame - 6, light);
  WoodFrame(c, x, y, w, h, frame, seed + 10);
}

double Ridge(double x, double base, double amp, double scale, uint32_t seed) {
  return base - amp * Fractal(x, 0.5, scale, seed, 4);
}

// A painted valley at dusk (or at night): layered mountains, a castle on its hill, a forest
// line, a lake that mirrors the sky, and a meadow in front.
void Landscape(Canvas& c, bool night) {
  const int w = c.Width(), h = c.Height();
  const Colour sky_top = night ? Colour(10, 14, 42) : Colour(34, 46, 104);
  const Colour sky_mid = night ? Colour(38, 44, 96) : Colour(150, 110, 150);
  const Colour horizon = night ? Colour(82, 78, 120) : Colour(246, 178, 110);
  const double sun_x = night ? 500 : 470, sun_y = night ? 70 : 236;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const double t = std::min(1.0, y / 260.0);
      Colour col =
          t < 0.55 ? sky_top.Mixed(sky_mid, t / 0.55) : sky_mid.Mixed(horizon, (t - 0.55) / 0.45);
      const double d = std::hypot(x - sun_x, (y - sun_y) * 1.4);
      col = col.Mixed(night ? Colour(200, 210, 240) : Colour(255, 230, 170),
                      std::clamp(1 - d / 150, 0.0, 1.0) * 0.6);
      // Clouds: soft streaks, lit from below at dusk.
      const double cl = Fractal(x * 0.35, y * 2.2, 40, night ? 12 : 11, 4);
      if (y < 220 && cl > 0.55)
        col = col.Mixed(night ? Colour(60, 62, 96)
                              : Colour(250, 190, 160).Mixed(Colour(120, 90, 130), y / 260.0),
                        std::min(1.0, (cl - 0.55) * 3.5));
      c.Plot(x, y, col);
    }
  if (night) {
    for (int k = 0; k < 220; ++k) {
      const int x = static_cast<int>(Hash01(k, 1, 5) * w),
                y = static_cast<int>(Hash01(k, 2, 5) * 200);
      c.Blend(x, y, Colour(255, 250, 230), 0.4 + 0.6 * Hash01(k, 3, 5));
    }
    c.ShadedEllipse(sun_x, sun_y, 16, 16, Colour(236, 236, 220), 0.15);
  } else {
    c.FillEllipse(sun_x, sun_y, 20, 20, Colour(255, 244, 206));
  }
  // Three mountain ranges, fading into the haze with distance.
  struct Range {
    double base, amp, scale;
    Colour colour;
    uint32_t seed;
  };
  const Range ranges[] = {{250, 110, 120, horizon.Mixed(Colour(90, 80, 130), 0.55), 21},
                          {272, 80, 70, horizon.Mixed(Colour(60, 56, 96), 0.75), 22},
                          {300, 50, 50, Colour(44, 52, 70), 23}};
  for (const auto& r : ranges) {
    const Colour col = night ? r.colour.Scaled(0.45) : r.colour;
    for (int x = 0; x < w; ++x) {
      const int top = static_cast<int>(Ridge(x, r.base, r.amp, r.scale, r.seed));
      for (int y = std::max(0, top); y < 340; ++y) {
        const double snow = r.seed == 21 && y < top + 6 && top < 170 ? 0.5 : 0;
        c.Plot(x, y,
               col.Mixed(Colour(240, 240, 250), snow * (night ? 0.3 : 1))
                   .Scaled(0.92 + 0.12 * Fractal(x, y, 8, r.seed)));
      }
    }
  }
  // The castle on its hill, to the left.
  const Colour stone = night ? Colour(40, 40, 56) : Colour(70, 62, 76);
  c.FillEllipse(120, 322, 110, 40, stone.Scaled(0.8));
  c.FillRect(70, 238, 100, 70, stone);
  for (int x = 70; x < 170; x += 10) c.FillRect(x, 232, 6, 6, stone);
  const int towers[][3] = {{62, 200, 22}, {110, 180, 26}, {160, 210, 20}};
  for (const auto& t : towers) {
    c.FillRect(t[0], t[1], t[2], 310 - t[1], stone.Scaled(1.1));
    c.FillPolygon(
        {t[0] - 4.0, double(t[1]), t[0] + t[2] + 4.0, double(t[1]), t[0] + t[2] / 2.0, t[1] - 34.0},
        night ? Colour(50, 30, 40) : Colour(110, 46, 42));
    c.FillRect(t[0] + t[2] / 2 - 2, t[1] + 14, 4, 7, Colour(255, 210, 110));
  }
  for (int k = 0; k < 6; ++k) c.FillRect(80 + k * 15, 262, 3, 5, Colour(255, 200, 100));
  c.Line(123, 146, 123, 128, kInk);
  c.FillPolygon({124, 128, 138, 132, 124, 136}, Colour(200, 40, 40));
  // The lake mirrors the sky above it.
  for (int y = 336; y < 392; ++y)
    for (int x = 0; x < w; ++x) {
      const double ripple = std::sin(y * 1.3 + Fractal(x, y, 12, 31) * 6) * 3;
      const int my = std::clamp(2 * 336 - y + static_cast<int>(ripple), 0, h - 1);
      const Colour mirrored = FromPixel(c.Get(std::clamp(x, 0, w - 1), my));
      c.Plot(x, y, mirrored.Mixed(Colour(30, 50, 80), 0.35 + 0.25 * (y - 336) / 56.0));
    }
  // A forest line along the far shore.
  for (int k = 0; k < 90; ++k) {
    const double x = Hash01(k, 7, 41) * w, s = 10 + Hash01(k, 8, 41) * 12,
                 base = 338 + Hash01(k, 9, 41) * 4;
    const Colour g =
        (night ? Colour(16, 30, 26) : Colour(30, 60, 40)).Scaled(0.8 + 0.4 * Hash01(k, 10, 41));
    c.FillPolygon({x - s * 0.45, base, x + s * 0.45, base, x, base - s * 1.6}, g);
  }
  // The meadow in front, with a path winding towards the viewer.
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const double top = 392 + 14 * std::sin(x / 90.0) - 10 * Fractal(x, 0, 60, 51);
      if (y < top) continue;
      const double n = Fractal(x, y, 6, 52);
      Colour col = (night ? Colour(30, 52, 36) : Colour(82, 128, 58))
                       .Scaled(0.75 + 0.45 * n + (y - top) * 0.002);
      const double path_x = 330 + (y - 400) * 1.6 + 30 * std::sin(y / 22.0);
      const double half = 6 + (y - 392) * 0.45;
      if (std::abs(x - path_x) < half)
        col = (night ? Colour(70, 62, 50) : Colour(176, 150, 104)).Scaled(0.85 + 0.25 * n);
      c.Plot(x, y, col);
    }
}

// The title plate with the name of the game.
void TitlePlate(Canvas& c, int cx, int y, int scale) {
  const int tw = CapsWidth("MORVANE", scale);
  const int w = tw + 10 * scale + 16, h = 7 * scale + 4 * scale + 16;
  const int x = cx - w / 2;
  Panel(c, x, y, w, h, 8, false, 61);
  GoldRule(c, x + 14, y + h - 12, w - 28);
  DrawCaps(c, "MORVANE", cx - tw / 2, y + 8 + 2 * scale, scale, kGoldLight, kInk);
}

void LogOn(Output& out) {
  Canvas c(640, 480);
  Landscape(c, false);
  TitlePlate(c, 320, 28, 6);
  // The log-on panel around the controls.
  Panel(c, 196, 148, 356, 198, 9, false, 71);
  Well(c, 206, 157, 336, 22);  // status line
  GoldRule(c, 212, 188, 324);
  // Server (group and server lists), account and password fields, each with its sign.
  Well(c, 346, 205, 44, 22), Well(c, 390, 205, 142, 22);
  Well(c, 346, 240, 142, 20);
  Well(c, 346, 275, 142, 20);
  // A globe, a figure and a key.
  c.ShadedEllipse(322, 216, 9, 9, Colour(80, 130, 190), 0.4);
  c.Line(313, 216, 331, 216, kGoldLight), c.Line(322, 207, 322, 225, kGoldLight);
  c.ShadedEllipse(322, 245, 4, 4, kGold, 0.4);
  c.ShadedEllipse(322, 256, 7, 4, kGold, 0.4);
  c.ShadedEllipse(317, 285, 5, 5, kGold, 0.4);
  c.FillEllipse(317, 285, 2, 2, kLeatherDark);
  c.FillRect(321, 284, 12, 3, kGold), c.FillRect(329, 287, 2, 4, kGold),
      c.FillRect(332, 287, 2, 3, kGold);
  GoldRule(c, 212, 304, 324);
  ButtonSlot(c, 250, 313, 78, 24), ButtonSlot(c, 335, 313, 84, 24), ButtonSlot(c, 427, 313, 78, 24);
  Save(out, "logon.bmp", c);
}

void SelectChar(Output& out) {
  Canvas c(640, 480);
  Landscape(c, true);
  TitlePlate(c, 320, 22, 4);
  // Left: the character list with select, delete and change-password buttons.
  Panel(c, 150, 128, 186, 176, 8, false, 81);
  Well(c, 164, 150, 90, 106);
  ButtonSlot(c, 256, 150, 68, 24), ButtonSlot(c, 256, 222, 68, 24);
  ButtonSlot(c, 201, 262, 100, 24);
  // Right: a new character's name, home village, sex and the create button.
  Panel(c, 342, 140, 188, 204, 8, false, 82);
  Well(c, 372, 173, 130, 20), Well(c, 375, 202, 130, 24);
  Well(c, 431, 233, 22, 20);
  ButtonSlot(c, 352, 258, 50, 24), ButtonSlot(c, 408, 258, 50, 24);
  GoldRule(c, 356, 296, 160);
  ButtonSlot(c, 367, 310, 110, 24);
  // Little signs before the fields: a figure, a house, the two sexes.
  c.ShadedEllipse(360, 178, 3, 3, kGold, 0.4), c.ShadedEllipse(360, 187, 6, 3, kGold, 0.4);
  c.FillPolygon({352, 214, 360, 206, 368, 214}, kGold), c.FillRect(354, 214, 12, 8, kGold);
  c.FillRect(358, 217, 4, 5, kLeatherDark);
  // The status line under both panels.
  Panel(c, 156, 364, 380, 32, 5, false, 83);
  Well(c, 164, 369, 364, 22);
  Save(out, "selectchar.bmp", c);
}

void Decorations(Output& out) {
  // Along the upper edge of the bottom bar.
  // Thin, so that the notice lines just above the bar stay clear of it.
  Canvas bottom(640, 8);
  WoodFill(bottom, 0, 2, 640, 5, 91);
  GoldRule(bottom, 0, 0, 640);
  bottom.FillRect(0, 7, 640, 1, kInk);
  for (int x = 20; x < 640; x += 40) Stud(bottom, x, 4, 2);
  Save(out, "upbottom.bmp", bottom);
  // Along the left edge of the attribute window, filling the 12 columns between the narrowed
  // game view (448 wide) and the window (at 460).
  Canvas left(12, 363);
  WoodFill(left, 0, 0, 12, 363, 92);
  for (int y = 0; y < 363; ++y)
    left.Plot(0, y, kInk), left.Plot(1, y, kGoldDark), left.Plot(10, y, kGoldLight),
        left.Plot(11, y, kInk);
  for (int y = 20; y < 363; y += 40) Stud(left, 6, y, 3);
  Save(out, "attribleft.bmp", left);
}

// Trade and help windows: a title band, then the body.
void Base(Output& out) {
  Canvas c(388, 276);
  Panel(c, 0, 0, 388, 276, 7, false, 101);
  LeatherFill(c, 7, 7, 374, 50, 102);
  for (int y = 7; y < 57; ++y)
    for (int x = 7; x < 381; ++x) c.Plot(x, y, FromPixel(c.Get(x, y)).Scaled(0.75));
  GoldRule(c, 12, 57, 364);
  GoldRule(c, 12, 241, 364);
  Stud(c, 194, 58, 4);
  Save(out, ".\\ect\\base.bmp", c);
}

// Message box, password and event input: parchment under a dark caption band, rounded so
// that the corners show the scene (the window is drawn with transparency).
void Message(Output& out) {
  Canvas c(400, 195);
  Panel(c, 0, 0, 400, 195, 9, true, 111);
  LeatherFill(c, 9, 9, 382, 40, 112);
  GoldRule(c, 14, 49, 372);
  Stud(c, 200, 50, 4);
  RoundCorners(c, 10);
  Save(out, "Mess.bmp", c);
}

void Search(Output& out) {
  Canvas c(208, 92);
  Panel(c, 0, 0, 208, 92, 5, false, 121);
  Well(c, 24, 40, 102, 26);
  Well(c, 24, 62, 102, 18);
  ButtonSlot(c, 145, 39, 48, 20), ButtonSlot(c, 145, 63, 48, 20);
  Save(out, "Search.bmp", c);
}

// Storage: the slot area is pure blue, the marker that darkens the scene behind the window.
void Depository(Output& out) {
  Canvas c(371, 233);
  Panel(c, 0, 0, 371, 233, 7, false, 131);
  Well(c, 14, 8, 342, 18);
  for (int y = 28; y < 172; ++y)
    for (int x = 12; x < 359; ++x) c.Set(x, y, kDarkenMarker);
  c.Bevel(11, 27, 349, 146, kGoldDark, kGoldLight, 1);
  Well(c, 14, 173, 342, 18);
  ButtonSlot(c, 16, 201, 40, 22), ButtonSlot(c, 314, 201, 40, 22);
  GoldRule(c, 70, 211, 231);
  Save(out, "Deposi.bmp", c);
}

// Value boxes for the character sheet: (x, y, w, h) of each label.
void CharAttrib(Output& out) {
  Canvas c(248, 298);
  Panel(c, 0, 0, 248, 298, 6, false, 141);
  const int boxes[][4] = {
      {96, 33, 56, 12},   {175, 33, 56, 12},  {75, 59, 40, 11},   {75, 76, 40, 11},
      {75, 93, 40, 11},   {190, 73, 40, 11},  {190, 90, 40, 11},  {75, 121, 40, 11},
      {75, 138, 40, 11},  {75, 155, 40, 11},  {75, 172, 40, 11},  {190, 121, 40, 11},
      {190, 138, 40, 11}, {190, 155, 40, 11}, {190, 172, 40, 11}, {75, 198, 40, 11},
      {75, 215, 40, 11},  {75, 232, 40, 11},  {75, 249, 40, 11},  {75, 266, 40, 11},
      {176, 210, 40, 11}, {176, 236, 56, 12}};
  for (const auto& b : boxes) Well(c, b[0] - 2, b[1] - 2, b[2] + 4, b[3] + 4);
  GoldRule(c, 12, 51, 224), GoldRule(c, 12, 111, 224), GoldRule(c, 12, 189, 224);
  // The names of the values, left of their boxes.
  struct Row {
    const char* utf8;
    int x, y;  // the box the name belongs to
  };
  const Row rows[] = {{"원기", 96, 33},      {"공격속도", 75, 59},   {"회피율", 75, 76},
                      {"정확도", 75, 93},    {"자세보정", 190, 73},  {"유지", 190, 90},
                      {"몸통공격", 75, 121}, {"머리공격", 75, 138},  {"팔공격", 75, 155},
                      {"다리공격", 75, 172}, {"몸통방어", 190, 121}, {"머리방어", 190, 138},
                      {"팔방어", 190, 155},  {"다리방어", 190, 172}, {"내공", 75, 198},
                      {"외공", 75, 215},     {"무공", 75, 232},      {"활력", 75, 249},
                      {"기본값", 75, 266},   {"합계", 176, 210},     {"외치기", 176, 236}};
  for (const Row& r : rows) Letter(c, r.utf8, r.x - 6 - 24, r.y - 1, kGoldLight, kInk, 8, true);
  ButtonSlot(c, 185, 264, 40, 20);
  Save(out, "CharAttrib.bmp", c);
}

void MagicWindow(Output& out) {
  Canvas c(256, 256);
  Panel(c, 0, 0, 256, 256, 7, false, 151);
  Well(c, 19, 15, 38, 38);
  Well(c, 64, 22, 178, 20);
  Well(c, 78, 60, 93, 19);
  for (int i = 0; i < 5; ++i) {
    const int y = 80 + 16 * i;
    Well(c, 134, y - 1, 32, 17), Well(c, 166, y, 20, 15);
  }
  GoldRule(c, 14, 160, 228);
  Well(c, 18, 163, 220, 64, kLeatherDark.Scaled(0.85));
  ButtonSlot(c, 211, 231, 27, 12);
  Save(out, "magicwnd.bmp", c);
}

void Manufacture(Output& out) {
  Canvas c(236, 336);
  Panel(c, 0, 0, 236, 336, 7, false, 161);
  Well(c, 46, 10, 61, 16), Well(c, 142, 10, 40, 16);
  Well(c, 11, 37, 214, 31, kLeatherDark.Scaled(0.8));
  ButtonSlot(c, 28, 76, 64, 25), ButtonSlot(c, 28, 108, 64, 25);
  Well(c, 126, 72, 94, 66);
  GoldRule(c, 14, 143, 208);
  Well(c, 20, 148, 196, 142, kLeatherDark.Scaled(0.8));
  GoldRule(c, 14, 293, 208);
  Save(out, "manufacture.bmp", c);
}

// Magic creation and battle list: parchment, rounded, a dark band at the top.
void MuBase(Output& out) {
  Canvas c(400, 329);
  Panel(c, 0, 0, 400, 329, 10, true, 171);
  LeatherFill(c, 10, 10, 380, 34, 172);
  GoldRule(c, 16, 44, 368);
  DrawEmblem(c, Emblem::kSword, 200, 27, 22, kGold);
  Stud(c, 40, 27, 4), Stud(c, 360, 27, 4);
  RoundCorners(c, 12);
  Save(out, "mubase.bmp", c);
}

void Skill(Output& out) {
  Canvas c(148, 167);
  Panel(c, 0, 0, 148, 167, 4, false, 181);
  Well(c, 74, 3, 64, 64);
  Well(c, 16, 5, 52, 19), Well(c, 21, 25, 40, 19), Well(c, 35, 46, 39, 19);
  Well(c, 17, 67, 116, 13);
  const int slots[][2] = {{56, 86}, {96, 86}, {56, 125}, {96, 125}, {17, 127}};
  for (const auto& s : slots) Well(c, s[0] - 1, s[1] - 1, 35, 35);
  ButtonSlot(c, 16, 84, 36, 19), ButtonSlot(c, 16, 104, 36, 19);
  Save(out, "skill.bmp", c);
}

void ItemHelp(Output& out) {
  Canvas c(256, 187);
  Panel(c, 0, 0, 256, 187, 6, false, 191);
  Well(c, 19, 15, 36, 36);
  Well(c, 62, 24, 133, 22), Well(c, 206, 17, 37, 21);
  GoldRule(c, 12, 54, 232);
  Well(c, 14, 58, 224, 100, kLeatherDark.Scaled(0.85));
  GoldRule(c, 12, 162, 232);
  Save(out, ".\\ect\\itembase2.bmp", c);
}

}  // namespace

void WriteBackgrounds(Output& out) {
  LogOn(out);
  SelectChar(out);
  Decorations(out);
  Base(out);
  Message(out);
  Search(out);
  Depository(out);
  CharAttrib(out);
  MagicWindow(out);
  Manufacture(out);
  MuBase(out);
  Skill(out);
  ItemHelp(out);
}

// The mini map: one picture beside each map file, a drawn chart of the map's ground on aged
// paper, at most 460 x 345 pixels.
void WriteMiniMaps(Output& out) {
  for (const MapSet& set : MapSets()) {
    const formats::MapData map = BuildMap(set);
    if (map.width <= 0 || map.height <= 0) continue;
    const double scale = std::min(460.0 / map.width, 345.0 / map.height);
    const int w = std::max(4, static_cast<int>(map.width * scale)),
              h = std::max(4, static_cast<int>(map.height * scale));
    Canvas c(w, h);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const auto& cell = map.At(std::min(map.width - 1, static_cast<int>(x / scale)),
                                  std::min(map.height - 1, static_cast<int>(y / scale)));
        Colour col(196, 178, 132);  // grass: the paper itself, tinted green
        switch (cell.GroundTile) {
          case kTileWater:
            col = Colour(96, 128, 150);
            break;
          case kTilePath:
          case kTileSand:
            col = Colour(214, 188, 134);
            break;
          case kTileFloor:
          case kTileStone:
            col = Colour(150, 126, 100);
            break;
          case kTileForest:
            col = Colour(108, 128, 82);
            break;
          case kTileField:
            col = Colour(200, 176, 100);
            break;
          default:
            col = Colour(168, 172, 112);
            break;
        }
        if (cell.RoofId != 0)
          col = Colour(140, 70, 56);
        else if (cell.ObjectId != 0 && cell.Blocked())
          col = col.Scaled(0.8);
        c.Plot(x, y, col.Scaled(0.9 + 0.15 * Fractal(x, y, 14, 201)));
      }
    c.Bevel(0, 0, w, h, kGoldDark, kInk, 1);
    std::string name = set.map;
    name.replace(name.size() - 4, 4, ".bmp");
    Save(out, name, c);
  }
}

}  // namespace ui
}  // namespace assetgen
