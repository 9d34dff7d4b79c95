// Scenery objects the server plays: fires that flicker, gates that open and shut when used.
#pragma once

#include <cstdint>
#include <string>

#include "world_state.h"

namespace devserver {

// At a free cell near (x, y); `name` is CP949, `sprite` its library ("x<sprite>.qln"), with
// `frames` frames (a fire loops them, a gate plays them once as it opens).
Scenery& AddScenery(WorldState& w, int map, int x, int y, const std::string& name, uint16_t sprite,
                    bool gate, int frames);
// A gate within reach opens or shuts (frames to those who see it, and a sound).
void UseGate(WorldState& w, Being& p, Scenery& g);

}  // namespace devserver
