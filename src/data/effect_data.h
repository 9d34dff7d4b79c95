// Effect data files (".eft" under ".\effect\"): frame records and four lists of embedded
// bitmaps, in three formats.
//
//  "EFD2": 0 magic (6 bytes)  15 frame count F  16..19 counts of main, back, third and fourth
//          images (bytes)  20 direction offsets 8 x (x, y) int16  58 F frame records of 38 bytes,
//          then the images, each a whole bitmap file
//  "EFD1": as EFD2 with the frame records at 52
//  "EFD0": 6 F (int32, at most 255)  10 main images  14 back images (int32)  51 direction
//          offsets 8 x (x, y) int32  115 F old records of 47 bytes, then main and back images
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "graphics/xdib.h"

namespace platform {
class Files;
}

namespace data {

// The 38-byte frame record.
struct EffectFrame {
  std::array<uint8_t, 38> bytes{};

  uint8_t Ticks() const { return bytes[1]; }
  int16_t MainImage() const { return I16(2); }
  int16_t MainX() const { return I16(4); }
  int16_t MainY() const { return I16(6); }
  uint8_t MainKind() const { return bytes[10]; }
  int16_t BackImage() const { return I16(11); }
  int16_t BackX() const { return I16(13); }
  int16_t BackY() const { return I16(15); }
  uint8_t BackKind() const { return bytes[19]; }
  int16_t ThirdImage() const { return I16(20); }
  int16_t ThirdX() const { return I16(22); }
  int16_t ThirdY() const { return I16(24); }
  uint8_t ThirdKind() const { return bytes[28]; }
  int16_t FourthImage() const { return I16(29); }
  int16_t FourthX() const { return I16(31); }
  int16_t FourthY() const { return I16(33); }

  int16_t I16(int off) const { return static_cast<int16_t>(bytes[off] | (bytes[off + 1] << 8)); }
  void SetI16(int off, int v) {
    bytes[off] = static_cast<uint8_t>(v);
    bytes[off + 1] = static_cast<uint8_t>(v >> 8);
  }
  bool operator==(const EffectFrame&) const = default;
};

struct TEffectDataClass {
  static constexpr int32_t kMaxOldFrames = 255;
  std::string FileName;
  std::string Format;  // "EFD0", "EFD1", "EFD2", or empty when nothing was recognised
  std::array<std::array<int16_t, 2>, 8> Directions{};
  std::vector<EffectFrame> Frames;
  std::vector<graphics::TXDib> MainImages, BackImages, ThirdImages, FourthImages;
  // Why reading stopped early, if it did (nothing is shown to the player).
  std::string Error;

  // Reads whatever the bytes hold; a damaged file keeps what was read before the damage.
  void Load(std::span<const uint8_t> bytes);
};

// Effect data shared by name and counted.
class TEffectDataList {
 public:
  explicit TEffectDataList(const platform::Files* files, std::string directory = ".\\effect\\")
      : files_(files), directory_(std::move(directory)) {}
  // The data of that name (read on first use), its use count raised; nullptr for "".
  TEffectDataClass* Get(std::string_view file_name);
  // Frees, from the end, every entry whose count is 0 or less, then lowers the count of `data`.
  void Release(const TEffectDataClass* data);
  size_t Held() const { return entries_.size(); }
  int UseCount(const TEffectDataClass* data) const;

 private:
  struct Entry {
    std::unique_ptr<TEffectDataClass> data;
    int uses;
  };
  const platform::Files* files_;
  std::string directory_;
  std::vector<Entry> entries_;
};

}  // namespace data
