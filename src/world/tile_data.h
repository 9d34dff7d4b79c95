// The ground tile library, TTileDataList, and its index file.
//
//  Library "QLNTIL2"                          Tile record (113 bytes)
//   0  magic "QLNTIL2\0" (any letter case)     0  id (i32)          21  image height (i32)
//   8  number of entries N (i32)               4  kind (u8)         25  64 bytes
//  12  4096 bytes not interpreted              5  count A (i32)     89  pixel offset (u32)
//  4108 N times: a record, then its pixels:    9  count B (i32)     93  16 bytes
//       A * B * C images of width x height    13  count C (i32)    109  4 bytes (read as 0)
//       16-bit pixels, rows top first         17  image width (i32)
//
//  Index "TILHDF": the same 4108-byte header with magic "TILHDF\0", then N records whose pixel
//  offsets point into the library; no pixels. It stands beside the library as NAME.hdf, NAME
//  being the library's file name up to its first ".".
//
// Only the records stay in memory; an entry's pixels are read on first use and released by
// the sweep after 20000 idle ticks. Tiles show as 32 x 24 images.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "graphics/image.h"
#include "world/library_base.h"

namespace world {

constexpr int kTileRecordBytes = 113;
constexpr int kTileHeaderBytes = 4108;

struct TTileEntry {
  int32_t Id = 0;
  uint8_t Kind = 0;
  int32_t CountA = 0, CountB = 0, CountC = 0;
  int32_t ImageWidth = 0, ImageHeight = 0;
  uint32_t DataOffset = 0;
  std::array<uint8_t, kTileRecordBytes> Record{};  // as read (bytes 109..112 zeroed)
  // Run time: the pixels of every variant once read (padded with zeros so that the last
  // variant can be shown as 32 x 24), and the tick of the last hand-out.
  std::vector<uint16_t> Pixels;
  int32_t LastUsed = 0;

  // CountA * CountB * CountC (0 when it does not fit an int).
  int64_t Variants() const;
};

TTileEntry DecodeTileRecord(std::span<const uint8_t> record);

class TTileDataList : public TLibraryBase<TTileEntry> {
 public:
  static constexpr int32_t kSweepInterval = 30000;
  explicit TTileDataList(const platform::Files& files) : TLibraryBase(files, kSweepInterval) {}

  // Loads a library (or its index); nothing happens for a missing file or the name already
  // loaded. A damaged file leaves the list empty.
  void LoadFromFile(std::string_view file_name);
  // Image `variant` of tile `id`, or the blank 32 x 24 image. Valid until the list changes.
  const graphics::TA2Image* GetImage(int id, int variant, int32_t now);

 private:
  bool LoadIndex(const std::string& host_path);
  bool LoadLibrary(const std::string& host_path);
};

}  // namespace world
