/*
 * Creates the characters the server itself plays and runs them from tick to tick. AddNpc stores a
 * being in w.beings, and TickPeople visits each one that is not a player: a living one fights or
 * wanders, a dead one is first hidden and later perhaps revived. dead_since drives this: it is -1
 * in life and the time of death after Die, and Revive must reset it together with hidden.
 */
#include "world_people.h"

#include "platform/text.h"
#include "world_combat.h"
#include "world_items.h"
#include "world_view.h"

namespace devserver {

// The look follows from `variant` alone, so the same number gives the same person again.
net::FeatureRecord PersonFeature(const WorldState& w, int family, int variant) {
  net::FeatureRecord f;
  f.SetKind(1);
  f.SetAnimationSet(static_cast<uint8_t>(w.person_set));
  f.SetPartFamily(static_cast<uint8_t>(family));
  f.SetAttackAction(30);  // HIT
  // Body, legs (dyed), torso (dyed), hair, and a weapon; a cape and headwear on the second look.
  f.SetPart(0, 1, 0);
  // Dye codes from 48 on, leaving out every fourth (pale greens that look undyed).
  auto dye = [](int n) { return static_cast<uint8_t>(48 + (n % 30) / 3 * 4 + n % 3); };
  // With variant 1, n is 16 and the dye 48 + 5 * 4 + 1 = 69. Legs and torso do not share a dye:
  // their n differ by 4 * variant + 5, an odd number, which cannot be a multiple of 30.
  f.SetPart(1, static_cast<uint8_t>(1 + variant % 2), dye(variant * 11 + 5));
  f.SetPart(2, static_cast<uint8_t>(1 + variant % 2), dye(variant * 7));
  f.SetPart(4, static_cast<uint8_t>(1 + (variant / 2) % 2), 0);
  if (variant % 3 == 1) f.SetPart(5, 1, static_cast<uint8_t>(60 + variant));
  if (variant % 4 == 2) f.SetPart(7, 1, 0);
  f.SetPart(9, static_cast<uint8_t>(1 + variant % 2), 0);
  return f;
}

net::FeatureRecord MonsterFeature(const WorldState& w, int sprite) {
  net::FeatureRecord f;
  f.SetKind(3);
  f.SetAnimationSet(static_cast<uint8_t>(w.monster_set));
  f.SetAttackAction(30);
  f.SetSingleSprite(static_cast<uint16_t>(sprite));
  f.SetNameColour(103);  // red names for what may be fought
  return f;
}

// PlaceNear may shift x and y first, and the shifted cell becomes home. The reference returned is
// to the stored being, so the caller can go on to change it.
Being& AddNpc(WorldState& w, Role role, int map, int x, int y, const std::string& name,
              net::FeatureRecord f, int radius) {
  w.PlaceNear(map, &x, &y);
  Being b;
  b.id = w.next_npc++;
  b.role = role;
  b.name = name;
  b.map = map;
  b.x = b.home_x = x;
  b.y = b.home_y = y;
  b.dir = w.Rand(0, 7);
  b.feature = f;
  b.radius = radius;
  b.hp = b.hp_max = role == Role::kMonster ? 60 : 100;
  b.next_move = w.Rand(500, 4000);
  return w.beings[b.id] = b;
}

void Wander(WorldState& w, Being& b) {
  if (b.role == Role::kMerchant || b.role == Role::kKeeper || b.role == Role::kElder) {
    // They stay put and look about.
    b.dir = w.Rand(2, 6);
    Moved(w, b, false);
    b.next_move = w.now + w.Rand(4000, 9000);
    return;
  }
  const int dir = w.Rand(0, 7);
  const int nx = b.x + kStepX[dir], ny = b.y + kStepY[dir];
  // Set before the step is tested, so a blocked being also waits its turn instead of trying again
  // on every tick.
  b.next_move = w.now + (b.role == Role::kMonster ? w.Rand(700, 2500) : w.Rand(1000, 3500));
  // Within its radius of home, or (placed or left outside it) a step back towards it.
  const int away = Chebyshev(nx, ny, b.home_x, b.home_y);
  // With radius 3 and a being 5 cells from home, a step to distance 4 is allowed, but one to 5 or
  // 6 is not.
  if ((away > b.radius && away >= Chebyshev(b.x, b.y, b.home_x, b.home_y)) ||
      !w.Walkable(b.map, nx, ny, b.id))
    return;
  b.x = nx;
  b.y = ny;
  b.dir = dir;
  Moved(w, b, true);
}

void Revive(WorldState& w, Being& b) {
  b.hidden = false;
  b.dead_since = -1;
  b.hp = b.hp_max;
  b.target = 0;
  b.going_home = false;
  b.feature.SetState(0);
  // The new place must be set before Moved tells the onlookers.
  PlaceAround(w, b);
  Moved(w, b, false);
}

void PlaceAround(WorldState& w, Being& b) {
  b.x = b.home_x;
  b.y = b.home_y;
  // A home at x = 2 with radius 5 can draw -3, which is clamped to 0. Home itself stays unchanged.
  if (b.radius > 0) {
    const ServerMap& cells = w.maps[static_cast<size_t>(b.map)].cells;
    b.x = std::clamp(b.x + w.Rand(-b.radius, b.radius), 0, cells.Width() - 1);
    b.y = std::clamp(b.y + w.Rand(-b.radius, b.radius), 0, cells.Height() - 1);
  }
  w.PlaceNear(b.map, &b.x, &b.y);
}

void Die(WorldState& w, Being& b) {
  b.dead_since = w.now;
  b.feature.SetState(3);
  net::SFeatureChange m;
  m.id = b.id;
  m.feature = b.feature;
  TellAll(w, b, Bytes(m), false);
  SoundAt(w, b.map, b.x, b.y, "die.wav");
  // Now and then it leaves something behind.
  if (!b.drop.empty() && w.Rand(0, 2) == 0) {
    // Added with respawn 0, so it does not come back once taken, and it expires after two minutes.
    GroundItem& it = AddItem(w, b.map, b.x, b.y, b.drop, w.Picture(b.drop), 0, 0);
    it.expires_at = w.now + 120000;
    const auto record = ItemRecord(it);
    ForPlayersSeeing(w, it.map, it.x, it.y, [&](Being& p) {
      Send(p, record);
      p.known.insert(it.id);
    });
  }
}

void TickPeople(WorldState& w, int64_t now_ms) {
  for (auto& [id, b] : w.beings) {
    if (b.role == Role::kPlayer) continue;
    if (b.dead_since >= 0) {
      // Both delays count from death. Reviving needs a hidden being, so a respawn time under five
      // seconds still waits for the hiding and one tick more. With respawn_ms 0 it stays hidden.
      if (!b.hidden && now_ms - b.dead_since >= 5000) {
        b.hidden = true;
        Moved(w, b, false);  // gone from every view
      } else if (b.hidden && b.respawn_ms > 0 && now_ms - b.dead_since >= b.respawn_ms) {
        Revive(w, b);
      }
      continue;
    }
    // Comes after the dead are handled, so they vanish and return even with wanderers off; fights,
    // however, stop too.
    if (!w.options.wanderers) continue;
    if (w.options.fights && MonsterFights(w, b)) continue;
    if (now_ms >= b.next_move) Wander(w, b);
  }
}

}  // namespace devserver
