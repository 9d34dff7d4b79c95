/*
 * Turns animation rows into comma-separated lines, all padded to one number of frame columns, and
 * packs them as a string database.
 */
#include "animation_writers.h"

#include <algorithm>

#include "table_writers.h"

namespace formats {

namespace {
std::string ValueOr0(const std::vector<int>& v, size_t i) {
  // Lists may differ in length: with three images and one x offset, the second and third x offsets
  // are written as 0.
  return i < v.size() ? std::to_string(v[i]) : std::string("0");
}
}  // namespace

std::vector<std::string> AnimationTableLines(const std::vector<AnimationRow>& rows, int letters) {
  if (letters < 0) {
    // Starting from 1 gives a table without rows, or with empty lists, one set of frame columns.
    letters = 1;
    for (const auto& r : rows)
      letters =
          std::max({letters, static_cast<int>(r.images.size()), static_cast<int>(r.offset_x.size()),
                    static_cast<int>(r.offset_y.size())});
  }
  // Columns are named by single letters, hence 26 at most; 0 leaves just the six fixed columns.
  letters = std::clamp(letters, 0, 26);
  std::vector<std::string> lines;
  std::string header = "Key,Name,Action,Direction,Frame,FrameTime";
  for (int i = 0; i < letters; ++i) {
    const std::string l(1, static_cast<char>('A' + i));
    header += "," + l + "F," + l + "px," + l + "py";
  }
  lines.push_back(header);
  int key = 1;
  for (const auto& r : rows) {
    // Texts go in unquoted, so a comma in one would shift the columns after it.
    std::string line = std::to_string(key++) + "," + r.name + "," + r.action + "," + r.direction +
                       "," + r.frame + "," + std::to_string(r.frame_time);
    for (size_t i = 0; i < static_cast<size_t>(letters); ++i)
      for (const auto* values : {&r.images, &r.offset_x, &r.offset_y}) {
        line += ',';
        line += ValueOr0(*values, i);
      }
    lines.push_back(line);
  }
  return lines;
}

std::vector<uint8_t> WriteAnimationDefinition(const std::vector<AnimationRow>& rows, int letters) {
  return WriteStringDb(AnimationTableLines(rows, letters));
}

}  // namespace formats
