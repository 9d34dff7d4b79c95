// Animation records: action and direction texts, finding a record, and the player's timing.
#include "graphics/animation.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace graphics {
namespace {

TEST(AnimationTextTest, ActionAndDirectionCodes) {
  const struct {
    const char* text;
    std::optional<int32_t> code;
  } actions[] = {
      {"DIE", 1},     {"structed", 2}, {"SeatDown", 3},  {"STANDUP", 4},    {"hello", 5},
      {"TURN", 10},   {"turn9", 19},   {"MOVE", 20},     {"move1", 21},     {"HIT", 30},
      {"hit3", 33},   {"HIT9", 39},    {"TURNNING", 40}, {"Turnning9", 49}, {"HIT10", 50},
      {"hit10r", 51}, {"HIT11", 52},   {"HIT11R", 53},   {"SHIT1", 54},     {"shit2r", 57},
      {"SHIT4R", 61}, {"HIT12", {}},   {"MOVE0", {}},    {"TURN10", {}},    {"", {}},
      {"HIT3 ", {}},  {"SHIT5", {}},   {"WALK", {}},     {"TURNNIN", {}},
  };
  for (const auto& a : actions) EXPECT_EQ(ActionCode(a.text), a.code) << a.text;

  const struct {
    const char* text;
    std::optional<int32_t> code;
  } directions[] = {{"DR_0", 0}, {"dr_7", 7},   {"DR_3", 3}, {"DR_8", {}},
                    {"DR_", {}}, {"DR_10", {}}, {"0", {}},   {"", {}}};
  for (const auto& d : directions) EXPECT_EQ(DirectionCode(d.text), d.code) << d.text;
}

TAnimationRecord Record(int32_t action, int32_t direction, int32_t frames, int32_t frame_time,
                        int32_t first_image) {
  TAnimationRecord r;
  r.Action = action;
  r.Direction = direction;
  r.FrameCount = frames;
  r.FrameTime = frame_time;
  for (int i = 0; i < frames; ++i) {
    r.Images[static_cast<size_t>(i)] = first_image + i;
    r.OffsetX[static_cast<size_t>(i)] = 100 * i;
    r.OffsetY[static_cast<size_t>(i)] = -i;
  }
  return r;
}

TEST(AnimationTest, FindsTheFirstRecordOfActionAndDirection) {
  const TAnimationSet set = {Record(30, 2, 1, 5, 1), Record(33, 2, 1, 5, 2), Record(33, 2, 1, 5, 3),
                             Record(33, 4, 1, 5, 4)};
  ASSERT_NE(FindAnimation(set, 33, 2), nullptr);
  EXPECT_EQ(FindAnimation(set, 33, 2)->Images[0], 2);
  EXPECT_EQ(FindAnimation(set, 33, 4)->Images[0], 4);
  EXPECT_EQ(FindAnimation(set, 33, 3), nullptr);
  EXPECT_EQ(FindAnimation(set, 1, 2), nullptr);
  EXPECT_EQ(FindAnimation({}, 33, 2), nullptr);
}

TEST(AnimationPlayerTest, FramesChangeOnlyWhenMoreThanFrameTimeHasPassed) {
  // Three frames of images 10, 11, 12 shown 5 ticks each, started at tick 100.
  const TAnimationRecord rec = Record(30, 0, 3, 5, 10);
  TAnimationPlayer p;
  p.Start(&rec, 0, 100);
  const struct {
    int32_t tick;
    int32_t image;
    bool playing;
  } steps[] = {
      {100, 10, true},  {105, 10, true},  // 5 ticks is not more than FrameTime
      {106, 11, true},                    // the next frame starts at 106
      {111, 11, true},  {112, 12, true},
      {500, 12, false},  // past the last frame: ended, the last image kept
      {900, 12, false},
  };
  for (const auto& s : steps) {
    EXPECT_EQ(p.Advance(s.tick), s.playing) << "tick " << s.tick;
    EXPECT_EQ(p.Image(), s.image) << "tick " << s.tick;
    EXPECT_EQ(p.Playing(), s.playing) << "tick " << s.tick;
  }
  // One step per call, however late the call comes.
  p.Start(&rec, 0, 100);
  p.Advance(10000);
  EXPECT_EQ(p.Frame(), 1);
  EXPECT_EQ(p.Started(), 10000);
}

TEST(AnimationPlayerTest, OnlyTheHoldingActionsStayOnTheirLastFrame) {
  const struct {
    int32_t action;
    bool holds;
  } cases[] = {{55, true},  {57, true},  {59, true},  {61, true},  {54, false},
               {56, false}, {58, false}, {60, false}, {30, false}, {1, false}};
  for (const auto& c : cases) {
    const TAnimationRecord rec = Record(c.action, 0, 4, 1, 20);
    TAnimationPlayer p;
    p.Start(&rec, 0, 0);
    int32_t tick = 0;
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(p.Advance(tick += 2)) << c.action;
    EXPECT_EQ(p.Image(), 23) << c.action;  // the fourth frame is reached
    for (int i = 0; i < 5; ++i) p.Advance(tick += 2);
    EXPECT_EQ(p.Playing(), c.holds) << c.action;
    EXPECT_EQ(p.Frame(), 3) << c.action;
    EXPECT_EQ(p.Image(), 23) << c.action;
  }
}

TEST(AnimationPlayerTest, OffsetsAndDegenerateRecords) {
  const TAnimationRecord rec = Record(30, 0, 3, 0, 10);
  TAnimationPlayer p;
  EXPECT_FALSE(p.Advance(5));  // nothing started
  EXPECT_EQ(p.OffsetX(), 16);
  EXPECT_EQ(p.OffsetY(), -12);
  p.Start(&rec, 2, 0);
  EXPECT_EQ(p.Image(), 12);
  EXPECT_EQ(p.OffsetX(), 200 + 16);
  EXPECT_EQ(p.OffsetY(), -2 - 12);
  // A start frame outside the record's 26 starts at 0; a null record leaves no animation.
  p.Start(&rec, 40, 0);
  EXPECT_EQ(p.Frame(), 0);
  p.Start(&rec, -1, 0);
  EXPECT_EQ(p.Frame(), 0);
  p.Start(nullptr, 0, 0);
  EXPECT_EQ(p.Record(), nullptr);
  EXPECT_EQ(p.OffsetX(), 16);
  // A held action of no frames, or a count beyond the 26 a record holds, never steps outside.
  TAnimationRecord empty = Record(57, 0, 0, 0, 0);
  p.Start(&empty, 0, 0);
  EXPECT_FALSE(p.Advance(1));
  TAnimationRecord big = Record(57, 0, 26, 0, 0);
  big.FrameCount = 1000;
  p.Start(&big, 25, 0);
  EXPECT_TRUE(p.Advance(1));
  EXPECT_EQ(p.Frame(), 25);
}

}  // namespace
}  // namespace graphics
