/*
 * Keeps a 3 by 3 block window of the map's cells in memory and turns the cells around a centre
 * into ground and roof drawing. LoadMap fills the window from the file, and SetCenter calls it
 * again once the centre leaves the middle block. Drawing reads cells through GetCell, which
 * answers with empty cells beyond the map or the window, so the loops need no bounds checks. The
 * ground can be drawn at once or recorded as a list and replayed later through DrawOn.
 */
#include "world/map.h"

#include <cstring>

#include "platform/files.h"
#include "world/object_data.h"
#include "world/tile_data.h"
#include "world/world_canvas.h"

namespace world {

namespace {
// Block of a cell coordinate: x / 40 with the division truncating, as the window's origin is
// computed.
int BlockOf(int v) { return v / kBlockCells; }
}  // namespace

TMap::TMap(const platform::Files& files) : files_(files) {}

// Moves the window but not the centre, so drawing around a new place also needs SetCenter.
TMap::Load TMap::LoadMap(std::string_view file_name, int x, int y) {
  const auto host = files_.Resolve(file_name);
  if (file_name.empty() || !host || !files_.Exists(file_name)) return Load::kMissing;
  // The string is built before the assignment because SetCenter passes a view of file_name_
  // itself.
  file_name_ = std::string(file_name);
  platform::File f;
  uint8_t header[kMapHeaderBytes];
  const bool read =
      f.Open(*host, platform::File::Mode::kRead) && f.Read(header, sizeof header) == sizeof header;
  const MapHeader h = read ? ParseMapHeader(header) : MapHeader{};
  if (!h.valid) {
    file_name_.clear();
    return Load::kDamaged;
  }
  width_ = h.width;
  height_ = h.height;
  // Blocks skipped below must read as empty, not as cells of the previous window.
  cells_.fill(0);
  const int bx = BlockOf(x);
  const int by = BlockOf(y);
  // The window starts one block before the player's: x = 85 is in block 2, so the origin is 40 and
  // the window covers 40..159. Near the map's edge the origin is -40.
  origin_x_ = bx * kBlockCells - kBlockCells;
  origin_y_ = by * kBlockCells - kBlockCells;
  ++reloads_;
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) {
      const int mbx = bx - 1 + j;
      const int mby = by - 1 + i;
      if (!MapBlockStored(width_, height_, mbx, mby)) continue;
      if (!f.Seek(MapBlockOffset(width_, mbx, mby)) ||
          f.Read(block_.data(), block_.size()) != block_.size())
        continue;  // shown as empty cells
      bytes_read_ += kBlockBytes;
      for (int row = 0; row < kBlockCells; ++row) {
        // Block rows are not contiguous in the window, so each is copied separately: i = 1, j = 2,
        // row = 3 goes to cell 43 * 120 + 80 = 5240, byte 62880.
        const size_t at = (static_cast<size_t>(i * kBlockCells + row) * kWindowCells +
                           static_cast<size_t>(j) * kBlockCells) *
                          kCellBytes;
        std::memcpy(
            cells_.data() + at,
            block_.data() + kBlockHeaderBytes + static_cast<size_t>(row) * kBlockCells * kCellBytes,
            static_cast<size_t>(kBlockCells) * kCellBytes);
      }
    }
  }
  return Load::kLoaded;
}

TMap::Load TMap::SetCenter(int x, int y) {
  center_x_ = x;
  center_y_ = y;
  // With origin 40 the window stays for x in 80..119 and reloads at 120. At least 40 cells thus
  // remain on every side, more than the drawing loops reach.
  if (BlockOf(x) != BlockOf(origin_x_) + 1 || BlockOf(y) != BlockOf(origin_y_) + 1)
    return LoadMap(file_name_, x, y);
  return Load::kLoaded;
}

TMapCell TMap::GetCell(int x, int y) const {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return {};
  const int wx = x - origin_x_;
  const int wy = y - origin_y_;
  if (wx < 0 || wy < 0 || wx >= kWindowCells || wy >= kWindowCells) return {};
  return DecodeCell(cells_.data() + (static_cast<size_t>(wy) * kWindowCells + wx) * kCellBytes);
}

bool TMap::CanMove(int x, int y) const {
  return x >= 0 && y >= 0 && x < width_ && y < height_ && !GetCell(x, y).Blocked();
}

std::string TMap::MapFileName() const {
  std::string s = file_name_;
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  return s;
}

void DrawCellGround(TWorldCanvas& canvas, TTileDataList& tiles, const TMapCell& cell, int x, int y,
                    int32_t now) {
  // This also skips the cell's overlay.
  if (cell.GroundTile > kMaxTileId) return;
  const int px = x * kCellWidth;
  const int py = y * kCellHeight;
  canvas.DrawAt(tiles.GetImage(cell.GroundTile, cell.GroundTile == 0 ? 0 : cell.GroundVariant, now),
                px, py, false);
  if (cell.OverlayTile >= 1 && cell.OverlayTile <= kMaxTileId)
    canvas.DrawAt(tiles.GetImage(cell.OverlayTile, cell.OverlayVariant, now), px, py, true);
}

void TMap::DrawGround(TWorldCanvas& canvas, TTileDataList& tiles, int32_t now) const {
  for (int y = center_y_ - 9; y <= center_y_ + 9; ++y)
    for (int x = center_x_ - 11; x <= center_x_ + 11; ++x)
      DrawCellGround(canvas, tiles, GetCell(x, y), x, y, now);
}

namespace {
// Pixels are borrowed, not copied, so an entry must not be drawn after their buffer is released. A
// null image gives an entry that draws nothing.
TGroundDraw GroundDraw(const graphics::TA2Image* image, int x, int y, bool transparent) {
  TGroundDraw d;
  d.x = x;
  d.y = y;
  d.transparent = transparent;
  if (!image) return d;
  if (image->IsView()) {
    d.pixels = image->Bits();
    d.width = image->Width();
    d.height = image->Height();
    d.pivot_x = image->PivotX;
    d.pivot_y = image->PivotY;
  } else {
    d.image = image;
  }
  return d;
}
}  // namespace

void TGroundDraw::DrawOn(TWorldCanvas& canvas, graphics::TA2Image& view) const {
  if (image) {
    canvas.DrawAt(image, x, y, transparent);
  } else if (pixels) {
    view.ShowPixels(pixels, width, height);
    view.PivotX = pivot_x;
    view.PivotY = pivot_y;
    canvas.DrawAt(&view, x, y, transparent);
  }
}

// Must keep the same cell order and tile conditions as DrawGround with DrawCellGround, or the
// replayed ground will differ.
void TMap::ListGround(TTileDataList& tiles, int32_t now, std::vector<TGroundDraw>& out) const {
  out.clear();
  for (int y = center_y_ - 9; y <= center_y_ + 9; ++y)
    for (int x = center_x_ - 11; x <= center_x_ + 11; ++x) {
      const TMapCell cell = GetCell(x, y);
      if (cell.GroundTile > kMaxTileId) continue;
      const int px = x * kCellWidth, py = y * kCellHeight;
      out.push_back(GroundDraw(
          tiles.GetImage(cell.GroundTile, cell.GroundTile == 0 ? 0 : cell.GroundVariant, now), px,
          py, false));
      if (cell.OverlayTile >= 1 && cell.OverlayTile <= kMaxTileId)
        out.push_back(
            GroundDraw(tiles.GetImage(cell.OverlayTile, cell.OverlayVariant, now), px, py, true));
    }
}

void TMap::DrawRoofs(TWorldCanvas& canvas, TObjectDataList& roofs, int32_t now) const {
  // Upper rows come later and so cover lower ones where pieces overlap.
  for (int y = center_y_ + 23; y >= center_y_ - 9; --y) {
    for (int x = center_x_ - 11; x <= center_x_ + 11; ++x) {
      const TMapCell c = GetCell(x, y);
      if (c.RoofId != 0)
        canvas.DrawAt(roofs.GetImage(c.RoofId, 0, now), x * kCellWidth, y * kCellHeight, true);
    }
  }
}

}  // namespace world
