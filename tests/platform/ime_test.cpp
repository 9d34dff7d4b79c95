// The system's input method of the game's window follows the game's Korean mode. Only a
// window of a system with input methods has one: ctest's platform_input_method runs this test
// for the Windows build with Windows' own window driver under Wine and a virtual X screen
// (MORVANE_EXPECT_IME=1); with SDL's dummy driver there is none, and the mode is the game's
// alone.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/display.h"
#include "platform/input.h"

namespace platform {
namespace {

TEST(SdlDisplayImeTest, TheSystemsInputMethodFollowsTheGamesMode) {
  const char* expect = std::getenv("MORVANE_EXPECT_IME");
  const bool has_ime = expect && std::string(expect) == "1";
  Input input;
  SdlDisplay display(640, 480, "input method", &input);
  ASSERT_TRUE(display.Initialize(false)) << display.LastError();

  if (!has_ime) {
    input.SetImeMode(ImeMode::kHangul);
    EXPECT_EQ(input.GetImeMode(), ImeMode::kHangul);
    EXPECT_FALSE(display.SystemImeMode().has_value());
    return;
  }
  // A new window's method starts as the game's mode (Latin letters).
  ASSERT_EQ(display.SystemImeMode(), ImeMode::kAlpha);
  input.SetImeMode(ImeMode::kHangul);
  EXPECT_EQ(display.SystemImeMode(), ImeMode::kHangul);
  input.SetImeMode(ImeMode::kAlpha);
  EXPECT_EQ(display.SystemImeMode(), ImeMode::kAlpha);
  // The game's Hangul key and right Alt switch both, held down only once.
  input.FeedKey(true, vk::kHangul);
  input.FeedKey(true, vk::kHangul, true);
  input.FeedKey(false, vk::kHangul);
  EXPECT_EQ(display.SystemImeMode(), ImeMode::kHangul);
  input.FeedKey(true, vk::kRMenu);
  input.FeedKey(false, vk::kRMenu);
  EXPECT_EQ(display.SystemImeMode(), ImeMode::kAlpha);
  // Full screen is a new window: it takes the mode too.
  input.SetImeMode(ImeMode::kHangul);
  ASSERT_TRUE(display.SetFullScreen(true)) << display.LastError();
  EXPECT_EQ(display.SystemImeMode(), ImeMode::kHangul);
}

}  // namespace
}  // namespace platform
