/*
 * Parses a delta patch into records and replays them against the old contents of a file to make
 * the new ones. Load or LoadBytes must succeed before Apply, which reads the target, compares
 * check values if the patch has them, calls Rebuild in memory and only then writes. The records
 * stay loaded, so one patch can be applied again until Clear or another load.
 */
#include "updater/qcd.h"

#include <algorithm>

#include "platform/safe_dir.h"
#include "shell/bytes.h"
#include "shell/crc32.h"

namespace updater {

namespace {
constexpr size_t kHeader = 20;
constexpr uint16_t kMaxCopy = 32768;
}  // namespace

bool TQcdClass::Load(platform::SafeDir& dir, std::string_view patch_name, std::string* error) {
  Clear();
  auto bytes = dir.ReadAll(patch_name);
  if (!bytes) {
    if (error) *error = "no patch file " + std::string(patch_name);
    return false;
  }
  return LoadBytes(*bytes, error);
}

bool TQcdClass::LoadBytes(std::span<const uint8_t> bytes, std::string* error) {
  Clear();
  auto fail = [&](const std::string& why) {
    // Records parsed before the fault are dropped, and loaded_ is still false from Clear, so Apply
    // refuses to run.
    records_.clear();
    if (error) *error = why;
    return false;
  };
  shell::ByteReader r(bytes);
  if (bytes.size() < 4 || bytes[0] != 'Q' || bytes[1] != 'C' || bytes[2] != 'D' || bytes[3] != '0')
    return fail("not a patch file (no QCD0)");
  if (bytes.size() < kHeader) return fail("the patch file is shorter than its header");
  const int32_t count = r.I32At(8);
  if (count < 0) return fail("the patch file has a negative record count");
  has_checks_ = bytes[4] == 'Q' && bytes[5] == 'C' && bytes[6] == 'K' && bytes[7] == '1';
  old_check_ = r.U32At(12);
  new_check_ = r.U32At(16);
  size_t pos = kHeader;
  // The count is not used to reserve memory. Each record takes at least 3 bytes, so a huge count
  // ends in an error at the end of the file.
  for (int32_t i = 0; i < count; ++i) {
    const std::string where = "record " + std::to_string(i) + ": ";
    if (pos >= bytes.size()) return fail(where + "missing (the file ends)");
    Record rec;
    rec.kind = bytes[pos];
    // Kind 1 is 1 + 2 + 4 = 7 bytes and kind 2 adds two more. Kind 3 has 3 bytes before its data,
    // whose length is checked separately.
    const size_t need = rec.kind == 1 ? 7 : rec.kind == 2 ? 9 : rec.kind == 3 ? 3 : 0;
    if (need == 0) return fail(where + "unknown kind " + std::to_string(rec.kind));
    // The test above ensures pos is below the size, so this unsigned subtraction cannot wrap.
    if (bytes.size() - pos < need) return fail(where + "runs past the end of the file");
    rec.length = r.U16At(pos + 1);
    if (rec.kind != 3) {
      if (rec.length > kMaxCopy)
        return fail(where + "copy of " + std::to_string(rec.length) + " bytes");
      rec.offset = r.U32At(pos + 3);
      if (rec.kind == 2) {
        rec.from = bytes[pos + 7];
        rec.to = bytes[pos + 8];
      }
    } else {
      if (bytes.size() - pos - 3 < rec.length) return fail(where + "runs past the end of the file");
      rec.data.assign(bytes.begin() + static_cast<long>(pos + 3),
                      bytes.begin() + static_cast<long>(pos + 3 + rec.length));
    }
    // A literal of 5 bytes moves on by 3 + 5 = 8.
    pos += need + (rec.kind == 3 ? rec.length : 0);
    records_.push_back(std::move(rec));
  }
  loaded_ = true;
  return true;
}

bool TQcdClass::Rebuild(std::span<const uint8_t> previous, std::vector<uint8_t>* next,
                        std::string* error) const {
  // Built apart from *next, which is left untouched on failure.
  std::vector<uint8_t> out;
  for (size_t i = 0; i < records_.size(); ++i) {
    const Record& r = records_[i];
    if (r.kind == 3) {
      out.insert(out.end(), r.data.begin(), r.data.end());
      continue;
    }
    // Added in 64 bits: in 32, offset 4,294,967,295 plus length 2 would wrap to 1 and pass.
    if (static_cast<uint64_t>(r.offset) + r.length > previous.size()) {
      if (error)
        *error = "record " + std::to_string(i) + " copies from outside the previous version";
      return false;
    }
    // Limits the replacement to this record's bytes. An index is kept because insert may move the
    // storage.
    const size_t start = out.size();
    out.insert(out.end(), previous.begin() + r.offset, previous.begin() + r.offset + r.length);
    if (r.kind == 2 && r.from != r.to)
      std::replace(out.begin() + static_cast<long>(start), out.end(), r.from, r.to);
  }
  *next = std::move(out);
  return true;
}

bool TQcdClass::Apply(platform::SafeDir& dir, std::string_view target_name, std::string* error) {
  if (!loaded_) {
    if (error) *error = "no patch loaded";
    return false;
  }
  auto previous = dir.ReadAll(target_name);
  if (!previous) {
    if (error) *error = "cannot read " + std::string(target_name) + ": " + dir.LastError();
    return false;
  }
  already_applied_ = false;
  if (has_checks_) {
    const uint32_t now = shell::Crc32(*previous);
    // When both check values are equal, the target is not taken as done and the records are
    // applied.
    if (now == new_check_ && now != old_check_) {
      already_applied_ = true;  // done by an earlier run that was cut short
      return true;
    }
    if (now != old_check_) {
      if (error) *error = std::string(target_name) + " is not the version this patch was made for";
      return false;
    }
  }
  std::vector<uint8_t> next;
  if (!Rebuild(*previous, &next, error)) return false;
  // Checked before any write, so a wrong result leaves the target alone.
  if (has_checks_ && shell::Crc32(next) != new_check_) {
    if (error)
      *error = "the patch did not make the version it promised for " + std::string(target_name);
    return false;
  }
  // The previous version is kept as "temp.dat"; each file is replaced whole, never half-written.
  if (!dir.WriteAtomically("temp.dat", *previous) || !dir.WriteAtomically(target_name, next)) {
    if (error) *error = dir.LastError();
    return false;
  }
  return true;
}

}  // namespace updater
