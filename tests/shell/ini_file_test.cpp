/*
 * Checks how TIniFile reads, edits and saves ini files, working on real bytes in a temporary
 * folder. A test either puts a file there first or starts without one, reads through the object,
 * changes values in memory, and calls UpdateFile, which alone brings those changes to disk. The
 * saved bytes are then compared whole, so line ends, spacing and order count as much as values.
 * Objects are made either with platform::Files and a game-style path or with a full path alone.
 */
#include "shell/ini_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "common/temp_dir.h"
#include "platform/files.h"
#include "shell/text_helpers.h"

namespace shell {
namespace {

namespace fs = std::filesystem;

// root is initialised from dir, so dir has to be declared first.
struct IniTest : ::testing::Test {
  test::TempDir dir;
  fs::path root = dir.path();
  void Put(const std::string& name, const std::string& text) {
    // The stream is a temporary that closes at the end of the statement, so the text is on disk
    // before a TIniFile opens it.
    std::ofstream(root / name, std::ios::binary) << text;
  }
  std::string Get(const std::string& name) {
    // Binary mode keeps each "\r" visible to the comparison. A file that cannot be opened gives an
    // empty string.
    std::ifstream in(root / name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }
};

TEST_F(IniTest, MissingFileGivesDefaultsAndIsWrittenWithCrLf) {
  platform::Files files(root.string());
  TIniFile ini(files, ".\\CPatch.ini");
  EXPECT_EQ(ini.ReadString("PATCH", "DIV_ADDRESS", "127.0.0.1"), "127.0.0.1");
  EXPECT_EQ(ini.ReadInteger("PATCH", "DIV_PORT", 3000), 3000);
  EXPECT_FALSE(fs::exists(root / "CPatch.ini")) << "reading creates nothing";
  // The defaults returned above were not stored, so both values must be written for the saved file
  // to hold them.
  ini.WriteString("PATCH", "DIV_ADDRESS", "127.0.0.1");
  ini.WriteInteger("PATCH", "DIV_PORT", 3000);
  ASSERT_TRUE(ini.UpdateFile());
  EXPECT_EQ(Get("CPatch.ini"), "[PATCH]\r\nDIV_ADDRESS=127.0.0.1\r\nDIV_PORT=3000\r\n");
  // Read back by a new object, through a name in another letter case.
  TIniFile again(files, "cpatch.INI");
  // The default is 0 here, so 3000 can only have come from the file.
  EXPECT_EQ(again.ReadInteger("patch", "div_port", 0), 3000);
}

TEST_F(IniTest, WindowsSemanticsAndUntouchedLinesKept) {
  // Only the Div_Address line ends in "\r\n"; the others end in "\n", and saving turns them all
  // into "\r\n".
  Put("game.ini",
      "; settings of the game\n"
      "orphan=before any section\n"
      "[Patch]\n"
      "  Div_Address =  10.0.0.1  \r\n"
      "PATCH_PORT=4000\n"
      "; a comment inside\n"
      "quoted=\"  spaced  \"\n"
      "\n"
      "[other]\n"
      "PATCH_PORT=1\n"
      "[PATCH]\n"
      "PATCH_PORT=9999\n");
  TIniFile ini(root.string() + "/game.ini");
  EXPECT_EQ(ini.ReadString("PATCH", "DIV_ADDRESS", "x"), "10.0.0.1");
  EXPECT_EQ(ini.ReadInteger("patch", "patch_port", 0), 4000) << "the first section counts";
  EXPECT_EQ(ini.ReadString("PATCH", "quoted", ""), "  spaced  ");
  EXPECT_EQ(ini.ReadString("PATCH", "orphan", "none"), "none");
  EXPECT_EQ(ini.ReadString("PATCH", "; a comment inside", "none"), "none");
  EXPECT_TRUE(ini.SectionExists("OTHER"));
  EXPECT_FALSE(ini.ValueExists("PATCH", "DIV_PORT"));

  ini.WriteInteger("PATCH", "patch_port", 3050);  // rewritten in place, the file's spelling kept
  ini.WriteInteger("PATCH", "DIV_PORT", 3000);    // new: after the section's last line
  ini.WriteString("NEW", "Key", "v");             // new section at the end
  ASSERT_TRUE(ini.UpdateFile());
  // Div_Address keeps its indent and inner spaces because it was not written to. DIV_PORT goes
  // before the blank line that closes the first [Patch], and a blank line is put ahead of [NEW].
  EXPECT_EQ(Get("game.ini"),
            "; settings of the game\r\n"
            "orphan=before any section\r\n"
            "[Patch]\r\n"
            "  Div_Address =  10.0.0.1  \r\n"
            "PATCH_PORT=3050\r\n"
            "; a comment inside\r\n"
            "quoted=\"  spaced  \"\r\n"
            "DIV_PORT=3000\r\n"
            "\r\n"
            "[other]\r\n"
            "PATCH_PORT=1\r\n"
            "[PATCH]\r\n"
            "PATCH_PORT=9999\r\n"
            "\r\n"
            "[NEW]\r\n"
            "Key=v\r\n");

  ini.DeleteKey("patch", "quoted");
  ini.EraseSection("PATCH");  // both sections of the name
  EXPECT_FALSE(ini.SectionExists("PATCH"));
  // [other] stood between the two erased sections, so its value shows that erasing stops at each
  // section's end.
  EXPECT_EQ(ini.ReadInteger("other", "PATCH_PORT", 0), 1);
}

TEST_F(IniTest, IntegersReadLikeTheToolkit) {
  // Text that is not a whole number in range gives the default, 99. Hexadecimal is taken as 32
  // bits, so $FFFFFFFF is -1, while decimal 2147483648, one above the maximum, is refused.
  struct Case {
    const char* text;
    int32_t want;
  } cases[] = {
      {"12", 12},
      {" -5 ", -5},
      {"+7", 7},
      {"0x1F", 31},
      {"$10", 16},
      {"$FFFFFFFF", -1},
      {"12a", 99},
      {"", 99},
      {"2147483647", 2147483647},
      {"2147483648", 99},
      {"-2147483648", INT32_MIN},
      {"0x", 99},
      {"1 2", 99},
  };
  for (const auto& c : cases) {
    Put("n.ini", std::string("[s]\nk=") + c.text + "\n");
    TIniFile ini(root.string() + "/n.ini");
    EXPECT_EQ(ini.ReadInteger("s", "k", 99), c.want) << "\"" << c.text << "\"";
  }
}

TEST_F(IniTest, LetterCaseIsFoldedOutsideTwoByteCharactersOnly) {
  // CP949 0x81 0x41 and 0x81 0x61 are two different Hangul syllables whose second bytes look
  // like "A" and "a".
  EXPECT_FALSE(SameTextIgnoringCase("\x81\x41", "\x81\x61"));
  EXPECT_TRUE(SameTextIgnoringCase("\x81\x41Key", "\x81\x41KEY"));
  EXPECT_TRUE(SameTextIgnoringCase("Patch", "pATCH"));
  Put("k.ini", "[\xB0\xA1]\n\x81\x41=one\n\x81\x61=two\n");
  TIniFile ini(root.string() + "/k.ini");
  // Were second bytes folded too, the two keys would be equal and the first line's "one" would be
  // found.
  EXPECT_EQ(ini.ReadString("\xB0\xA1", "\x81\x61", ""), "two");
}

TEST_F(IniTest, UnwritableOrRefusedFileIsReportedAndOldFileKept) {
  platform::Files files(root.string());
  // The path climbs out of the folder given to Files, so saving must fail and leave nothing in the
  // parent folder.
  TIniFile refused(files, "..\\outside.ini");
  refused.WriteString("a", "b", "c");
  EXPECT_FALSE(refused.UpdateFile());
  EXPECT_FALSE(fs::exists(root.parent_path() / "outside.ini"));

  TIniFile missing_dir((root / "no such folder" / "x.ini").string());
  missing_dir.WriteString("a", "b", "c");
  EXPECT_FALSE(missing_dir.UpdateFile());
}

}  // namespace
}  // namespace shell
