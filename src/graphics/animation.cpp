/*
 * Translates action and direction names into codes, finds the record for such a pair, and steps
 * through its frames by tick. A caller hands the found record to Start and then calls Advance
 * repeatedly until it returns false. The player keeps only a pointer to the record, so the
 * animation set must stay in place while it plays.
 */
#include "graphics/animation.h"

#include <cctype>
#include <string>

namespace graphics {

namespace {

std::string Upper(std::string_view s) {
  std::string r(s);
  for (auto& c : r) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return r;
}

struct NamedCode {
  const char* name;
  int32_t code;
};

constexpr NamedCode kSingleActions[] = {
    {"DIE", 1},     {"STRUCTED", 2}, {"SEATDOWN", 3}, {"STANDUP", 4}, {"HELLO", 5},   {"HIT10", 50},
    {"HIT10R", 51}, {"HIT11", 52},   {"HIT11R", 53},  {"SHIT1", 54},  {"SHIT1R", 55}, {"SHIT2", 56},
    {"SHIT2R", 57}, {"SHIT3", 58},   {"SHIT3R", 59},  {"SHIT4", 60},  {"SHIT4R", 61},
};

// Families with a bare form and nine numbered ones: "MOVE" 20, "MOVE1".."MOVE9" 21..29.
constexpr NamedCode kFamilies[] = {{"TURN", 10}, {"MOVE", 20}, {"HIT", 30}, {"TURNNING", 40}};

// Bounds an index by the capacity of a record's arrays, not by its FrameCount.
bool SafeFrame(int32_t frame) { return frame >= 0 && frame < kMaxAnimationFrames; }

// The frames a record really holds, whatever its count says.
int32_t FramesOf(const TAnimationRecord& r) {
  return r.FrameCount < 0                     ? 0
         : r.FrameCount > kMaxAnimationFrames ? kMaxAnimationFrames
                                              : r.FrameCount;
}

}  // namespace

std::optional<int32_t> ActionCode(std::string_view text) {
  const std::string up = Upper(text);
  for (const auto& a : kSingleActions)
    if (up == a.name) return a.code;
  // "MOVE3" gives 20 + 3 = 23, while "MOVE0" matches nothing. "TURNNING2" also begins with "TURN",
  // but the rest "NING2" is too long, so the search goes on to its own family and gives 42.
  for (const auto& f : kFamilies) {
    const std::string_view base(f.name);
    if (up.size() < base.size() || up.compare(0, base.size(), base) != 0) continue;
    const std::string_view rest = std::string_view(up).substr(base.size());
    if (rest.empty()) return f.code;
    if (rest.size() == 1 && rest[0] >= '1' && rest[0] <= '9') return f.code + (rest[0] - '0');
  }
  return std::nullopt;
}

std::optional<int32_t> DirectionCode(std::string_view text) {
  const std::string up = Upper(text);
  if (up.size() == 4 && up.compare(0, 3, "DR_") == 0 && up[3] >= '0' && up[3] <= '7')
    return up[3] - '0';
  return std::nullopt;
}

// These are the codes of "SHIT1R" to "SHIT4R" in the table above.
bool HoldsLastFrame(int32_t action) {
  return action == 55 || action == 57 || action == 59 || action == 61;
}

const TAnimationRecord* FindAnimation(const TAnimationSet& set, int32_t action, int32_t direction) {
  for (const auto& r : set)
    if (r.Action == action && r.Direction == direction) return &r;
  return nullptr;
}

// An unusable frame number falls back to 0, which keeps frame_ a valid index for the images and
// offsets. Without a record the image is 0 and Advance returns false.
void TAnimationPlayer::Start(const TAnimationRecord* record, int32_t frame, int32_t now) {
  record_ = record;
  ended_ = false;
  if (!record) {
    frame_ = 0;
    image_ = 0;
    return;
  }
  frame_ = SafeFrame(frame) ? frame : 0;
  started_ = now;
  image_ = record->Images[static_cast<size_t>(frame_)];
}

bool TAnimationPlayer::Advance(int32_t now) {
  if (!record_ || ended_) return false;
  // The difference is taken in 64 bits so that a wrapped or far-off tick cannot overflow.
  if (int64_t{now} - started_ <= record_->FrameTime) return true;
  const int32_t count = FramesOf(*record_);
  int32_t next = frame_ + 1;
  // At the end of four frames, next = 4 becomes 3 again, so the last frame restarts and the action
  // does not end. With no frames next becomes -1, which the test below turns into an end.
  if (HoldsLastFrame(record_->Action) && next >= count) next = count - 1;
  if (next >= 0 && next < count) {
    Start(record_, next, now);
    return true;
  }
  ended_ = true;
  return false;
}

// The record stays set after the animation ends, so the last frame's offset remains available.
int32_t TAnimationPlayer::OffsetX() const {
  if (!record_) return 16;
  return record_->OffsetX[static_cast<size_t>(frame_)] + 16;
}

int32_t TAnimationPlayer::OffsetY() const {
  if (!record_) return -12;
  return record_->OffsetY[static_cast<size_t>(frame_)] - 12;
}

}  // namespace graphics
