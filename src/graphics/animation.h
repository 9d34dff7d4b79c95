// Animation records and the player that steps through them.
//
// A record is one animation of one body type: an action, a direction (0..7) and up to 26
// frames, each naming an image of the sprite library and the figure's pixel offset, shown for
// FrameTime ticks (10 ms) each. The definition files are read into sets of records by
// data::TAnimater; this file holds what the scene needs to find and play them.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace graphics {

constexpr int kMaxAnimationFrames = 26;

struct TAnimationRecord {
  int32_t Action = 0;
  int32_t Direction = 0;
  int32_t FrameCount = 0;  // 0..26
  int32_t FrameTime = 0;   // ticks each frame is shown
  std::array<int32_t, kMaxAnimationFrames> Images{};
  std::array<int32_t, kMaxAnimationFrames> OffsetX{};
  std::array<int32_t, kMaxAnimationFrames> OffsetY{};
};

// The records of one definition file, in file order.
using TAnimationSet = std::vector<TAnimationRecord>;

// Action codes of the action texts, compared ignoring letter case:
//   DIE 1, STRUCTED 2, SEATDOWN 3, STANDUP 4, HELLO 5,
//   TURN 10, TURN1..TURN9 11..19, MOVE 20, MOVE1..9 21..29, HIT 30, HIT1..9 31..39,
//   TURNNING 40, TURNNING1..9 41..49, HIT10 50, HIT10R 51, HIT11 52, HIT11R 53,
//   SHIT1 54, SHIT1R 55, SHIT2 56, SHIT2R 57, SHIT3 58, SHIT3R 59, SHIT4 60, SHIT4R 61.
// nullopt for any other text.
std::optional<int32_t> ActionCode(std::string_view text);

// "DR_0".."DR_7" (letter case ignored) give 0..7; nullopt for anything else.
std::optional<int32_t> DirectionCode(std::string_view text);

// The actions whose last frame is held once reached (55, 57, 59, 61).
bool HoldsLastFrame(int32_t action);

// The first record of the set with that action and direction; nullptr when there is none.
const TAnimationRecord* FindAnimation(const TAnimationSet& set, int32_t action, int32_t direction);

// What an owner (a character or an effect) keeps of the animation it plays. The record must
// outlive the player's use of it (records live in TAnimater for the whole game).
class TAnimationPlayer {
 public:
  // Starts the record at frame `frame` (a frame outside 0..25 starts at 0). A null record
  // leaves the player without an animation.
  void Start(const TAnimationRecord* record, int32_t frame, int32_t now);

  // Once per drawn frame: when more than FrameTime ticks have passed since the frame started,
  // steps to the next frame. Actions that hold their last frame stay on it; the others end
  // after their last frame. Returns false once the animation has ended (or there is none).
  bool Advance(int32_t now);

  const TAnimationRecord* Record() const { return record_; }
  bool Playing() const { return record_ != nullptr && !ended_; }
  bool Ended() const { return ended_; }
  int32_t Frame() const { return frame_; }
  int32_t Started() const { return started_; }
  // The sprite library's image index of the current frame (that of the last frame shown once
  // ended).
  int32_t Image() const { return image_; }

  // Where the figure goes relative to its cell's pixel position: the frame's offset plus
  // (16, -12); (16, -12) with no animation.
  int32_t OffsetX() const;
  int32_t OffsetY() const;

 private:
  const TAnimationRecord* record_ = nullptr;
  int32_t frame_ = 0;
  int32_t started_ = 0;
  int32_t image_ = 0;
  bool ended_ = false;
};

}  // namespace graphics
