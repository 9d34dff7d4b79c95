#include "world_combat.h"

#include "platform/text.h"
#include "world_people.h"
#include "world_view.h"

namespace devserver {

namespace {

constexpr int kHitIntervalMs = 900;  // the client allows one hit attempt in two seconds

}  // namespace

void PlayerHits(WorldState& w, Being& p, const net::CHit& hit, int64_t now_ms) {
  if (p.dead_since >= 0 || now_ms - p.last_hit < kHitIntervalMs) return;
  p.last_hit = now_ms;
  if (hit.direction < 8) p.dir = hit.direction;
  // Others see the swing; the player's own client has played it already.
  net::SCharacterAction swing;
  swing.id = p.id;
  swing.action = p.feature.AttackAction();
  TellAll(w, p, Bytes(swing), false);
  SoundAt(w, p.map, p.x, p.y, "swing.wav");
  auto t = w.beings.find(hit.target);
  if (t == w.beings.end()) return;
  Being& target = t->second;
  if (target.map != p.map || target.hidden || target.dead_since >= 0 ||
      Chebyshev(p.x, p.y, target.x, target.y) > 2)
    return;
  if (target.role != Role::kMonster) {
    // People are not to be fought: they only flinch and say so.
    net::SSpeechBubble m;
    m.id = target.id;
    m.text = platform::K("왜 이러세요!");
    TellAll(w, target, Bytes(m), false);
    return;
  }
  target.hp = std::max(0, target.hp - w.Rand(12, 24));
  net::SCharacterAction struck;
  struck.id = target.id;
  struck.action = 2;  // STRUCTED
  TellAll(w, target, Bytes(struck), false);
  net::SHealthBar bar;
  bar.id = target.id;
  bar.kind = 1;
  bar.percent = static_cast<uint8_t>(target.hp * 100 / target.hp_max);
  TellAll(w, target, Bytes(bar), false);
  SoundAt(w, target.map, target.x, target.y, "hit.wav");
  if (target.hp == 0) {
    Die(w, target);
    return;
  }
  // It turns on its attacker and bites back (for show).
  const int d = DirectionBetween(target.x, target.y, p.x, p.y);
  if (d < 8) target.dir = d;
  Moved(w, target, false);
  net::SCharacterAction bite;
  bite.id = target.id;
  bite.action = 30;
  TellAll(w, target, Bytes(bite), false);
  target.next_move = now_ms + 1500;
}

}  // namespace devserver
