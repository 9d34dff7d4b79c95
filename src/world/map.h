// TMap: the window of 120 x 120 cells (3 x 3 blocks of 40 x 40) around the player, read from
// a map file (world/map_file.h). The window is one fixed array inside the object; reloading
// allocates nothing.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "world/map_file.h"

namespace graphics {
class TA2Image;
}

namespace platform {
class Files;
}

namespace world {

class TTileDataList;
class TObjectDataList;
class TWorldCanvas;

// One picture of the ground as DrawGround puts it, at the cell's corner on the map, with
// transparency or not. A tile is a view the library re-points at every call, so a view is kept
// as its pixels; any other picture as itself. Equal lists at one camera make equal ground.
struct TGroundDraw {
  const graphics::TA2Image* image = nullptr;  // not a view
  const uint16_t* pixels = nullptr;           // a view's pixels
  int width = 0, height = 0, pivot_x = 0, pivot_y = 0;
  int x = 0, y = 0;
  bool transparent = false;
  bool operator==(const TGroundDraw&) const = default;
  // Draws it; `view` is the picture a view is shown through.
  void DrawOn(TWorldCanvas& canvas, graphics::TA2Image& view) const;
};

class TMap {
 public:
  static constexpr int kWindowCells = 3 * kBlockCells;  // 120
  static constexpr const char* kMapError = "Map ERROR";

  enum class Load { kLoaded, kMissing, kDamaged };

  // The Files must outlive the map.
  explicit TMap(const platform::Files& files);

  // Loads the window around cell (x, y). A missing (or not confined) file changes nothing
  // (kMissing); a damaged header clears FileName and gives kDamaged ("Map ERROR"). A block
  // that cannot be read shows as empty cells.
  Load LoadMap(std::string_view file_name, int x, int y);
  // Records the player's cell and reloads the window when it left the middle block.
  Load SetCenter(int x, int y);

  // The cell, or an all-zero cell outside the map or the window.
  TMapCell GetCell(int x, int y) const;
  // Inside the map and neither blocking flag set.
  bool CanMove(int x, int y) const;
  // The cell is inside a building (roofs hidden while the player stands there).
  bool IsInside(int x, int y) const { return GetCell(x, y).Inside(); }

  const std::string& FileName() const { return file_name_; }
  // FileName in lower case.
  std::string MapFileName() const;
  int32_t MapWidth() const { return width_; }
  int32_t MapHeight() const { return height_; }
  int OriginX() const { return origin_x_; }
  int OriginY() const { return origin_y_; }
  int CenterX() const { return center_x_; }
  int CenterY() const { return center_y_; }
  // How many windows were read, and the bytes read for them.
  int Reloads() const { return reloads_; }
  int64_t BytesRead() const { return bytes_read_; }

  // Ground and overlay of the 23 x 19 cells around the centre.
  void DrawGround(TWorldCanvas& canvas, TTileDataList& tiles, int32_t now) const;
  // The same as a list of pictures in drawing order (the list is replaced).
  void ListGround(TTileDataList& tiles, int32_t now, std::vector<TGroundDraw>& out) const;
  // Roof pieces of the rows centre + 23 up to centre - 9, bottom first.
  void DrawRoofs(TWorldCanvas& canvas, TObjectDataList& roofs, int32_t now) const;

 private:
  const platform::Files& files_;
  std::string file_name_;
  int32_t width_ = 100;
  int32_t height_ = 100;
  int origin_x_ = 0;
  int origin_y_ = 0;
  int center_x_ = 12;
  int center_y_ = 12;
  int reloads_ = 0;
  int64_t bytes_read_ = 0;
  std::array<uint8_t, kWindowCells * kWindowCells * kCellBytes> cells_{};
  std::array<uint8_t, kBlockBytes> block_{};
};

// The ground of one cell (opaque) and its overlay (transparent); nothing above tile 5120.
void DrawCellGround(TWorldCanvas& canvas, TTileDataList& tiles, const TMapCell& cell, int x, int y,
                    int32_t now);

}  // namespace world
