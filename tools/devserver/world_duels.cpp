#include "world_duels.h"

#include <algorithm>

#include "net/server_messages.h"
#include "platform/text.h"
#include "world_view.h"

namespace devserver {

namespace {

using platform::K;

// The bar as both fighters see it: the challenger on the left. A fighter's health is what is
// left of the bouts it may still lose.
std::vector<uint8_t> Panel(const WorldState& w, const Duel& d) {
  net::SDuelPanel m;
  m.bouts = static_cast<uint8_t>(d.bouts);
  m.left_name = w.beings.at(d.left).name;
  m.right_name = w.beings.at(d.right).name;
  m.left_wins = static_cast<uint8_t>(d.left_wins);
  m.right_wins = static_cast<uint8_t>(d.right_wins);
  m.left_health = static_cast<uint8_t>(100 * (kBoutsToWin - d.right_wins) / kBoutsToWin);
  m.right_health = static_cast<uint8_t>(100 * (kBoutsToWin - d.left_wins) / kBoutsToWin);
  return Bytes(m);
}

// A text announcement: 54 in the middle of the view, 58 in its top-left corner; a "," parts
// two lines.
std::vector<uint8_t> Announcement(uint8_t code, const std::string& text) {
  net::SDuelMessage m;
  m.code = code;
  m.text = text;
  return Bytes(m);
}

void ToBoth(WorldState& w, const Duel& d, const std::vector<uint8_t>& record) {
  Send(w.beings.at(d.left), record);
  Send(w.beings.at(d.right), record);
}

std::string BoutText(int bout) { return K("제 ") + std::to_string(bout) + K(" 회전"); }

}  // namespace

Duel* DuelOf(WorldState& w, uint32_t id) {
  for (Duel& d : w.duels)
    if (d.left == id || d.right == id) return &d;
  return nullptr;
}

void ChallengeToDuel(WorldState& w, Being& p, const std::string& name) {
  if (name.empty()) {
    System(p, "결투는 \"/duel 이름\"으로 신청합니다.");
    return;
  }
  Being* other = nullptr;
  for (auto& [id, b] : w.beings)
    if (b.role == Role::kPlayer && b.map == p.map && Lower(b.name) == Lower(name)) other = &b;
  if (!other) {
    System(p, "이 지도에 그런 사람이 없습니다.");
    return;
  }
  if (other->id == p.id) {
    System(p, "자기 자신과는 결투할 수 없습니다.");
    return;
  }
  if (DuelOf(w, p.id) || DuelOf(w, other->id)) {
    System(p, "이미 결투 중인 사람이 있습니다.");
    return;
  }
  Duel d;
  d.left = p.id;
  d.right = other->id;
  w.duels.push_back(d);
  ToBoth(w, d, Panel(w, d));
  ToBoth(w, d, Announcement(54, K("결투 시작,") + p.name + K(" 대 ") + other->name));
  ToBoth(w, d, Announcement(58, BoutText(1)));
}

bool DuelHit(WorldState& w, Being& p, Being& target) {
  Duel* d = DuelOf(w, p.id);
  if (!d || DuelOf(w, target.id) != d) return false;
  int& wins = d->left == p.id ? d->left_wins : d->right_wins;
  ++wins;
  ToBoth(w, *d, Panel(w, *d));
  net::SDuelResult result;
  result.first = p.name;
  result.second = BoutText(d->bout);
  result.third = K("승자");
  ToBoth(w, *d, Bytes(result));
  if (wins >= kBoutsToWin || d->bout >= d->bouts) {
    ToBoth(w, *d, Announcement(54, K("결투 끝,") + p.name + K("님의 승리")));
    w.duels.erase(w.duels.begin() + (d - w.duels.data()));
    return true;
  }
  ++d->bout;
  ToBoth(w, *d, Announcement(58, BoutText(d->bout)));
  return true;
}

void CallOffDuel(WorldState& w, Being& p) {
  Duel* d = DuelOf(w, p.id);
  if (!d) return;
  const uint32_t other = d->left == p.id ? d->right : d->left;
  w.duels.erase(w.duels.begin() + (d - w.duels.data()));
  if (Being* o = w.Player(other))
    Send(*o, Announcement(54, K("결투 취소,") + p.name + K("님이 떠났습니다")));
}

}  // namespace devserver
