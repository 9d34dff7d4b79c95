/*
 * Builds level folders in a temporary directory and checks what LoadPatchLevel and PatchHistory
 * make of them. LoadPatchLevel turns a folder's commands.txt, with the contents it names, into an
 * ordered list of steps, each a text or an image; a bad line gives an error instead. PatchHistory
 * joins numbered levels: Load reads the whole folder, and Refresh afterwards looks for levels that
 * came or changed.
 */
#include "devserver/patch_history.h"

#include <gtest/gtest.h>

#include "codec/file_image.h"
#include "helpers.h"
#include "patch_writer.h"

namespace devserver {
namespace {

using test::TempDir;
using test::WriteText;
namespace fs = std::filesystem;

// An image step becomes the marker "<image>", so the order of a level can be compared without its
// bytes.
std::vector<std::string> Texts(const PatchLevel& level) {
  std::vector<std::string> out;
  for (const auto& s : level.steps) out.push_back(s.image ? "<image>" : s.text);
  return out;
}

std::string Qcd(const std::string& old_v, const std::string& new_v) {
  const auto q = formats::DiffQcd(std::vector<uint8_t>(old_v.begin(), old_v.end()),
                                  std::vector<uint8_t>(new_v.begin(), new_v.end()));
  return std::string(q.begin(), q.end());
}

TEST(PatchHistory, LevelBecomesTheTextsAndImagesToSend) {
  TempDir tmp;
  const auto dir = tmp / "3";
  // The lines mix what the format tolerates: a comment, a blank line, a CRLF end, spaces around a
  // text and both kinds of slash. `file` takes an optional second path for where the content lies;
  // without it the content comes from files/, as a patch comes from patches/ with .qcd added.
  WriteText(dir / "commands.txt",
            "# comment\r\n"
            "\n"
            "say   Getting the new maps  \r\n"
            "file data/map1.map\n"
            "file Client extra/client.bin\n"
            "patch data\\words.txt\n"
            "@ReNameFile data/a.txt data\\b.txt\n"
            "@WinExec setup.exe /quiet now\n"
            "@ServerAddress 10.0.0.5\n");
  WriteText(dir / "files/data/map1.map", std::string(3000, 'm'));
  WriteText(dir / "extra/client.bin", "binary");
  WriteText(dir / "patches/data/words.txt.qcd", Qcd("hello world", "hello there world"));

  std::string error;
  auto level = LoadPatchLevel(dir.string(), 3, &error);
  ASSERT_TRUE(level) << error;
  ASSERT_EQ(level->files, 3);
  const auto& s = level->steps;
  // A size is needed twice, before and after its image, and is read from the step itself so that
  // no image length is fixed here. The first image is step 2, after the text at 0 and its
  // @FileSize at 1.
  const auto size = [&](int i) { return std::to_string(s[static_cast<size_t>(i)].image->size()); };
  // A patch travels as a file named ~update.qcd, is applied and then deleted, so it takes five
  // steps where a file takes three. Names come out with backslashes whichever slash the line used,
  // and @SetPatchCount is added at the end from the level number.
  const std::vector<std::string> want = {"Getting the new maps",
                                         "@FileSize " + size(2),
                                         "<image>",
                                         "@MakeFile data\\map1.map " + size(2),
                                         "@FileSize " + size(5),
                                         "<image>",
                                         "@MakeFile Client " + size(5),
                                         "@FileSize " + size(8),
                                         "<image>",
                                         "@MakeFile ~update.qcd " + size(8),
                                         "@UpdateByQCD ~update.qcd data\\words.txt",
                                         "@DeleteFile ~update.qcd",
                                         "@ReNameFile data\\a.txt data\\b.txt",
                                         "@WinExec setup.exe /quiet now",
                                         "@ServerAddress 10.0.0.5",
                                         "@SetPatchCount 3"};
  EXPECT_EQ(Texts(*level), want);

  // The images expand to the level's files.
  codec::TQtcClass qtc;
  std::vector<uint8_t> out;
  qtc.SetImage(*s[2].image);
  ASSERT_TRUE(qtc.Expand(&out, &error)) << error;
  EXPECT_EQ(std::string(out.begin(), out.end()), std::string(3000, 'm'));
  qtc.SetImage(*s[8].image);
  ASSERT_TRUE(qtc.Expand(&out, &error)) << error;
  EXPECT_EQ(std::string(out.begin(), out.end()), Qcd("hello world", "hello there world"));
}

TEST(PatchHistory, BrokenLinesAreRefusedWithTheirLineNumber) {
  TempDir tmp;
  WriteText(tmp / "1/files/ok.txt", "ok");
  WriteText(tmp / "1/patches/bad.qcd", "qcd0 not a patch at all....");
  // This file exists beside the level folder, so ../outside.txt is refused for its path and not
  // for being missing.
  WriteText(tmp / "outside.txt", "secret");
  struct Case {
    const char* line;
    const char* error_part;
  };
  // A path with .. is refused even when it leads back inside: files/../patches/bad.qcd would reach
  // a real file of the level.
  const Case cases[] = {
      {"fetch ok.txt", "unknown command \"fetch\""},
      {"@SetPatchCount 9", "not a command a level can carry"},
      {"@FileExists patch.dat", "not a command a level can carry"},
      {"@CloseProgram", "not a command a level can carry"},
      {"@DeleteFile", "takes 1 argument"},
      {"@ReNameFile a.txt", "takes 2 arguments"},
      {"@DeleteFile ..\\boot.ini", "not a name inside the installation"},
      {"@CopyFile ok.txt C:\\ok.txt", "not a name inside the installation"},
      {"file /etc/passwd", "not a name inside the installation"},
      {"file missing.txt", "no file \"files/missing.txt\""},
      {"file ok.txt ../outside.txt", "not a path inside the level folder"},
      {"file ok.txt /etc/hostname", "not a path inside the level folder"},
      {"patch bad files/../patches/bad.qcd", "not a path inside the level folder"},
      {"patch ok.txt patches/bad.qcd", "not a delta patch"},
      {"say", "without a text"},
      {"say @DeleteFile x", "cannot start with @"},
  };
  for (const auto& c : cases) {
    WriteText(tmp / "1/commands.txt", "# first\nfile ok.txt\n" + std::string(c.line) + "\n");
    std::string error;
    EXPECT_FALSE(LoadPatchLevel((tmp / "1").string(), 1, &error)) << c.line;
    EXPECT_NE(error.find("line 3: "), std::string::npos) << c.line << ": " << error;
    EXPECT_NE(error.find(c.error_part), std::string::npos) << c.line << ": " << error;
  }
}

TEST(PatchHistory, LevelsRunWithoutGapsAndNewOnesArePickedUp) {
  TempDir tmp;
  // A folder that does not exist is an empty history, not an error.
  PatchHistory missing((tmp / "none").string());
  std::string error;
  ASSERT_TRUE(missing.Load(&error)) << error;
  EXPECT_EQ(missing.Newest(), 0);

  WriteText(tmp / "h/1/commands.txt", "say one\n");
  WriteText(tmp / "h/2/commands.txt", "say two\n");
  // A word, a number with a leading zero and a dotted name: none may count as a level.
  WriteText(tmp / "h/notes/commands.txt", "not a level\n");
  WriteText(tmp / "h/02/commands.txt", "not a level either\n");
  WriteText(tmp / "h/.build-3/commands.txt", "unfinished\n");
  PatchHistory h((tmp / "h").string());
  ASSERT_TRUE(h.Load(&error)) << error;
  EXPECT_EQ(h.Newest(), 2);
  EXPECT_EQ(Texts(*h.Level(2)), (std::vector<std::string>{"two", "@SetPatchCount 2"}));

  // A broken level 3 is refused once, and read again after it is mended.
  WriteText(tmp / "h/3/commands.txt", "bogus\n");
  auto lines = h.Refresh();
  // The first Refresh reports the refusal; the second finds the same file and stays silent, so a
  // log is not filled with repeats.
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("level 3 refused"), std::string::npos) << lines[0];
  EXPECT_TRUE(h.Refresh().empty());
  EXPECT_EQ(h.Newest(), 2);
  WriteText(tmp / "h/3/commands.txt", "say three\n");
  // The mended file is stamped an hour back, older than the refused one, so a check for newer
  // times alone would miss it.
  fs::last_write_time(tmp / "h/3/commands.txt",
                      fs::file_time_type::clock::now() - std::chrono::hours(1));
  WriteText(tmp / "h/4/commands.txt", "say four\n");
  lines = h.Refresh();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(h.Newest(), 4);

  WriteText(tmp / "gap/1/commands.txt", "say one\n");
  WriteText(tmp / "gap/3/commands.txt", "say three\n");
  PatchHistory gap((tmp / "gap").string());
  // Levels 1 and 3 without 2 fail the whole load, since levels are applied one after another.
  EXPECT_FALSE(gap.Load(&error));
  EXPECT_NE(error.find("level 2 is missing"), std::string::npos) << error;
}

}  // namespace
}  // namespace devserver
