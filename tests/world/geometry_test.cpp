/*
 * Checks the arithmetic that turns positions into directions and headings and back into steps.
 * Directions run clockwise from 0 (up) to 7 (up and left), with y growing downward, and headings
 * are degrees on the same clock.
 */
#include "world/geometry.h"

#include <gtest/gtest.h>

namespace world {
namespace {

TEST(GeometryTest, CellDirection) {
  struct Case {
    int x1, y1, x2, y2, want;
  };
  // Sectors reach pi/8 = 0.39 to either side of an axis: (2, 1) has atan2(1, 2) = 0.46 and is
  // diagonal, while (-10, 1) is only 0.1 off the axis and stays left. Equal cells give 4.
  const Case cases[] = {
      {5, 5, 5, 4, 0},
      {5, 5, 6, 4, 1},
      {5, 5, 6, 5, 2},
      {5, 5, 6, 6, 3},
      {5, 5, 5, 6, 4},
      {5, 5, 4, 6, 5},
      {5, 5, 4, 5, 6},
      {5, 5, 4, 4, 7},
      {5, 5, 5, 5, 4},
      {0, 0, 2, 1, 3},
      {0, 0, 3, 1, 2},   // atan2(1, 3) = 0.32 < pi/8: still
                         // right
      {0, 0, -1, 0, 2},  // -1 is 65535 as an unsigned 16-bit coordinate: far to the right
      {10, 10, 0, 11, 6},
      {10, 10, 0, 9, 6},
  };
  for (const auto& c : cases)
    EXPECT_EQ(CellDirection(c.x1, c.y1, c.x2, c.y2), c.want)
        << c.x1 << "," << c.y1 << " -> " << c.x2 << "," << c.y2;
}

TEST(GeometryTest, HeadingsAndSectors) {
  EXPECT_EQ(HeadingBetween(100, 100, 100, 50), 0);
  EXPECT_EQ(HeadingBetween(100, 100, 150, 100), 90);
  EXPECT_EQ(HeadingBetween(100, 100, 100, 150), 180);
  EXPECT_EQ(HeadingBetween(100, 100, 50, 100), 270);
  EXPECT_EQ(HeadingBetween(0, 0, 10, -10), 45);

  struct Case {
    int heading, want;
  };
  // Each sector is 45 degrees wide around its direction, so 22 is still 0 and 23 is 1. 400 gives 0
  // and is not wrapped to 40, which would be 1.
  const Case sectors[] = {{0, 0},   {22, 0},  {23, 1},  {67, 1},  {68, 2},  {112, 2},
                          {113, 3}, {157, 3}, {158, 4}, {202, 4}, {203, 5}, {292, 6},
                          {293, 7}, {337, 7}, {338, 0}, {359, 0}, {360, 0}, {400, 0}};
  for (const auto& c : sectors) EXPECT_EQ(HeadingToDirection(c.heading), c.want) << c.heading;
}

TEST(GeometryTest, TurnHeadingTheShortWay) {
  struct Case {
    int current, target, step, want;
  };
  // Turning crosses zero both ways (350 + 20 gives 10) and stops at the target when the step is
  // larger than what is left, as in 300 to 310 by 20.
  const Case cases[] = {
      {10, 350, 20, 350},  {100, 10, 20, 80}, {0, 90, 20, 20}, {350, 20, 20, 10},
      {45, 45, 5, 45},     {0, 180, 10, 10},  // exactly opposite: turns clockwise
      {300, 310, 20, 310}, {5, 355, 5, 0},
  };
  for (const auto& c : cases)
    EXPECT_EQ(TurnHeading(c.current, c.target, c.step), c.want)
        << c.current << " -> " << c.target << " by " << c.step;
}

TEST(GeometryTest, StepCell) {
  int x = 10, y = 10;
  StepCell(5, x, y);
  EXPECT_EQ(x, 9);
  EXPECT_EQ(y, 11);
  // Directions outside 0 to 7 leave the cell unchanged.
  StepCell(8, x, y);
  StepCell(-1, x, y);
  EXPECT_EQ(x, 9);
  EXPECT_EQ(y, 11);
  for (int d = 0; d < 8; ++d) {
    int a = 50, b = 50;
    StepCell(d, a, b);
    // StepCell and CellDirection must number the directions alike, so a step in d has to read back
    // as d.
    EXPECT_EQ(CellDirection(50, 50, a, b), d);
  }
}

}  // namespace
}  // namespace world
