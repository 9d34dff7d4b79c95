#include "platform/process.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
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
  // StartProgram does not report when the program has done its work, so wait up to about 10
  // seconds for its file.
  for (int i = 0; i < 1000 && !fs::exists(out); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  std::ifstream in(out, std::ios::binary);
  std::string got((std::istreambuf_iterator<char>(in)), {});
  // The two bars at the end show that the empty last argument arrived too.
  EXPECT_EQ(got, "a b|$(id)|;|x|\"q\" \\||");
  // Windows refuses to remove a file that is still open here.
  in.close();
  fs::remove(out);
  EXPECT_FALSE(StartProgram("/nonexistent/program", {}));
}

// A group runs while its first program, or the program it left running when it ended, runs.
TEST(ProcessTest, AProgramGroupRunsUntilWhatItsProgramStartedHasEnded) {
  namespace fs = std::filesystem;
  const test::TempDir dir;
  const fs::path gate = dir / "gate";
  const fs::path game = test::MakeStandIn(dir / "game", dir / "game.args", {}, {}, gate);
  const fs::path updater = test::MakeStandIn(dir / "updater", dir / "updater.args", {}, game);
  auto wait_until = [](const std::function<bool()>& done) {
    for (int i = 0; i < 1000 && !done(); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // Asked once more after the last sleep, so a timeout returns the final state.
    return done();
  };

  ProgramGroup group;
  EXPECT_FALSE(group.Running()) << "nothing started yet";
  EXPECT_FALSE(ProgramGroup().Start((dir / "missing").string()));
  ASSERT_TRUE(group.Start(updater.string(), {"--x"}));
  EXPECT_FALSE(group.Start(updater.string())) << "one program a group";
  ASSERT_TRUE(wait_until([&] { return fs::exists(dir / "game.args"); }));
  // The updater ends once it has started the game; the game waits for the gate.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_TRUE(group.Running());
  // The temporary stream closes at the end of this statement, which leaves the gate file complete.
  std::ofstream(gate) << "open";
  EXPECT_TRUE(wait_until([&] { return !group.Running(); }));
  std::ifstream in(dir / "updater.args", std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "--x|");
}

TEST(ProcessTest, OnlyWebAddressesGoToTheBrowser) {
  EXPECT_TRUE(IsWebAddress("http://example.com/regist"));
  EXPECT_TRUE(IsWebAddress("https://example.com/a?b=c"));
  EXPECT_FALSE(IsWebAddress("file:///etc/passwd"));
  EXPECT_FALSE(IsWebAddress("javascript:alert(1)"));
  EXPECT_FALSE(IsWebAddress("http://a b"));
  EXPECT_FALSE(IsWebAddress("--help"));
  EXPECT_FALSE(OpenUrl("file:///etc/passwd"));
  // Leading, trailing and repeated blanks give no empty pieces.
  EXPECT_EQ(SplitAtBlanks("  prog  -a   b "), (std::vector<std::string>{"prog", "-a", "b"}));
  EXPECT_GT(FreePhysicalMemory(), 0u);
}

}  // namespace
}  // namespace platform
