#include "world_magic.h"

#include <algorithm>
#include <cmath>

#include "net/server_messages.h"
#include "world_arts.h"
#include "world_combat.h"
#include "world_duels.h"
#include "world_view.h"

namespace devserver {

void ShowEffect(WorldState& w, Being& b, int number, int kind) {
  net::SCharacterEffect m;
  m.id = b.id;
  m.effect = static_cast<uint16_t>(number + 1);
  m.param = static_cast<uint8_t>(kind);
  TellAll(w, b, Bytes(m), true);
}

void CastBolt(WorldState& w, Being& p, Being& target, int64_t now_ms) {
  net::SFlyingEffect m;
  m.source = p.id;
  m.target = target.id;
  m.target_x = static_cast<uint16_t>(target.x);
  m.target_y = static_cast<uint16_t>(target.y);
  m.sprite = kBoltSprite;
  m.speed = kBoltSpeed;
  m.kind = 0;
  m.hit_effect = kBoltHitEffect + 1;
  m.hit_effect_param = 1;
  // The caster's onlookers and the target's may differ: each hears of it once.
  const auto record = Bytes(m);
  for (auto& [id, b] : w.beings)
    if (b.role == Role::kPlayer && b.map == p.map &&
        (InView(b.x, b.y, p.x, p.y) || InView(b.x, b.y, target.x, target.y)))
      Send(b, record);
  SoundAt(w, p.map, p.x, p.y, "swing.wav");
  // It flies its speed every 30 ms across the cells between (32 x 24 pixels each).
  const double pixels = std::hypot((target.x - p.x) * 32.0, (target.y - p.y) * 24.0);
  const int64_t flight = kBoltLaunchMs + static_cast<int64_t>(pixels / kBoltSpeed * 30.0);
  w.bolts.push_back({p.id, target.id, now_ms + flight, w.Rand(10, 20)});
}

void LevelUp(WorldState& w, Being& p) {
  ShowEffect(w, p, kLevelUpEffect, 1);
  System(p, "힘이 솟습니다! 더 강해졌습니다.");
  GainLevel(p);
  DuelListChanged(w, p);
}

void TickMagic(WorldState& w, int64_t now_ms) {
  // Striking may kill, and a death may drop an item: take the landed bolts out first.
  std::vector<WorldState::Bolt> landed;
  auto split =
      std::stable_partition(w.bolts.begin(), w.bolts.end(),
                            [&](const WorldState::Bolt& b) { return b.lands_at > now_ms; });
  landed.assign(split, w.bolts.end());
  w.bolts.erase(split, w.bolts.end());
  for (const WorldState::Bolt& bolt : landed) {
    Being* p = w.Player(bolt.caster);
    auto t = w.beings.find(bolt.target);
    if (!p || t == w.beings.end()) continue;
    Being& target = t->second;
    if (target.map != p->map || target.hidden || target.dead_since >= 0) continue;
    // A player is hurt by nobody's magic: only a duel counts it, as a bout won.
    if (target.role == Role::kPlayer)
      DuelStrike(w, *p, target, now_ms);
    else
      Wound(w, *p, target, bolt.damage, now_ms);
  }
}

}  // namespace devserver
