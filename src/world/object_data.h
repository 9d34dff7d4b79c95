// The object libraries, TObjectDataList: scenery standing on cells and the roof pieces.
//
//  Library "QLNOBJ3"                           Object record (329 bytes)
//   0  magic "QLNOBJ3\0" (any letter case)      0  reserved (i32)      33  image height (i32)
//   8  number of entries N (i32)                4  id (u32)            37  pivot x (i32)
//  12  N times: a record, then FrameCount      8  animation kind (u8) 41  pivot y (i32)
//      images of width x height 16-bit         9  value A (u32)       45  256 bytes
//      pixels, rows top first                 13  value B (u32)      301  frame delay (i32)
//                                             17  frame count (i32)  305  pixel offset (u32)
//  Index "OBJH3": magic "OBJH3\0" (bytes 6    21  value C (i32)      309  four u32 values
//  and 7 not compared), N at 8, then N        25  value D (i32)      325  4 bytes (read as 0)
//  records whose pixel offsets are used;      29  image width (i32)
//  no pixels.
//
//  Older library "QLNOBJ2": magic, N at 8, then N times a 308-byte record and one image:
//   0 id, 4 value A, 8 value B, 12 width, 16 height, 20 pivot x, 24 pivot y, 28 256 bytes,
//   284 frame delay, 288 four u32 values, 304 not read. It converts to reserved 0, animation
//   kind 0, frame count 1, value C -1, value D 0. No index file is used for it.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "world/library_base.h"

namespace world {

constexpr int kObjectRecordBytes = 329;
constexpr int kOldObjectRecordBytes = 308;
constexpr int kObjectHeaderBytes = 12;

struct TObjectEntry {
  int32_t Reserved = 0;
  uint32_t Id = 0;
  uint8_t AnimationKind = 0;
  uint32_t ValueA = 0, ValueB = 0;
  int32_t FrameCount = 0;
  int32_t ValueC = 0, ValueD = 0;
  int32_t ImageWidth = 0, ImageHeight = 0;
  int32_t PivotX = 0, PivotY = 0;
  int32_t FrameDelay = 0;
  uint32_t DataOffset = 0;
  std::array<uint8_t, kObjectRecordBytes> Record{};  // as read or converted (325..328 zeroed)
  std::vector<uint16_t> Pixels;                      // every frame once read
  int32_t LastUsed = 0;
};

TObjectEntry DecodeObjectRecord(std::span<const uint8_t> record);
// An older 308-byte record converted to the current form.
TObjectEntry ConvertOldObjectRecord(std::span<const uint8_t> record);

// The frame of an object at a tick: animation kind 1 loops (now / FrameDelay) mod FrameCount,
// anything else shows frame 0.
int ObjectFrame(const TObjectEntry& entry, int32_t now);

class TObjectDataList : public TLibraryBase<TObjectEntry> {
 public:
  static constexpr int32_t kSweepInterval = 40000;
  explicit TObjectDataList(const platform::Files& files) : TLibraryBase(files, kSweepInterval) {}

  // Loads a "QLNOBJ3" library (or its index) or an older "QLNOBJ2" one by the file's magic;
  // nothing happens for a missing file, another magic or the name already loaded.
  void LoadFromFile(std::string_view file_name);
  const TObjectEntry* GetEntry(int id) const { return Find(id); }
  // Image `frame` of object `id` with the object's size and pivots, or the blank 32 x 24
  // image. Valid until the list changes.
  const graphics::TA2Image* GetImage(int id, int frame, int32_t now);

 private:
  bool LoadCurrent(const std::string& host_path, bool from_index);
  bool LoadOld(const std::string& host_path);
};

}  // namespace world
