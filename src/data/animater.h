// TAnimater: the animation definitions of every body type, read once at start.
//
// A definition file "N.qld" (N = 0..150, in the installation directory) is a string database
// (see string_db.h) with one row per animation, keyed "1", "2", ... and read up to the first
// row whose Name is empty (at most 1000 rows):
//
//   column             value
//   Name               any non-empty text
//   Action             action text ("HIT3", "shit2r", ...; see graphics/animation.h)
//   Direction          "DR_0".."DR_7"
//   Frame              frame count; above 26 counts as 26
//   FrameTime          ticks each frame is shown
//   AF, BF, ... ZF     image index of frame 1, 2, ... 26
//   Apx ... Zpx        horizontal offset of each frame
//   Apy ... Zpy        vertical offset of each frame
//
// A row whose Action or Direction is not one of the known texts defines no animation. Missing
// columns and numbers that are not numeric read as 0 (and missing columns raise no message).
#pragma once

#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <string_view>

#include "graphics/animation.h"

namespace platform {
class Files;
}

namespace data {

class TStringDb;

// The records of one definition table, in row order.
graphics::TAnimationSet ReadAnimationSet(TStringDb& db);
// The same from the bytes of a definition file (an empty set when they are not a table).
graphics::TAnimationSet ReadAnimationSet(std::span<const uint8_t> bytes, std::string_view name);

class TAnimater {
 public:
  static constexpr int kLastSetNumber = 150;
  static constexpr int kMaxRows = 1000;

  // Reads every definition file 0.qld .. 150.qld that exists.
  void Create(const platform::Files& files);

  // The set of that number; when there is none, the set of the lowest-numbered file read;
  // nullptr only when no definition file was found at all.
  const graphics::TAnimationSet* GetSet(int number) const;
  // Whether GetSet(0) holds a record of that action.
  bool HasAction(int32_t action) const;
  // The set stored under a file name ("7.qld"), nullptr when none.
  const graphics::TAnimationSet* SetNamed(std::string_view file_name) const;
  int SetCount() const { return static_cast<int>(sets_.size()); }

 private:
  // Keyed by file name; `first_` names the set of the lowest number.
  std::map<std::string, graphics::TAnimationSet, std::less<>> sets_;
  std::string first_;
};

}  // namespace data
