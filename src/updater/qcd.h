// TQcdClass: delta patch files, which turn the installed version of a file into the next one.
//
//  Header (20 bytes): 0 "QCD0" (letter case matters)  8 record count (signed 32-bit)
//  Records, back to back:
//    1 copy          kind, uint16 length (<= 32,768), uint32 offset in the previous version
//    2 substitute    as copy, then the byte to replace and the byte to put in its place
//    3 literal       kind, uint16 length, the bytes
//
// Patches may carry check values where the format leaves room (bytes 4..7 "QCK1", 12: CRC-32 of
// the version the patch expects, 16: of the version it makes): then a target that already is
// the new version is left alone (a cut-short patch run, run again, completes instead of
// patching twice), a target that is neither version is refused, and the result is verified.
//
// A patch is checked whole before anything on disk changes: an unknown kind, a length above
// 32,768, records running past the end, or a copy from outside the previous version refuse it.
// Applying writes the previous version to "temp.dat" and the new one to the target, each by a
// temporary file renamed into place, so an interruption leaves every file old or new.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace platform {
class SafeDir;
}

namespace updater {

class TQcdClass {
 public:
  struct Record {
    uint8_t kind = 0;
    uint16_t length = 0;
    uint32_t offset = 0;
    uint8_t from = 0;
    uint8_t to = 0;
    std::vector<uint8_t> data;  // kind 3
  };

  // Reads a patch file; false when it is missing, lacks the magic or is malformed (the reason
  // in *error), and then nothing is loaded.
  bool Load(platform::SafeDir& dir, std::string_view patch_name, std::string* error);
  bool LoadBytes(std::span<const uint8_t> bytes, std::string* error);
  // Builds the next version of the target from its present contents and the loaded records.
  // False, with nothing changed on disk, when no patch is loaded, the target is missing or a
  // record reaches outside it.
  bool Apply(platform::SafeDir& dir, std::string_view target_name, std::string* error);
  // The new version made from a previous one; false when a record reaches outside it.
  bool Rebuild(std::span<const uint8_t> previous, std::vector<uint8_t>* next,
               std::string* error) const;
  void Clear() {
    records_.clear();
    loaded_ = false;
    has_checks_ = false;
  }
  // After Apply: the target already had its new version and was left as it was.
  bool AlreadyApplied() const { return already_applied_; }
  const std::vector<Record>& Records() const { return records_; }

 private:
  std::vector<Record> records_;
  bool loaded_ = false;
  bool has_checks_ = false;
  uint32_t old_check_ = 0;
  uint32_t new_check_ = 0;
  bool already_applied_ = false;
};

}  // namespace updater
