// Duels: "/duel NAME" challenges another player on the same map to three bouts. Both fighters
// get the duel bar (message 53) with their names, bouts won and health, an announcement of the
// start (54) and of each bout (58); each hit one lands on the other wins that bout (result 95
// and the bar again), and two bouts won end the duel (54). A fighter who leaves the world or
// the map calls it off.
#pragma once

#include <string>
#include <utility>

#include "net/client_messages.h"
#include "world_state.h"

namespace devserver {

// Bouts a fighter must win: the majority of three.
constexpr int kBoutsToWin = 2;

// Starts a duel between p and the player named `name` (letter case ignored), or says why not.
void ChallengeToDuel(WorldState& w, Being& p, const std::string& name);
// A hit by p that reached `target`: true when the two fight a duel (the hit decides a bout).
bool DuelHit(WorldState& w, Being& p, Being& target);
// p leaves the world or its map: its duel, if any, ends without a winner.
void CallOffDuel(WorldState& w, Being& p);
// The duel p fights, or null.
Duel* DuelOf(WorldState& w, uint32_t id);

// The duel lists (50, windows 20, 21, 22; answered with 30 for the same window):
// 21 lists the other players on p's map as "name:레벨 N" rows and stays up to date while it is
// open (rows added as players arrive, deleted as they leave, replaced as their level changes);
// its Fight button asks the chosen player (a question in the message box) and Show lists that
// player's duels (22); 20 ranks the players by duels won ("name:N승 M패").
void OpenDuelList(WorldState& w, Being& p);
// b arrived on its map (entering, changing map, waking): the open lists there learn of it.
void DuelListArrived(WorldState& w, Being& b);
// b left its map or the world: its row leaves the open lists, and its own list closes.
void DuelListLeft(WorldState& w, Being& b);
// b's level changed: its row is replaced in the open lists.
void DuelListChanged(WorldState& w, Being& b);
// Message 30 for windows 20, 21 and 22. "" when taken, else why it was ignored.
std::string DuelListAnswer(WorldState& w, Being& p, const net::CWindowAnswer& answer);
// The challenged player answered the question: yes starts the duel, no tells the challenger.
void DuelQuestionAnswered(WorldState& w, Being& p, uint32_t challenger, bool yes);
// Duels p won and lost, from the results kept.
std::pair<int, int> DuelRecord(const WorldState& w, const std::string& name);

}  // namespace devserver
