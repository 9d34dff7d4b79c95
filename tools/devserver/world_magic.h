// Magic: bolts a player throws at a monster or another player out of a blade's reach (a flying
// effect that strikes when it lands: a monster is wounded, a player only loses a duel's bout),
// and the effects the world shows on characters: the bolt's burst, sparkles when a player is
// whole again, a pillar of light when it grows stronger.
#pragma once

#include <cstdint>

#include "world_state.h"

namespace devserver {

// Effect numbers of the sample installation.
constexpr int kHealEffect = 2;        // sparkles
constexpr int kLevelUpEffect = 3;     // a pillar of light
constexpr int kBoltHitEffect = 3000;  // a blue burst
// The bolt: its picture library "y1.qln", pixels per 30 ms, the time before it leaves the hand.
constexpr int kBoltSprite = 1;
constexpr int kBoltSpeed = 12;
constexpr int kBoltLaunchMs = 70;

// Everyone who sees `b` (and b itself) sees effect `number` start on it; `kind` as the client
// takes it (1 once, 5 looping).
void ShowEffect(WorldState& w, Being& b, int number, int kind);
// The bolt leaves the player's hand; it strikes its target when it lands.
void CastBolt(WorldState& w, Being& p, Being& target, int64_t now_ms);
// Every third monster a player defeats: the pillar of light, and a line for the player.
void LevelUp(WorldState& w, Being& p);
// Bolts that landed strike.
void TickMagic(WorldState& w, int64_t now_ms);

}  // namespace devserver
