// The world's other people and its monsters: how they look, where they are placed, how they
// wander about their homes, and how a monster dies and comes back.
#pragma once

#include <cstdint>

#include "world_state.h"

namespace devserver {

// A composed figure of the world's person animation set: part family (0 or 1) and a variant
// number that picks its clothes, dyes, cape and headwear.
net::FeatureRecord PersonFeature(const WorldState& w, int family, int variant);
// A single-sprite figure of the world's monster animation set ("z<sprite>.qln"), with a red
// name.
net::FeatureRecord MonsterFeature(const WorldState& w, int sprite);

// A villager, monster, merchant or keeper at a free cell near (x, y), at home there, wandering
// within `radius` cells of it. `name` is CP949.
Being& AddNpc(WorldState& w, Role role, int map, int x, int y, const std::string& name,
              net::FeatureRecord f, int radius);
// One move of a wanderer: a step about its home, or, for those who stay put, a look about.
void Wander(WorldState& w, Being& b);
// A monster's health reached 0: everyone in view sees it fall; it may leave its drop behind.
void Die(WorldState& w, Being& b);
// Back about its home, whole again.
void Revive(WorldState& w, Being& b);
// At a free cell within its radius of home, chosen at random.
void PlaceAround(WorldState& w, Being& b);
// Moves the wanderers and takes the dead away, and back after their respawn time.
void TickPeople(WorldState& w, int64_t now_ms);

}  // namespace devserver
