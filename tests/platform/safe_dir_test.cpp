#include "platform/safe_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "common/temp_dir.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

struct SafeDirTest : ::testing::Test {
  test::TempDir dir;
  fs::path base = dir.path();
  fs::path root = base / "install";
  fs::path outside = base / "outside";
  void SetUp() override {
    fs::create_directories(root / "Data");
    fs::create_directories(outside);
    Write(root / "Data" / "Map.dat", "map");
    Write(outside / "secret.txt", "secret");
    fs::create_directory_symlink(outside, root / "escape");         // a link leading out
    fs::create_symlink(outside / "secret.txt", root / "link.txt");  // a file link leading out
    fs::create_symlink("Data/Map.dat", root / "inner.lnk");         // a link that stays inside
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
  ASSERT_TRUE(d.WriteAtomically("DATA\\map.dat", std::vector<uint8_t>{'n', 'e', 'w'}));
  EXPECT_EQ(Read(root / "Data" / "Map.dat"), "new");
  ASSERT_TRUE(d.Copy("data\\map.dat", "copy.dat"));
  EXPECT_EQ(Read(root / "copy.dat"), "new");
  EXPECT_FALSE(d.Move("copy.dat", "data\\map.dat"));  // the destination exists
  ASSERT_TRUE(d.Move("copy.dat", "moved.dat"));
  ASSERT_TRUE(d.Rename("moved.dat", "renamed.dat"));
  ASSERT_TRUE(d.Remove("RENAMED.DAT"));
  EXPECT_FALSE(fs::exists(root / "renamed.dat"));
  EXPECT_EQ(d.ReadAll("inner.lnk").value().size(), 3u);  // a link inside is fine
  // No temporary files are left behind.
  for (const auto& e : fs::directory_iterator(root / "Data"))
    EXPECT_EQ(e.path().filename().string().find(".part"), std::string::npos);
}

TEST_F(SafeDirTest, NothingOutsideIsReadOrChanged) {
  SafeDir d(root.string());
  const char* hostile[] = {
      "..\\outside\\secret.txt",           "/etc/passwd", "C:\\x.txt",      "escape\\secret.txt",
      "data\\..\\..\\outside\\secret.txt", "NUL",         "escape\\new.txt"};
  for (const char* name : hostile) {
    EXPECT_FALSE(d.ReadAll(name)) << name;
    EXPECT_FALSE(d.WriteAtomically(name, std::vector<uint8_t>{'x'})) << name;
    EXPECT_FALSE(d.Copy("data\\map.dat", name)) << name;
    EXPECT_FALSE(d.HostPathOfFile(name)) << name;
    EXPECT_FALSE(d.LastError().empty()) << name;
  }
  EXPECT_FALSE(d.Rename("escape\\secret.txt", "stolen.txt"));
  EXPECT_FALSE(d.Remove("escape\\secret.txt"));
  EXPECT_EQ(Read(outside / "secret.txt"), "secret");
  EXPECT_FALSE(fs::exists(outside / "new.txt"));
  EXPECT_FALSE(fs::exists(root / "stolen.txt"));
  // A link leading out is never followed: reading it fails, and writing replaces the link
  // itself with a file, leaving what it pointed to alone.
  EXPECT_FALSE(d.ReadAll("link.txt"));
  EXPECT_FALSE(d.HostPathOfFile("link.txt"));
  ASSERT_TRUE(d.WriteAtomically("link.txt", std::vector<uint8_t>{'x'}));
  EXPECT_FALSE(fs::is_symlink(root / "link.txt"));
  EXPECT_EQ(Read(outside / "secret.txt"), "secret");
  EXPECT_EQ(d.HostPathOfFile("data\\map.dat").value(), (root / "Data" / "Map.dat").string());
}

}  // namespace
}  // namespace platform
