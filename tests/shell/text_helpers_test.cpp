#include "shell/text_helpers.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "common/env.h"
#include "common/temp_dir.h"
#include "platform/files.h"
#include "platform/input.h"
#include "shell/run_options.h"

namespace shell {
namespace {

// One rule for stepping over CP949 characters: a lead byte 0x81..0xFE with a byte after it
// makes a two-byte character; 0x80, 0xFF, ASCII and a lead at the end stand alone.
TEST(Cp949Test, CharactersAreSteppedByOneRule) {
  struct Case {
    const char* what;
    std::string text;
    std::vector<size_t> starts;  // every character's start, then the size
  } cases[] = {
      {"ASCII", "ab", {0, 1, 2}},
      {"two Hangul syllables", "\xB0\xA1\xB3\xAA", {0, 2, 4}},
      {"the lowest lead with an ASCII-looking trail", "\x81\x41z", {0, 2, 3}},
      {"the highest lead",
       "\xFE\xFE"
       "a",
       {0, 2, 3}},
      {"0x80 is no lead", "\x80\x41", {0, 1, 2}},
      {"0xFF is no lead", "\xFF\xB0\xA1", {0, 1, 3}},
      {"a lead at the end stands alone", "a\xB0", {0, 1, 2}},
      {"empty", "", {0}},
  };
  for (const Case& c : cases) {
    std::vector<size_t> starts = {0};
    for (size_t i = 0; i < c.text.size();) starts.push_back(i = NextCharStart(c.text, i));
    EXPECT_EQ(starts, c.starts) << c.what;
    EXPECT_EQ(CharCount(c.text), c.starts.size() - 1) << c.what;
    for (size_t k = 1; k < c.starts.size(); ++k) {
      EXPECT_EQ(PrevCharStart(c.text, c.starts[k]), c.starts[k - 1]) << c.what;
      EXPECT_TRUE(IsCharStart(c.text, c.starts[k - 1])) << c.what;
    }
  }
  EXPECT_FALSE(IsCharStart("\xB0\xA1", 1)) << "inside a character";
  EXPECT_EQ(FitBytes("a\xB0\xA1", 2), "a") << "never half a character";
  EXPECT_EQ(FitBytes("a\xB0\xA1", 3), "a\xB0\xA1");
  EXPECT_TRUE(SameTextIgnoringCase("Kim\xB0\xA1", "kIM\xB0\xA1"));
  EXPECT_FALSE(SameTextIgnoringCase("\x81\x41", "\x81\x61")) << "a trail byte is not a letter";
}

TEST(StrToIntSafeTest, DoubtfulTextGivesZero) {
  struct Case {
    const char* text;
    int32_t want;
  };
  const Case cases[] = {
      // Ten characters starting above "1" then above "0" are refused even when in range.
      {"2147483647", 0},
      {"2047483647", 2047483647},
      {"2147483648", 0},
      {"1999999999", 1999999999},
      {"2100000000", 0},
      {"3000000000", 0},
      {"12-3", 0},
      {"-5", -5},
      {"abc", 0},
      {"12a", 0},
      {"", 0},
      {"-", 0},
      {"12345678901", 0},
      {"-2147483648", 0},  // eleven characters
      {"-214748364", -214748364},
      {"007", 7},
      {" 7", 0},
      {"0", 0},
      {"--1", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(StrToIntSafe(c.text), c.want) << '"' << c.text << '"';
}

TEST(SplitTest, SplitAtAndSplitAtText) {
  EXPECT_EQ(SplitAt("a,b,c", ','), (std::pair<std::string, std::string>{"a", "b,c"}));
  EXPECT_EQ(SplitAt("abc", ','), (std::pair<std::string, std::string>{"abc", ""}));
  EXPECT_EQ(SplitAt(",x", ','), (std::pair<std::string, std::string>{"", "x"}));

  std::string t = "name::rest::more";
  EXPECT_EQ(SplitAtText(t, "::"), "name");
  EXPECT_EQ(t, "rest::more");
  EXPECT_EQ(SplitAtText(t, "::"), "rest");
  EXPECT_EQ(SplitAtText(t, "::"), "more");
  EXPECT_EQ(t, "");
}

TEST(WordTextTest, PackAndUnpack) {
  std::array<uint8_t, 16> area;
  area.fill(0xEE);
  EXPECT_EQ(PackText(area, ""), 2);
  EXPECT_EQ(area[0], 0);
  EXPECT_EQ(area[1], 0);
  EXPECT_EQ(area[2], 0);  // the zero byte, written but not counted
  EXPECT_EQ(PackedSize(area), 2);

  EXPECT_EQ(PackText(area, "hello"), 7);
  EXPECT_EQ(UnpackText(std::span<const uint8_t>(area)), "hello");

  // Longer than 4093 characters: cut to 4093.
  std::vector<uint8_t> big(5000);
  EXPECT_EQ(PackText(big, std::string(4500, 'x')), 4095);
  EXPECT_EQ(big[0] | (big[1] << 8), 4093);
  EXPECT_EQ(big[4095], 0);
  EXPECT_EQ(UnpackText(std::span<const uint8_t>(big)).size(), 4093u);

  // An area too small for the text: cut to the area, never written past it.
  std::array<uint8_t, 6> small;
  EXPECT_EQ(PackText(small, "abcdefgh"), 5);
  EXPECT_EQ(UnpackText(std::span<const uint8_t>(small)), "abc");
}

TEST(WordTextTest, HostileCounts) {
  // A count above 4093 reads as empty.
  std::vector<uint8_t> a = {0xFE, 0x0F, 'a', 'b'};  // 4094
  EXPECT_EQ(UnpackText(std::span<const uint8_t>(a)), "");
  // A count past the end of the area reads what is there and no further.
  std::vector<uint8_t> b = {200, 0, 'h', 'i'};
  EXPECT_EQ(UnpackText(std::span<uint8_t>(b)), "hi");
  EXPECT_EQ(b.size(), 4u);
  // The text ends at a zero byte; the mutable form puts one after the characters.
  std::vector<uint8_t> c = {3, 0, 'a', 0, 'b', 'X', 'Y'};
  EXPECT_EQ(UnpackText(std::span<uint8_t>(c)), "a");
  EXPECT_EQ(c[5], 0);
  EXPECT_EQ(UnpackText(std::span<const uint8_t>()), "");
  EXPECT_EQ(PackedSize(std::span<const uint8_t>(c)), 5);
}

TEST(TextToBufferTest, CopiesWithZeroAndCuts) {
  std::array<uint8_t, 4> area;
  area.fill(0xEE);
  EXPECT_EQ(TextToBuffer(area, "ab"), 2u);
  EXPECT_EQ(area[2], 0);
  EXPECT_EQ(TextToBuffer(area, "abcdef"), 3u);
  EXPECT_EQ(area[3], 0);
}

TEST(ShellTest, FileSizeOfAndImeModeAndRunOptions) {
  namespace fs = std::filesystem;
  {
    const test::TempDir dir;
    std::ofstream(dir / "Data.bin") << "12345";
    platform::Files files(dir.path().string());
    EXPECT_EQ(FileSizeOf(files, ".\\data.bin"), 5);
    EXPECT_EQ(FileSizeOf(files, "none.bin"), -1);
  }

  platform::Input input;
  SetImeMode(input, platform::ImeMode::kHangul);
  EXPECT_EQ(input.GetImeMode(), platform::ImeMode::kHangul);
  SetImeMode(input, platform::ImeMode::kAlpha);
  EXPECT_EQ(input.GetImeMode(), platform::ImeMode::kAlpha);

  test::SetEnv("MORVANE_FRAMES", "12");
  test::SetEnv("MORVANE_DUMP", "/tmp/x.png");
  auto o = RunOptions::FromEnvironment();
  EXPECT_EQ(o.max_frames, 12);
  EXPECT_EQ(o.dump_path, "/tmp/x.png");
  test::SetEnv("MORVANE_DUMP", "/tmp/%p.png");
  EXPECT_EQ(RunOptions::FromEnvironment().dump_path, "/tmp/test_shell.png");
  test::SetEnv("MORVANE_FRAMES", "lots");
  EXPECT_EQ(RunOptions::FromEnvironment().max_frames, 0);
  test::UnsetEnv("MORVANE_FRAMES");
  test::UnsetEnv("MORVANE_DUMP");
}

}  // namespace
}  // namespace shell
