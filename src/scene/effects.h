// Running effects (short frame sequences from ".eft" files) attached to characters and scenery,
// and flying magic that travels from a caster to its target.
//
// An effect's parts: the back image (selection bit 2) is drawn before the figure it belongs to,
// the main (1), fourth (4, darkening) and third (8) images after it.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "data/effect_data.h"

namespace graphics {
class TQlnClass;
}

namespace scene {

class TBackScreen;

// Effect kinds.
enum : int {
  kEffectFixed = 0,        // stays where it started
  kEffectDirectional = 2,  // eight blocks of frames, one per direction
  kEffectRepeatTail = 3,   // repeats its last four frames
  kEffectRemove = 4,       // (asked for) removes the running effect of that number
  kEffectLoop = 5,         // loops from the start; started only when not already running
};

// Selections of parts.
enum : int { kEffectBack = 2, kEffectFront = 1 | 4 | 8 };

class TEffectClass {
 public:
  bool Active = false;
  int32_t Number = 0;
  int Kind = 0;
  data::TEffectDataClass* Data = nullptr;
  int32_t StartTick = 0;
  int32_t LastTick = 0;
  int FrameIndex = -1;
  int PosX = 0, PosY = 0;
  bool UsesTableT3 = false;

  void Start(data::TEffectDataList& list, int direction, int x, int32_t delay, int32_t now,
             int kind, int32_t number, int y);
  void Stop(data::TEffectDataList& list);
  void Update(data::TEffectDataList& list, int direction, int32_t now);
  void DrawParts(TBackScreen& back, int direction, int x, int y, int selection, int32_t now) const;
  // The frame record shown now; nullptr when there is none.
  const data::EffectFrame* Frame() const;

 private:
  void Step(data::TEffectDataList& list, int direction);
};

// The effects of one character or scenery object.
class TEffectList {
 public:
  TEffectList() = default;
  TEffectList(const TEffectList&) = delete;
  TEffectList& operator=(const TEffectList&) = delete;

  void AddEffect(data::TEffectDataList& list, int direction, int x, int32_t delay, int kind,
                 int32_t number, int y, int32_t now);
  // `action`: the action of the owner's playing animation, or -1 when none plays (an effect that
  // repeats its tail lasts while the owner casts).
  void UpdateAll(data::TEffectDataList& list, int direction, int action, int32_t now);
  void DrawAll(TBackScreen& back, int direction, int x, int y, int selection, int32_t now) const;
  void Clear(data::TEffectDataList& list);
  const std::vector<TEffectClass>& Effects() const { return effects_; }
  bool Empty() const { return effects_.empty(); }

 private:
  std::vector<TEffectClass> effects_;
};

// What flying magic needs of the scene: where a character stands (false when it is not on the
// scene), its pending effect, new projectiles of a burst and random numbers.
struct TMagicScene {
  std::function<bool(int32_t id, int* x, int* y)> where;
  std::function<void(int32_t id, int effect, int param)> give_effect;
  std::function<void(int32_t caster, int32_t target, int kind, int sprite, int target_y,
                     int target_x, int caster_y, int caster_x, int speed, int heading)>
      launch;
  std::function<int(int n)> random;  // 0 .. n - 1
};

class TMovingMagicClass {
 public:
  static constexpr int kSteps = 30;
  static constexpr int kBurst = 7;

  bool Active = false;
  int32_t CasterId = 0, TargetId = 0;
  int CasterX = 0, CasterY = 0, TargetX = 0, TargetY = 0;
  int Sprite = 0;
  int Kind = 0;
  int Speed = 0;
  int Heading = 0;
  int SpriteDirection = 0;
  int Phase = 0;
  int32_t PhaseStart = 0;
  int AnimStep = 0;
  int StepsLeft = 0;
  bool LockedOn = false;
  int32_t LastMove = 0;
  int X = 0, Y = 0;
  int HitEffect = 0, HitParam = 0;
  int BurstLeft = 0;

  void Launch(int32_t caster_id, int32_t target_id, int kind, int32_t now, int sprite, int target_y,
              int target_x, int caster_y, int caster_x, int speed, int heading);
  void SetHitEffect(int effect, int param) {
    HitEffect = effect;
    HitParam = param;
  }
  void Update(const TMagicScene& scene, int32_t now);
  void Draw(TBackScreen& back, graphics::TQlnClass* sprites, const std::function<int(int)>& random,
            int32_t now) const;

 private:
  void EnterPhase(const TMagicScene& scene, int phase, int32_t now);
  void Stand(const TMagicScene& scene, int32_t id, int cell_x, int cell_y, int* x, int* y) const;
};

}  // namespace scene
