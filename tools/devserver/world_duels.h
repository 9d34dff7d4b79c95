// Duels: "/duel NAME" challenges another player on the same map to three bouts. Both fighters
// get the duel bar (message 53) with their names, bouts won and health, an announcement of the
// start (54) and of each bout (58); each hit one lands on the other wins that bout (result 95
// and the bar again), and two bouts won end the duel (54). A fighter who leaves the world or
// the map calls it off.
#pragma once

#include <string>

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

}  // namespace devserver
