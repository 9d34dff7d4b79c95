/*
 * Fills the tile list from a library or its index, then serves tile pictures on demand. A load
 * leaves just the decoded records in memory, each with the offset of its pixels in the library.
 * The first GetImage for a tile reads the pixels of its variants as one block from host_path_, so
 * LoadFromFile has to set that path first, even when the records come from the index.
 */
#include "world/tile_data.h"

#include <algorithm>
#include <cstring>

#include "platform/files.h"
#include "shell/bytes.h"

namespace world {

// Two 32-bit factors cannot overflow 64 bits, and the third is multiplied in only once the first
// product fits an int. Counts 65536, 65536 and 1 give 2^32 and so 0. A negative product is
// returned as it is; GetImage then finds no variant below it.
int64_t TTileEntry::Variants() const {
  const int64_t ab = static_cast<int64_t>(CountA) * CountB;
  if (ab > INT32_MAX || ab < INT32_MIN) return 0;  // so is the whole product (or it is 0)
  const int64_t n = ab * CountC;
  return n > INT32_MAX || n < INT32_MIN ? 0 : n;
}

TTileEntry DecodeTileRecord(std::span<const uint8_t> record) {
  TTileEntry e;
  std::copy_n(record.begin(), std::min<size_t>(record.size(), kTileRecordBytes), e.Record.begin());
  // Bytes missing from a short record are already 0 from the initialiser of Record.
  std::fill(e.Record.begin() + 109, e.Record.end(), 0);
  shell::ByteReader r(e.Record.data(), e.Record.size());
  e.Id = r.I32At(0);
  e.Kind = r.U8At(4);
  e.CountA = r.I32At(5);
  e.CountB = r.I32At(9);
  e.CountC = r.I32At(13);
  e.ImageWidth = r.I32At(17);
  e.ImageHeight = r.I32At(21);
  e.DataOffset = r.U32At(89);
  return e;
}

namespace {

// Keeps the decoded offset and its four bytes at 89 in the raw record equal.
void PutOffset(TTileEntry& e, uint64_t offset) {
  e.DataOffset = static_cast<uint32_t>(offset);
  shell::ByteWriter w;
  w.U32(e.DataOffset);
  std::memcpy(e.Record.data() + 89, w.Data().data(), 4);
}

}  // namespace

void TTileDataList::LoadFromFile(std::string_view file_name) {
  if (file_name == file_name_) return;
  const auto host = files_.Resolve(file_name);
  if (!host || !files_.Exists(file_name)) return;
  // Name and path are stored before parsing, so asking again for a damaged file returns early with
  // the list still empty.
  file_name_ = std::string(file_name);
  host_path_ = *host;
  ++file_loads_;
  Reset();
  const std::string index = IndexFileName(file_name);
  const auto index_host = files_.Exists(index) ? files_.Resolve(index) : std::nullopt;
  const bool ok = index_host ? LoadIndex(*index_host) : LoadLibrary(*host);
  if (!ok) Reset();
  RebuildTable();
}

bool TTileDataList::LoadIndex(const std::string& host_path) {
  return WalkRecords(host_path, "TILHDF", kTileHeaderBytes, kTileRecordBytes,
                     [&](std::span<const uint8_t> record, int64_t) {
                       entries_.push_back(DecodeTileRecord(record));
                       return int64_t{0};
                     });
}

bool TTileDataList::LoadLibrary(const std::string& host_path) {
  return WalkRecords(host_path, "QLNTIL2", kTileHeaderBytes, kTileRecordBytes,
                     [&](std::span<const uint8_t> record, int64_t pos) {
                       TTileEntry e = DecodeTileRecord(record);
                       // The pixels follow the record, so their position replaces the stored
                       // offset; the returned size lets the walk step over them.
                       PutOffset(e, static_cast<uint64_t>(pos));
                       const int64_t bytes = PixelBytes(e.Variants(), e.ImageWidth, e.ImageHeight);
                       entries_.push_back(std::move(e));
                       return bytes;
                     });
}

const graphics::TA2Image* TTileDataList::GetImage(int id, int variant, int32_t now) {
  TTileEntry* e = FindMutable(id);
  if (!e || variant < 0 || variant >= e->Variants()) return Blank();
  const int64_t per_image = static_cast<int64_t>(e->ImageWidth) * e->ImageHeight;
  if (e->Pixels.empty()) {
    ++pixel_reads_;
    const int64_t bytes = PixelBytes(e->Variants(), e->ImageWidth, e->ImageHeight);
    if (bytes < 0 || !ReadFileRange(host_path_, e->DataOffset, bytes, e->Pixels)) return Blank();
    // Every variant is shown as 32 x 24 pixels from its offset in the block; a tile of another
    // size shows what its pixels make at that stride, and zeros past its end.
    const int64_t needed = (e->Variants() - 1) * per_image + 32 * 24;
    // Two variants of 16 x 16 hold 512 pixels, but showing the second needs 256 + 768 = 1024, so
    // 512 zeros are added.
    if (static_cast<int64_t>(e->Pixels.size()) < needed)
      e->Pixels.resize(static_cast<size_t>(needed), 0);
  }
  e->LastUsed = now;
  return Show(e->Pixels.data() + variant * per_image, 32, 24, 0, 0);
}

}  // namespace world
