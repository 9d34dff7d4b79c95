/*
 * Loads animation tables into memory and answers lookups by number, file name or action. Create
 * walks the file numbers upward, passes each table that loads through ReadAnimationSet and stores
 * the resulting set under its file name. The lookups read that map without touching files, so
 * until Create has run they find nothing. ReadAnimationSet goes through Columns, which keeps
 * absent columns from reaching the table's own lookup.
 */
#include "data/animater.h"

#include <map>

#include "data/string_db.h"
#include "platform/files.h"
#include "shell/text_helpers.h"

namespace data {

namespace {

using graphics::kMaxAnimationFrames;

// Reads columns by name, treating a column the table lacks as empty without the table's
// "Field Not Found" message: a file only needs the frame columns its rows use.
class Columns {
 public:
  explicit Columns(TStringDb& db) : db_(db) {}
  std::string Text(const std::string& key, const std::string& field) {
    // The answer for each column name is remembered, present or not, so FieldIndex is asked once
    // per name however many rows follow.
    auto it = present_.find(field);
    if (it == present_.end()) it = present_.emplace(field, db_.FieldIndex(field) >= 0).first;
    return it->second ? db_.GetValue(key, field) : std::string();
  }
  int32_t Number(const std::string& key, const std::string& field) {
    return shell::StrToIntSafe(Text(key, field));
  }

 private:
  TStringDb& db_;
  std::map<std::string, bool, std::less<>> present_;
};

// Frame 0 with "px" gives "Apx" and frame 25 with "F" gives "ZF"; the caller's clamp on the frame
// count keeps the letter within A..Z.
std::string FrameColumn(int frame, const char* suffix) {
  return std::string(1, static_cast<char>('A' + frame)) + suffix;
}

}  // namespace

graphics::TAnimationSet ReadAnimationSet(TStringDb& db) {
  graphics::TAnimationSet set;
  Columns col(db);
  for (int r = 1; r <= TAnimater::kMaxRows; ++r) {
    const std::string key = std::to_string(r);
    // The first gap in the numbering ends the table: with rows 1, 2 and 4, row 4 is not reached.
    // An unknown action or direction below skips just its own row.
    if (col.Text(key, "Name").empty()) break;
    const auto action = graphics::ActionCode(col.Text(key, "Action"));
    if (!action) continue;
    const auto direction = graphics::DirectionCode(col.Text(key, "Direction"));
    if (!direction) continue;
    graphics::TAnimationRecord rec;
    rec.Action = *action;
    rec.Direction = *direction;
    const int32_t frames = col.Number(key, "Frame");
    // The clamp bounds the index into the per-frame arrays: a Frame of 40 becomes 26 and -3
    // becomes 0. A row with 0 frames is still added to the set.
    rec.FrameCount = frames < 0 ? 0 : frames > kMaxAnimationFrames ? kMaxAnimationFrames : frames;
    rec.FrameTime = col.Number(key, "FrameTime");
    for (int i = 0; i < rec.FrameCount; ++i) {
      const auto at = static_cast<size_t>(i);
      rec.Images[at] = col.Number(key, FrameColumn(i, "F"));
      rec.OffsetX[at] = col.Number(key, FrameColumn(i, "px"));
      rec.OffsetY[at] = col.Number(key, FrameColumn(i, "py"));
    }
    set.push_back(rec);
  }
  return set;
}

graphics::TAnimationSet ReadAnimationSet(std::span<const uint8_t> bytes, std::string_view name) {
  TStringDb db;
  if (!db.LoadFromBytes(bytes, name)) return {};
  return ReadAnimationSet(db);
}

void TAnimater::Create(const platform::Files& files) {
  sets_.clear();
  first_.clear();
  for (int n = 0; n <= kLastSetNumber; ++n) {
    const std::string name = std::to_string(n) + ".qld";
    // A negative size means the file is missing. No entry is made for it, which is what lets
    // GetSet fall back for that number.
    if (files.FileSize(name) < 0) continue;
    // A damaged table (with its message) still stores its set, empty.
    TStringDb db;
    sets_[name] = db.LoadFromFile(files, name) ? ReadAnimationSet(db) : graphics::TAnimationSet();
    // Numbers ascend, so the first file found is the lowest. It becomes the fallback even if its
    // table was damaged and its set is empty.
    if (first_.empty()) first_ = name;
  }
}

const graphics::TAnimationSet* TAnimater::SetNamed(std::string_view file_name) const {
  auto it = sets_.find(file_name);
  return it == sets_.end() ? nullptr : &it->second;
}

// The result points into the map and stays valid until the next Create. A damaged file's empty set
// is returned as it is, without the fallback.
const graphics::TAnimationSet* TAnimater::GetSet(int number) const {
  if (const auto* set = SetNamed(std::to_string(number) + ".qld")) return set;
  // If no file was found, first_ is empty and matches no key, so this yields nullptr.
  return SetNamed(first_);
}

bool TAnimater::HasAction(int32_t action) const {
  const auto* set = GetSet(0);
  if (!set) return false;
  for (const auto& r : *set)
    if (r.Action == action) return true;
  return false;
}

}  // namespace data
