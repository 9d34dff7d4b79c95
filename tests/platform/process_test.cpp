#include "platform/process.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "common/temp_dir.h"
#include "platform/files.h"

namespace platform {
namespace {

TEST(ProcessTest, StartsAProgramWithoutAShell) {
  namespace fs = std::filesystem;
  const test::TempDir dir;
  const fs::path out = dir / "spawn.txt";
  // /bin/echo with shell syntax in its argument: no shell means it is printed, not run.
  const fs::path script = dir / "spawn.sh";
  {
    std::ofstream s(script);
    // Written under another name and renamed: the file appears whole.
    s << "#!/bin/sh\nprintf '%s|' \"$@\" > " << out.string() << ".part && mv " << out.string()
      << ".part " << out.string() << "\n";
  }
  fs::permissions(script, fs::perms::owner_all);
  ASSERT_TRUE(StartProgram(script.string(), {"a b", "$(id)", ";", "x"}));
  for (int i = 0; i < 1000 && !fs::exists(out); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  std::ifstream in(out);
  std::string got((std::istreambuf_iterator<char>(in)), {});
  EXPECT_EQ(got, "a b|$(id)|;|x|");
  fs::remove(out);
  fs::remove(script);
  EXPECT_FALSE(StartProgram("/nonexistent/program", {}));
}

TEST(ProcessTest, OnlyWebAddressesGoToTheBrowser) {
  EXPECT_TRUE(IsWebAddress("http://example.com/regist"));
  EXPECT_TRUE(IsWebAddress("https://example.com/a?b=c"));
  EXPECT_FALSE(IsWebAddress("file:///etc/passwd"));
  EXPECT_FALSE(IsWebAddress("javascript:alert(1)"));
  EXPECT_FALSE(IsWebAddress("http://a b"));
  EXPECT_FALSE(IsWebAddress("--help"));
  EXPECT_FALSE(OpenUrl("file:///etc/passwd"));
  EXPECT_EQ(SplitAtBlanks("  prog  -a   b "), (std::vector<std::string>{"prog", "-a", "b"}));
  EXPECT_GT(FreePhysicalMemory(), 0u);
}

}  // namespace
}  // namespace platform
