#include "platform/safe_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "common/temp_dir.h"
#include "safe_dir_links.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

struct SafeDirTest : ::testing::Test {
  test::TempDir dir;
  fs::path base = dir.path();
  fs::path root = base / "install";
  fs::path outside = base / "outside";
  bool folder_link = false;  // "escape", a link leading out
  bool file_links = false;   // "link.txt" leading out, "inner.lnk" staying inside
  void SetUp() override {
    fs::create_directories(root / "Data");
    fs::create_directories(outside);
    Write(root / "Data" / "Map.dat", "map");
    Write(outside / "secret.txt", "secret");
    folder_link = test::MakeFolderLink(outside, root / "escape");
    file_links = test::MakeFileLink(outside / "secret.txt", root / "link.txt") &&
                 test::MakeFileLink("Data/Map.dat", root / "inner.lnk");
#ifndef _WIN32
    // Windows lets a plain user make file links only in developer mode.
    ASSERT_TRUE(folder_link && file_links);
#endif
  }
  static void Write(const fs::path& p, const std::string& s) { std::ofstream(p) << s; }
  static std::string Read(const fs::path& p) {
    std::ifstream in(p);
    return {std::istreambuf_iterator<char>(in), {}};
  }
};

TEST_F(SafeDirTest, MatchesCaseAndReadsAndReplacesAtomically) {
  SafeDir d(root.string());
  ASSERT_TRUE(d.Valid());
  EXPECT_EQ(d.Relative(".\\data\\MAP.DAT").value(), "Data/Map.dat");
  EXPECT_EQ(d.FileSize("data\\map.dat"), 3);
  EXPECT_TRUE(d.IsRegularFile("data\\map.dat"));
  EXPECT_FALSE(d.IsRegularFile("data"));
  // A read-only file is replaced all the same, as a rename replaces it on POSIX systems.
  fs::permissions(root / "Data" / "Map.dat",
                  fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                  fs::perm_options::remove);
  ASSERT_TRUE(d.WriteAtomically("DATA\\map.dat", std::vector<uint8_t>{'n', 'e', 'w'}));
  EXPECT_EQ(Read(root / "Data" / "Map.dat"), "new");
  ASSERT_TRUE(d.Copy("data\\map.dat", "copy.dat"));
  EXPECT_EQ(Read(root / "copy.dat"), "new");
  EXPECT_FALSE(d.Move("copy.dat", "data\\map.dat"));  // the destination exists
  ASSERT_TRUE(d.Move("copy.dat", "moved.dat"));
  ASSERT_TRUE(d.Rename("moved.dat", "renamed.dat"));
  ASSERT_TRUE(d.Rename("renamed.dat", "data\\map.dat"));  // replacing
  EXPECT_FALSE(fs::exists(root / "renamed.dat"));
  ASSERT_TRUE(d.Remove("DATA\\MAP.DAT"));
  EXPECT_FALSE(fs::exists(root / "Data" / "Map.dat"));
  EXPECT_FALSE(d.Remove("data\\map.dat"));
  EXPECT_FALSE(d.LastError().empty());
  // No temporary files are left behind.
  for (const auto& e : fs::directory_iterator(root / "Data"))
    EXPECT_EQ(e.path().filename().string().find(".part"), std::string::npos);
}

TEST_F(SafeDirTest, NothingOutsideIsReadOrChanged) {
  SafeDir d(root.string());
  const char* hostile[] = {"..\\outside\\secret.txt", "/etc/passwd", "C:\\x.txt",
                           "data\\..\\..\\outside\\secret.txt", "NUL"};
  for (const char* name : hostile) {
    EXPECT_FALSE(d.ReadAll(name)) << name;
    EXPECT_FALSE(d.WriteAtomically(name, std::vector<uint8_t>{'x'})) << name;
    EXPECT_FALSE(d.Copy("data\\map.dat", name)) << name;
    EXPECT_FALSE(d.HostPathOfFile(name)) << name;
    EXPECT_FALSE(d.LastError().empty()) << name;
  }
  EXPECT_EQ(Read(outside / "secret.txt"), "secret");
  EXPECT_EQ(d.HostPathOfFile("data\\map.dat").value(), (root / "Data" / "Map.dat").string());
}

// A folder link on the way is never followed out; on Windows (a directory link, or a junction
// where a plain user may make no link) not even one that stays inside.
TEST_F(SafeDirTest, NoFolderLinkLeadsOut) {
  if (!folder_link) GTEST_SKIP() << "this system let the test make no folder link";
  SafeDir d(root.string());
  for (const char* name : {"escape\\secret.txt", "escape\\new.txt"}) {
    EXPECT_FALSE(d.ReadAll(name)) << name;
    EXPECT_FALSE(d.WriteAtomically(name, std::vector<uint8_t>{'x'})) << name;
    EXPECT_FALSE(d.Copy("data\\map.dat", name)) << name;
    EXPECT_FALSE(d.HostPathOfFile(name)) << name;
    EXPECT_FALSE(d.LastError().empty()) << name;
  }
  EXPECT_FALSE(d.Rename("escape\\secret.txt", "stolen.txt"));
  EXPECT_FALSE(d.Remove("escape\\secret.txt"));
  EXPECT_FALSE(d.Exists("escape\\secret.txt"));
  EXPECT_EQ(Read(outside / "secret.txt"), "secret");
  EXPECT_FALSE(fs::exists(outside / "new.txt"));
  EXPECT_FALSE(fs::exists(root / "stolen.txt"));
  ASSERT_TRUE(test::MakeFolderLink("Data", root / "inner"));
#ifdef _WIN32
  EXPECT_FALSE(d.ReadAll("inner\\map.dat"));
#else
  EXPECT_EQ(d.ReadAll("inner\\map.dat").value().size(), 3u);
#endif
}

// A file link leading out is never followed: reading it fails, and writing replaces the link
// itself with a file, leaving what it pointed to alone. On Windows a link that stays inside is
// refused as well.
TEST_F(SafeDirTest, NoFileLinkLeadsOut) {
  if (!file_links) GTEST_SKIP() << "this system let the test make no file link";
  SafeDir d(root.string());
  EXPECT_FALSE(d.ReadAll("link.txt"));
  EXPECT_FALSE(d.HostPathOfFile("link.txt"));
  ASSERT_TRUE(d.WriteAtomically("link.txt", std::vector<uint8_t>{'x'}));
  EXPECT_EQ(Read(root / "link.txt"), "x");
  EXPECT_EQ(Read(outside / "secret.txt"), "secret");
#ifdef _WIN32
  EXPECT_FALSE(d.ReadAll("inner.lnk"));
  EXPECT_FALSE(d.Move("data\\map.dat", "inner.lnk"));  // a link is there
#else
  EXPECT_FALSE(fs::is_symlink(root / "link.txt"));
  EXPECT_EQ(d.ReadAll("inner.lnk").value().size(), 3u);
#endif
}

}  // namespace
}  // namespace platform
