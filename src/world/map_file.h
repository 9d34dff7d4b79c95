// The map file: a header and square blocks of cells.
//
//  Header (28 bytes)                         Cell (12 bytes)
//   0  magic "QLNMAP2" and a 0 byte,          0  ground tile (u16; 0 draws tile 0; above 5120
//      any letter case, compared up to           no ground)
//      the 0 byte                             2  ground variant (u8)
//   8  12 bytes not interpreted               3  overlay tile (u16; 0 or above 5120: none)
//  20  width in cells (i32)                   5  overlay variant (u8)
//  24  height in cells (i32)                  6  object (u16; 0 none)
//  28  blocks, row after row                  8  not interpreted (u8)
//                                             9  roof (u16; 0 none)
//  Block (19220 bytes): 20 bytes not         11  flags: bit 0 or 1 blocks the cell, bit 2
//  interpreted, then 40 rows of 40 cells.        marks the inside of a building
//  Block (bx, by) is at 28 + (bx + by * (width / 40)) * 19220; a partial block column or row
//  at the right or bottom edge is not stored (its cells read as empty).
#pragma once

#include <cstdint>
#include <span>

namespace world {

constexpr int kCellWidth = 32;
constexpr int kCellHeight = 24;
constexpr int kCellBytes = 12;
constexpr int kBlockCells = 40;
constexpr int kBlockHeaderBytes = 20;
constexpr int kBlockBytes = kBlockHeaderBytes + kBlockCells * kBlockCells * kCellBytes;  // 19220
constexpr int kMapHeaderBytes = 28;
// Identifiers above this draw nothing (tiles) and cannot be found (libraries: 0..5119).
constexpr int kMaxTileId = 5120;

struct TMapCell {
  uint16_t GroundTile = 0;
  uint8_t GroundVariant = 0;
  uint16_t OverlayTile = 0;
  uint8_t OverlayVariant = 0;
  uint16_t ObjectId = 0;
  uint8_t Unused = 0;
  uint16_t RoofId = 0;
  uint8_t Flags = 0;

  bool Blocked() const { return (Flags & 3) != 0; }
  bool Inside() const { return (Flags & 4) != 0; }
  bool operator==(const TMapCell&) const = default;
};

TMapCell DecodeCell(const uint8_t* bytes);
void EncodeCell(const TMapCell& cell, uint8_t* bytes);

// An 8-byte magic field against a text: letter case ignored, compared up to and including the
// text's 0 byte (bytes after it are not compared).
bool MagicMatches(std::span<const uint8_t> field, const char* magic);

struct MapHeader {
  bool valid = false;  // the magic matched
  int32_t width = 0;
  int32_t height = 0;
};
// Reads the first 28 bytes; fewer bytes give an invalid header.
MapHeader ParseMapHeader(std::span<const uint8_t> bytes);

// Whether block (bx, by) is stored in a map of that size, and where.
bool MapBlockStored(int32_t width, int32_t height, int bx, int by);
int64_t MapBlockOffset(int32_t width, int bx, int by);

}  // namespace world
