#include "sample_entry.h"

#include "world_assets.h"

namespace assetgen {

net::SEnterMap SampleMapEntry(uint32_t player_id, const std::string& character, int map) {
  // Working the maps out takes a while (every cell is drawn); their names and start cells do
  // not change.
  static const std::vector<MapSet> sets = MapSets();
  const MapSet& set = sets.at(static_cast<size_t>(map));
  net::SEnterMap e;
  e.map = set.map;
  e.character = character;
  e.id = player_id;
  e.x = static_cast<uint16_t>(set.start_x);
  e.y = static_cast<uint16_t>(set.start_y);
  e.objects = set.objects;
  e.tiles = set.tiles;
  e.roofs = set.roofs;
  return e;
}

}  // namespace assetgen
