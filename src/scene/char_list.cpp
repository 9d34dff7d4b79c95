/*
 * Keeps the pooled characters, ground items, server-driven scenery and flying magic of the map,
 * and animates, draws and picks them. Each kind is added into a free pool entry and looked up by
 * identifier. Every frame, Update advances animations and positions; DrawScene then turns each
 * character's ImageIndex into a picture and paints the scene in row order. The picture a figure
 * was last drawn with stays in current_, and PickAt tests it, so picking reflects the latest
 * drawing. All entries hold a reference to the list's one TSceneContext, which supplies sprites,
 * random numbers, the player's identifier and the shared compose canvas.
 */
#include "scene/char_list.h"

#include <algorithm>
#include <cstdio>

#include "data/animater.h"
#include "graphics/colour_tables.h"
#include "graphics/image_lib.h"
#include "graphics/sprite_cache.h"
#include "scene/back_screen.h"
#include "world/map.h"
#include "world/map_file.h"
#include "world/object_data.h"

namespace scene {

using graphics::TA2Image;

namespace {

// Indexed by dye code, 0..255. Entries 16..31 repeat the tints of 0..15; DyeOf tells the two runs
// apart by brightness.
constexpr uint16_t kDyeTints[256] = {
    0x0000, 0x4210, 0x2AEF, 0x4DA8, 0x4A98, 0x6502, 0x2253, 0x733D, 0x7393, 0x3404, 0x1EFD, 0x1084,
    0x7C00, 0x03E0, 0x001F, 0x7FFF, 0x0000, 0x4210, 0x2AEF, 0x4DA8, 0x4A98, 0x6502, 0x2253, 0x733D,
    0x7393, 0x3404, 0x1EFD, 0x1084, 0x7C00, 0x03E0, 0x001F, 0x7FFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF,
    0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0x0000, 0x0000, 0x0000, 0x0000,
    0x667E, 0xF7A3, 0x2155, 0x3F99, 0xD814, 0xF10D, 0x1F65, 0x3FA9, 0x19F6, 0x92CE, 0xD520, 0x3FB2,
    0xB42C, 0xBC29, 0x17A6, 0x3FB9, 0x730E, 0x56A9, 0x564E, 0x3FBF, 0x613A, 0x6E8E, 0xC810, 0x3FC2,
    0x3FC6, 0x448B, 0xE214, 0x3FC5, 0xA60B, 0x3C69, 0xF8B8, 0x3FC8, 0x4F63, 0x6A7E, 0x0B82, 0x3FCC,
    0x5F1B, 0x7B21, 0x19F9, 0x3FCF, 0xF677, 0x62B1, 0x11D2, 0x3FD1, 0x9F06, 0x2ED5, 0x9406, 0x3FD2,
    0x6601, 0x9417, 0x135C, 0x3FD4, 0x1FDD, 0x75AB, 0x8F9A, 0x3FD5, 0x459F, 0x30FA, 0x0885, 0x3FD7,
    0xA963, 0xA6AE, 0x7DE2, 0x3FD8, 0xED8A, 0x43A8, 0xEF79, 0x3FD9, 0x5CC0, 0x09E1, 0x5D10, 0x3FDB,
    0xC45E, 0x9931, 0xC66E, 0x3FDC, 0xF63B, 0x3806, 0x2B5D, 0x3FDE, 0x9ABA, 0xDBF8, 0x8BA4, 0x3FDF,
    0xFFEE, 0x9922, 0x7387, 0x3FE0, 0x4B23, 0x541B, 0x1EB3, 0x3FE1, 0x68C8, 0x39AE, 0xC73B, 0x3FE1,
    0x12DF, 0x4CDD, 0x6D05, 0x3FE2, 0x7035, 0xFCE1, 0x0FF7, 0x3FE3, 0x50B9, 0x2920, 0xAFFA, 0x3FE3,
    0x1DD6, 0x2509, 0x4CF3, 0x3FE4, 0xE5E9, 0xBBE3, 0xE6CA, 0x3FE4, 0xECA0, 0x348C, 0x7D69, 0x3FE5,
    0x2CDF, 0x551D, 0x10B7, 0x3FE6, 0x3BCD, 0x667F, 0xA09E, 0x3FE6, 0xFF96, 0x37EF, 0x2D08, 0x3FE7,
    0xAFAF, 0x226A, 0xB5DF, 0x3FE7, 0x976E, 0x0BFF, 0x3B0E, 0x3FE8, 0x1741, 0x6B15, 0xBC80, 0x3FE8,
    0x63FB, 0x4992, 0x3A22, 0x3FE9, 0x8741, 0x47F3, 0xB3E0, 0x3FE9, 0x2782, 0xA046, 0x29A7, 0x3FEA,
    0xA1A3, 0x290E, 0x9B66, 0x3FEA, 0x0200, 0x5815, 0x090A, 0x3FEB, 0x6E3E, 0x4519, 0x7283, 0x3FEB,
    0x952A, 0xAC6F, 0xD7C0, 0x3FEB, 0xBDB1, 0xF180, 0x38B2, 0x3FEC, 0x11F5, 0x2134, 0x954B, 0x3FEC,
    0xC773, 0xF43C, 0xED7A, 0x3FEC, 0xC93A, 0xD14D, 0x4134, 0x3FED, 0x8D46, 0xCF32, 0x906B, 0x3FED,
    0xC23C, 0xB6CC, 0xDB13, 0x3FED, 0x86E5, 0x04F6, 0x2121, 0x3FEE, 0xE112, 0xEC48, 0x6288, 0x3FEE,
    0x2DDA, 0x56C6, 0x9F41, 0x3FEE,
};

// Both ends belong to the range, so {36, 36} is the single image 36.
struct Range {
  int from, to;
};

// Image numbers (per group) for which the weapon layer is drawn before layers 6..8.
const std::vector<Range>& WeaponFirstRanges(int group, int* length) {
  // The lists are static, so the returned reference stays good after the call. `length` receives
  // the number of images the group covers and must not be null.
  static const std::vector<Range> g0 = {{0, 5},     {30, 53},   {78, 98},   {111, 125}, {150, 170},
                                        {183, 195}, {212, 223}, {242, 265}, {272, 274}, {287, 295}};
  static const std::vector<Range> g2 = {{0, 0},   {3, 8},   {13, 16}, {22, 25}, {31, 34},
                                        {36, 36}, {44, 46}, {53, 57}, {63, 66}, {71, 71}};
  static const std::vector<Range> g3 = {{0, 0},   {3, 7},   {11, 15}, {19, 23}, {28, 29},
                                        {40, 41}, {48, 50}, {56, 56}, {59, 59}, {62, 63}};
  static const std::vector<Range> g4 = {{0, 4}, {25, 39}};
  static const std::vector<Range> none;
  switch (group) {
    case 0:
      *length = 296;
      return g0;
    case 2:
      *length = 72;
      return g2;
    case 3:
      *length = 64;
      return g3;
    case 4:
      *length = 40;
      return g4;
    // Group 1 and everything above 4 end here: length 0 makes WeaponFirst answer false for all
    // their images.
    default:
      *length = 0;
      return none;
  }
}

// Low byte first: bytes 0x34, 0x12 read as 0x1234. The index is not checked, so `at` may be at
// most 49 in the 51-byte record.
uint16_t U16(const TFeature& f, int at) { return static_cast<uint16_t>(f[at] | (f[at + 1] << 8)); }

// The numbers are joined without a separator: letter c, sprite 12 and group 2 give "c122.qln".
std::string PartName(char letter, int sprite, int group) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%c%d%d.qln", letter, sprite, group);
  return buf;
}

}  // namespace

// A short record leaves the remaining bytes zero, and anything past 51 bytes is dropped, so every
// later fixed index into the feature is within the array.
TFeature FeatureFrom(std::span<const uint8_t> bytes) {
  TFeature f{};
  std::copy_n(bytes.begin(), std::min(bytes.size(), f.size()), f.begin());
  return f;
}

// Code 1 gives tint 0x4210 with brightness 0, code 17 the same tint with brightness 3. Code 300 is
// out of range and is treated as code 0.
TDye DyeOf(int code) {
  if (code < 0 || code > 255) code = 0;
  return {kDyeTints[code], code < 16 ? 0 : 3};
}

// Code 103 takes the first colour and code 120 the last, index 17. 32767 is 0x7FFF, all fifteen
// low bits set.
uint16_t NameColour(int code) {
  static constexpr uint16_t kColours[18] = {0x7C00, 0x0FF7, 0x73EC, 0x551D, 0xFFFF, 0xFFEE,
                                            0x001F, 0x3FE2, 0x667F, 0x0BFF, 0xFE9E, 0x7B21,
                                            0xF43C, 0x12DF, 0xFE08, 0x4B98, 0x7F35, 0xD7C0};
  if (code >= 103 && code <= 120) return kColours[code - 103];
  return 32767;
}

// The index splits into a group and a number within it, 500 to a group. 1003 is group 2, number 3,
// which falls in {3, 8}, so the answer is true; 1009 is number 9, between two ranges, so it is
// false.
bool WeaponFirst(int image_index) {
  if (image_index < 0) return false;
  int length = 0;
  const auto& ranges = WeaponFirstRanges(image_index / 500, &length);
  const int n = image_index % 500;
  if (n >= length) return false;
  return std::any_of(ranges.begin(), ranges.end(),
                     [&](const Range& r) { return n >= r.from && n <= r.to; });
}

// Only the turning, idle and moving requests depend on the state; hits, dying and the rest pass
// through unchanged. A seated figure of kind 1 asked for kTurn gets 10 + 2 = 12. Other kinds have
// a variant only for the dead: kTurn becomes 13, while a seated one keeps 10.
int32_t ChooseAction(const TFeature& feature, int32_t request) {
  if (request != kTurn && request != kTurnning && request != kMove) return request;
  const int state = feature[2] == 6 ? 2 : feature[2];
  if (feature[0] == 1) return state <= 5 ? request + state : request;
  return state == 3 ? request + 3 : request;
}

// ---- characters

void TCharClass::Setup(int32_t id, const std::string& name, const TFeature& feature, int x, int y,
                       int direction) {
  // The entry may have belonged to another character, so everything that could show through from
  // it is reset here: compositions, speech, health bar, swing overlay and effects.
  Name = name;
  Id = id;
  Direction = direction & 7;
  Feature = feature;
  // State 6 is stored as 2, so State() and the comparisons in SetFeature meet a single seated
  // value.
  if (Feature[2] == 6) Feature[2] = 2;
  AnimationSet = ctx_.animater ? ctx_.animater->GetSet(Feature[1]) : nullptr;
  Animation.Start(nullptr, 0, 0);
  ImageIndex = 0;
  MotionKind = TMotion::kNone;
  for (Slot& s : slots_) s = Slot{};
  current_ = nullptr;
  current_composed_ = false;
  Active = true;
  PendingX = CellX = static_cast<int16_t>(x);
  PendingY = CellY = static_cast<int16_t>(y);
  HealthShown = 0;
  HealthPercent = 0;
  SpeechLines.clear();
  SpeechStarted = 0;
  SwingOverlay.clear();
  ActionFlag = false;
  LastIdle = 0;
  // A starting position for use before the first Update, which replaces it with the cell's corner
  // plus the animation's offsets. For cell row 10 this gives 228, which DrawScene rounds up to row
  // 10 again.
  PixelX = CellX * 32 + 16;
  PixelY = CellY * 24 - 12;
  if (ctx_.effects) Effects.Clear(*ctx_.effects);
}

// The entry stays in the pool with its old Id and Name, and lookups skip it because Active is
// false. Dropping the slots gives back the composed pictures; current_ may point into them and so
// is cleared as well.
void TCharClass::Release() {
  Active = false;
  for (Slot& s : slots_) s = Slot{};
  current_ = nullptr;
  SpeechLines.clear();
  if (ctx_.effects) Effects.Clear(*ctx_.effects);
}

// The stored number is one higher than the effect: 1 starts effect 0, and 0 means none. The mark
// is cleared before the effect starts, so the same request does not start again on the next draw.
// DrawScene calls this for characters in the rows it paints; for others the request waits in the
// feature record.
void TCharClass::AttachPendingEffect(int32_t now) {
  const int effect = U16(Feature, 46);
  if (effect == 0) return;
  Feature[46] = Feature[47] = 0;
  if (ctx_.effects)
    Effects.AddEffect(*ctx_.effects, Direction, PixelX, 0, Feature[48], effect - 1, PixelY, now);
}

// Every motion begins here. The request becomes the figure's own action code, which is then looked
// up together with Direction, so callers must set Direction first. When the set has no such
// animation, the player is stopped and ImageIndex keeps its last value, so the figure still has a
// picture.
void TCharClass::Start(int32_t request, int32_t now, TMotion motion) {
  const int32_t action = ChooseAction(Feature, request);
  // The flag raised by kLogOnAction ends with the next plain turn, including the one Update starts
  // by itself when an animation has run out.
  if (request == kTurn) ActionFlag = false;
  const graphics::TAnimationRecord* r =
      AnimationSet ? graphics::FindAnimation(*AnimationSet, action, Direction) : nullptr;
  if (r) {
    Animation.Start(r, 0, now);
    ImageIndex = Animation.Image();
  } else {
    Animation.Start(nullptr, 0, now);
  }
  MotionKind = motion;
}

void TCharClass::Turn(int direction, int x, int y, int32_t now) {
  PendingX = CellX = static_cast<int16_t>(x);
  PendingY = CellY = static_cast<int16_t>(y);
  Direction = direction & 7;
  Start(kTurn, now, TMotion::kTurn);
}

// Unlike Turn, this leaves the cell as it is.
void TCharClass::Face(int direction, int32_t now) {
  Direction = direction & 7;
  Start(kTurn, now, TMotion::kTurn);
}

// The cell becomes the destination at once, so IsCellFree counts the new cell as taken and the old
// one as left from the start of the step. The drawn position follows through the animation's
// offsets in Update.
void TCharClass::MoveTo(int direction, int x, int y, int32_t now) {
  PendingX = CellX = static_cast<int16_t>(x);
  PendingY = CellY = static_cast<int16_t>(y);
  Direction = direction & 7;
  Start(kMove, now, TMotion::kMove);
}

void TCharClass::PlayAction(int32_t action, int32_t now) {
  if (action == kLogOnAction) ActionFlag = true;
  Start(action, now, TMotion::kAction);
}

// Compositions are keyed by image index alone and depend on the sprites, dyes and hover height in
// the feature, so a new feature makes all of them stale. current_ may point to one of them and is
// let go too, until the next Draw.
void TCharClass::SetFeature(const TFeature& feature, int32_t now) {
  for (Slot& s : slots_) s = Slot{};
  current_ = nullptr;
  TFeature f = feature;
  if (f[2] == 6) f[2] = 2;
  if (f[1] != Feature[1] && ctx_.animater) AnimationSet = ctx_.animater->GetSet(f[1]);
  const int before = Feature[2], after = f[2];
  Feature = f;
  // Every change that applies, in this order; the last one started is what plays (a seated
  // figure that dies stands up and dies at once: it plays its death).
  if (after == 2 && before != 2) PlayAction(kSeatDown, now);
  // Going from seated to dead passes both this test and the next one: kStandUp is started, then
  // replaced at once by kDie.
  if (before == 2 && after != 2) PlayAction(kStandUp, now);
  if (after == 3 && before != 3) PlayAction(kDie, now);
}

void TCharClass::Say(const std::string& text, int32_t now) {
  SpeechLines.clear();
  TBackScreen::WrapSpeech(ctx_.fonts, SpeechLines, text);
  SpeechStarted = now;
}

// HealthShown is both the time the bar appeared and the switch for it: 0 means no bar. Update sets
// it back to 0 after kHealthTicks.
void TCharClass::ShowHealth(int percent, int32_t now) {
  HealthShown = now;
  HealthPercent = percent;
}

// Seated and dead figures cannot act. Otherwise a figure is free when nothing plays or it is
// merely turning; during a move or action it is free only on the next-to-last frame. With 8 frames
// that is frame 6, which lets the next step join on before Update falls back to standing.
bool TCharClass::CanAct() const {
  if (State() == 2 || State() == 3) return false;
  const graphics::TAnimationRecord* r = Animation.Record();
  if (!r || !Animation.Playing()) return true;
  return MotionKind == TMotion::kTurn || Animation.Frame() == r->FrameCount - 2;
}

// Expects `now` in the same ticks as the calls that start motions, speech and the health bar. The
// result covers only a frame change within the running animation: the end of speech or of the
// health bar is not reported.
bool TCharClass::Update(int32_t now) {
  if (!SpeechLines.empty() && now - SpeechStarted > kSpeechTicks) SpeechLines.clear();
  if (HealthShown != 0 && now - HealthShown > kHealthTicks) HealthShown = 0;
  bool changed = false;
  if (Animation.Playing()) {
    const int32_t frame = Animation.Frame();
    Animation.Advance(now);
    changed = Animation.Frame() != frame;
    ImageIndex = Animation.Image();
  }
  // Tested again after Advance, since the animation may just have run out. A finished motion thus
  // passes into standing within the same call, without a gap.
  if (!Animation.Playing()) {
    if (Animation.Ended()) SwingOverlay.clear();
    // At most once in kIdleTicks the idle motion replaces plain standing. Setup leaves LastIdle at
    // 0, so a new character usually begins with the idle motion.
    if (now - LastIdle > kIdleTicks) {
      LastIdle = now;
      Start(kTurnning, now, TMotion::kTurn);
    } else {
      Start(kTurn, now, TMotion::kTurn);
    }
  }
  // Computed last, so that the offsets belong to the animation now playing, also when it was
  // started just above.
  PixelX = CellX * 32 + Animation.OffsetX();
  PixelY = CellY * 24 + Animation.OffsetY();
  return changed;
}

// Returns the figure's picture for ImageIndex, cached in one of 12 slots. On a miss the shadow and
// ten part layers are drawn on the shared canvas, the covered rectangle is copied into the slot,
// and that part of the canvas is cleared. The pointer leads into slots_, so it lasts only until
// the slot is reused or the slots are reset.
const TA2Image* TCharClass::Compose(int32_t now) {
  const int i = ImageIndex;
  for (Slot& s : slots_)
    if (s.used && s.index == i) return &s.image;
  Slot* slot = nullptr;
  for (Slot& s : slots_)
    if (!s.used) {
      slot = &s;
      break;
    }
  // With all slots in use, a randomly chosen one is overwritten. current_ may point to that slot,
  // which is harmless because Draw stores the pointer returned here straight away.
  if (!slot) slot = &slots_[static_cast<size_t>(ctx_.random(kCompositions - 1))];
  slot->index = i;
  slot->used = true;
  ++composed_;
  // Image 1207 is number 207 of group 2: the group goes into the library's name, the number
  // selects the image inside it.
  const int g = i / 500, n = i % 500;
  const bool second = Feature[3] != 0;
  graphics::TQlnClass* sprites = ctx_.sprites;
  auto layer_image = [&](const std::string& name) -> const TA2Image* {
    graphics::TA2ImageLib* lib = sprites ? sprites->GetLibrary(name, now) : nullptr;
    return lib ? lib->Images(n) : nullptr;
  };
  constexpr int c = kComposeSize / 2;
  TA2Image& canvas = ctx_.compose_canvas;
  if (canvas.Width() != kComposeSize || canvas.Height() != kComposeSize)
    canvas = TA2Image(kComposeSize, kComposeSize);
  // The layers are drawn on the shared canvas; only the rectangle they covered is cut out and
  // cleared again.
  int left = kComposeSize, top = kComposeSize, right = 0, bottom = 0;
  // Widens the rectangle to take in one drawn layer. It starts inverted (left 160, right 0), so
  // the first layer sets all four sides, and with no layer at all it stays empty.
  auto covered = [&](const TA2Image* img, int x, int y) {
    left = std::min(left, x);
    top = std::min(top, y);
    right = std::max(right, x + img->Width());
    bottom = std::max(bottom, y + img->Height());
  };
  // The shadow shares its sprite number with layer 0 and differs from it in the letter, '0' or
  // '1'. It is placed before the hover height is applied, so it stays at ground level under a
  // hovering figure.
  if (const TA2Image* shadow = layer_image(PartName(second ? '1' : '0', Feature[5], g))) {
    canvas.Draw(shadow, shadow->PivotX + c, shadow->PivotY + c, false);
    covered(shadow, shadow->PivotX + c, shadow->PivotY + c);
  }
  int v = c;
  const int hover = U16(Feature, 49);
  // Hover height 10 puts the layers at 80 - 10 = 70, or at 69 by the random pixel. That pixel is
  // drawn once per composition, so each cached image keeps its own height. Heights above 31 are
  // ignored.
  if (hover >= 1 && hover <= 31) v = c - hover - ctx_.random(2);
  static constexpr int kNormal[10] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
  static constexpr int kWeaponFirst[10] = {0, 1, 2, 3, 4, 5, 9, 6, 7, 8};
  // In the second order layer 9 comes right after layer 5, so layers 6, 7 and 8 cover it.
  const int* order = WeaponFirst(i) ? kWeaponFirst : kNormal;
  for (int k = 0; k < 10; ++k) {
    const int p = order[k];
    const int sprite = Feature[static_cast<size_t>(5 + 2 * p)];
    const int dye = Feature[static_cast<size_t>(6 + 2 * p)];
    // Layers 0..9 map to a..j, or to n..w for the second part family. Neither run reaches the x
    // and z that begin the names of scenery and single-sprite figures.
    const char letter = static_cast<char>((second ? 'n' : 'a') + p);
    const TA2Image* img = layer_image(PartName(letter, sprite, g));
    // A layer without a library or image is left out and does not widen the rectangle.
    if (!img) continue;
    // Dye 0 draws the part in its own colours and does not go through DyeOf.
    if (dye != 0) {
      const TDye d = DyeOf(dye);
      canvas.DrawDyed(img, img->PivotX + c, v + img->PivotY, d.brightness, d.tint);
    } else {
      canvas.Draw(img, img->PivotX + c, v + img->PivotY, true);
    }
    covered(img, img->PivotX + c, v + img->PivotY);
  }
  // The cut keeps the figure in its place: the pivot is where the canvas's corner went.
  canvas.PivotX = -c;
  canvas.PivotY = -c;
  slot->image.CopyContent(canvas, left, top, right, bottom);
  // Layers may reach beyond the canvas, so the rectangle is clamped before the rows are written.
  // Without this clearing, the next character composed would show remains of this one.
  left = std::max(left, 0);
  right = std::min(right, kComposeSize);
  for (int y = std::max(top, 0); y < std::min(bottom, kComposeSize); ++y)
    if (right > left) std::fill_n(canvas.Row(y) + left, right - left, uint16_t{0});
  return &slot->image;
}

// Uses group 0 and takes `index` directly, without splitting it by 500. The picture belongs to the
// sprite cache, so it should be fetched anew for each use and not kept.
const TA2Image* TCharClass::LayerImage(int layer, int index, int32_t now) const {
  if (layer < 0 || layer > 9 || !ctx_.sprites) return nullptr;
  const char letter = static_cast<char>((Feature[3] != 0 ? 'n' : 'a') + layer);
  graphics::TA2ImageLib* lib = ctx_.sprites->GetLibrary(
      PartName(letter, Feature[static_cast<size_t>(5 + 2 * layer)], 0), now);
  return lib ? lib->Images(index) : nullptr;
}

// Called for every speaking character on every DrawLabels, hence the comparison with the lines the
// bubble was last made from.
const TA2Image& TCharClass::SpeechBox() {
  if (SpeechLines != speech_box_lines_) {
    speech_box_lines_ = SpeechLines;
    speech_box_ = TBackScreen::SpeechBox(ctx_.fonts, 32767, SpeechLines);
  }
  return speech_box_;
}

int TCharClass::ImageLeft() const { return current_ ? PixelX + current_->PivotX : PixelX; }
int TCharClass::ImageTop() const { return current_ ? PixelY + current_->PivotY : PixelY; }

// Sets current_ even when the visibility means nothing is painted, so the picture remains known to
// PickAt. Visibility 0 is drawn with a shadow, and 2 and 3 as two kinds of shimmer. At 1 a figure
// is left out, except that the player's own composed character shimmers.
void TCharClass::Draw(TBackScreen& back, int32_t now) {
  const int vis = Visibility();
  const int n = ImageIndex;
  if (SingleSprite()) {
    char name[32];
    std::snprintf(name, sizeof name, "z%d.qln", U16(Feature, 37));
    graphics::TA2ImageLib* lib = ctx_.sprites ? ctx_.sprites->GetLibrary(name, now) : nullptr;
    current_ = lib ? lib->Images(n) : nullptr;
    // Marks the picture as the property of a sprite library, so that ForgetSpriteImage drops it
    // when the cache frees libraries. Compositions belong to the character and survive that.
    current_composed_ = false;
    if (current_) {
      if (vis == 0)
        back.DrawShadowedAt(current_, PixelX, PixelY);
      else if (vis == 2)
        back.DrawAtShimmer(current_, PixelX, PixelY, 3, 4);
      else if (vis == 3)
        back.DrawAtShimmer(current_, PixelX, PixelY, 0, 4);
      std::snprintf(name, sizeof name, "z%dm.qln", U16(Feature, 37));
      graphics::TA2ImageLib* overlay = ctx_.sprites ? ctx_.sprites->GetLibrary(name, now) : nullptr;
      if (vis != 1 && overlay && overlay->Images(n))
        back.DrawAtLighten(overlay->Images(n), PixelX, PixelY, 20);
    }
  } else {
    current_ = Compose(now);
    current_composed_ = true;
    // The second test keeps a character with identifier 0 from passing for the player's own while
    // player_id is still 0.
    const bool own = Id == ctx_.player_id && ctx_.player_id != 0;
    if (vis == 0) {
      back.DrawShadowedAt(current_, PixelX, PixelY);
      const graphics::TAnimationRecord* r = Animation.Record();
      // Hits are actions 30..39. The overlay takes the same image index as the body, so the swing
      // keeps step with it; Update clears its name when the animation ends.
      const bool hitting = r && r->Action >= kHitBase && r->Action <= kHitBase + 9;
      if (hitting && !SwingOverlay.empty() && ctx_.sprites)
        if (graphics::TA2ImageLib* lib = ctx_.sprites->GetLibrary(SwingOverlay, now))
          if (const TA2Image* swing = lib->Images(n)) back.DrawAtLighten(swing, PixelX, PixelY, 20);
    } else if (vis == 1) {
      if (own) back.DrawAtShimmer(current_, PixelX, PixelY, 3, 4);
    } else if (vis == 2) {
      back.DrawAtShimmer(current_, PixelX, PixelY, 3, 4);
    } else if (vis == 3) {
      back.DrawAtShimmer(current_, PixelX, PixelY, 0, 4);
    }
  }
  if (HealthShown != 0) back.DrawHealthBar(PixelX, PixelY, HealthPercent, 36);
}

// ---- items

void TItemClass::Setup(int32_t id, const std::string& name, int x, int y, int picture, int dye,
                       int kind) {
  Active = true;
  Id = id;
  Name = name;
  CellX = static_cast<int16_t>(x);
  CellY = static_cast<int16_t>(y);
  Kind = kind;
  SetPicture(picture, dye);
}

// The picture is centred on a 140-pixel square whose centre becomes the pivot: one of 40 by 30 is
// drawn at 50, 55. Every item goes through DrawDyed; dye 0 there means tint 0 and brightness 0.
void TItemClass::SetPicture(int picture, int dye) {
  Picture = picture;
  Dye = dye;
  Image = TA2Image(kComposeSize, kComposeSize);
  constexpr int c = kComposeSize / 2;
  if (const TA2Image* p = ctx_.sprites ? ctx_.sprites->ItemImage(picture) : nullptr) {
    const TDye d = DyeOf(dye);
    Image.DrawDyed(p, c - p->Width() / 2, c - p->Height() / 2, d.brightness, d.tint);
  }
  Image.PivotX = -c;
  Image.PivotY = -c;
  // Comes last, after the drawing and the pivot, because it works on the finished picture.
  Image.TrimToContent();
}

void TItemClass::Draw(TBackScreen& back) const { back.DrawAt(&Image, AnchorX(), AnchorY(), true); }

// ---- dynamic objects

void TDynamicObject::Setup(int32_t id, const std::string& name, int x, int y, int sprite, int mode,
                           int first, int last, std::span<const uint8_t> occupied) {
  Active = true;
  Id = id;
  Name = name;
  CellX = static_cast<int16_t>(x);
  CellY = static_cast<int16_t>(y);
  Sprite = sprite;
  // Cleared first, so that a list shorter than 21 bytes does not keep cells of the entry's
  // previous object. An empty list means a count of 0.
  Occupied.fill(0);
  std::copy_n(occupied.begin(), std::min(occupied.size(), Occupied.size()), Occupied.begin());
  HealthShown = 0;
  Image = nullptr;
  LastStep = 0;
  SetFrames(mode, first, last);
  // A looping object starts at a random frame from 0 to FirstFrame + 4, so that equal objects set
  // up together need not move in unison. A start beyond LastFrame is brought back to FirstFrame by
  // the first Update.
  CurrentFrame = Mode == 1 ? ctx_.random(FirstFrame + 5) : FirstFrame;
}

// CurrentFrame is left alone, so a running object goes on from where it is. The next step of
// Update applies the new limits.
void TDynamicObject::SetFrames(int mode, int first, int last) {
  Mode = mode;
  FirstFrame = first;
  LastFrame = last;
}

// (Identifiers come from the server: worked out in 64 bits.)
bool TDynamicObject::Drawn() const { return ((int64_t{Id} - 10000) % 10 + 10) % 10 == 5; }

bool TDynamicObject::Covers(int x, int y) const {
  if (x == CellX && y == CellY) return true;
  // The count comes with the data; holding it to 10 keeps the indices below within the 21 bytes.
  const int count = std::min<int>(Occupied[0], 10);
  for (int i = 0; i < count; ++i) {
    // Offsets are signed: byte 255 means -1, one cell to the left.
    const int dx = static_cast<int8_t>(Occupied[static_cast<size_t>(1 + i)]);
    const int dy = static_cast<int8_t>(Occupied[static_cast<size_t>(11 + i)]);
    if (x == CellX + dx && y == CellY + dy) return true;
  }
  return false;
}

graphics::TA2ImageLib* TDynamicObject::Library(int32_t now) const {
  char name[32];
  std::snprintf(name, sizeof name, "x%d.qln", Sprite);
  return ctx_.sprites ? ctx_.sprites->GetLibrary(name, now) : nullptr;
}

// Returns true on each step, more than kStepTicks after the last, even when a held frame gives the
// same picture again.
bool TDynamicObject::Update(int32_t now) {
  if (HealthShown != 0 && now - HealthShown > 200) HealthShown = 0;
  if (now - LastStep <= kStepTicks) return false;
  LastStep = now;
  graphics::TA2ImageLib* lib = Library(now);
  // CurrentFrame is already one past the frame shown. With LastFrame 4, after showing 4 it is 5:
  // mode 0 pulls it back to 4 and holds, other modes go back to FirstFrame.
  if (Mode == 0) {
    CurrentFrame = std::min(CurrentFrame, LastFrame);
  } else if (CurrentFrame > LastFrame) {
    CurrentFrame = FirstFrame;
  }
  Image = lib ? lib->Images(CurrentFrame) : nullptr;
  ++CurrentFrame;
  return true;
}

// Update increments CurrentFrame after taking the picture, so the one shown is CurrentFrame - 1.
// An object that has no picture yet is left for Update.
void TDynamicObject::RetakeImage(int32_t now) {
  if (!Image) return;
  graphics::TA2ImageLib* lib = Library(now);
  Image = lib ? lib->Images(CurrentFrame - 1) : nullptr;
}

void TDynamicObject::Draw(TBackScreen& back, bool mark, int32_t now) const {
  DrawEffects(back, kEffectBack, now);
  if (Image) back.DrawShadowedAt(Image, AnchorX(), AnchorY());
  if (mark) back.DrawAtLighten(&graphics::CellMarker(), AnchorX(), AnchorY(), 30);
  if (HealthShown != 0) back.DrawHealthBar(AnchorX(), AnchorY(), HealthPercent, 55);
  DrawEffects(back, kEffectFront, now);
}

// The 24 pixels added to the anchor match those in AddEffect, so effects are started and drawn
// from the same point.
void TDynamicObject::DrawEffects(TBackScreen& back, int selection, int32_t now) const {
  Effects.DrawAll(back, 0, AnchorX(), AnchorY() + 24, selection, now);
}

void TDynamicObject::Release() {
  Active = false;
  if (ctx_.effects) Effects.Clear(*ctx_.effects);
}

// `effect` is one higher than the effect's number, as in a character's feature record, so 0 means
// none.
void TDynamicObject::AddEffect(int effect, int param, int32_t now) {
  if (effect == 0 || !ctx_.effects) return;
  Effects.AddEffect(*ctx_.effects, 0, AnchorX(), 0, param, effect - 1, AnchorY() + 24, now);
}

// ---- the list

TCharList::TCharList(TSceneContext ctx) : ctx_(std::move(ctx)) {
  // Flying magic knows its characters by identifier only. False tells it that the character is
  // gone, and x and y are then untouched.
  magic_scene_.where = [this](int32_t id, int* x, int* y) {
    const TCharClass* c = FindCharacter(id);
    if (!c) return false;
    *x = c->PixelX;
    *y = c->PixelY;
    return true;
  };
  // Only writes the request into the feature record; the effect begins when DrawScene next reaches
  // the character. A second request before then replaces the first.
  magic_scene_.give_effect = [this](int32_t id, int effect, int param) {
    if (TCharClass* c = FindCharacter(id)) {
      c->Feature[46] = static_cast<uint8_t>(effect);
      c->Feature[47] = static_cast<uint8_t>(effect >> 8);
      c->Feature[48] = static_cast<uint8_t>(param);
    }
  };
  // Guards against a range of 0 or less and an empty function, answering 0 in both cases.
  magic_scene_.random = [this](int n) { return n > 0 && ctx_.random ? ctx_.random(n) : 0; };
}
TCharList::~TCharList() = default;

namespace {
template <class T>
T* FindActive(const std::vector<std::unique_ptr<T>>& list, int32_t id) {
  for (const auto& e : list)
    if (e->Active && e->Id == id) return e.get();
  return nullptr;
}
template <class T>
T* Free(std::vector<std::unique_ptr<T>>& list, TSceneContext& ctx) {
  // Reuses the first inactive entry before growing the list. Entries are held by pointer, so
  // growth does not move them, but a pointer kept after removal may later show a different
  // character, item or object.
  for (const auto& e : list)
    if (!e->Active) return e.get();
  list.push_back(std::make_unique<T>(ctx));
  return list.back().get();
}
}  // namespace

TCharClass* TCharList::AddCharacter(int32_t id, const std::string& name, const TFeature& feature,
                                    int x, int y, int direction) {
  TCharClass* c = Free(chars_, ctx_);
  c->Setup(id, name, feature, x, y, direction);
  return c;
}

void TCharList::RemoveCharacter(int32_t id) {
  if (TCharClass* c = FindCharacter(id)) c->Release();
}

TCharClass* TCharList::FindCharacter(int32_t id) { return FindActive(chars_, id); }

TItemClass* TCharList::AddItem(int32_t id, const std::string& name, int x, int y, int picture,
                               int dye, int kind) {
  TItemClass* i = Free(items_, ctx_);
  i->Setup(id, name, x, y, picture, dye, kind);
  return i;
}

void TCharList::RemoveItem(int32_t id) {
  if (TItemClass* i = FindItem(id)) i->Release();
}

TItemClass* TCharList::FindItem(int32_t id) { return FindActive(items_, id); }

TDynamicObject* TCharList::AddDynamicObject(int32_t id, const std::string& name, int x, int y,
                                            int sprite, int mode, int first, int last,
                                            std::span<const uint8_t> occupied) {
  TDynamicObject* o = Free(objects_, ctx_);
  o->Setup(id, name, x, y, sprite, mode, first, last, occupied);
  return o;
}

void TCharList::SetDynamicFrames(int32_t id, int mode, int first, int last) {
  if (TDynamicObject* o = FindDynamicObject(id)) o->SetFrames(mode, first, last);
}

void TCharList::RemoveDynamicObject(int32_t id) {
  if (TDynamicObject* o = FindDynamicObject(id)) o->Release();
}

TDynamicObject* TCharList::FindDynamicObject(int32_t id) { return FindActive(objects_, id); }

// Characters, items and objects return to their pools, whereas flying magic is destroyed, so
// pointers from AddFlyingMagic end here.
void TCharList::Clear() {
  for (auto& c : chars_) c->Release();
  for (auto& i : items_) i->Release();
  for (auto& o : objects_) o->Release();
  magics_.clear();
  HoverChar = HoverItem = HoverObject = 0;
}

// Returns nullptr when 500 are in flight. A reused entry is reset completely before Launch, so
// nothing of its earlier flight remains. Mind the argument order: each position is passed with y
// before x.
TMovingMagicClass* TCharList::AddFlyingMagic(int32_t caster_id, int32_t target_id, int kind,
                                             int32_t now, int sprite, int target_y, int target_x,
                                             int caster_y, int caster_x, int speed, int heading) {
  TMovingMagicClass* m = nullptr;
  for (auto& e : magics_)
    if (!e->Active) {
      m = e.get();
      break;
    }
  if (!m) {
    // A flood of launches cannot grow the list without bound.
    if (magics_.size() >= kMaxFlyingMagic) return nullptr;
    magics_.push_back(std::make_unique<TMovingMagicClass>());
    m = magics_.back().get();
  }
  *m = TMovingMagicClass{};
  m->Launch(caster_id, target_id, kind, now, sprite, target_y, target_x, caster_y, caster_x, speed,
            heading);
  return m;
}

size_t TCharList::FlyingMagicCount() const {
  size_t n = 0;
  for (const auto& m : magics_) n += m->Active ? 1 : 0;
  return n;
}

void TCharList::UpdateEffects(int32_t now) {
  if (!ctx_.effects) return;
  for (auto& c : chars_) {
    if (!c->Active || c->Effects.Empty()) continue;
    // Without a running animation record, the effects are given action -1, the same value scenery
    // objects pass below.
    const graphics::TAnimationRecord* r = c->Animation.Record();
    c->Effects.UpdateAll(*ctx_.effects, c->Direction, r ? r->Action : -1, now);
  }
  for (auto& o : objects_)
    if (o->Active && !o->Effects.Empty()) o->Effects.UpdateAll(*ctx_.effects, 0, -1, now);
}

// Takes `back` and `map` as optional: with nullptr the camera or the map's centre stays where it
// is.
bool TCharList::Update(int32_t now, TBackScreen* back, world::TMap* map) {
  bool changed = false;
  for (auto& c : chars_) {
    if (!c->Active) continue;
    changed |= c->Update(now);
    if (c->Id == ctx_.player_id && ctx_.player_id != 0) {
      // Placed after the character's own Update, so the camera follows this frame's position and
      // not the last one. The map centre uses the cell, which during a move is already the
      // destination.
      if (back) back->SetCamera(c->PixelX, c->PixelY, now);
      if (map) map->SetCenter(c->CellX, c->CellY);
    }
  }
  for (auto& o : objects_)
    if (o->Active) changed |= o->Update(now);
  // Flying magic: a burst launches more while this runs, so by index.
  magic_scene_.launch = [this, now](int32_t caster, int32_t target, int kind, int sprite, int ty,
                                    int tx, int cy, int cx, int speed, int heading) {
    AddFlyingMagic(caster, target, kind, now, sprite, ty, tx, cy, cx, speed, heading);
  };
  // The size is read anew on each pass, so magic appended by a launch is stepped in this same
  // call, while one placed in an earlier free entry waits for the next. `m` stays valid when the
  // vector grows, because only the pointers move.
  for (size_t i = 0; i < magics_.size(); ++i) {
    TMovingMagicClass& m = *magics_[i];
    if (!m.Active) continue;
    // Magic that reached phase 3 stays active until the following Update, so it can still be drawn
    // once in that phase.
    if (m.Phase == 3)
      m.Active = false;
    else
      m.Update(magic_scene_, now);
    changed = true;
  }
  return changed;
}

void TCharList::DrawScene(TBackScreen& back, world::TMap& map, world::TObjectDataList& objects,
                          int32_t now) {
  for (auto& i : items_)
    if (i->Active && i->Kind != 6) i->Draw(back);
  // The dead first within their rows.
  std::stable_partition(chars_.begin(), chars_.end(), [](const std::unique_ptr<TCharClass>& c) {
    return c->Active && c->State() == 3;
  });
  // Drawn ahead of the rows, so standing objects and characters cover flying magic.
  for (const auto& m : magics_)
    if (m->Active) m->Draw(back, ctx_.sprites, magic_scene_.random, now);
  const int cx = map.CenterX(), cy = map.CenterY();
  // Covers 34 rows and 31 columns around the map's centre. Characters, scenery and kind 6 items
  // outside these rows are not drawn, and their pictures and pending effects wait.
  for (int y = cy - 12; y <= cy + 21; ++y) {
    for (int x = cx - 19; x <= cx + 11; ++x) {
      const int id = map.GetCell(x, y).ObjectId;
      if (id == 0) continue;
      const world::TObjectEntry* e = objects.GetEntry(id);
      // An identifier without an entry is drawn with frame 0.
      back.DrawShadowedAt(objects.GetImage(id, e ? world::ObjectFrame(*e, now) : 0, now),
                          x * world::kCellWidth, y * world::kCellHeight);
    }
    for (auto& o : objects_) {
      if (!o->Active || o->CellY != y) continue;
      if (o->Drawn())
        o->Draw(back, MarkObjects, now);
      else
        o->DrawEffects(back, kEffectBack | kEffectFront, now);
    }
    for (auto& c : chars_) {
      // The row comes from the pixel position, rounded up, since the cell already names the
      // destination during a move. PixelY 240 belongs to row 10, 241 to row 11.
      if (!c->Active || (c->PixelY + 23) / 24 != y) continue;
      // Before the effects are drawn, so that a new effect already shows in this frame.
      c->AttachPendingEffect(now);
      // Visibility 1 hides a character's effects as well, except for the player's own.
      const bool effects = c->Visibility() != 1 || (c->Id == ctx_.player_id && ctx_.player_id != 0);
      if (effects) c->Effects.DrawAll(back, c->Direction, c->PixelX, c->PixelY, kEffectBack, now);
      c->Draw(back, now);
      if (effects) c->Effects.DrawAll(back, c->Direction, c->PixelX, c->PixelY, kEffectFront, now);
    }
    for (auto& i : items_)
      if (i->Active && i->Kind == 6 && i->CellY == y) i->Draw(back);
  }
}

// Hovered entries are looked up again by identifier, so one removed since PickAt simply gets no
// name. Only fully visible characters show theirs. Bubbles come last and lie over the names.
void TCharList::DrawLabels(TBackScreen& back, int32_t) {
  if (TItemClass* i = FindItem(HoverItem))
    back.DrawName(i->AnchorX(), i->AnchorY(), 32767, i->Name);
  if (TDynamicObject* o = FindDynamicObject(HoverObject))
    back.DrawName(o->AnchorX(), o->AnchorY(), 32767, o->Name);
  if (TCharClass* c = FindCharacter(HoverChar); c && c->Visibility() == 0)
    back.DrawName(c->PixelX, c->PixelY, NameColour(U16(c->Feature, 40)), c->Name);
  for (auto& c : chars_)
    if (c->Active && !c->SpeechLines.empty())
      back.DrawSpeechBox(c->PixelX, c->PixelY, c->SpeechBox());
}

// Characters count by cell, not by pixel position, so a walker blocks its destination. Flat items
// and objects that are not drawn leave a cell free.
bool TCharList::IsCellFree(int x, int y) const {
  for (const auto& c : chars_)
    if (c->Active && c->CellX == x && c->CellY == y && !(WalkOverDead && c->State() == 3))
      return false;
  for (const auto& i : items_)
    if (i->Active && i->Kind == 6 && i->CellX == x && i->CellY == y) return false;
  for (const auto& o : objects_)
    if (o->Active && o->Drawn() && o->Covers(x, y)) return false;
  return true;
}

namespace {
// The bounds are tested first, so Pixel is asked only within the picture. Colour 0 is transparent
// and does not count as a hit.
bool Under(const TA2Image* img, int left, int top, int px, int py) {
  return px > left && px < left + img->Width() && py > top && py < top + img->Height() &&
         img->Pixel(px - left, py - top) != 0;
}
}  // namespace

// To be called after libraries are freed and before the next drawing or picking, both of which
// follow the kept pointers. Inactive objects can be skipped because Setup clears their picture on
// reuse.
void TCharList::ForgetSpriteImages(int32_t now) {
  for (auto& c : chars_) c->ForgetSpriteImage();
  for (auto& o : objects_)
    if (o->Active) o->RetakeImage(now);
}

// The three kinds are searched separately, so an item, an object and a character can be hovered
// together. Within a kind the last match in the list wins.
void TCharList::PickAt(int px, int py) {
  HoverChar = HoverItem = HoverObject = 0;
  for (const auto& i : items_)
    if (i->Active &&
        Under(&i->Image, i->AnchorX() + i->Image.PivotX, i->AnchorY() + i->Image.PivotY, px, py))
      HoverItem = i->Id;
  for (const auto& o : objects_) {
    if (!o->Active || !o->Drawn()) continue;
    if (!o->Image ||
        Under(o->Image, o->AnchorX() + o->Image->PivotX, o->AnchorY() + o->Image->PivotY, px, py))
      HoverObject = o->Id;
  }
  for (const auto& c : chars_) {
    if (!c->Active) continue;
    const TA2Image* img = c->CurrentImage();
    if (!img) {
      if (!c->SingleSprite()) HoverChar = c->Id;
      continue;
    }
    if (Under(img, c->ImageLeft(), c->ImageTop(), px, py)) HoverChar = c->Id;
  }
}

}  // namespace scene
