// Writers of animation definition files ("N.qld"): string database tables with one row per
// animation, keyed "1", "2", ...
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace formats {

struct AnimationRow {
  std::string name = "anim";  // an empty name ends the table for the reader
  std::string action;         // "HIT3", "shit2r", ...
  std::string direction;      // "DR_0".."DR_7"
  std::string frame;          // frame count, as text (so tests can write "abc" or "40")
  int frame_time = 0;
  // Image index and offsets of frames 1, 2, ...; at most 26 are written (columns A..Z).
  std::vector<int> images;
  std::vector<int> offset_x;
  std::vector<int> offset_y;
};

// The table's lines: the header (Key, Name, Action, Direction, Frame, FrameTime, then AF, Apx,
// Apy, BF, ... for `letters` frames; -1 for as many as the longest row lists), then one row per
// animation, keyed from 1. A record holds at most 254 characters, so a header can name the
// columns of 19 frames at most; longer lines are cut by the record writer.
std::vector<std::string> AnimationTableLines(const std::vector<AnimationRow>& rows,
                                             int letters = -1);

// The whole file, as a string database.
std::vector<uint8_t> WriteAnimationDefinition(const std::vector<AnimationRow>& rows,
                                              int letters = -1);

}  // namespace formats
