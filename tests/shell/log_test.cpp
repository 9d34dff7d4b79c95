/*
 * Checks what TLog leaves in its file and how often it calls its notice callback, at level 0 and
 * at level 1. Each test plants an old file, runs the log inside an inner block so that its
 * destructor has finished, and only then reads the file back.
 */
#include "shell/log.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "common/temp_dir.h"
#include "platform/files.h"
#include "platform/text.h"

namespace shell {
namespace {

std::string Read(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

TEST(Log, LevelZeroWritesNothingAndTouchesNoFile) {
  test::TempDir dir;
  std::ofstream(dir / "Morvane.Log") << "old";
  platform::Files files(dir.path().string());
  int notices = 0;
  {
    TLog log(files, "Client", 0, "Morvane.Log", [&](const std::string&) { ++notices; });
    log.Write(1, "Form SelChar Show");
  }
  EXPECT_EQ(Read(dir / "Morvane.Log"), "old");
  EXPECT_EQ(notices, 0);
}

TEST(Log, FirstWriteReplacesTheOldFileLaterOnesAppendAndTheEndIsWritten) {
  test::TempDir dir;
  std::ofstream(dir / "Morvane.Log") << "old";
  platform::Files files(dir.path().string());
  int notices = 0;
  {
    TLog log(files, "Client", 1, "Morvane.Log", [&](const std::string&) { ++notices; });
    // The notice comes from the constructor, before any Write.
    EXPECT_EQ(notices, 1) << "the player is told once";
    log.Write(2, "too detailed");  // above the level: not written
    log.Write(1, "Form SelChar Show");
    log.Write(1, "1000001 hero");
  }
  const std::string text = Read(dir / "Morvane.Log");
  EXPECT_EQ(text.find("old"), std::string::npos);
  const size_t start = text.find(platform::K("Client 로그 기록 시작"));
  // Lines end in "\n\r", line feed first, and the text follows a prefix that closes with "]".
  const size_t first = text.find("] Form SelChar Show\n\r");
  const size_t second = text.find("] 1000001 hero\n\r");
  const size_t end = text.find(platform::K("Client 로그 기록 종료"));
  // npos is the largest size_t, so a missing end line would pass the order checks below; presence
  // is therefore asserted first.
  ASSERT_NE(start, std::string::npos);
  ASSERT_NE(first, std::string::npos);
  ASSERT_NE(second, std::string::npos);
  ASSERT_NE(end, std::string::npos);
  EXPECT_LT(start, first);
  EXPECT_LT(first, second);
  EXPECT_LT(second, end);
  EXPECT_EQ(text.find("too detailed"), std::string::npos);
  EXPECT_EQ(text[0], '[');
}

}  // namespace
}  // namespace shell
