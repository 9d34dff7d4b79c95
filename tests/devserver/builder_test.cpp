/*
 * Builds patch levels from small OLD and NEW trees in a temporary folder and checks the report,
 * the command list and the written files. The first test runs three builds over one patches
 * folder, so the level a build gets depends on what the earlier ones left there. Its delta is also
 * applied to the old bytes, because correct command text alone would not show that the updater can
 * rebuild the file. The second test feeds in trees that must be refused and checks that no level
 * is left behind.
 */
#include <gtest/gtest.h>

#include "devserver/patch_builder.h"
#include "helpers.h"
#include "updater/qcd.h"

namespace devserver {
namespace {

using namespace test;

// Blank lines and lines starting with '#' are dropped, so only commands are compared. When the
// last line has no newline, `end` is npos: substr clips at the end of the text and pos jumps to
// text.size(), which ends the loop.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> out;
  size_t pos = 0;
  while (pos < text.size()) {
    const size_t end = text.find('\n', pos);
    const std::string line = text.substr(pos, end - pos);
    if (!line.empty() && line[0] != '#') out.push_back(line);
    pos = end == std::string::npos ? text.size() : end + 1;
  }
  return out;
}

std::string ReadString(const fs::path& p) {
  const auto b = ReadBytes(p);
  return {b.begin(), b.end()};
}

TEST(PatchBuilder, MakesTheNextLevelFromTwoTrees) {
  TempDir tmp;
  // The new version overwrites 5 bytes, inserts 13 (shifting what follows) and appends 20,000
  // copied ones: 320,013 bytes in all.
  const std::string big = Pseudorandom(300000, 7);
  std::string big2 = big;
  big2.replace(1000, 5, "HELLO");
  big2.insert(200000, "inserted text");
  big2 += big.substr(5000, 20000);  // a run copied from elsewhere in the old version
  const Tree old_tree = {{"Client", big},
                         {"same.txt", "unchanged"},
                         {"tiny.txt", "a"},
                         {"data/old.map", std::string(4000, 'q')},
                         {"data/gone.txt", "going"},
                         {"sub/keep.txt", "k"}};
  // "Data" differs from OLD's "data" only in case and still counts as a folder OLD has. The four
  // bytes of patch.dat need an explicit length, since a plain literal would end at its first zero.
  const Tree new_tree = {{"Client", big2},
                         {"same.txt", "unchanged"},
                         {"tiny.txt", "b"},
                         {"sub/moved.map", std::string(4000, 'q')},
                         {"Data/New.txt", "new file"},
                         {"sub/keep.txt", "k"},
                         {"patch.dat", std::string("\7\0\0\0", 4)},
                         {"CPatch.ini", "[PATCH]\n"}};
  WriteTree(tmp / "old", old_tree);
  WriteTree(tmp / "new", new_tree);
  const std::string patches = (tmp / "patches").string();

  BuildReport report;
  std::string error;
  ASSERT_TRUE(
      BuildPatchLevel((tmp / "old").string(), (tmp / "new").string(), patches, &report, &error))
      << error;
  EXPECT_EQ(report.level, 1);
  EXPECT_EQ(report.patched, 1);
  EXPECT_EQ(report.whole, 2);
  EXPECT_EQ(report.renamed, 1);
  EXPECT_EQ(report.deleted, 1);
  EXPECT_EQ(report.unchanged, 2);
  EXPECT_EQ(report.skipped, (std::vector<std::string>{"CPatch.ini", "patch.dat"}));
  // The order is checked too: rename, patch, whole files, then deletion. tiny.txt changed but is
  // sent whole, not as a delta.
  EXPECT_EQ(Lines(ReadString(tmp / "patches/1/commands.txt")),
            (std::vector<std::string>{"@ReNameFile data\\old.map sub\\moved.map", "patch Client",
                                      "file Data\\New.txt", "file tiny.txt",
                                      "@DeleteFile data\\gone.txt"}));
  EXPECT_EQ(ReadString(tmp / "patches/1/files/Data/New.txt"), "new file");
  EXPECT_EQ(ReadString(tmp / "patches/1/files/tiny.txt"), "b");

  // The changed file is a small delta that rebuilds the new version from the old.
  const auto qcd = ReadBytes(tmp / "patches/1/patches/Client.qcd");
  // Under 200 bytes for a 320,013-byte result is possible only if the appended 20,000 bytes are
  // copied from the old version rather than carried in the delta.
  EXPECT_LT(qcd.size(), 200u);
  updater::TQcdClass q;
  ASSERT_TRUE(q.LoadBytes(qcd, &error)) << error;
  std::vector<uint8_t> rebuilt;
  ASSERT_TRUE(q.Rebuild(Bytes(big), &rebuilt, &error)) << error;
  EXPECT_TRUE(rebuilt == Bytes(big2));

  // The next build is level 2; identical trees write nothing.
  WriteTree(tmp / "newer", {{"Client", big2}});
  ASSERT_TRUE(
      BuildPatchLevel((tmp / "new").string(), (tmp / "newer").string(), patches, &report, &error))
      << error;
  EXPECT_EQ(report.level, 2);
  EXPECT_TRUE(fs::is_directory(tmp / "patches/2"));
  ASSERT_TRUE(
      BuildPatchLevel((tmp / "newer").string(), (tmp / "newer").string(), patches, &report, &error))
      << error;
  // Identical trees count as success, so the return value alone does not tell that a level was
  // written; level 0 does.
  EXPECT_EQ(report.level, 0);
  EXPECT_FALSE(fs::exists(tmp / "patches/3"));
}

TEST(PatchBuilder, RefusesWhatTheUpdaterCannotReceive) {
  TempDir tmp;
  WriteTree(tmp / "old", {{"a.txt", "a"}, {"data/b.txt", "b"}});
  struct Case {
    const char* what;
    Tree extra;
    const char* error_part;
  };
  const Case cases[] = {
      {"a new folder", {{"maps/one.map", "m"}}, "folder that OLD does not have"},
      {"a file larger than the download area",
       {{"huge.bin", Pseudorandom(10300000, 9)}},
       "more than the updater's 10,240,000-byte download area"},
      {"a name with a blank", {{"two words.txt", "x"}}, "cannot carry this name"},
      {"names differing only in case", {{"data/B.TXT", "B"}}, "same name but for letter case"},
      {"the name used for patches in transit", {{"~update.qcd", "x"}}, "in transit"},
  };
  for (const auto& c : cases) {
#ifdef _WIN32
    // A case-blind file system cannot hold the two names to begin with.
    if (std::string(c.what) == "names differing only in case") continue;
#endif
    // Without this, the extra files of an earlier case would stay in NEW and could cause the
    // refusal instead of the case being tested.
    fs::remove_all(tmp / "new");
    WriteTree(tmp / "new", {{"a.txt", "a2"}, {"data/b.txt", "b"}});
    WriteTree(tmp / "new", c.extra);
    BuildReport report;
    std::string error;
    EXPECT_FALSE(BuildPatchLevel((tmp / "old").string(), (tmp / "new").string(),
                                 (tmp / "patches").string(), &report, &error))
        << c.what;
    EXPECT_NE(error.find(c.error_part), std::string::npos) << c.what << ": " << error;
    EXPECT_TRUE(!fs::exists(tmp / "patches") || fs::is_empty(tmp / "patches")) << c.what;
  }
  fs::remove_all(tmp / "new");
  WriteTree(tmp / "new", {{"a.txt", "a"}});
  // The error_code overload does not throw, so a system that forbids links skips only this last
  // check; the cases above have already run.
  std::error_code no_link;
  fs::create_symlink("/etc/hostname", tmp / "new/link.txt", no_link);
  if (no_link) GTEST_SKIP() << "this system let the test make no link";
  BuildReport report;
  std::string error;
  EXPECT_FALSE(BuildPatchLevel((tmp / "old").string(), (tmp / "new").string(),
                               (tmp / "patches").string(), &report, &error));
  EXPECT_NE(error.find("symbolic link"), std::string::npos) << error;
}

}  // namespace
}  // namespace devserver
