/*
 * Checks how a point on the on-screen keyboard maps to a key name, and how that name and the shift
 * state give the character typed. A key name is also what KeyCharacter and ShiftedLabel take.
 */
#include <gtest/gtest.h>

#include "logon/onscreen_keyboard.h"

namespace logon {
namespace {

TEST(OnScreenKeyboard, KeyUnderAPoint) {
  struct Case {
    int x, y;
    const char* key;
  };
  // Left and top edges belong to a key: "1" answers from x 30 to 51 and from y 4 to 25. A miss
  // gives an empty name.
  const Case cases[] = {
      {30, 4, "1"},    {51, 25, "1"},   {52, 10, ""},       {54, 10, ""},   // a gap between 1 and 2
      {56, 10, "2"},   {287, 10, "<-"}, {332, 10, "<-"},    {333, 10, ""},  // right edge excluded
      {30, 26, ""},                                                         // bottom edge excluded
      {42, 30, "q"},   {295, 40, "p"},  {49, 56, "a"},      {275, 70, "l"},     {62, 82, "z"},
      {239, 103, "m"}, {240, 90, ""},   {300, 30, "Enter"}, {320, 77, "Enter"}, {280, 56, "Enter"},
      {279, 60, ""},   {310, 80, ""},   {0, 0, ""},         {-5, 10, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(KeyAt(c.x, c.y), c.key) << c.x << "," << c.y;
}

TEST(OnScreenKeyboard, ShiftGivesCapitalsAndSymbols) {
  EXPECT_EQ(KeyCharacter("q", false), "q");
  EXPECT_EQ(KeyCharacter("q", true), "Q");
  EXPECT_EQ(KeyCharacter("1", true), "!");
  EXPECT_EQ(KeyCharacter("0", true), ")");
  // Backspace types no character.
  EXPECT_EQ(KeyCharacter("<-", true), "");
  EXPECT_EQ(ShiftedLabel("Enter"), "Enter");
  EXPECT_EQ(KeyboardLabels().size(), 40u);
}

}  // namespace
}  // namespace logon
