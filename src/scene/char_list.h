// TCharList: everything that moves or can be picked on the map: the characters (players,
// monsters and other figures, TCharClass), the items lying on the ground (TItemClass) and the
// animated scenery the server controls (TDynamicObject). The server's messages add, change and
// remove entries by identifier; the frame loop advances them and draws them row by row,
// interleaved with the map's standing objects, so that what stands lower covers what stands
// behind it.
//
// A character is drawn from one sprite library (a single-sprite figure) or composed from up to
// ten part layers, each a sprite library of its own, optionally dyed; its animation comes from
// the animation definitions. Entries are pooled: a removed entry is marked inactive and reused
// by the next addition of its kind.
//
// Feature record (51 bytes):
//   0 figure kind (3 single sprite, 1 composed with state-dependent actions, else composed)
//   1 animation set    2 state (0 normal, 2 seated, 3 dead; 6 is taken as 2)
//   3 part family (0: letters from "a", else from "n")   4 attack action
//   5 + 2p sprite number of part layer p, 6 + 2p its dye code (p = 0..9)
//   37 (u16) single sprite number   40 (u16) name colour code   44 visibility
//   45 movement state   46 (u16) attached effect + 1   48 its parameter   49 (u16) hover height
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "graphics/animation.h"
#include "graphics/image.h"
#include "scene/effects.h"

namespace data {
class TAnimater;
}
namespace graphics {
class TA2ImageLib;
class TQlnClass;
struct TFonts;
}  // namespace graphics
namespace world {
class TMap;
class TObjectDataList;
}  // namespace world

namespace scene {

class TBackScreen;

constexpr int kFeatureSize = 51;
using TFeature = std::array<uint8_t, kFeatureSize>;
TFeature FeatureFrom(std::span<const uint8_t> bytes);

struct TDye {
  uint16_t tint;
  int brightness;
};
// The dye table; codes outside 0..255 use entry 0.
TDye DyeOf(int code);
// The name colour of a code: 103..120 from the table, white otherwise.
uint16_t NameColour(int code);
// Whether part layer 9 is drawn before layers 6..8 for this image index.
bool WeaponFirst(int image_index);

// Requests that name the basic motions; ChooseAction turns them into the code for the figure.
enum TActionCode : int32_t {
  kDie = 1,
  kSeatDown = 3,
  kStandUp = 4,
  kTurn = 10,
  kMove = 20,
  kHitBase = 30,
  kTurnning = 40,
  kLogOnAction = 51
};
// The action a figure of that feature plays for a requested code.
int32_t ChooseAction(const TFeature& feature, int32_t request);

enum class TMotion { kNone = 0, kMove = 13, kTurn = 15, kAction = 22 };

// What the scene entries need around them.
struct TSceneContext {
  const data::TAnimater* animater = nullptr;
  graphics::TQlnClass* sprites = nullptr;
  // The identifier of the player's own character (0: none yet).
  int32_t player_id = 0;
  // A random number 0 .. n - 1.
  std::function<int(int n)> random = [](int) { return 0; };
  // Where figures are composed before their part is cut out: all transparent between two
  // compositions.
  graphics::TA2Image compose_canvas;
  // Effect data shared by every effect of the scene (none: effects show nothing).
  data::TEffectDataList* effects = nullptr;
  // The client's text, for speech bubbles (none: no bubble is drawn).
  graphics::TFonts* fonts = nullptr;
};

class TCharClass {
 public:
  static constexpr int kCompositions = 12;
  static constexpr int kComposeSize = 160;
  static constexpr int32_t kSpeechTicks = 300;
  static constexpr int32_t kHealthTicks = 200;
  static constexpr int32_t kIdleTicks = 200;

  explicit TCharClass(TSceneContext& ctx) : ctx_(ctx) {}

  bool Active = false;
  int32_t Id = 0;
  std::string Name;
  TFeature Feature{};
  int16_t CellX = 0, CellY = 0;
  int16_t PendingX = 0, PendingY = 0;
  int Direction = 0;
  const graphics::TAnimationSet* AnimationSet = nullptr;
  graphics::TAnimationPlayer Animation;
  TMotion MotionKind = TMotion::kNone;
  int32_t LastIdle = 0;
  int PixelX = 0, PixelY = 0;
  int32_t HealthShown = 0;
  int HealthPercent = 0;
  std::vector<std::string> SpeechLines;
  int32_t SpeechStarted = 0;
  std::string SwingOverlay;
  bool ActionFlag = false;
  int ImageIndex = 0;
  TEffectList Effects;

  void Setup(int32_t id, const std::string& name, const TFeature& feature, int x, int y,
             int direction);
  void Release();
  // The attached effect the feature record holds (bytes 46..48), started now and its mark
  // cleared; nothing when there is none.
  void AttachPendingEffect(int32_t now);
  void SetFeature(const TFeature& feature, int32_t now);
  void Turn(int direction, int x, int y, int32_t now);
  void Face(int direction, int32_t now);
  void MoveTo(int direction, int x, int y, int32_t now);
  void PlayAction(int32_t action, int32_t now);
  void Say(const std::string& text, int32_t now);
  // The bubble of SpeechLines, made again only when they change.
  const graphics::TA2Image& SpeechBox();
  void SetName(const std::string& text) { Name = text; }
  void SetSwingOverlay(const std::string& file_name) { SwingOverlay = file_name; }
  void ShowHealth(int percent, int32_t now);
  // Advances speech, health bar and animation; true when a frame advanced.
  bool Update(int32_t now);
  void Draw(TBackScreen& back, int32_t now);
  bool CanAct() const;
  // Image `index` of the library of appearance layer 0..9 (group 0), nullptr when the layer
  // has none; its dye code. The attribute window's paper doll is drawn from these.
  const graphics::TA2Image* LayerImage(int layer, int index, int32_t now) const;
  int LayerDye(int layer) const {
    return layer >= 0 && layer < 10 ? Feature[static_cast<size_t>(6 + 2 * layer)] : 0;
  }

  bool SingleSprite() const { return Feature[0] == 3; }
  int State() const { return Feature[2]; }
  int Visibility() const { return Feature[44]; }
  // The picture the figure shows now (a composition or the single sprite); nullptr when none.
  const graphics::TA2Image* CurrentImage() const { return current_; }
  // Lets go of the current picture when it is a sprite library's (not a composition).
  void ForgetSpriteImage() {
    if (!current_composed_) current_ = nullptr;
  }
  // Where the current picture is drawn: its top-left corner in world pixels.
  int ImageLeft() const;
  int ImageTop() const;
  // How many compositions were made (tests).
  int Composed() const { return composed_; }

 private:
  void Start(int32_t request, int32_t now, TMotion motion);
  const graphics::TA2Image* Compose(int32_t now);

  TSceneContext& ctx_;
  struct Slot {
    graphics::TA2Image image;
    int index = -1;
    bool used = false;
  };
  std::array<Slot, kCompositions> slots_{};
  graphics::TA2Image speech_box_;
  std::vector<std::string> speech_box_lines_;
  const graphics::TA2Image* current_ = nullptr;
  bool current_composed_ = false;
  int composed_ = 0;
};

class TItemClass {
 public:
  static constexpr int kComposeSize = 140;
  explicit TItemClass(TSceneContext& ctx) : ctx_(ctx) {}
  bool Active = false;
  int32_t Id = 0;
  std::string Name;
  int16_t CellX = 0, CellY = 0;
  int Kind = 0;  // 6: stands in its row and blocks its cell
  int Picture = 0;
  int Dye = 0;
  graphics::TA2Image Image;

  void Setup(int32_t id, const std::string& name, int x, int y, int picture, int dye, int kind);
  void SetPicture(int picture, int dye);
  void Release() { Active = false; }
  void Draw(TBackScreen& back) const;
  int AnchorX() const { return CellX * 32 + 16; }
  int AnchorY() const { return CellY * 24 + 12; }

 private:
  TSceneContext& ctx_;
};

class TDynamicObject {
 public:
  static constexpr int32_t kStepTicks = 15;
  explicit TDynamicObject(TSceneContext& ctx) : ctx_(ctx) {}
  bool Active = false;
  int32_t Id = 0;
  std::string Name;
  int16_t CellX = 0, CellY = 0;
  int Sprite = 0;
  int Mode = 0;  // 0 play once and hold, 1 loop
  int FirstFrame = 0, LastFrame = 0, CurrentFrame = 0;
  int32_t LastStep = 0;
  std::array<uint8_t, 21> Occupied{};
  int32_t HealthShown = 0;
  int HealthPercent = 0;
  const graphics::TA2Image* Image = nullptr;
  TEffectList Effects;

  void Setup(int32_t id, const std::string& name, int x, int y, int sprite, int mode, int first,
             int last, std::span<const uint8_t> occupied);
  void SetFrames(int mode, int first, int last);
  // The picture of the frame shown now taken again from its library (which the sprite cache
  // may have freed and loads again).
  void RetakeImage(int32_t now);
  void Release();
  // An effect on the object (effect number + 1, 0 = none) with its parameter, the kind.
  void AddEffect(int effect, int param, int32_t now);
  // Its effects' parts alone (objects that are not drawn still show their effects).
  void DrawEffects(TBackScreen& back, int selection, int32_t now) const;
  bool Update(int32_t now);
  // `mark`: the cell marker over its anchor (the player's option).
  void Draw(TBackScreen& back, bool mark, int32_t now) const;
  // Drawn, picked and blocking only when (Id - 10000) mod 10 is 5.
  bool Drawn() const;
  bool Covers(int x, int y) const;
  int AnchorX() const { return CellX * 32 + 16; }
  int AnchorY() const { return CellY * 24 + 12; }

 private:
  graphics::TA2ImageLib* Library(int32_t now) const;

  TSceneContext& ctx_;
};

class TCharList {
 public:
  // The most flying magic in the air at once; further launches are dropped.
  static constexpr size_t kMaxFlyingMagic = 500;
  explicit TCharList(TSceneContext ctx);
  ~TCharList();
  TCharList(const TCharList&) = delete;
  TCharList& operator=(const TCharList&) = delete;

  TSceneContext& Context() { return ctx_; }

  TCharClass* AddCharacter(int32_t id, const std::string& name, const TFeature& feature, int x,
                           int y, int direction);
  void RemoveCharacter(int32_t id);
  TCharClass* FindCharacter(int32_t id);
  TItemClass* AddItem(int32_t id, const std::string& name, int x, int y, int picture, int dye,
                      int kind);
  void RemoveItem(int32_t id);
  TItemClass* FindItem(int32_t id);
  TDynamicObject* AddDynamicObject(int32_t id, const std::string& name, int x, int y, int sprite,
                                   int mode, int first, int last,
                                   std::span<const uint8_t> occupied);
  void SetDynamicFrames(int32_t id, int mode, int first, int last);
  void RemoveDynamicObject(int32_t id);
  TDynamicObject* FindDynamicObject(int32_t id);
  TMovingMagicClass* AddFlyingMagic(int32_t caster_id, int32_t target_id, int kind, int32_t now,
                                    int sprite, int target_y, int target_x, int caster_y,
                                    int caster_x, int speed, int heading);
  // The flying magic in the air (tests).
  size_t FlyingMagicCount() const;
  const std::vector<std::unique_ptr<TMovingMagicClass>>& FlyingMagic() const { return magics_; }
  void Clear();
  // Steps the effects of characters and objects.
  void UpdateEffects(int32_t now);

  // Once per frame; true when anything changed. The player's own character moves the camera
  // and the map's centre.
  bool Update(int32_t now, TBackScreen* back, world::TMap* map);
  // The scene after the map's ground: flat items, then row by row the map's standing objects,
  // the drawn dynamic objects, the characters and the standing items.
  void DrawScene(TBackScreen& back, world::TMap& map, world::TObjectDataList& objects, int32_t now);
  // Names of what is hovered and the speech bubbles.
  void DrawLabels(TBackScreen& back, int32_t now);
  bool IsCellFree(int x, int y) const;
  // Finds what lies under a world pixel; the identifiers stay in Hover* (0: none).
  void PickAt(int px, int py);
  // The sprite cache freed libraries: the pictures the figures and objects keep from them
  // are let go. A figure takes its picture again when it is next drawn (a figure out of view
  // or under a covering window is not drawn for a while); an object takes its own at once.
  void ForgetSpriteImages(int32_t now);
  int32_t HoverChar = 0, HoverItem = 0, HoverObject = 0;
  // The player's options: dead characters may be walked over; the cell of every drawn
  // scenery object is marked.
  bool WalkOverDead = false;
  bool MarkObjects = false;

  const std::vector<std::unique_ptr<TCharClass>>& Characters() const { return chars_; }
  const std::vector<std::unique_ptr<TItemClass>>& Items() const { return items_; }
  const std::vector<std::unique_ptr<TDynamicObject>>& DynamicObjects() const { return objects_; }

 private:
  TSceneContext ctx_;
  std::vector<std::unique_ptr<TCharClass>> chars_;
  std::vector<std::unique_ptr<TItemClass>> items_;
  std::vector<std::unique_ptr<TDynamicObject>> objects_;
  std::vector<std::unique_ptr<TMovingMagicClass>> magics_;
  TMagicScene magic_scene_;
};

}  // namespace scene
