#include "platform/files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "common/temp_dir.h"
#include "platform/text.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

struct InstallDir : ::testing::Test {
  test::TempDir dir;
  fs::path root = dir.path();
  void SetUp() override {
    fs::create_directories(root / "Ect");
    fs::create_directories(root / "wav");
    Write(root / "Ect" / "View.QLN", "view");
    Write(root / "wav" / "effect.qlw", "wave");
    Write(root / "wav" / "logon.wav", "music");
    Write(root / "Ect" / "\xEB\xA7\xB5.txt", "map");  // a Korean name, UTF-8 on disk
  }
  static void Write(const fs::path& p, const std::string& s) { std::ofstream(p) << s; }
};

TEST_F(InstallDir, ResolvesWindowsNamesIgnoringCase) {
  Files files(root.string());
  for (const char* name : {".\\ect\\view.qln", "ECT\\VIEW.qln", "ect/View.QLN", "Ect\\View.QLN"}) {
    auto h = files.Resolve(name);
    ASSERT_TRUE(h) << name;
    EXPECT_EQ(*h, (root / "Ect" / "View.QLN").string()) << name;
  }
  EXPECT_EQ(files.FileSize("wav\\EFFECT.QLW"), 4);
  EXPECT_EQ(files.FileSize("wav\\missing.qlw"), -1);
  EXPECT_EQ(files.FileSize("wav"), -1);  // a folder is not a file
  // A Korean name written in CP949 finds the UTF-8 file.
  EXPECT_TRUE(files.Exists(K("ect\\맵.txt")));
  // A missing file keeps its written name under the matched folder, so it can be created.
  EXPECT_EQ(*files.Resolve("ECT\\new.dat"), (root / "Ect" / "new.dat").string());
  EXPECT_TRUE(files.WriteAll("ect\\new.dat", "abc", 3));
  EXPECT_EQ(files.ReadAll("Ect\\NEW.DAT").value(), (std::vector<uint8_t>{'a', 'b', 'c'}));
}

TEST_F(InstallDir, ListsByPattern) {
  Files files(root.string());
  EXPECT_EQ(files.List("wav", "*.WAV"), (std::vector<std::string>{"logon.wav"}));
  EXPECT_EQ(files.List(".\\WAV\\", "*"), (std::vector<std::string>{"effect.qlw", "logon.wav"}));
  EXPECT_EQ(files.List("ect", "v?ew.*"), (std::vector<std::string>{"View.QLN"}));
  EXPECT_TRUE(files.List("..", "*").empty());
}

// The one UTF-8 decoder: whole characters only; anything malformed is refused.
TEST(Utf8Test, DecodesWholeCharactersAndRefusesMalformedOnes) {
  struct Case {
    const char* what;
    std::string bytes;
    bool ok;
    uint32_t cp;
    size_t len;
  } cases[] = {
      {"ASCII", "A", true, 0x41, 1},
      {"two bytes", "\xC3\xA9", true, 0xE9, 2},
      {"three bytes (Hangul)", "\xEA\xB0\x80", true, 0xAC00, 3},
      {"four bytes", "\xF0\x9F\x98\x80", true, 0x1F600, 4},
      {"a stray continuation byte", "\x80", false, 0, 0},
      {"cut short", "\xEA\xB0", false, 0, 0},
      {"a byte that does not continue", "\xEA\x41\x80", false, 0, 0},
      {"overlong two bytes", "\xC0\xAF", false, 0, 0},
      {"overlong three bytes", "\xE0\x80\xAF", false, 0, 0},
      {"a surrogate", "\xED\xA0\x80", false, 0, 0},
      {"past U+10FFFF", "\xF4\x90\x80\x80", false, 0, 0},
      {"empty", "", false, 0, 0},
  };
  for (const Case& c : cases) {
    uint32_t cp = 0;
    size_t len = 0;
    EXPECT_EQ(DecodeUtf8(c.bytes, 0, &cp, &len), c.ok) << c.what;
    if (!c.ok) continue;
    EXPECT_EQ(cp, c.cp) << c.what;
    EXPECT_EQ(len, c.len) << c.what;
    std::string back;
    ASSERT_TRUE(AppendUtf8(back, cp)) << c.what;
    EXPECT_EQ(back, c.bytes) << c.what;
  }
  std::string none;
  EXPECT_FALSE(AppendUtf8(none, 0xD800));
  EXPECT_FALSE(AppendUtf8(none, 0x110000));
  EXPECT_TRUE(none.empty());
}

TEST(ConfinedNameTest, RefusesEscapes) {
  struct Case {
    const char* name;
    bool ok;
  };
  const Case cases[] = {
      {"ect\\view.qln", true},
      {".\\map\\a.map", true},
      {"a/b/c", true},
      {"..\\etc\\passwd", false},
      {"ect\\..\\..\\x", false},
      {"/etc/passwd", false},
      {"\\windows\\x", false},
      {"C:\\autoexec.bat", false},
      {"c:x", false},
      {"file.txt:stream", false},
      {"con", false},
      {"ect\\NUL.txt", false},
      {"COM1", false},
      {"lpt9.dat", false},
      {"", false},
      {".", false},
      {"a\\...\\b", false},
      {"bad\nname", false},
      {"console.txt", true},
      {"com10", true},
  };
  for (const auto& c : cases) EXPECT_EQ(IsConfinedName(c.name), c.ok) << c.name;
  Files files("/tmp");
  EXPECT_FALSE(files.Resolve("..\\x"));
  // Bytes that are not CP949 would vanish in the conversion to a disk name and leave "..".
  EXPECT_FALSE(files.Resolve("\xff\xff.."));
  EXPECT_FALSE(files.Resolve("a\\\xff.\\b"));
  EXPECT_FALSE(files.Exists("/etc/passwd"));
}

TEST(PatternTest, Wildcards) {
  EXPECT_TRUE(MatchesPattern("Sprite0001.QLN", "sprite*.qln"));
  EXPECT_TRUE(MatchesPattern("a.b", "*"));
  EXPECT_TRUE(MatchesPattern("abc", "a?c"));
  EXPECT_FALSE(MatchesPattern("abc", "a?"));
  EXPECT_FALSE(MatchesPattern("x.qlw", "*.qln"));
  EXPECT_TRUE(MatchesPattern("aXbXc", "*b*c"));
}

TEST(TextTest, Cp949RoundTripAndLiteral) {
  const std::string utf8 = "한글 시험: 가나다 ABC 123";
  const std::string cp = Utf8ToCp949(utf8);
  // Every Hangul syllable is two bytes in CP949 (7 syllables and 11 other characters).
  EXPECT_EQ(cp.size(), 7u * 2 + 11u);
  EXPECT_EQ(static_cast<unsigned char>(cp[0]), 0xC7);  // 한 = C7 D1
  EXPECT_EQ(static_cast<unsigned char>(cp[1]), 0xD1);
  EXPECT_EQ(Cp949ToUtf8(cp), utf8);
  EXPECT_EQ(K("한글"), Utf8ToCp949("한글"));
  // Bytes that are not CP949 are dropped, not passed on.
  EXPECT_EQ(Cp949ToUtf8(std::string("A\xFF"
                                    "B")),
            "AB");
}

}  // namespace
}  // namespace platform
