#include "platform/process.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "common/stand_in.h"
#include "common/temp_dir.h"
#include "platform/files.h"

namespace platform {
namespace {

TEST(ProcessTest, StartsAProgramWithoutAShell) {
  namespace fs = std::filesystem;
  const test::TempDir dir;
  const fs::path out = dir / "spawn.txt";
  // Shell syntax in the arguments: no shell means they arrive as they are, not run.
  const fs::path program = test::MakeStandIn(dir / "spawn", out);
  ASSERT_TRUE(StartProgram(program.string(), {"a b", "$(id)", ";", "x", "\"q\" \\", ""}));
  // The started program writes the file in its own time, so this polls for up to 1000 x 10 ms,
  // about ten seconds.
  for (int i = 0; i < 1000 && !fs::exists(out); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  std::ifstream in(out, std::ios::binary);
  std::string got((std::istreambuf_iterator<char>(in)), {});
  // One | follows each argument, so the empty last one shows as a second | after the backslash.
  EXPECT_EQ(got, "a b|$(id)|;|x|\"q\" \\||");
  in.close();
  fs::remove(out);
  EXPECT_FALSE(StartProgram("/nonexistent/program", {}));
}

TEST(ProcessTest, OnlyWebAddressesGoToTheBrowser) {
  EXPECT_TRUE(IsWebAddress("http://example.com/regist"));
  EXPECT_TRUE(IsWebAddress("https://example.com/a?b=c"));
  EXPECT_FALSE(IsWebAddress("file:///etc/passwd"));
  EXPECT_FALSE(IsWebAddress("javascript:alert(1)"));
  // The right scheme is not enough: a blank refuses it.
  EXPECT_FALSE(IsWebAddress("http://a b"));
  EXPECT_FALSE(IsWebAddress("--help"));
  EXPECT_FALSE(OpenUrl("file:///etc/passwd"));
  EXPECT_EQ(SplitAtBlanks("  prog  -a   b "), (std::vector<std::string>{"prog", "-a", "b"}));
  EXPECT_GT(FreePhysicalMemory(), 0u);
}

}  // namespace
}  // namespace platform
