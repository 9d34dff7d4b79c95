/*
 * Plays short frame sequences on characters and scenery, and flies homing magic from a caster to
 * its target. An owner's list starts each effect, steps it by tick count in its update and erases
 * it once it has stopped; drawing only reads that state, so updates must run for anything to move.
 * The frame data is borrowed from a shared list at the start and handed back by Stop, which
 * therefore has to come before an entry is erased. Flying magic runs through numbered phases and
 * reaches the scene only through callbacks, each tested before use.
 */
#include "scene/effects.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>

#include "graphics/colour_tables.h"
#include "graphics/sprite_cache.h"
#include "scene/back_screen.h"
#include "world/geometry.h"

namespace scene {

namespace {

// An index outside the list means that the frame lacks this part; callers get nullptr and skip it.
const graphics::TXDib* ImageOf(const std::vector<graphics::TXDib>& images, int index) {
  return index >= 0 && index < static_cast<int>(images.size()) ? &images[static_cast<size_t>(index)]
                                                               : nullptr;
}

}  // namespace

// ---- running effects

void TEffectClass::Start(data::TEffectDataList& list, int direction, int x, int32_t delay,
                         int32_t now, int kind, int32_t number, int y) {
  char name[24];
  std::snprintf(name, sizeof name, "_%d.eft", static_cast<int>(number));
  Number = number;
  Kind = kind;
  Data = list.Get(name);
  LastTick = now;
  // With a delay of zero or more the first frame waits for Update; only a negative delay puts
  // StartTick in the past and makes the Step below run at once.
  StartTick = now + delay;
  FrameIndex = -1;
  PosX = x;
  PosY = y;
  // Selects table t3 instead of t0 for main images of kind 3; see DrawParts.
  UsesTableT3 = number >= 3000 && number <= 3011;
  Active = true;
  if (StartTick < now) Step(list, direction);
}

// May be called twice: Data is cleared with the release, so a second call gives nothing back.
// UpdateAll relies on this for effects that ended by themselves.
void TEffectClass::Stop(data::TEffectDataList& list) {
  if (Data) list.Release(Data);
  Data = nullptr;
  Active = false;
}

// FrameIndex is -1 until the first step, so a started effect has no frame to draw at first.
const data::EffectFrame* TEffectClass::Frame() const {
  if (!Data || FrameIndex < 0 || FrameIndex >= static_cast<int>(Data->Frames.size()))
    return nullptr;
  return &Data->Frames[static_cast<size_t>(FrameIndex)];
}

void TEffectClass::Update(data::TEffectDataList& list, int direction, int32_t now) {
  if (!Active || now < StartTick) return;
  const data::EffectFrame* f = Frame();
  // Before the first frame a wait of 10 ticks stands in for the frame's own. The test is strict:
  // started at tick 100 without delay, the first step comes at 111 or later. Each call steps once
  // at most, and a late call does not catch up.
  const int ticks = f ? f->Ticks() : 10;
  if (now > LastTick + ticks) {
    LastTick = now;
    Step(list, direction);
  }
}

void TEffectClass::Step(data::TEffectDataList& list, int direction) {
  int count = Data ? static_cast<int>(Data->Frames.size()) : 0;
  // Data without frames (a missing or unreadable file) ends at its first step whatever the
  // kind: a loop of nothing would otherwise run until its owner goes.
  if (count == 0) {
    Stop(list);
    return;
  }
  // The frames are split into eight equal blocks. FrameIndex holds the position in the whole list,
  // so it is first reduced to its place in the block and the block's start is added again at the
  // end. With 40 frames a block has 5: in direction 2, index 13 becomes 3, steps to 4 and is
  // stored as 14; the next step reaches 5 and ends the effect.
  if (Kind == kEffectDirectional) {
    count /= 8;
    if (count == 0) return;
    FrameIndex %= count;
  }
  const int previous = FrameIndex;
  ++FrameIndex;
  if (FrameIndex >= count) {
    if (Kind == kEffectRepeatTail) {
      // With ten frames, index 9 goes back to 6, so 6 to 9 repeat until UpdateAll or a removal
      // ends the effect.
      FrameIndex = previous - 3;
    } else if (Kind == kEffectLoop) {
      FrameIndex = 0;
    } else {
      Stop(list);
      return;
    }
  }
  // The direction is taken afresh at each step, so an owner that turns continues at the same place
  // in another block.
  if (Kind == kEffectDirectional) FrameIndex += std::clamp(direction, 0, 7) * count;
}

void TEffectClass::DrawParts(TBackScreen& back, int direction, int x, int y, int selection,
                             int32_t now) const {
  if (!Active || now < StartTick) return;
  const data::EffectFrame* f = Frame();
  if (!f) return;
  const data::TEffectDataClass& d = *Data;
  int ox = 0, oy = 0;
  // A direction outside 0..7 simply gets no shift.
  if (direction >= 0 && direction < 8) {
    ox = d.Directions[static_cast<size_t>(direction)][0];
    oy = d.Directions[static_cast<size_t>(direction)][1];
  }
  // A fixed effect ignores where its owner is now and uses the position given at its start; the
  // direction's shift still applies.
  if (Kind == kEffectFixed) {
    x = PosX;
    y = PosY;
  }
  const int bx = x + ox, by = y + oy + 24;
  const graphics::ColourTables& t = graphics::Tables();
  // The owner calls this once before its figure with the back bit and once after it with the
  // others, so each part tests its own bit.
  if (selection & 2) {
    if (const graphics::TXDib* img = ImageOf(d.BackImages, f->BackImage())) {
      if (f->BackKind() == 1)
        back.DrawEffectAtPlain(img, bx + f->BackX(), by + f->BackY(), false);
      else
        back.DrawEffectAt(img, bx + f->BackX(), by + f->BackY(), t.t0);
    }
  }
  if (selection & 1) {
    if (const graphics::TXDib* img = ImageOf(d.MainImages, f->MainImage())) {
      const int mx = bx + f->MainX(), my = by + f->MainY();
      switch (f->MainKind()) {
        case 1:
          back.DrawEffectAtPlain(img, mx, my, false);
          break;
        case 2:
          back.DrawEffectAt(img, mx, my, t.t1);
          break;
        case 3:
          back.DrawEffectAt(img, mx, my, UsesTableT3 ? t.t3 : t.t0);
          break;
        case 4:
          back.DrawEffectAt(img, mx, my, t.t2);
          break;
        default:
          break;
      }
    }
  }
  if (selection & 8) {
    if (const graphics::TXDib* img = ImageOf(d.ThirdImages, f->ThirdImage()))
      back.DrawEffectAt(img, bx + f->ThirdX(), by + f->ThirdY(), f->ThirdKind() == 4 ? t.t2 : t.t0);
  }
  // Comes last so that the darkening also falls on the main and third images drawn before it.
  if (selection & 4) {
    if (const graphics::TXDib* img = ImageOf(d.FourthImages, f->FourthImage()))
      back.DrawEffectAtPlain(img, bx + f->FourthX(), by + f->FourthY(), true);
  }
}

// ---- an owner's effects

void TEffectList::AddEffect(data::TEffectDataList& list, int direction, int x, int32_t delay,
                            int kind, int32_t number, int y, int32_t now) {
  auto running = [&](const TEffectClass& e) { return e.Active && e.Number == number; };
  // Takes away only the first running effect of that number; other kinds than the loop may run
  // several times at once. Stop comes first because TEffectClass has no destructor to release its
  // data.
  if (kind == kEffectRemove) {
    auto it = std::find_if(effects_.begin(), effects_.end(), running);
    if (it != effects_.end()) {
      it->Stop(list);
      effects_.erase(it);
    }
    return;
  }
  // A repeated request for a loop leaves the running one undisturbed instead of stacking a second
  // copy.
  if (kind == kEffectLoop && std::any_of(effects_.begin(), effects_.end(), running)) return;
  effects_.emplace_back();
  effects_.back().Start(list, direction, x, delay, now, kind, number, y);
}

void TEffectList::UpdateAll(data::TEffectDataList& list, int direction, int action, int32_t now) {
  // The index advances only when the entry stays, since erasing moves the next effect into the
  // same place.
  for (size_t i = 0; i < effects_.size();) {
    TEffectClass& e = effects_[i];
    // A tail-repeating effect lasts while its owner casts (actions 51, 55, 57, 59, 61).
    bool remove = e.Kind == kEffectRepeatTail && action >= 0 && action != 51 && action != 55 &&
                  action != 57 && action != 59 && action != 61;
    if (!remove) {
      e.Update(list, direction, now);
      remove = !e.Active;
    }
    if (remove) {
      e.Stop(list);
      effects_.erase(effects_.begin() + static_cast<long>(i));
    } else {
      ++i;
    }
  }
}

void TEffectList::DrawAll(TBackScreen& back, int direction, int x, int y, int selection,
                          int32_t now) const {
  for (const TEffectClass& e : effects_) e.DrawParts(back, direction, x, y, selection, now);
}

void TEffectList::Clear(data::TEffectDataList& list) {
  for (TEffectClass& e : effects_) e.Stop(list);
  effects_.clear();
}

// ---- flying magic

void TMovingMagicClass::Launch(int32_t caster_id, int32_t target_id, int kind, int32_t now,
                               int sprite, int target_y, int target_x, int caster_y, int caster_x,
                               int speed, int heading) {
  Active = true;
  CasterId = caster_id;
  TargetId = target_id;
  Kind = kind;
  Sprite = sprite;
  TargetX = target_x;
  TargetY = target_y;
  CasterX = caster_x;
  CasterY = caster_y;
  Speed = speed;
  Heading = heading;
  BurstLeft = kind == 1 ? kBurst : 0;
  // Counts updates in flight, not ticks; it bounds a flight that never reaches its target.
  StepsLeft = kSteps;
  LockedOn = false;
  HitEffect = HitParam = 0;
  SpriteDirection = world::HeadingToDirection(heading);
  Phase = 0;
  PhaseStart = now;
  AnimStep = 0;
  LastMove = now;
  // Where it starts: at the caster's cell until the first update finds the caster itself.
  X = caster_x * 32 + 16;
  Y = caster_y * 24 - 12;
}

// Prefers the live position of the character; when it is not on the scene, the cell remembered
// from the launch serves. Cell (10, 10) gives (336, 228).
void TMovingMagicClass::Stand(const TMagicScene& scene, int32_t id, int cell_x, int cell_y, int* x,
                              int* y) const {
  if (scene.where && scene.where(id, x, y)) return;
  *x = cell_x * 32 + 16;
  *y = cell_y * 24 - 12;
}

void TMovingMagicClass::EnterPhase(const TMagicScene& scene, int phase, int32_t now) {
  Phase = phase;
  PhaseStart = now;
  AnimStep = 0;
  if (phase == 0) Stand(scene, CasterId, CasterX, CasterY, &X, &Y);
}

void TMovingMagicClass::Update(const TMagicScene& scene, int32_t now) {
  if (!Active) return;
  switch (Phase) {
    case 0:
      // Seven steps of 7 ticks at the caster: from tick 49 on the flight begins, and the position
      // is read once more so that it leaves from where the caster stands now.
      AnimStep = (now - PhaseStart) / 7;
      if (AnimStep > 6) {
        EnterPhase(scene, 1, now);
        LastMove = now;
      }
      Stand(scene, CasterId, CasterX, CasterY, &X, &Y);
      break;
    case 1: {
      int tx = 0, ty = 0;
      Stand(scene, TargetId, TargetX, TargetY, &tx, &ty);
      AnimStep = (AnimStep + 1) % 10;
      // There is no break here: the last step still moves and can still hit.
      if (--StepsLeft <= 0) EnterPhase(scene, 2, now);
      // Heading 0 points up the screen and 90 to the right, hence the quarter turn. Elapsed ticks
      // count up to 5, so a long pause cannot throw the magic far ahead. Speed 12, heading 90 and
      // 5 ticks give 12 * 5 / 3 = 20 pixels to the right.
      const double theta = (Heading - 90) * std::numbers::pi / 180.0;
      const int g = std::clamp(now - LastMove, 0, 5);
      X += static_cast<int>(std::nearbyint(Speed * std::cos(theta) * g / 3.0));
      Y += static_cast<int>(std::nearbyint(Speed * std::sin(theta) * g / 3.0));
      LastMove = now;
      const int a = world::HeadingBetween(X, Y, tx, ty);
      const int64_t dx = tx - X, dy = ty - Y;
      // Closer than 20 pixels counts as a hit, compared as squares. Only this way out gives the
      // target the hit effect; running out of steps does not.
      if (dx * dx + dy * dy < 400) {
        X = tx;
        Y = ty;
        EnterPhase(scene, 2, now);
        if (HitEffect > 0 && scene.give_effect) scene.give_effect(TargetId, HitEffect, HitParam);
        break;
      }
      Heading = world::TurnHeading(Heading, a, 20);
      if (LockedOn && std::abs(Heading - a) > 100) EnterPhase(scene, 2, now);
      // Set after the test above, so losing the target can end the flight only in an update after
      // the headings once agreed.
      if (Heading == a) LockedOn = true;
      break;
    }
    case 2:
      // Ten steps of 7 ticks at the target, then phase 3, in which nothing more happens.
      AnimStep = (now - PhaseStart) / 7;
      if (AnimStep > 9) EnterPhase(scene, 3, now);
      Stand(scene, TargetId, TargetX, TargetY, &X, &Y);
      break;
    default:
      break;
  }
  // One extra projectile per update until the burst is used up. They are launched as kind 0, so
  // they start no bursts of their own.
  if (Phase != 3 && Kind == 1 && BurstLeft > 0 && scene.launch && scene.random) {
    --BurstLeft;
    scene.launch(CasterId, TargetId, 0, Sprite, TargetY + scene.random(5),
                 TargetX + scene.random(5), CasterY + scene.random(5), CasterX + scene.random(5),
                 10 + scene.random(15), scene.random(360));
  }
}

void TMovingMagicClass::Draw(TBackScreen& back, graphics::TQlnClass* sprites,
                             const std::function<int(int)>& random, int32_t now) const {
  if (!Active || Phase != 1 || !sprites) return;
  char name[24];
  std::snprintf(name, sizeof name, "y%d.qln", Sprite);
  graphics::TA2ImageLib* lib = sprites->GetLibrary(name, now);
  if (!lib || lib->Count() == 0) return;
  const int count = lib->Count();
  int index = 0, percent = 10;
  if (Kind == 0) {
    // These counts mean eight directions of 4, 5 or 10 images. With 80 images, direction 3 and
    // step 4 give image 34; any other count is one sequence for all directions.
    index = count == 32   ? SpriteDirection * 4 + AnimStep
            : count == 40 ? SpriteDirection * 5 + AnimStep
            : count == 80 ? SpriteDirection * 10 + AnimStep
                          : AnimStep;
  } else if (Kind == 1) {
    index = count > 1 && random ? random(count - 1) : 0;
    // Varies between 7 and 9 from draw to draw, which makes the magic flicker.
    percent = 7 + (random ? random(3) : 0);
  }
  if (const graphics::TA2Image* img = lib->Images(index)) back.DrawAtLighten(img, X, Y, percent);
}

}  // namespace scene
