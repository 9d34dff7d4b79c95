/*
 * Decodes a map file's blocks into one flag byte per cell, stored row by row, and answers where
 * one can stand and which way one cell lies from another. Before a first successful Load() the
 * size is 0, so no cell is walkable; a failed Load() leaves the earlier map in place.
 * NearestWalkable() builds on CanMove() and so on those flags.
 */
#include "server_map.h"

#include <cmath>
#include <numbers>

#include "world/map_file.h"

namespace devserver {

namespace {
constexpr int32_t kLargestSide = 4000;  // cells; larger headers are taken as damage
}

bool ServerMap::Load(const platform::Files& files, const std::string& win_name,
                     std::string* error) {
  const auto bytes = files.ReadAll(win_name);
  if (!bytes) {
    *error = "no map file " + win_name;
    return false;
  }
  const world::MapHeader h = world::ParseMapHeader(*bytes);
  if (!h.valid || h.width <= 0 || h.height <= 0 || h.width > kLargestSide ||
      h.height > kLargestSide) {
    *error = "damaged map file " + win_name;
    return false;
  }
  width_ = h.width;
  height_ = h.height;
  // Cells of blocks that are not stored (partial edge blocks, a cut file) read as empty: no
  // flags, as the client reads them.
  flags_.assign(static_cast<size_t>(width_) * height_, 0);
  // Rounded up, so a partly filled last block is visited too.
  const int bw = (width_ + world::kBlockCells - 1) / world::kBlockCells;
  const int bh = (height_ + world::kBlockCells - 1) / world::kBlockCells;
  for (int by = 0; by < bh; ++by) {
    for (int bx = 0; bx < bw; ++bx) {
      if (!world::MapBlockStored(width_, height_, bx, by)) continue;
      const int64_t off = world::MapBlockOffset(width_, bx, by);
      // A skipped block keeps flags of 0, which CanMove() takes as walkable.
      if (off < 0 || off + world::kBlockBytes > static_cast<int64_t>(bytes->size())) continue;
      const uint8_t* block = bytes->data() + off + world::kBlockHeaderBytes;
      for (int cy = 0; cy < world::kBlockCells; ++cy) {
        for (int cx = 0; cx < world::kBlockCells; ++cx) {
          const int x = bx * world::kBlockCells + cx, y = by * world::kBlockCells + cy;
          if (x >= width_ || y >= height_) continue;
          const world::TMapCell cell = world::DecodeCell(
              block + (static_cast<size_t>(cy) * world::kBlockCells + cx) * world::kCellBytes);
          flags_[static_cast<size_t>(y) * width_ + x] = cell.Flags;
        }
      }
    }
  }
  return true;
}

void ServerMap::NearestWalkable(int* x, int* y, int radius) const {
  for (int r = 0; r <= radius; ++r) {
    for (int dy = -r; dy <= r; ++dy) {
      for (int dx = -r; dx <= r; ++dx) {
        // Just the rim of the ring: the inner cells were tried at smaller r. Within a ring the top
        // row goes first, left to right, so at r = 1 (-1, -1) is tried before (0, -1).
        if (std::abs(dx) != r && std::abs(dy) != r) continue;
        if (CanMove(*x + dx, *y + dy)) {
          *x += dx;
          *y += dy;
          return;
        }
      }
    }
  }
}

int DirectionBetween(int x1, int y1, int x2, int y2) {
  const int dx = x2 - x1, dy = y2 - y1;
  if (dx == 0 && dy == 0) return 8;
  // Sectors of 45 degrees centred on the eight directions, 0 pointing up.
  const double deg =
      std::atan2(static_cast<double>(dx), static_cast<double>(-dy)) * 180.0 / std::numbers::pi;
  // A step right gives 90 degrees: (90 + 382.5) / 45 = 10.5, so 10 % 8 = 2. Adding 360 keeps
  // leftward angles, which atan2 makes negative, above zero.
  const int sector = static_cast<int>(std::floor((deg + 360.0 + 22.5) / 45.0)) % 8;
  return sector;
}

}  // namespace devserver
