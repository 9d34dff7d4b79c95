// A whole map as the game server needs it: for every cell, whether one may stand on it and
// whether it lies inside a building. Read from the same map file the client draws.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/files.h"

namespace devserver {

class ServerMap {
 public:
  // Reads the map file named Windows-style (".\South.map") from the installation. False with a
  // reason for a missing, damaged or implausibly large file.
  bool Load(const platform::Files& files, const std::string& win_name, std::string* error);

  int Width() const { return width_; }
  int Height() const { return height_; }
  bool IsInside(int x, int y) const { return x >= 0 && y >= 0 && x < width_ && y < height_; }
  // Walkable: on the map and not blocked (water, walls, trees).
  bool CanMove(int x, int y) const { return IsInside(x, y) && !(At(x, y) & 3); }
  // The cell's flag byte (0 outside the map): bits 0 and 1 block, bit 2 is under a roof.
  uint8_t Flags(int x, int y) const { return IsInside(x, y) ? At(x, y) : 0; }
  // Under a roof.
  bool IsIndoors(int x, int y) const { return IsInside(x, y) && (At(x, y) & 4); }

  // The walkable cell nearest to (x, y) within `radius` rings, or (x, y) itself when none is.
  void NearestWalkable(int* x, int* y, int radius) const;

 private:
  uint8_t At(int x, int y) const { return flags_[static_cast<size_t>(y) * width_ + x]; }
  int width_ = 0;
  int height_ = 0;
  std::vector<uint8_t> flags_;
};

// The eight directions as cell steps: 0 up, then clockwise.
constexpr int kStepX[8] = {0, 1, 1, 1, 0, -1, -1, -1};
constexpr int kStepY[8] = {-1, -1, 0, 1, 1, 1, 0, -1};

// The direction from one cell to another (8 when they are the same): the sector of the angle,
// as the client turns its characters.
int DirectionBetween(int x1, int y1, int x2, int y2);

}  // namespace devserver
