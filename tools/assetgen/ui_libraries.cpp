// The interface image libraries: list box parts, frame pieces, the on-screen keyboard and the
// buttons of ".\ect\view.qln" and ".\ect\munetc.qln", the duel bar of ".\ect\persw.Qln", the
// energy orb of ".\ect\energy10.qln", the function-key markers of ".\ect\funcimg.qln" and the
// storage slot of ".\ect\Deposi.qln". Indices no window uses hold a small neutral picture.
#include <cmath>
#include <map>
#include <numbers>
#include <string>

#include "ui_assets.h"

namespace assetgen {
namespace ui {

namespace {

// A library being filled by index; gaps become fillers when written.
class Library {
 public:
  void Put(int index, const Canvas& c) { pictures_.insert_or_assign(index, c); }
  void Write(Output& out, const std::string& name, int count) const {
    std::vector<formats::LibraryPicture> list;
    for (int i = 0; i < count; ++i) {
      auto it = pictures_.find(i);
      list.push_back(Picture(it != pictures_.end() ? it->second : Filler()));
    }
    out.Write(name, formats::WriteQln1(list));
  }

 private:
  std::map<int, Canvas> pictures_;
};

// ---- List box parts.

// The square scroll button: a gold-rimmed wooden knob with an arrow, sunken while pressed.
Canvas ScrollButton(bool up, bool pressed) {
  return Button(16, 16, pressed, kWood, up ? Emblem::kArrowUp : Emblem::kArrowDown);
}

// The thumb: a gold bar with grip lines; darker and sunken while it is dragged.
Canvas Thumb(bool dragging, int h = 22) {
  Canvas c(14, h);
  const Colour face = dragging ? kGoldDark : kGold;
  c.Gradient(1, 1, 12, h - 2, face.Scaled(dragging ? 0.9 : 1.12),
             face.Scaled(dragging ? 1.1 : 0.8));
  c.Bevel(0, 0, 14, h, kInk, kInk, 1);
  if (dragging)
    c.Bevel(1, 1, 12, h - 2, kGoldDark.Scaled(0.6), kGoldLight, 1);
  else
    c.Bevel(1, 1, 12, h - 2, kGoldLight, kGoldDark.Scaled(0.7), 1);
  for (int k = -1; k <= 1; ++k) {
    const int y = h / 2 + 3 * k;
    for (int x = 4; x < 10; ++x) c.Plot(x, y, kGoldDark.Scaled(0.6)), c.Plot(x, y + 1, kGoldLight);
  }
  return c;
}

// The groove the thumb runs in.
Canvas Track(int w, int h, Colour inside) {
  Canvas c(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const double centre = 1 - std::abs(x - (w - 1) / 2.0) / (w / 2.0);
      c.Plot(x, y, inside.Scaled(0.55 + 0.35 * centre + 0.08 * Hash01(x, y, 17)));
    }
  c.Bevel(0, 0, w, h, kInk, kGoldDark, 1);
  for (int y = 1; y < h - 1; ++y) c.Plot(1, y, inside.Scaled(0.35));
  return c;
}

// The list area: a sunken dark field with a narrow channel for the scroll bar on the right.
Canvas ListBack(int w, int h) {
  Canvas c(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      c.Plot(x, y,
             kLeatherDark.Scaled(0.9 + 0.2 * Fractal(x, y, 12, 23) + (x >= w - 16 ? -0.25 : 0)));
  c.Bevel(0, 0, w, h, kInk, kGoldDark, 1);
  c.Bevel(1, 1, w - 2, h - 2, kLeatherDark.Scaled(0.5), kLeather, 1);
  for (int y = 2; y < h - 2; ++y) c.Plot(w - 17, y, kGoldDark.Scaled(0.7));
  return c;
}

// ---- Frame pieces of the chat history window.

Canvas Bar(int w, int h, bool horizontal, uint32_t seed) {
  Canvas c(w, h);
  WoodFill(c, 0, 0, w, h, seed);
  c.Bevel(0, 0, w, h, kWoodLight, kInk, 1);
  if (horizontal) {
    GoldRule(c, 2, h / 2 - 1, w - 4);
    for (int x = 24; x < w - 12; x += 48) Stud(c, x, h / 2, 3);
  } else {
    for (int y = 2; y < h - 2; ++y) c.Plot(w / 2 - 1, y, kGoldLight), c.Plot(w / 2, y, kGoldDark);
    for (int y = 24; y < h - 12; y += 48) Stud(c, w / 2, y, 3);
  }
  return c;
}

// ---- The on-screen keyboard of the log-on window: dark key caps (the client writes the
// labels in a light colour) laid out exactly over the key areas it hit-tests.
Canvas Keyboard() {
  Canvas c(340, 110);
  LeatherFill(c, 0, 0, 340, 110, 301);
  WoodFrame(c, 0, 0, 340, 110, 3, 302);
  RoundCorners(c, 5);
  // A key cap: a dark top face, lighter towards its upper edge, on a darker front side, with a
  // thin rim (the labels the window writes are light).
  const Colour face = kWoodDark.Mixed(kLeather, 0.5);
  auto key = [&](int l, int t, int r, int b) {
    const int w = r - l + 1, h = b - t + 1;
    Canvas cap(w, h);
    cap.FillRect(0, 0, w, h, face.Scaled(0.55));
    cap.Gradient(2, 1, w - 4, h - 4, face.Scaled(1.45), face.Scaled(0.95));
    for (int i = 2; i < w - 2; ++i) cap.Plot(i, 1, face.Scaled(1.9));
    cap.Bevel(0, 0, w, h, kGoldDark, kInk, 1);
    c.Paste(cap, l, t);
  };
  const int row1[][2] = {{30, 51},   {56, 77},   {81, 103},  {107, 129}, {133, 154}, {158, 180},
                         {184, 206}, {210, 231}, {235, 257}, {261, 283}, {287, 332}};
  for (const auto& k : row1) key(k[0], 4, k[1], 25);
  const int row2[][2] = {{42, 64},   {68, 90},   {94, 115},  {120, 141}, {145, 167},
                         {171, 193}, {197, 219}, {223, 244}, {248, 270}, {274, 295}};
  for (const auto& k : row2) key(k[0], 30, k[1], 51);
  const int row3[][2] = {{49, 71},   {75, 97},   {101, 122}, {127, 148}, {152, 174},
                         {178, 200}, {204, 226}, {230, 251}, {255, 275}};
  for (const auto& k : row3) key(k[0], 56, k[1], 77);
  const int row4[][2] = {{62, 84},   {88, 110},  {114, 135}, {140, 161},
                         {165, 187}, {191, 213}, {217, 239}};
  for (const auto& k : row4) key(k[0], 82, k[1], 103);
  // The two Shift keys (labels only; they are not pressed with the mouse).
  key(8, 82, 56, 103), key(246, 82, 332, 103);
  // Enter: an upright block with a foot to the left, as its two hit areas.
  key(300, 30, 332, 77);
  key(280, 56, 303, 77);
  for (int y = 57; y < 74; ++y)
    for (int x = 299; x < 302; ++x) c.Plot(x, y, face.Scaled(1.0));
  return c;
}

// ---- The duel status bar.
Canvas Portrait(bool right) {
  Canvas c(56, 30);
  const int cx = right ? 31 : 24;  // content keeps clear of the bar on the inner side
  c.FillEllipse(cx, 15, 15, 14, kInk);
  c.ShadedEllipse(cx, 15, 14, 13, kGold, 0.5);
  c.ShadedEllipse(cx, 15, 10, 9, right ? Colour(70, 80, 150) : Colour(150, 50, 44), 0.5);
  DrawEmblem(c, right ? Emblem::kShield : Emblem::kSword, cx, 15, 12, kGoldLight);
  // A wing of wood towards the outer edge.
  const int x0 = right ? cx + 12 : 2, x1 = right ? 54 : cx - 12;
  WoodFill(c, x0, 10, x1 - x0, 10, right ? 311 : 312);
  c.Bevel(x0, 10, x1 - x0, 10, kGoldLight, kGoldDark, 1);
  return c;
}

// A frame around a 140 x 8 health bar; the inside is left transparent.
Canvas BarFrame() {
  Canvas c(142, 10);
  c.Bevel(0, 0, 142, 10, kGoldDark, kGoldLight, 1);
  for (int x = 0; x < 142; x += 20) c.Plot(x, 0, kGoldLight), c.Plot(x, 9, kGoldDark);
  return c;
}

Canvas DuelEmblem() {
  Canvas c(26, 26);
  c.FillEllipse(13, 13, 13, 13, kInk);
  c.ShadedEllipse(13, 13, 12, 12, kGold, 0.5);
  c.ShadedEllipse(13, 13, 9, 9, kLeatherDark, 0.2);
  DrawEmblem(c, Emblem::kSword, 13, 13, 15, kGoldLight);
  return c;
}

Canvas BarColours() {
  Canvas c(4, 8);
  for (int y = 0; y < 8; ++y) {
    const Colour col = Colour(250, 120, 90).Mixed(Colour(140, 20, 20), y / 7.0);
    for (int x = 0; x < 4; ++x) c.Plot(x, y, col);
  }
  return c;
}

Canvas BoutMarker(bool won) {
  Canvas c(12, 12);
  c.FillEllipse(6, 6, 6, 6, kInk);
  if (won)
    c.ShadedEllipse(6, 6, 5, 5, kGold, 0.6);
  else
    c.ShadedEllipse(6, 6, 5, 5, Colour(70, 62, 56), 0.3);
  return c;
}

// The announcement box (drawn with its shadow: pure blue darkens what is under it) and its
// rolled end. The box ends with its face: the end piece is drawn two pixels into it and brings
// the shadow of the right side.
Canvas AnnouncementBox() {
  Canvas c(252, 70);
  for (int y = 66; y < 70; ++y)
    for (int x = 4; x < 252; ++x) c.Set(x, y, 31);
  LeatherFill(c, 0, 0, 252, 66, 321);
  c.Bevel(0, 0, 252, 66, kInk, kInk, 1);
  c.Bevel(1, 1, 250, 64, kGoldLight, kGoldDark, 1);
  GoldRule(c, 8, 5, 236);
  GoldRule(c, 8, 59, 236);
  return c;
}

Canvas BoxEnd() {
  Canvas c(12, 66);
  for (int y = 4; y < 66; ++y)
    for (int x = 3; x < 12; ++x) c.Set(x, y, 31);
  for (int y = 0; y < 62; ++y)
    for (int x = 0; x < 9; ++x) {
      const double t = 1 - std::abs(x - 4) / 5.0;
      c.Plot(x, y, kWood.Scaled(0.6 + 0.6 * t));
    }
  Stud(c, 4, 3, 3), Stud(c, 4, 58, 3);
  return c;
}

// ---- The energy orb: 13 levels, each a few frames of a pulse, and a dark orb last.
Canvas EnergyFrame(int level, double phase) {
  Canvas c(36, 36);
  c.FillEllipse(18, 18, 18, 18, kInk);
  c.ShadedEllipse(18, 18, 17, 17, kGoldDark, 0.5);
  c.FillEllipse(18, 18, 14, 14, kInk);
  if (level == 0) {
    c.ShadedEllipse(18, 18, 13, 13, Colour(50, 46, 52), 0.4);
    return c;
  }
  // Level 1 is a faint blue, through green and gold to a white-hot red at 13.
  const Colour hues[] = {Colour(60, 90, 200), Colour(60, 180, 120), Colour(230, 190, 60),
                         Colour(230, 70, 40), Colour(255, 220, 210)};
  const double t = (level - 1) / 12.0 * 4;
  const int i = std::min(3, static_cast<int>(t));
  const Colour base = hues[i].Mixed(hues[i + 1], t - i);
  const double pulse = 0.5 + 0.5 * std::sin(phase * 2 * std::numbers::pi);
  c.ShadedEllipse(18, 18, 13, 13, base.Scaled(0.7 + 0.3 * pulse), 0.5);
  c.FillEllipse(18, 18, 4 + 3 * pulse, 4 + 3 * pulse, base.Mixed(Colour(255, 255, 240), 0.6));
  // Sparks circling the core, more of them at higher levels.
  const int sparks = 1 + level / 3;
  for (int k = 0; k < sparks; ++k) {
    const double a = phase * 2 * std::numbers::pi + k * 2 * std::numbers::pi / sparks;
    c.Plot(static_cast<int>(18 + std::cos(a) * 9), static_cast<int>(18 + std::sin(a) * 9),
           Colour(255, 255, 230));
  }
  c.Plot(12, 11, Colour(255, 255, 255)), c.Plot(13, 11, Colour(240, 240, 240));
  return c;
}

// ---- Function-key markers: a small gold badge with the key's number.
Canvas KeyMarker(int key) {
  const std::string text = "F" + std::to_string(key);
  Canvas c(22, 11);
  c.Gradient(1, 1, 20, 9, kGoldLight, kGoldDark);
  c.Bevel(0, 0, 22, 11, kInk, kInk, 1);
  RoundCorners(c, 2);
  const int w = CapsWidth(text.c_str(), 1);
  DrawCaps(c, text.c_str(), (22 - w) / 2, 2, 1, kInk, kInk);
  return c;
}

// A caption plate of the magic creation window; the window writes no text over it, so it
// carries an emblem where one says what the field is.
void WriteView(Output& out) {
  Library lib;
  lib.Put(0, ListBack(364, 140));
  lib.Put(1, ListBack(240, 108));
  lib.Put(2, Track(12, 140, kLeather));
  lib.Put(3, Track(12, 108, kLeather));
  lib.Put(4, Thumb(true)), lib.Put(5, Thumb(false));
  lib.Put(6, ScrollButton(true, true)), lib.Put(7, ScrollButton(true, false));
  lib.Put(8, ScrollButton(false, true)), lib.Put(9, ScrollButton(false, false));
  lib.Put(13, Bar(460, 20, true, 331));
  lib.Put(14, Bar(16, 320, false, 332));
  lib.Put(15, Bar(16, 320, false, 333));
  lib.Put(16, Bar(460, 23, true, 334));
  lib.Put(17, Track(12, 320, kLeather));
  lib.Put(18, ScrollButton(false, true)), lib.Put(19, ScrollButton(false, false));
  lib.Put(20, ScrollButton(true, true)), lib.Put(21, ScrollButton(true, false));
  lib.Put(22, Thumb(true)), lib.Put(23, Thumb(false));
  lib.Put(24, Keyboard());
  lib.Write(out, ".\\ect\\view.qln", 25);
}

void WriteMunetc(Output& out) {
  Library lib;
  const Colour red(150, 50, 40), green(60, 110, 50), blue(50, 70, 130), wood = kWood;
  auto pair = [&](int released, int w, int h, Colour face, Emblem e) {
    lib.Put(released, Button(w, h, false, face, e));
    lib.Put(released + 1, Button(w, h, true, face, e));
  };
  pair(41, 44, 25, red, Emblem::kCross);    // magic creation: cancel
  pair(47, 48, 25, green, Emblem::kCheck);  // message box: OK
  pair(49, 48, 25, red, Emblem::kCross);    // message box: cancel
  // Battle list scroll bar.
  lib.Put(52, ScrollButton(true, true)), lib.Put(53, ScrollButton(true, false));
  lib.Put(54, ScrollButton(false, true)), lib.Put(55, ScrollButton(false, false));
  lib.Put(56, Thumb(true)), lib.Put(57, Thumb(false));
  // Battle list buttons.
  pair(58, 68, 26, green, Emblem::kCheck);  // list 20: OK
  pair(60, 67, 25, red, Emblem::kCross);    // all lists: cancel
  pair(62, 68, 26, green, Emblem::kCheck);  // list 21: OK
  pair(64, 61, 26, red, Emblem::kSword);    // list 21: fight
  pair(66, 61, 26, blue, Emblem::kEye);     // list 21: watch
  pair(106, 67, 24, wood, Emblem::kCrown);  // list 20: ranking
  pair(108, 68, 26, green, Emblem::kFlag);  // list 22: OK
  pair(110, 67, 24, wood, Emblem::kCrown);  // list 22: ranking
  // The battle list's track (two halves) and the pieces of its frame.
  const Canvas track = Track(16, 168, kParchmentDark);
  Canvas top(16, 84), bottom(16, 84);
  top.Paste(track, 0, 0), bottom.Paste(track, 0, -84);
  lib.Put(68, top), lib.Put(69, bottom);
  {
    Canvas corner_top(24, 24), corner_bottom(24, 24);
    // Lines k = 0..3 from the outside in, lined up with the edge strip as the window lays it:
    // the top strip lands on rows 0..3, the bottom one on rows H - 5 .. H - 2, the side strip on
    // columns 0..3.
    const Colour outer_in[] = {kInk, kGoldLight, kGoldDark, kInk};
    const Colour bottom_up[] = {kInk, kGoldDark, kGoldLight, kInk};
    for (int k = 0; k < 4; ++k) {
      for (int i = k; i < 24; ++i)
        corner_top.Plot(i, k + 1, outer_in[k]), corner_top.Plot(k, i + 1, outer_in[k]);
      for (int i = k; i < 23; ++i)
        corner_bottom.Plot(i, 22 - k, bottom_up[k]), corner_bottom.Plot(k, 22 - i, outer_in[k]);
    }
    Stud(corner_top, 8, 9, 3), Stud(corner_bottom, 8, 14, 3);
    lib.Put(70, corner_top), lib.Put(71, corner_bottom);
    Canvas edge(32, 6);
    for (int x = 0; x < 32; ++x)
      edge.Plot(x, 1, kInk), edge.Plot(x, 2, kGoldLight), edge.Plot(x, 3, kGoldDark),
          edge.Plot(x, 4, kInk);
    lib.Put(72, edge);
    Canvas side(6, 73);
    for (int y = 0; y < 73; ++y)
      side.Plot(0, y, kInk), side.Plot(1, y, kGoldLight), side.Plot(2, y, kGoldDark),
          side.Plot(3, y, kInk);
    lib.Put(73, side);
  }
  // Magic creation: caption plate, field captions (two, the five kinds, fifteen values), the
  // OK button and the kind marker.
  // The captions carry their words: the window shows these pictures as its field names.
  auto lettered = [](int w, int h, const char* utf8, int point) {
    Canvas c(w, h);
    c.Gradient(1, 1, w - 2, h - 2, kLeather.Scaled(1.2), kLeatherDark);
    c.Bevel(0, 0, w, h, kGoldLight, kGoldDark, 1);
    LetterPlate(c, utf8, kGoldLight, kInk, point);
    return c;
  };
  lib.Put(74, lettered(173, 20, "문파무공 만들기", 9));
  lib.Put(75, lettered(60, 14, "무공이름", 8)), lib.Put(76, lettered(60, 14, "무공종류", 8));
  const char* kinds[] = {"검법", "도법", "권법", "창법", "퇴법"};
  for (int k = 0; k < 5; ++k) lib.Put(77 + k, lettered(45, 14, kinds[k], 8));
  const char* fields[] = {"공격속도", "몸통공격", "자세보정", "회피율",   "머리공격",
                          "팔공격",   "다리공격", "몸통방어", "머리방어", "팔방어",
                          "다리방어", "외공소모", "내공소모", "무공소모", "활력소모"};
  for (int k = 0; k < 15; ++k) lib.Put(82 + k, lettered(48, 13, fields[k], 7));
  pair(97, 44, 25, green, Emblem::kCheck);
  {
    Canvas marker(19, 15);
    marker.FillPolygon({1, 2, 17, 7.5, 1, 13}, kGold);
    marker.Outline(kInk);
    lib.Put(99, marker);
  }
  lib.Write(out, ".\\ect\\munetc.qln", 112);
}

void WritePersw(Output& out) {
  Library lib;
  lib.Put(0, Portrait(false)), lib.Put(1, BarFrame());
  lib.Put(2, BarFrame()), lib.Put(3, Portrait(true));
  lib.Put(4, DuelEmblem()), lib.Put(5, BarColours());
  lib.Put(6, BoutMarker(false)), lib.Put(7, BoutMarker(true));
  lib.Put(8, AnnouncementBox()), lib.Put(9, BoxEnd());
  lib.Write(out, ".\\ect\\persw.Qln", 10);
}

void WriteEnergy(Output& out) {
  // Frame ranges of levels 1..13; frame 75 is the dark orb of level 0.
  const int first[] = {0, 5, 10, 15, 20, 25, 30, 35, 40, 45, 50, 55, 65, 75};
  Library lib;
  for (int level = 1; level <= 13; ++level) {
    const int n = first[level] - first[level - 1];
    for (int f = 0; f < n; ++f)
      lib.Put(first[level - 1] + f, EnergyFrame(level, static_cast<double>(f) / n));
  }
  lib.Put(75, EnergyFrame(0, 0));
  lib.Write(out, ".\\ect\\energy10.qln", 76);
}

void WriteFuncImg(Output& out) {
  Library lib;
  for (int i = 0; i < 8; ++i) lib.Put(10 + i, KeyMarker(5 + i));
  lib.Write(out, ".\\ect\\funcimg.qln", 18);
}

void WriteDeposi(Output& out) {
  Library lib;
  Canvas slot(32, 32);
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x)
      slot.Plot(x, y, kLeatherDark.Scaled(0.8 + 0.25 * Fractal(x, y, 6, 341)));
  slot.Bevel(0, 0, 32, 32, kInk, kGoldDark, 1);
  for (const auto& [x, y] : std::vector<std::pair<int, int>>{{2, 2}, {29, 2}, {2, 29}, {29, 29}})
    slot.Plot(x, y, kGold);
  lib.Put(1, slot);
  lib.Write(out, ".\\ect\\Deposi.qln", 2);
}

}  // namespace

void WriteLibraries(Output& out) {
  WriteView(out);
  WriteMunetc(out);
  WritePersw(out);
  WriteEnergy(out);
  WriteFuncImg(out);
  WriteDeposi(out);
}

}  // namespace ui
}  // namespace assetgen
