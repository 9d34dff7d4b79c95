/*
 * Translates the map format between bytes and values and locates blocks in the file. A reader
 * parses the header first, then asks MapBlockStored before using MapBlockOffset, which does not
 * check the block's coordinates itself. MagicMatches also serves the library files.
 */
#include "world/map_file.h"

#include "shell/bytes.h"

namespace world {

// Fields are joined from single bytes, low byte first, because some 16-bit values sit at odd
// offsets.
TMapCell DecodeCell(const uint8_t* b) {
  TMapCell c;
  c.GroundTile = static_cast<uint16_t>(b[0] | b[1] << 8);
  c.GroundVariant = b[2];
  c.OverlayTile = static_cast<uint16_t>(b[3] | b[4] << 8);
  c.OverlayVariant = b[5];
  c.ObjectId = static_cast<uint16_t>(b[6] | b[7] << 8);
  c.Unused = b[8];
  c.RoofId = static_cast<uint16_t>(b[9] | b[10] << 8);
  c.Flags = b[11];
  return c;
}

void EncodeCell(const TMapCell& c, uint8_t* b) {
  b[0] = static_cast<uint8_t>(c.GroundTile);
  b[1] = static_cast<uint8_t>(c.GroundTile >> 8);
  b[2] = c.GroundVariant;
  b[3] = static_cast<uint8_t>(c.OverlayTile);
  b[4] = static_cast<uint8_t>(c.OverlayTile >> 8);
  b[5] = c.OverlayVariant;
  b[6] = static_cast<uint8_t>(c.ObjectId);
  b[7] = static_cast<uint8_t>(c.ObjectId >> 8);
  // The uninterpreted byte is written back too, so decoding and encoding a cell reproduces its 12
  // bytes.
  b[8] = c.Unused;
  b[9] = static_cast<uint8_t>(c.RoofId);
  b[10] = static_cast<uint8_t>(c.RoofId >> 8);
  b[11] = c.Flags;
}

bool MagicMatches(std::span<const uint8_t> field, const char* magic) {
  for (size_t i = 0; i < field.size(); ++i) {
    const uint8_t want = static_cast<uint8_t>(magic[i]);
    uint8_t got = field[i];
    // Only the file's side is folded to upper case, so magic must be given in upper case.
    if (got >= 'a' && got <= 'z') got = static_cast<uint8_t>(got - 32);
    if (got != want) return false;
    if (want == 0) return true;
  }
  return true;
}

MapHeader ParseMapHeader(std::span<const uint8_t> bytes) {
  MapHeader h;
  if (bytes.size() < static_cast<size_t>(kMapHeaderBytes)) return h;
  shell::ByteReader r(bytes);
  // The sizes are filled in even when the magic differs, so callers must check valid first.
  h.valid = MagicMatches(bytes.first(8), "QLNMAP2");
  h.width = r.I32At(20);
  h.height = r.I32At(24);
  return h;
}

bool MapBlockStored(int32_t width, int32_t height, int bx, int by) {
  // Division drops partial blocks: width 100 gives columns 0 and 1, leaving cells 80..99 unstored.
  // Zero or negative sizes store nothing.
  return bx >= 0 && by >= 0 && bx < width / kBlockCells && by < height / kBlockCells;
}

int64_t MapBlockOffset(int32_t width, int bx, int by) {
  const int64_t index = static_cast<int64_t>(bx) + static_cast<int64_t>(by) * (width / kBlockCells);
  // A block of a huge map lies past what an offset can hold: -1, where no seek succeeds.
  if (index > (INT64_MAX - kMapHeaderBytes) / kBlockBytes) return -1;
  // At width 100, block (1, 1) has index 3 and starts at 28 + 3 * 19220 = 57688.
  return kMapHeaderBytes + index * kBlockBytes;
}

}  // namespace world
