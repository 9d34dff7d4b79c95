// Who sees what: the records that show a character, an item or a scenery object, each player's
// picture of what is in view kept up to date as things move, appear and vanish, and the ways of
// telling players (one, those in view of a cell, those who see a character).
#pragma once

#include <string>
#include <vector>

#include "net/server_messages.h"
#include "world_state.h"

namespace devserver {

void Send(Being& p, std::vector<uint8_t> record);

// Calls f(player) for every player on the map who has the cell in view.
template <class F>
void ForPlayersSeeing(WorldState& w, int map, int x, int y, F&& f) {
  for (auto& [id, b] : w.beings)
    if (b.role == Role::kPlayer && b.map == map && InView(b.x, b.y, x, y)) f(b);
}

std::vector<uint8_t> EntersRecord(const Being& b);
std::vector<uint8_t> ItemRecord(const GroundItem& it);
std::vector<uint8_t> SceneryRecord(const Scenery& s);

// A walk (13) or a placing (15) of a character where it now stands.
template <class M>
std::vector<uint8_t> Position(const Being& b) {
  M m;
  m.id = b.id;
  m.direction = static_cast<uint16_t>(b.dir);
  m.x = static_cast<uint16_t>(b.x);
  m.y = static_cast<uint16_t>(b.y);
  return Bytes(m);
}

// Brings a player's picture of its surroundings up to date: enters for what came into view,
// leaves for what went out of it.
void RefreshView(WorldState& w, Being& p);
// A character moved (or turned, or appeared, or vanished): every player sees the step, a
// newcomer, or a departure; a moving player also refreshes its own view and its area.
void Moved(WorldState& w, Being& b, bool walked);
// A record about b for every player who sees b (and b itself when `self`).
void TellAll(WorldState& w, Being& b, const std::vector<uint8_t>& record, bool self);
// The player's energy in hundredths: 50.00 at level 0, 10.00 more a level.
int64_t EnergyOf(const Being& p);
// The player's vitals (5): age, energy, powers and life as its bottom bar shows them.
void SendVitals(Being& p);
// A yellow chat line for one player.
void System(Being& p, const std::string& utf8);
// A sound effect from a cell, for everyone who has the cell in view.
void SoundAt(WorldState& w, int map, int x, int y, const std::string& wave);

// The player is shown its map (message 9), itself, its state and inventory and what is
// around; others in view see it arrive.
void Arrive(WorldState& w, Being& b);
// Takes a player out of everyone's view (leaving the world or the map).
void Vanish(WorldState& w, Being& b);

}  // namespace devserver
