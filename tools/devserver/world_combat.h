// Fighting: a player's swing at a character; monsters that bite back, or (aggressive ones)
// bite players who stand next to them, follow one who walks away for a few cells and then go
// home; players who fall, lie dead a while and wake at their map's start; slow healing.
#pragma once

#include "net/client_messages.h"
#include "world_state.h"

namespace devserver {

// A monster bites once in this long.
constexpr int kBiteIntervalMs = 1700;
// ... the first time this long after it turned on a player.
constexpr int kFirstBiteMs = 500;
// A monster follows a player until it is this many cells beyond its wandering radius.
constexpr int kChaseCells = 5;
// A chasing (or homeward) monster takes a step in this long.
constexpr int kChaseStepMs = 450;
// A dead player wakes this long after it fell.
constexpr int kPlayerReviveMs = 8000;
// A player heals 2 points a second once this long has passed since it last fought.
constexpr int kHealAfterMs = 5000;
// A player's health (0..hp_max) as its life is shown: 0 to 20.00.
constexpr int kLifeShown = 2000;

// The player's life (25) as its bottom bar shows it.
void SendLife(Being& p);
// A hit (message 13) by a player towards a character or a cell. False when it was not taken
// (the player is dead, or swung again too soon).
bool PlayerHits(WorldState& w, Being& p, const net::CHit& hit, int64_t now_ms);
// A player's hit or bolt strikes a monster: it flinches, loses health, dies at none (counted to
// the player), or turns on the player.
void Wound(WorldState& w, Being& p, Being& target, int damage, int64_t now_ms);
// A hit or bolt of `p` on a player it duels: the bout is p's, the target flinches, nobody is
// hurt. False (nothing done) when the two do not duel each other.
bool DuelStrike(WorldState& w, Being& p, Being& target, int64_t now_ms);
// A monster's turn at fighting: a bite for a player next to it, a step after one who walked
// away, a step home once it gave up. False when it has no one to fight and may wander.
bool MonsterFights(WorldState& w, Being& m);
// The dead wake, the living heal.
void TickPlayers(WorldState& w, int64_t now_ms);
// Where a player wakes after its death (and is stored when it leaves dead): its map's start,
// or the nearest free cell.
void StartCell(const WorldState& w, const Being& p, int* x, int* y);

}  // namespace devserver
