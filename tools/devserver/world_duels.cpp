/*
 * Runs duels from the challenge to the stored result and serves the duel lists in windows 20, 21
 * and 22. A running duel is an entry in w.duels holding both fighters' ids: ChallengeToDuel adds
 * it, DuelHit counts bouts and removes it once decided, and CallOffDuel removes it without a
 * result. Finished duels are appended to w.duel_results, from which the ranking, a player's duels
 * and DuelRecord are computed on request. For list 21 the player keeps duel_list_open and
 * duel_rows, the ids its client shows, so that arrivals, departures and level changes send one row
 * instead of the whole list.
 */
#include "world_duels.h"

#include <algorithm>

#include "net/server_messages.h"
#include "platform/text.h"
#include "world_dialogs.h"
#include "world_view.h"

namespace devserver {

namespace {

using platform::K;

// The bar as both fighters see it: the challenger on the left. A fighter's health is what is
// left of the bouts it may still lose.
std::vector<uint8_t> Panel(const WorldState& w, const Duel& d) {
  // Both names come from at(), which throws for an unknown id, so the two fighters must still be
  // in w.beings. Health drops by half for each bout the opponent has won: one lost bout gives 100
  // * (2 - 1) / 2 = 50, two give 0.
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

// The pointer leads into w.duels and is good only until a duel is added or removed. DuelPartner
// refuses anyone already fighting, so a player is in one duel at most and the first match is the
// only one.
Duel* DuelOf(WorldState& w, uint32_t id) {
  for (Duel& d : w.duels)
    if (d.left == id || d.right == id) return &d;
  return nullptr;
}

// The player `p` may fight: the player named `name` (letter case ignored) on p's map, when
// neither is fighting and the other is neither asked something nor fallen; else nullptr, and p
// is told why. The "/duel" command and the duel list's Fight both ask here.
Being* DuelPartner(WorldState& w, Being& p, const std::string& name) {
  Being* other = nullptr;
  for (auto& [id, b] : w.beings)
    if (b.role == Role::kPlayer && b.map == p.map && Lower(b.name) == Lower(name)) other = &b;
  if (!other) {
    System(p, "이 지도에 그런 사람이 없습니다.");
    return nullptr;
  }
  // The search does not leave p out, so p's own name finds p itself and is turned away here.
  if (other->id == p.id) {
    System(p, "자기 자신과는 결투할 수 없습니다.");
    return nullptr;
  }
  if (DuelOf(w, p.id) || DuelOf(w, other->id)) {
    System(p, "이미 결투 중인 사람이 있습니다.");
    return nullptr;
  }
  if (other->ask.kind != ServerQuestion::Kind::kNone || other->dead_since >= 0) {
    System(p, "지금은 그 사람에게 결투를 신청할 수 없습니다.");
    return nullptr;
  }
  return other;
}

void ChallengeToDuel(WorldState& w, Being& p, const std::string& name) {
  if (name.empty()) {
    System(p, "결투는 \"/duel 이름\"으로 신청합니다.");
    return;
  }
  Being* other = DuelPartner(w, p, name);
  if (!other) return;
  // The duel starts at once, with p on the left. After an accepted question p is the challenger,
  // not the player who answered.
  Duel d;
  d.left = p.id;
  d.right = other->id;
  w.duels.push_back(d);
  ToBoth(w, d, Panel(w, d));
  ToBoth(w, d, Announcement(54, K("결투 시작,") + p.name + K(" 대 ") + other->name));
  ToBoth(w, d, Announcement(58, BoutText(1)));
}

// Both lookups must give the same entry, so a hit on a bystander or on a fighter of another duel
// returns false and changes nothing. With three bouts, a win each leads to bout 3, whose winner
// then has the two wins needed.
bool DuelHit(WorldState& w, Being& p, Being& target) {
  Duel* d = DuelOf(w, p.id);
  if (!d || DuelOf(w, target.id) != d) return false;
  // A reference into the stored duel, so the increment must come before Panel is built for the bar
  // to show the new score and health.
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
    // The result is built before the erase because wins and d both refer into w.duels. A store
    // that fails is only logged; the result still enters duel_results and counts in the lists.
    DuelResult result{p.name, target.name, wins, d->left == p.id ? d->right_wins : d->left_wins};
    if (w.options.store && !w.options.store->AddDuelResult(result))
      w.log.Line("world: a duel's result could not be stored");
    w.duel_results.push_back(std::move(result));
    // d minus data() is the duel's index, which gives the iterator erase needs. Neither d nor wins
    // may be used after this.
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
  // Read before the erase, which leaves d pointing at something else. The other fighter is told
  // only if it can still be found.
  const uint32_t other = d->left == p.id ? d->right : d->left;
  w.duels.erase(w.duels.begin() + (d - w.duels.data()));
  if (Being* o = w.Player(other))
    Send(*o, Announcement(54, K("결투 취소,") + p.name + K("님이 떠났습니다")));
}

namespace {

constexpr size_t kMostRows = 100;   // rows of a ranking or a record
constexpr size_t kLongestRow = 30;  // the client sends back at most this much of a row

// As used here, command 0 fills a list with rows parted by ",", 1 adds a row, 2 deletes the row of
// a name and 3 replaces a row.
std::vector<uint8_t> ListRecord(uint8_t window, uint8_t command, const std::string& text) {
  net::SOpenDuelList m;
  m.window = window;
  m.command = command;
  m.text = text;
  return Bytes(m);
}

int LevelOf(const Being& b) { return static_cast<int>(ValueOf(b, "level", 0)); }

std::string Row(const Being& b) { return b.name + ":" + K("레벨 ") + std::to_string(LevelOf(b)); }

// The part of a row before its first ":".
std::string RowKey(const std::string& row) { return row.substr(0, row.find(':')); }

void SendRanking(WorldState& w, Being& p) {
  std::map<std::string, std::pair<int, int>> record;
  for (const DuelResult& r : w.duel_results) {
    ++record[r.winner].first;
    ++record[r.loser].second;
  }
  std::vector<std::pair<std::string, std::pair<int, int>>> rows(record.begin(), record.end());
  // More wins come first, then fewer losses: 2-0 stands before 2-1, and 2-1 before 1-0. The rows
  // arrive from the map in name order, and the stable sort keeps that order between equal records.
  std::stable_sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) {
    if (a.second.first != b.second.first) return a.second.first > b.second.first;
    return a.second.second < b.second.second;
  });
  std::string text;
  for (size_t i = 0; i < rows.size() && i < kMostRows; ++i)
    text += (text.empty() ? "" : ",") + rows[i].first + ":" + std::to_string(rows[i].second.first) +
            K("승 ") + std::to_string(rows[i].second.second) + K("패");
  Send(p, ListRecord(20, 0, text));
}

// The duels of the player named `name`, latest first: "N:상대 승리|패배 a:b".
void SendDuelsOf(WorldState& w, Being& p, const std::string& name) {
  std::string text;
  size_t n = 0;
  // Results are appended as duels end, so walking backwards gives the latest first. The score is
  // written from the named player's side: a duel lost by one bout to two reads "1-2".
  for (auto r = w.duel_results.rbegin(); r != w.duel_results.rend() && n < kMostRows; ++r) {
    if (r->winner != name && r->loser != name) continue;
    const bool won = r->winner == name;
    text += (text.empty() ? "" : ",") + std::to_string(++n) + ":" + (won ? r->loser : r->winner) +
            " " + K(won ? "승리" : "패배") + " " +
            std::to_string(won ? r->winner_bouts : r->loser_bouts) + "-" +
            std::to_string(won ? r->loser_bouts : r->winner_bouts);
  }
  if (text.empty()) text = "0:" + name + K(" 결투 기록 없음");
  Send(p, ListRecord(22, 0, text));
}

void CloseList(Being& p) {
  p.duel_list_open = false;
  p.duel_rows.clear();
}

// p chose `name` in its list and pressed Fight.
void Challenge(WorldState& w, Being& p, const std::string& name) {
  // No duel exists yet: the question carries p's id, and DuelQuestionAnswered uses it to find the
  // challenger when the answer comes.
  Being* other = DuelPartner(w, p, name);
  if (!other) return;
  AskQuestion(w, *other, ServerQuestion::Kind::kDuel, p.id, K("결투 신청"),
              p.name + K("님이 결투를 신청했습니다. 받으시겠습니까?"));
  net::SChatLine m;
  m.colour = kSystemColour;
  m.text = other->name + K("님에게 결투를 신청했습니다.");
  Send(p, Bytes(m));
}

}  // namespace

std::pair<int, int> DuelRecord(const WorldState& w, const std::string& name) {
  std::pair<int, int> out{0, 0};
  for (const DuelResult& r : w.duel_results) {
    out.first += r.winner == name;
    out.second += r.loser == name;
  }
  return out;
}

void OpenDuelList(WorldState& w, Being& p) {
  p.duel_list_open = true;
  // The set is filled again along with the text, so it matches the rows the client is about to
  // show.
  p.duel_rows.clear();
  std::string text;
  for (const auto& [id, b] : w.beings) {
    if (b.role != Role::kPlayer || id == p.id || b.map != p.map) continue;
    text += (text.empty() ? "" : ",") + Row(b);
    p.duel_rows.insert(id);
  }
  Send(p, ListRecord(21, 0, text));
}

void DuelListArrived(WorldState& w, Being& b) {
  for (auto& [id, other] : w.beings) {
    if (other.role != Role::kPlayer || id == b.id || !other.duel_list_open || other.map != b.map)
      continue;
    // insert reports false in its second part when b's id was already there. That list then gets a
    // replacement (3) rather than a second row for the same player (1).
    const bool listed = !other.duel_rows.insert(b.id).second;
    Send(other, ListRecord(21, listed ? 3 : 1, Row(b)));
  }
}

void DuelListLeft(WorldState& w, Being& b) {
  // Only duel_rows decides who is told, not b's map, so this works before or after the map
  // changes. erase returns 0 for a list that never showed b, and nothing is sent to it.
  for (auto& [id, other] : w.beings)
    if (other.role == Role::kPlayer && id != b.id && other.duel_list_open &&
        other.duel_rows.erase(b.id))
      Send(other, ListRecord(21, 2, b.name));
  if (b.duel_list_open) {
    CloseList(b);
    net::SCloseWindow close;
    close.window = 21;
    Send(b, Bytes(close));
  }
}

void DuelListChanged(WorldState& w, Being& b) {
  for (auto& [id, other] : w.beings)
    if (other.role == Role::kPlayer && id != b.id && other.duel_list_open &&
        other.duel_rows.count(b.id))
      Send(other, ListRecord(21, 3, Row(b)));
}

std::string DuelListAnswer(WorldState& w, Being& p, const net::CWindowAnswer& answer) {
  // The name stands before the first ":", so "abc:레벨 5" gives "abc" even when the end of the row
  // was cut off.
  const std::string row = answer.line.substr(0, kLongestRow);
  const std::string key = RowKey(row);
  if (answer.window == 21) {
    if (!p.duel_list_open) return "an answer to the duel list, which is not open";
    CloseList(p);  // every button of this list hides it
    if (answer.button == 1 && !key.empty()) Challenge(w, p, key);
    if (answer.button == 2 && !key.empty()) SendDuelsOf(w, p, key);
    return {};
  }
  if (answer.window == 20) {
    if (answer.button == 1) SendRanking(w, p);
    // OK on a ranked player shows that player's duels.
    if (answer.button == 0 && !key.empty()) SendDuelsOf(w, p, key);
    return {};
  }
  // List 22 stays up on the client for every button: OK and Cancel close it from here.
  if (answer.button == 1) {
    SendRanking(w, p);
  } else {
    net::SCloseWindow close;
    close.window = 22;
    Send(p, Bytes(close));
  }
  return {};
}

// A yes goes through ChallengeToDuel and so through all of DuelPartner's checks again, since
// either player may have moved or begun another duel meanwhile. p's own question must already be
// cleared, or that check refuses the duel.
void DuelQuestionAnswered(WorldState& w, Being& p, uint32_t challenger, bool yes) {
  Being* c = w.Player(challenger);
  if (!c) return;
  if (!yes) {
    net::SChatLine m;
    m.colour = kSystemColour;
    m.text = p.name + K("님이 결투를 거절했습니다.");
    Send(*c, Bytes(m));
    return;
  }
  ChallengeToDuel(w, *c, p.name);
}

}  // namespace devserver
