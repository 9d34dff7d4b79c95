// Areas of a map: the music a player hears as it walks in and out of them, sounds heard now and
// then inside, and each map's weather.
#pragma once

#include <cstdint>

#include "world_state.h"

namespace devserver {

// The sample world's areas (village, lake, forest camp, lodge) and North's snow; only for the
// maps that are loaded.
void AddSampleAreas(WorldState& w);
// The smallest area holding the player's cell, -1 when none does.
int AreaOf(const WorldState& w, const Being& p);
// After a player moved: a new area's music when it differs from what it hears.
void UpdateArea(WorldState& w, Being& p);
// The player's map's weather (all zero ends it).
void SendWeather(WorldState& w, Being& p);
// Sounds now and then, for the players inside each area.
void TickAreas(WorldState& w, int64_t now_ms);

}  // namespace devserver
