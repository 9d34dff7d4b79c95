// Writers of the world files: maps ("QLNMAP2"), tile libraries ("QLNTIL2") and their indexes
// ("TILHDF"), object libraries ("QLNOBJ3", the older "QLNOBJ2") and their indexes ("OBJH3").
// Used by the tests, the tools and assetgen; the layouts are drawn in src/world/.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "world/map_file.h"

namespace formats {

struct MapData {
  int32_t width = 0;
  int32_t height = 0;
  std::vector<world::TMapCell> cells;  // width * height, row after row

  MapData() = default;
  MapData(int32_t w, int32_t h)
      : width(w), height(h), cells(static_cast<size_t>(w > 0 && h > 0 ? w * h : 0)) {}
  world::TMapCell& At(int x, int y) { return cells[static_cast<size_t>(y) * width + x]; }
  const world::TMapCell& At(int x, int y) const {
    return cells[static_cast<size_t>(y) * width + x];
  }
};

// Only whole blocks are stored: cells of a partial block column or row at the right or bottom
// edge are not written (the game reads them as empty).
std::vector<uint8_t> WriteMap(const MapData& map, const std::string& magic = "QLNMAP2");

struct TileRecord {
  int32_t id = 0;
  uint8_t kind = 0;
  int32_t count_a = 1, count_b = 1, count_c = 1;
  int32_t width = 32, height = 24;
  std::vector<uint16_t> pixels;  // count_a * count_b * count_c images, image after image
};

std::vector<uint8_t> WriteTileLibrary(const std::vector<TileRecord>& tiles,
                                      const std::string& magic = "QLNTIL2");
// The index of the library WriteTileLibrary makes of the same tiles.
std::vector<uint8_t> WriteTileIndex(const std::vector<TileRecord>& tiles);

struct ObjectRecord {
  uint32_t id = 0;
  uint8_t animation_kind = 0;  // 1 loops the frames
  int32_t frame_count = 1;
  int32_t frame_delay = 0;  // ticks per frame
  int32_t width = 0, height = 0;
  int32_t pivot_x = 0, pivot_y = 0;
  uint32_t value_a = 0, value_b = 0;
  std::vector<uint16_t> pixels;  // frame_count images of width x height
};

std::vector<uint8_t> WriteObjectLibrary(const std::vector<ObjectRecord>& objects,
                                        const std::string& magic = "QLNOBJ3");
std::vector<uint8_t> WriteObjectIndex(const std::vector<ObjectRecord>& objects);
// The older form: one image per object (the first frame), no animation.
std::vector<uint8_t> WriteOldObjectLibrary(const std::vector<ObjectRecord>& objects);

}  // namespace formats
