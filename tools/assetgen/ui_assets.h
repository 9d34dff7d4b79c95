// The interface pictures: the windows' background bitmaps, the frame decorations, the mini
// map pictures and the interface image libraries (".\ect\view.qln", ".\ect\munetc.qln",
// ".\ect\persw.Qln", ".\ect\energy10.qln", ".\ect\funcimg.qln", ".\ect\Deposi.qln").
// docs/assetgen.md lists every picture with its size and the window that shows it.
//
// One look throughout: dark wood and leather frames with gold trim around dark panels where
// the windows write white text, parchment where they write dark text; buttons have a raised
// released look and a sunken pressed look.
#pragma once

#include <cstdint>
#include <vector>

#include "formats/image_writers.h"
#include "output.h"
#include "paint.h"

namespace assetgen {

void WriteInterface(Output& out);

namespace ui {

// The palette.
inline constexpr Colour kWoodDark(62, 38, 22), kWood(110, 70, 40), kWoodLight(150, 102, 60);
inline constexpr Colour kLeather(52, 36, 28), kLeatherDark(32, 22, 18);
inline constexpr Colour kParchment(234, 216, 176), kParchmentDark(204, 178, 132);
inline constexpr Colour kGold(222, 180, 76), kGoldDark(140, 100, 36), kGoldLight(252, 232, 150);
inline constexpr Colour kInk(24, 18, 14);

// Pieces every interface picture is made of; each paints into a rectangle of the canvas.
void WoodFill(Canvas& c, int x, int y, int w, int h, uint32_t seed);
void LeatherFill(Canvas& c, int x, int y, int w, int h, uint32_t seed);
void ParchmentFill(Canvas& c, int x, int y, int w, int h, uint32_t seed);
// A wooden frame band of `thickness` around the rectangle's edge with a gold line inside it;
// the inside is left as it was.
void WoodFrame(Canvas& c, int x, int y, int w, int h, int thickness, uint32_t seed);
// A sunken field (for text entry, values and slots): dark inside, shadowed top-left edges.
void Well(Canvas& c, int x, int y, int w, int h, Colour inside = kLeatherDark);
// A thin gold line with a highlight under it.
void GoldRule(Canvas& c, int x, int y, int w);
// A gold diamond ornament centred on (x, y).
void Stud(Canvas& c, int x, int y, int r = 3);
// Rounds the canvas's corners off by making them transparent.
void RoundCorners(Canvas& c, int radius);

// A button face w x h: raised when released, sunken, darker and shifted when pressed. The
// emblem (may be empty) is drawn centred, shifted one pixel down-right when pressed.
enum class Emblem {
  kNone,
  kCheck,
  kCross,
  kSword,
  kShield,
  kFlag,
  kEye,
  kCrown,
  kArrowUp,
  kArrowDown
};
Canvas Button(int w, int h, bool pressed, Colour face, Emblem emblem);
void DrawEmblem(Canvas& c, Emblem e, double cx, double cy, double size, Colour ink);

// Capital letters and digits from a 5 x 7 dot font, each dot a `scale` block (used only for the
// log-on title and the function-key numbers). The edge is a one-pixel rim offset down-right;
// an edge of the face's colour draws no rim.
void DrawCaps(Canvas& c, const char* text, int x, int y, int scale, Colour face, Colour edge);
int CapsWidth(const char* text, int scale);

formats::LibraryPicture Picture(const Canvas& c);
// A small neutral picture for library indices no window names.
Canvas Filler();

// Text drawn with the platform's font renderer (the client's own fonts: "Arial", Hangul from the
// Korean fallback), without anti-aliasing, with a one-pixel shadow down and right. `utf8` is
// converted to CP949 first. centre: x is the middle of the text, else its left edge; y is the
// top. Returns the text's width (0 when no font could be found: the picture stays without it).
int Letter(Canvas& c, const char* utf8, int x, int y, Colour ink, Colour shadow, int point = 9,
           bool centre = true);
// A text centred in a w x h plate.
void LetterPlate(Canvas& c, const char* utf8, Colour ink, Colour shadow, int point = 9);

// The writers of each group.
void WriteBackgrounds(Output& out);
void WriteLibraries(Output& out);
void WriteMiniMaps(Output& out);

}  // namespace ui

}  // namespace assetgen
