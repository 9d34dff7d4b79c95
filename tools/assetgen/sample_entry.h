// The map entry (message 9) the servers send for the sample installation's maps: what tests,
// fuzz targets and benchmarks feed a client to put it into the sample world without a server.
#pragma once

#include <cstdint>
#include <string>

#include "net/server_messages.h"

namespace assetgen {

// The entry onto map number `map` of MapSets() (0: the village) at its start cell.
net::SEnterMap SampleMapEntry(uint32_t player_id, const std::string& character, int map = 0);

}  // namespace assetgen
