/*
 * Lays out map, tile and object files in memory with little more than positioned writes. WriteMap
 * fills a buffer sized in advance, block by block, while the libraries grow record by record, each
 * followed by its pixels. Tiles and Objects each serve both a library and its index: the index has
 * the same records without pixels, yet its offsets point into the library. Both files must
 * therefore be made from the same records in the same order.
 */
#include "world_writers.h"

#include "shell/bytes.h"
#include "world/object_data.h"
#include "world/tile_data.h"

namespace formats {

using world::kBlockBytes;
using world::kBlockCells;
using world::kCellBytes;

std::vector<uint8_t> WriteMap(const MapData& map, const std::string& magic) {
  // Only whole blocks are written, while the header stores the full size, so width and height
  // should be multiples of kBlockCells.
  const int bw = map.width / kBlockCells;
  const int bh = map.height / kBlockCells;
  shell::ByteWriter w(world::kMapHeaderBytes +
                      static_cast<size_t>(bw > 0 && bh > 0 ? bw * bh : 0) * kBlockBytes);
  w.FixedTextAt(0, magic, 8);
  w.I32At(20, map.width);
  w.I32At(24, map.height);
  std::vector<uint8_t> cell(kCellBytes);
  for (int by = 0; by < bh; ++by)
    for (int bx = 0; bx < bw; ++bx) {
      // The place of a block comes from MapBlockOffset, so the loop order here does not decide the
      // file's layout.
      const size_t block = static_cast<size_t>(world::MapBlockOffset(map.width, bx, by));
      for (int row = 0; row < kBlockCells; ++row)
        for (int col = 0; col < kBlockCells; ++col) {
          // Turns block and cell positions into map coordinates. The one cell buffer is reused,
          // being copied out before the next cell is encoded.
          world::EncodeCell(map.At(bx * kBlockCells + col, by * kBlockCells + row), cell.data());
          w.BytesAt(block + world::kBlockHeaderBytes +
                        static_cast<size_t>(row * kBlockCells + col) * kCellBytes,
                    cell);
        }
    }
  return w.Take();
}

namespace {

// Writes exactly count values, filling with 0 or dropping the surplus, so the data matches the
// dimensions in the record even if the vector does not.
void Pixels(shell::ByteWriter& w, const std::vector<uint16_t>& pixels, size_t count) {
  for (size_t i = 0; i < count; ++i) w.U16(i < pixels.size() ? pixels[i] : 0);
}

size_t TilePixelCount(const TileRecord& t) {
  // The cast comes first so that the whole product is formed in 64 bits. A zero or negative result
  // counts as no pixels.
  const int64_t n = static_cast<int64_t>(t.count_a) * t.count_b * t.count_c * t.width * t.height;
  return n > 0 ? static_cast<size_t>(n) : 0;
}

// Fields are packed: the single byte at 4 leaves the following integers at 5, 9, 13 and so on. The
// last write ends at byte 113, and the record's length must agree with kTileRecordBytes, by which
// Tiles advances its offsets.
void TileRecordAt(shell::ByteWriter& w, size_t at, const TileRecord& t, uint32_t offset) {
  w.I32At(at + 0, t.id);
  w.U8At(at + 4, t.kind);
  w.I32At(at + 5, t.count_a);
  w.I32At(at + 9, t.count_b);
  w.I32At(at + 13, t.count_c);
  w.I32At(at + 17, t.width);
  w.I32At(at + 21, t.height);
  w.U32At(at + 89, offset);
  w.U32At(at + 109, 0);
}

std::vector<uint8_t> Tiles(const std::vector<TileRecord>& tiles, const std::string& magic,
                           bool with_pixels) {
  shell::ByteWriter w(world::kTileHeaderBytes);
  w.FixedTextAt(0, magic, 8);
  w.I32At(8, static_cast<int32_t>(tiles.size()));
  // Tracks the position in the full library, not in this output, so that an index gets the
  // library's offsets.
  size_t library_pos = world::kTileHeaderBytes;
  for (const TileRecord& t : tiles) {
    // Stepped over the record first, because the stored offset is that of the pixels behind it.
    library_pos += world::kTileRecordBytes;
    TileRecordAt(w, w.Size(), t, static_cast<uint32_t>(library_pos));
    if (with_pixels) Pixels(w, t.pixels, TilePixelCount(t));
    // Advances even when no pixels are written. One 64 by 32 picture moves the next record on by
    // 2048 * 2 = 4096 bytes.
    library_pos += TilePixelCount(t) * 2;
  }
  return w.Take();
}

// Differs from the tile layout: the id is at 4, and the offset at 305. The last write ends at byte
// 329, which must agree with kObjectRecordBytes.
void ObjectRecordAt(shell::ByteWriter& w, size_t at, const ObjectRecord& o, uint32_t offset) {
  w.I32At(at + 0, 0);
  w.U32At(at + 4, o.id);
  w.U8At(at + 8, o.animation_kind);
  w.U32At(at + 9, o.value_a);
  w.U32At(at + 13, o.value_b);
  w.I32At(at + 17, o.frame_count);
  w.I32At(at + 21, -1);
  w.I32At(at + 25, 0);
  w.I32At(at + 29, o.width);
  w.I32At(at + 33, o.height);
  w.I32At(at + 37, o.pivot_x);
  w.I32At(at + 41, o.pivot_y);
  w.I32At(at + 301, o.frame_delay);
  w.U32At(at + 305, offset);
  w.U32At(at + 325, 0);
}

// one_frame ignores frame_count, for the old layout, which has no field for it.
size_t ObjectPixelCount(const ObjectRecord& o, bool one_frame) {
  const int64_t n = static_cast<int64_t>(one_frame ? 1 : o.frame_count) * o.width * o.height;
  return n > 0 ? static_cast<size_t>(n) : 0;
}

std::vector<uint8_t> Objects(const std::vector<ObjectRecord>& objects, const std::string& magic,
                             bool with_pixels) {
  shell::ByteWriter w(world::kObjectHeaderBytes);
  w.FixedTextAt(0, magic, 8);
  w.I32At(8, static_cast<int32_t>(objects.size()));
  // Same scheme as in Tiles: library positions, whether or not pixels are written.
  size_t library_pos = world::kObjectHeaderBytes;
  for (const ObjectRecord& o : objects) {
    library_pos += world::kObjectRecordBytes;
    ObjectRecordAt(w, w.Size(), o, static_cast<uint32_t>(library_pos));
    if (with_pixels) Pixels(w, o.pixels, ObjectPixelCount(o, false));
    library_pos += ObjectPixelCount(o, false) * 2;
  }
  return w.Take();
}

}  // namespace

std::vector<uint8_t> WriteTileLibrary(const std::vector<TileRecord>& tiles,
                                      const std::string& magic) {
  return Tiles(tiles, magic, true);
}

std::vector<uint8_t> WriteTileIndex(const std::vector<TileRecord>& tiles) {
  return Tiles(tiles, "TILHDF", false);
}

std::vector<uint8_t> WriteObjectLibrary(const std::vector<ObjectRecord>& objects,
                                        const std::string& magic) {
  return Objects(objects, magic, true);
}

std::vector<uint8_t> WriteObjectIndex(const std::vector<ObjectRecord>& objects) {
  return Objects(objects, "OBJH3", false);
}

// The old records have no animation kind, frame count or pixel offset, so the remaining fields sit
// at other places than in ObjectRecordAt. Pixels follow each record directly, and only the first
// frame is kept.
std::vector<uint8_t> WriteOldObjectLibrary(const std::vector<ObjectRecord>& objects) {
  shell::ByteWriter w(world::kObjectHeaderBytes);
  w.FixedTextAt(0, "QLNOBJ2", 8);
  w.I32At(8, static_cast<int32_t>(objects.size()));
  for (const ObjectRecord& o : objects) {
    // Fixed before the writes below, since they extend the output and Size() would move.
    const size_t at = w.Size();
    w.U32At(at + 0, o.id);
    w.U32At(at + 4, o.value_a);
    w.U32At(at + 8, o.value_b);
    w.I32At(at + 12, o.width);
    w.I32At(at + 16, o.height);
    w.I32At(at + 20, o.pivot_x);
    w.I32At(at + 24, o.pivot_y);
    w.I32At(at + 284, o.frame_delay);
    w.U32At(at + 304, 0);
    Pixels(w, o.pixels, ObjectPixelCount(o, true));
  }
  return w.Take();
}

}  // namespace formats
