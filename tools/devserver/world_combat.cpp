#include "world_combat.h"

#include "platform/text.h"
#include "world_duels.h"
#include "world_magic.h"
#include "world_people.h"
#include "world_trade.h"
#include "world_view.h"

namespace devserver {

namespace {

constexpr int kHitIntervalMs = 900;  // the client allows one hit attempt in two seconds

void SendHealth(WorldState& w, Being& b, bool self) {
  net::SHealthBar bar;
  bar.id = b.id;
  bar.kind = 1;
  bar.percent = static_cast<uint8_t>(b.hp * 100 / b.hp_max);
  TellAll(w, b, Bytes(bar), self);
}

}  // namespace

void SendLife(Being& p) {
  net::SLife life;
  life.life = static_cast<uint16_t>(p.hp * kLifeShown / p.hp_max);
  Send(p, Bytes(life));
}

namespace {

void TurnTo(WorldState& w, Being& b, int x, int y) {
  const int d = DirectionBetween(b.x, b.y, x, y);
  if (d < 8 && d != b.dir) {
    b.dir = d;
    Moved(w, b, false);
  }
}

void FeatureChanged(WorldState& w, Being& b, bool self) {
  net::SFeatureChange m;
  m.id = b.id;
  m.feature = b.feature;
  TellAll(w, b, Bytes(m), self);
}

// The player falls: state 3 (dead) for everyone who sees it and itself; monsters after it let
// it be.
void PlayerDies(WorldState& w, Being& p) {
  CallOffExchange(w, p);
  p.dead_since = w.now;
  p.hp = 0;
  p.feature.SetState(3);
  FeatureChanged(w, p, true);
  SoundAt(w, p.map, p.x, p.y, "die.wav");
  System(p, "쓰러졌습니다. 잠시 후 마을에서 깨어납니다.");
  for (auto& [id, m] : w.beings)
    if (m.target == p.id) {
      m.target = 0;
      m.going_home = true;
    }
}

// The player wakes at its map's start, whole: it stands up where it lay for those who saw it
// fall, then is placed at the start (and shown the map there).
void PlayerWakes(WorldState& w, Being& p) {
  int x = 0, y = 0;
  StartCell(w, p, &x, &y);  // while it lies dead, not in its own way
  p.dead_since = -1;
  p.hp = p.hp_max;
  p.last_fight = w.now;
  p.feature.SetState(0);
  FeatureChanged(w, p, true);
  p.x = x;
  p.y = y;
  p.steps.clear();
  Arrive(w, p);
  SendLife(p);
  ShowEffect(w, p, kHealEffect, 1);
}

void Bite(WorldState& w, Being& m, Being& p) {
  TurnTo(w, m, p.x, p.y);
  net::SCharacterAction bite;
  bite.id = m.id;
  bite.action = m.feature.AttackAction();
  TellAll(w, m, Bytes(bite), false);
  p.hp = std::max(0, p.hp - w.Rand(m.damage_min, m.damage_max));
  p.last_fight = w.now;
  net::SCharacterAction struck;
  struck.id = p.id;
  struck.action = 2;  // STRUCTED
  TellAll(w, p, Bytes(struck), true);
  SendHealth(w, p, true);
  SendLife(p);
  SoundAt(w, p.map, p.x, p.y, "hit.wav");
  if (p.hp == 0) PlayerDies(w, p);
}

int SquaredDistance(int x1, int y1, int x2, int y2) {
  return (x1 - x2) * (x1 - x2) + (y1 - y2) * (y1 - y2);
}

// One step of a monster towards a cell, keeping within its leash; false when no step brings
// it closer.
bool StepTowards(WorldState& w, Being& m, int tx, int ty, int leash) {
  const int d = DirectionBetween(m.x, m.y, tx, ty);
  if (d >= 8) return false;
  int best = -1, best_distance = SquaredDistance(m.x, m.y, tx, ty);
  for (int turn : {0, 1, -1, 2, -2}) {
    const int dir = (d + turn + 8) % 8;
    const int nx = m.x + kStepX[dir], ny = m.y + kStepY[dir];
    const int distance = SquaredDistance(nx, ny, tx, ty);
    if (distance >= best_distance || Chebyshev(nx, ny, m.home_x, m.home_y) > leash ||
        !w.Walkable(m.map, nx, ny, m.id))
      continue;
    best = dir;
    best_distance = distance;
  }
  if (best < 0) return false;
  m.x += kStepX[best];
  m.y += kStepY[best];
  m.dir = best;
  Moved(w, m, true);
  return true;
}

bool Alive(const Being* p) { return p && p->dead_since < 0; }

}  // namespace

void StartCell(const WorldState& w, const Being& p, int* x, int* y) {
  const GameWorld::MapInfo& info = w.maps[static_cast<size_t>(p.map)].info;
  int sx = info.start_x, sy = info.start_y;
  w.PlaceNear(p.map, &sx, &sy);
  *x = sx;
  *y = sy;
}

bool PlayerHits(WorldState& w, Being& p, const net::CHit& hit, int64_t now_ms) {
  if (p.dead_since >= 0 || now_ms - p.last_hit < kHitIntervalMs) return false;
  p.last_hit = now_ms;
  if (hit.direction < 8) p.dir = hit.direction;
  // Others see the swing; the player's own client has played it already.
  net::SCharacterAction swing;
  swing.id = p.id;
  swing.action = p.feature.AttackAction();
  TellAll(w, p, Bytes(swing), false);
  SoundAt(w, p.map, p.x, p.y, "swing.wav");
  auto t = w.beings.find(hit.target);
  if (t == w.beings.end()) return true;
  Being& target = t->second;
  if (target.id == p.id || target.map != p.map || target.hidden || target.dead_since >= 0)
    return true;
  if (Chebyshev(p.x, p.y, target.x, target.y) > 2) {
    // Out of a blade's reach, a monster or a player in view takes a bolt of magic instead.
    if ((target.role == Role::kMonster || target.role == Role::kPlayer) &&
        InView(p.x, p.y, target.x, target.y))
      CastBolt(w, p, target, now_ms);
    return true;
  }
  if (target.role == Role::kPlayer && DuelStrike(w, p, target, now_ms)) return true;
  if (target.role != Role::kMonster) {
    // People are not to be fought: they only flinch and say so.
    net::SSpeechBubble m;
    m.id = target.id;
    m.text = platform::K("왜 이러세요!");
    TellAll(w, target, Bytes(m), false);
    return true;
  }
  Wound(w, p, target, w.Rand(12, 24), now_ms);
  return true;
}

bool DuelStrike(WorldState& w, Being& p, Being& target, int64_t now_ms) {
  if (!DuelHit(w, p, target)) return false;
  // A duel's hit decides a bout; nobody is hurt.
  p.last_fight = now_ms;
  net::SCharacterAction struck;
  struck.id = target.id;
  struck.action = 2;  // STRUCTED
  TellAll(w, target, Bytes(struck), true);
  SoundAt(w, target.map, target.x, target.y, "hit.wav");
  return true;
}

void Wound(WorldState& w, Being& p, Being& target, int damage, int64_t now_ms) {
  p.last_fight = now_ms;
  target.hp = std::max(0, target.hp - damage);
  net::SCharacterAction struck;
  struck.id = target.id;
  struck.action = 2;  // STRUCTED
  TellAll(w, target, Bytes(struck), false);
  SendHealth(w, target, false);
  SoundAt(w, target.map, target.x, target.y, "hit.wav");
  if (target.hp == 0) {
    target.target = 0;
    Die(w, target);
    if (++p.kills % 3 == 0) LevelUp(w, p);
    return;
  }
  // It turns on its attacker, and, where monsters fight, goes for it.
  TurnTo(w, target, p.x, p.y);
  target.next_move = now_ms + 1500;
  if (w.options.wanderers && w.options.fights && target.damage_max > 0 && target.target != p.id) {
    target.target = p.id;
    target.going_home = false;
    target.next_bite = std::max(target.next_bite, now_ms + kFirstBiteMs);
    target.next_move = now_ms + kChaseStepMs;
  }
}

bool MonsterFights(WorldState& w, Being& m) {
  if (m.role != Role::kMonster || m.damage_max <= 0) return false;
  const int leash = m.radius + kChaseCells;
  Being* p = m.target ? w.Player(m.target) : nullptr;
  if (m.target && (!Alive(p) || p->map != m.map)) {
    m.target = 0;
    m.going_home = true;
    p = nullptr;
  }
  if (!p && m.aggressive && !m.going_home) {
    // Whoever stands next to it, the nearest first.
    for (auto& [id, b] : w.beings)
      if (b.role == Role::kPlayer && Alive(&b) && b.map == m.map &&
          Chebyshev(m.x, m.y, b.x, b.y) <= 1 &&
          (!p || SquaredDistance(m.x, m.y, b.x, b.y) < SquaredDistance(m.x, m.y, p->x, p->y)))
        p = &b;
    if (p) {
      m.target = p->id;
      m.next_bite = std::max(m.next_bite, w.now + kFirstBiteMs);
      m.next_move = w.now + kChaseStepMs;
    }
  }
  if (!p) {
    if (!m.going_home) return false;
    if (w.now >= m.next_move) {
      m.next_move = w.now + kChaseStepMs;
      // Home once within its radius again, or when the way back is blocked.
      if (Chebyshev(m.x, m.y, m.home_x, m.home_y) <= m.radius ||
          !StepTowards(w, m, m.home_x, m.home_y, 1 << 20))
        m.going_home = false;
    }
    return true;
  }
  // Out of reach of its leash, or out of sight: it gives up.
  if (Chebyshev(p->x, p->y, m.home_x, m.home_y) > leash + 1 ||
      Chebyshev(m.x, m.y, p->x, p->y) > GameWorld::kViewX) {
    m.target = 0;
    m.going_home = true;
    return true;
  }
  if (Chebyshev(m.x, m.y, p->x, p->y) <= 1) {
    if (w.now >= m.next_bite) {
      m.next_bite = w.now + kBiteIntervalMs;
      Bite(w, m, *p);
    }
  } else if (w.now >= m.next_move) {
    m.next_move = w.now + kChaseStepMs;
    StepTowards(w, m, p->x, p->y, leash);
  }
  return true;
}

void TickPlayers(WorldState& w, int64_t now_ms) {
  for (auto& [id, p] : w.beings) {
    if (p.role != Role::kPlayer) continue;
    if (p.dead_since >= 0) {
      if (now_ms - p.dead_since >= kPlayerReviveMs) PlayerWakes(w, p);
      continue;
    }
    if (p.hp < p.hp_max && now_ms - p.last_fight >= kHealAfterMs && now_ms >= p.next_heal) {
      p.next_heal = now_ms + 1000;
      p.hp = std::min(p.hp_max, p.hp + 2);
      SendLife(p);
      if (p.hp == p.hp_max) ShowEffect(w, p, kHealEffect, 1);
    }
  }
}

}  // namespace devserver
