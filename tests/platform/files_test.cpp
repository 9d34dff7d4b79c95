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
    Write(root / "Ect" / u8"맵.txt", "map");  // a Korean name, UTF-8 (on Windows UTF-16) on disk
  }
  static void Write(const fs::path& p, const std::string& s) { std::ofstream(p) << s; }
  static std::vector<uint8_t> Bytes(std::string_view s) { return {s.begin(), s.end()}; }
  static void MakeReadOnly(const fs::path& p) {
    fs::permissions(p, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
  }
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
  EXPECT_EQ(files.ReadAll(K("ect\\맵.txt")).value(), Bytes("map"));
  // A missing file keeps its written name under the matched folder, so it can be created.
  EXPECT_EQ(*files.Resolve("ECT\\new.dat"), (root / "Ect" / "new.dat").string());
  EXPECT_TRUE(files.WriteAll("ect\\new.dat", "abc", 3));
  EXPECT_EQ(files.ReadAll("Ect\\NEW.DAT").value(), (std::vector<uint8_t>{'a', 'b', 'c'}));
}

// Replacing goes where systems differ most: a rename over an existing file, a read-only one too
// (as installers leave them), and a file deleted in spite of being read-only.
TEST_F(InstallDir, ReplacesRenamesAndRemovesExistingFiles) {
  Files files(root.string());
  ASSERT_TRUE(files.WriteAll("wav\\effect.qlw", "new", 3));
  EXPECT_EQ(files.ReadAll("WAV\\EFFECT.QLW").value(), Bytes("new"));
  MakeReadOnly(root / "wav" / "logon.wav");
  ASSERT_TRUE(files.WriteAll("wav\\logon.wav", "sound", 5));
  EXPECT_EQ(files.ReadAll("wav\\logon.wav").value(), Bytes("sound"));
  MakeReadOnly(root / "Ect" / "View.QLN");
  ASSERT_TRUE(files.Rename("wav\\effect.qlw", "ect\\view.qln"));
  EXPECT_EQ(files.ReadAll("ect\\view.qln").value(), Bytes("new"));
  EXPECT_FALSE(files.Exists("wav\\effect.qlw"));
  MakeReadOnly(root / "wav" / "logon.wav");
  ASSERT_TRUE(files.Remove("wav\\logon.wav"));
  EXPECT_TRUE(files.List("wav", "*").empty());  // no temporary file left behind
  EXPECT_FALSE(files.Remove("wav\\logon.wav"));
  EXPECT_FALSE(files.Rename("wav\\missing", "wav\\other"));
}

// The stdio wrapper in every mode, with 64-bit positions; a folder is not a file to read.
TEST_F(InstallDir, FileModesAndPositions) {
  const std::string path = (root / "wav" / "data.bin").string();
  File f;
  ASSERT_TRUE(f.Open(path, File::Mode::kWrite));
  EXPECT_EQ(f.Write("abcdef", 6), 6u);
  EXPECT_TRUE(f.Flush());
  EXPECT_EQ(f.Size(), 6);
  EXPECT_EQ(f.Tell(), 6);
  ASSERT_TRUE(f.Open(path, File::Mode::kReadWrite));  // closes the first
  ASSERT_TRUE(f.Seek(2));
  EXPECT_EQ(f.Write("XY", 2), 2u);
  ASSERT_TRUE(f.Open(path, File::Mode::kAppend));
  EXPECT_EQ(f.Write("!", 1), 1u);
  f.Close();
  EXPECT_EQ(ReadHostFile(path).value(), Bytes("abXYef!"));
  ASSERT_TRUE(f.Open(path, File::Mode::kRead));
  EXPECT_EQ(f.Size(), 7);
  ASSERT_TRUE(f.SeekEnd());
  EXPECT_EQ(f.Tell(), 7);
  EXPECT_FALSE(f.Seek(-1));
  ASSERT_TRUE(f.Seek(1));
  char got[8] = {};
  EXPECT_EQ(f.Read(got, sizeof got), 6u);  // fewer at the end
  EXPECT_EQ(std::string(got, 6), "bXYef!");
  EXPECT_FALSE(f.Open((root / "wav").string(), File::Mode::kRead));
  EXPECT_FALSE(f.IsOpen());
  EXPECT_FALSE(ReadHostFile((root / "missing.bin").string()));
  EXPECT_FALSE(ReadHostFile((root / "wav").string()));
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

// A name the system would store under another spelling is refused where that is so (Windows
// drops a trailing dot or space and reads * ? < > " as wildcards); elsewhere it is kept.
TEST(ConfinedNameTest, RefusesNamesTheSystemWouldRespell) {
#ifdef _WIN32
  constexpr bool kKept = false;
#else
  constexpr bool kKept = true;
#endif
  test::TempDir dir;
  Files files(dir.path().string());
  for (const char* name :
       {"ect\\view.", "ect.\\view", "view ", "a*b", "a?b", "a<b", "a>b", "a\"b", "a|b"})
    EXPECT_EQ(files.Resolve(name).has_value(), kKept) << name;
  EXPECT_TRUE(files.Resolve("ect\\.view"));
  EXPECT_TRUE(files.Resolve("ect\\view.qln"));
}

TEST(MemoryTest, ReportsFreePhysicalMemory) { EXPECT_GT(FreePhysicalMemory(), 0u); }

// A secret's file: made new, never over an existing file, and (on POSIX) readable by its owner
// alone.
TEST_F(InstallDir, APrivateFileIsNewAndItsOwnersAlone) {
  const std::string path = (root / "secret.key").string();
  const std::vector<uint8_t> bytes = {'k', 'e', 'y', '\n'};
  ASSERT_TRUE(CreatePrivateHostFile(path, bytes));
  EXPECT_EQ(ReadHostFile(path), bytes);
  EXPECT_FALSE(CreatePrivateHostFile(path, {})) << "an existing file is never replaced";
  EXPECT_EQ(ReadHostFile(path), bytes);
#ifndef _WIN32
  EXPECT_EQ(fs::status(path).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write);
#endif
  EXPECT_FALSE(CreatePrivateHostFile((root / "no-such-folder" / "k").string(), bytes));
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
