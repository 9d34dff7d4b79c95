// Fighting: a player's swing at a character, the monster's flinch and health bar, and its end.
#pragma once

#include "net/client_messages.h"
#include "world_state.h"

namespace devserver {

// A hit (message 13) by a player towards a character or a cell.
void PlayerHits(WorldState& w, Being& p, const net::CHit& hit, int64_t now_ms);

}  // namespace devserver
