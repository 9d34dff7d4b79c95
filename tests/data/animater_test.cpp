// Animation definition files: rows into records, and the sets of TAnimater with their fallback.
#include "data/animater.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "animation_writers.h"
#include "common/temp_dir.h"
#include "platform/files.h"
#include "table_writers.h"

namespace data {
namespace {

namespace fs = std::filesystem;
using formats::AnimationRow;

AnimationRow Row(std::string action, std::string direction, std::string frame, int frame_time,
                 std::vector<int> images) {
  AnimationRow r;
  r.action = std::move(action);
  r.direction = std::move(direction);
  r.frame = std::move(frame);
  r.frame_time = frame_time;
  for (size_t i = 0; i < images.size(); ++i) {
    r.offset_x.push_back(static_cast<int>(i) * 10 - 5);
    r.offset_y.push_back(-static_cast<int>(i));
  }
  r.images = std::move(images);
  return r;
}

TEST(AnimationDefinitionTest, RowsBecomeRecords) {
  AnimationRow stop = Row("HIT", "DR_0", "1", 1, {1});
  stop.name = "";
  const auto bytes = formats::WriteAnimationDefinition({
      Row("hit3", "DR_2", "3", 5, {10, 11, 12}),  // lower-case action text
      Row("JUMP", "DR_0", "1", 5, {1}),           // not an action: no animation
      Row("MOVE", "DR_9", "1", 5, {1}),           // not a direction: no animation
      Row("shit2R", "dr_7", "40", 3, {7, 8}),     // above 26 counts as 26
      Row("DIE", "DR_1", "abc", 9, {4}),          // not numeric: 0
      Row("TURN", "DR_4", "-3", 1, {4}),          // negative: 0
      stop,                                       // an empty name ends the table
      Row("HELLO", "DR_0", "1", 1, {1}),
  });
  const auto set = ReadAnimationSet(bytes, "0.qld");
  ASSERT_EQ(set.size(), 4u);

  EXPECT_EQ(set[0].Action, 33);
  EXPECT_EQ(set[0].Direction, 2);
  EXPECT_EQ(set[0].FrameCount, 3);
  EXPECT_EQ(set[0].FrameTime, 5);
  EXPECT_EQ((std::vector<int32_t>(set[0].Images.begin(), set[0].Images.begin() + 4)),
            (std::vector<int32_t>{10, 11, 12, 0}));
  EXPECT_EQ(set[0].OffsetX[2], 15);
  EXPECT_EQ(set[0].OffsetY[2], -2);

  EXPECT_EQ(set[1].Action, 57);
  EXPECT_EQ(set[1].Direction, 7);
  EXPECT_EQ(set[1].FrameCount, 26);
  EXPECT_EQ(set[1].Images[1], 8);
  EXPECT_EQ(set[1].Images[25], 0);  // frames beyond the table's columns read as 0

  EXPECT_EQ(set[2].Action, 1);
  EXPECT_EQ(set[2].FrameCount, 0);
  EXPECT_EQ(set[3].FrameCount, 0);

  // Rows are found by key: "1", "2", ... a gap ends the table like an empty name.
  auto lines = formats::AnimationTableLines(
      {Row("HIT", "DR_0", "1", 1, {1}), Row("MOVE", "DR_0", "1", 1, {1})});
  lines[2].replace(0, 1, "3");
  EXPECT_EQ(ReadAnimationSet(formats::WriteStringDb(lines), "1.qld").size(), 1u);
  // Bytes that are not a table give no records.
  EXPECT_TRUE(ReadAnimationSet(std::vector<uint8_t>(300, 1), "2.qld").empty());
}

struct AnimaterTest : ::testing::Test {
  test::TempDir dir;
  fs::path root = dir.path();
  void Write(const std::string& name, const std::vector<uint8_t>& bytes) {
    std::ofstream(root / name, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
  }
  void WriteSet(const std::string& name, const std::string& action, int first_image) {
    Write(name, formats::WriteAnimationDefinition({Row(action, "DR_0", "1", 1, {first_image})}));
  }
};

TEST_F(AnimaterTest, GetSetFallsBackToTheLowestNumberedFile) {
  WriteSet("3.qld", "HIT", 300);
  WriteSet("5.QLD", "MOVE", 500);
  WriteSet("12.qld", "DIE", 1200);
  WriteSet("151.qld", "HELLO", 15100);           // beyond the last set number
  Write("7.qld", std::vector<uint8_t>(100, 0));  // damaged: its set is there, empty
  platform::Files files(root.string());
  TAnimater a;
  a.Create(files);
  EXPECT_EQ(a.SetCount(), 4);
  const struct {
    int number;
    int first_image;  // -1: the empty set
  } cases[] = {{3, 300}, {5, 500}, {12, 1200}, {77, 300}, {0, 300}, {151, 300}, {-1, 300}, {7, -1}};
  for (const auto& c : cases) {
    const auto* set = a.GetSet(c.number);
    ASSERT_NE(set, nullptr) << c.number;
    if (c.first_image < 0) {
      EXPECT_TRUE(set->empty()) << c.number;
    } else {
      ASSERT_EQ(set->size(), 1u) << c.number;
      EXPECT_EQ((*set)[0].Images[0], c.first_image) << c.number;
    }
  }
  // GetSet(0) is the set of 3.qld here.
  EXPECT_TRUE(a.HasAction(30));
  EXPECT_FALSE(a.HasAction(20));
  EXPECT_NE(a.SetNamed("5.qld"), nullptr);
}

TEST_F(AnimaterTest, NoDefinitionFilesGiveNoSet) {
  platform::Files files(root.string());
  TAnimater a;
  a.Create(files);
  EXPECT_EQ(a.GetSet(0), nullptr);
  EXPECT_FALSE(a.HasAction(30));
}

}  // namespace
}  // namespace data
