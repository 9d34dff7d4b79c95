/*
 * Loads object libraries in two formats into one entry list and reads pixels when an image is
 * first asked for. LoadFromFile picks the format by magic, walks the records through LoadCurrent
 * or LoadOld, then rebuilds the identifier table that GetImage searches. Older records are
 * rewritten in the current layout, so both formats share one decoder. The base class's Sweep may
 * release idle pixels, and the next GetImage reads them again from the stored offset.
 */
#include "world/object_data.h"

#include <algorithm>
#include <cstring>

#include "platform/files.h"
#include "shell/bytes.h"

namespace world {

namespace {

void PutU32(std::array<uint8_t, kObjectRecordBytes>& record, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) record[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

// Writes the offset to both the field and the raw record, so the two stay equal.
void SetOffset(TObjectEntry& e, uint64_t offset) {
  e.DataOffset = static_cast<uint32_t>(offset);
  PutU32(e.Record, 305, e.DataOffset);
}

}  // namespace

TObjectEntry DecodeObjectRecord(std::span<const uint8_t> record) {
  TObjectEntry e;
  // A shorter input leaves the remaining bytes zero, and the fields are decoded from this padded
  // copy.
  std::copy_n(record.begin(), std::min<size_t>(record.size(), kObjectRecordBytes),
              e.Record.begin());
  std::fill(e.Record.begin() + 325, e.Record.end(), 0);
  shell::ByteReader r(e.Record.data(), e.Record.size());
  e.Reserved = r.I32At(0);
  e.Id = r.U32At(4);
  e.AnimationKind = r.U8At(8);
  e.ValueA = r.U32At(9);
  e.ValueB = r.U32At(13);
  e.FrameCount = r.I32At(17);
  e.ValueC = r.I32At(21);
  e.ValueD = r.I32At(25);
  e.ImageWidth = r.I32At(29);
  e.ImageHeight = r.I32At(33);
  e.PivotX = r.I32At(37);
  e.PivotY = r.I32At(41);
  e.FrameDelay = r.I32At(301);
  e.DataOffset = r.U32At(305);
  return e;
}

TObjectEntry ConvertOldObjectRecord(std::span<const uint8_t> old) {
  shell::ByteReader r(old);
  std::array<uint8_t, kObjectRecordBytes> rec{};
  PutU32(rec, 0, 0);
  PutU32(rec, 4, r.U32At(0));
  rec[8] = 0;
  PutU32(rec, 9, r.U32At(4));
  PutU32(rec, 13, r.U32At(8));
  PutU32(rec, 17, 1);
  // All bits set, which DecodeObjectRecord reads as the signed value -1.
  PutU32(rec, 21, 0xFFFFFFFFu);
  PutU32(rec, 25, 0);
  for (size_t i = 0; i < 4; ++i) PutU32(rec, 29 + 4 * i, r.U32At(12 + 4 * i));  // size, pivots
  r.BytesAt(28, std::span<uint8_t>(rec.data() + 45, 256));
  PutU32(rec, 301, r.U32At(284));
  // Bytes 305..308 stay zero here; LoadOld fills in the pixel offset once the record's position is
  // known.
  for (size_t i = 0; i < 4; ++i) PutU32(rec, 309 + 4 * i, r.U32At(288 + 4 * i));
  return DecodeObjectRecord(rec);
}

int ObjectFrame(const TObjectEntry& e, int32_t now) {
  if (e.AnimationKind != 1 || e.FrameDelay <= 0 || e.FrameCount <= 0) return 0;
  // At tick 1000 with delay 150 and 4 frames: 1000 / 150 = 6, and 6 mod 4 shows frame 2. The test
  // above keeps both divisors positive.
  return static_cast<int>((static_cast<int64_t>(now) / e.FrameDelay) % e.FrameCount);
}

void TObjectDataList::LoadFromFile(std::string_view file_name) {
  const auto host = files_.Resolve(file_name);
  if (!host || !files_.Exists(file_name)) return;
  uint8_t header[kObjectHeaderBytes];
  {
    platform::File f;
    if (!f.Open(*host, platform::File::Mode::kRead) ||
        f.Read(header, sizeof header) != sizeof header)
      return;
  }
  const std::span<const uint8_t> magic(header, 8);
  const bool current = MagicMatches(magic, "QLNOBJ3");
  if (!current && !MagicMatches(magic, "QLNOBJ2")) return;
  // The checks up to here leave the current list untouched, so a missing or foreign file does not
  // cost the entries already loaded.
  if (file_name == file_name_) return;
  file_name_ = std::string(file_name);
  // Pixels come from the library itself even when the records come from its index.
  host_path_ = *host;
  ++file_loads_;
  Reset();
  bool ok;
  if (current) {
    const std::string index = IndexFileName(file_name);
    const auto index_host = files_.Exists(index) ? files_.Resolve(index) : std::nullopt;
    ok = index_host ? LoadCurrent(*index_host, true) : LoadCurrent(*host, false);
  } else {
    ok = LoadOld(*host);
  }
  // A failed walk may have added some entries already; they are dropped, so a list is either
  // complete or empty. The name stays set, so loading it again does nothing.
  if (!ok) Reset();
  RebuildTable();
}

bool TObjectDataList::LoadCurrent(const std::string& host_path, bool from_index) {
  return WalkRecords(host_path, from_index ? "OBJH3" : "QLNOBJ3", kObjectHeaderBytes,
                     kObjectRecordBytes, [&](std::span<const uint8_t> record, int64_t pos) {
                       TObjectEntry e = DecodeObjectRecord(record);
                       int64_t bytes = 0;
                       // An index record already carries its pixel offset. In a library the pixels
                       // follow the record, so the position after it becomes the offset and their
                       // size tells the walk how far to skip.
                       if (!from_index) {
                         SetOffset(e, static_cast<uint64_t>(pos));
                         bytes = PixelBytes(e.FrameCount, e.ImageWidth, e.ImageHeight);
                       }
                       entries_.push_back(std::move(e));
                       return bytes;
                     });
}

bool TObjectDataList::LoadOld(const std::string& host_path) {
  return WalkRecords(host_path, "QLNOBJ2", kObjectHeaderBytes, kOldObjectRecordBytes,
                     [&](std::span<const uint8_t> record, int64_t pos) {
                       TObjectEntry e = ConvertOldObjectRecord(record);
                       SetOffset(e, static_cast<uint64_t>(pos));
                       // The older format holds one image per record, matching the frame count of
                       // 1 set by the conversion.
                       const int64_t bytes = PixelBytes(1, e.ImageWidth, e.ImageHeight);
                       entries_.push_back(std::move(e));
                       return bytes;
                     });
}

const graphics::TA2Image* TObjectDataList::GetImage(int id, int frame, int32_t now) {
  TObjectEntry* e = FindMutable(id);
  if (!e) return Blank();
  // Empty pixels mean not read yet, released by Sweep, or a failed read; in the last case the next
  // call tries again. The counter therefore counts attempts.
  if (e->Pixels.empty()) {
    ++pixel_reads_;
    const int64_t bytes = PixelBytes(e->FrameCount, e->ImageWidth, e->ImageHeight);
    if (bytes <= 0 || !ReadFileRange(host_path_, e->DataOffset, bytes, e->Pixels)) return Blank();
  }
  if (frame < 0 || frame >= e->FrameCount) return Blank();
  // Set after the frame check, so asking for a frame out of range does not keep the pixels from
  // being swept.
  e->LastUsed = now;
  // Counted in pixels, not bytes: frame 2 of a 32 x 24 object starts at 2 * 768 = 1536. The image
  // returned is shared, so the next successful call re-points it.
  const int64_t per_image = static_cast<int64_t>(e->ImageWidth) * e->ImageHeight;
  return Show(e->Pixels.data() + frame * per_image, e->ImageWidth, e->ImageHeight, e->PivotX,
              e->PivotY);
}

}  // namespace world
