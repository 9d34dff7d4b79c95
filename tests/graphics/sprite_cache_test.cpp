// The sprite cache: preloading from "Qln.b" or the directory within the memory guard, loading
// on first use, the sweep of idle libraries and "Qln.b" written at the end and read back.
#include "graphics/sprite_cache.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "common/temp_dir.h"
#include "image_writers.h"
#include "platform/files.h"

namespace graphics {
namespace {

namespace fs = std::filesystem;
using Names = std::vector<std::string>;

struct SpriteCacheTest : ::testing::Test {
  test::TempDir dir;
  fs::path root = dir.path();
  uint64_t free_bytes = 1'000'000'000;

  void SetUp() override {
    fs::create_directories(root / "Sprite");
    WriteLib(root / "item.qln", 3);
    WriteLib(root / "newmagic.qln", 2);
  }

  // A library whose first picture is `width` pixels wide, so each file can be told apart.
  static void WriteLib(const fs::path& p, int pictures, int width = 4) {
    std::vector<formats::LibraryPicture> pics;
    for (int i = 0; i < pictures; ++i)
      pics.push_back({width, 2, 0, 0, std::vector<uint16_t>(static_cast<size_t>(width * 2), 7)});
    const auto bytes = formats::WriteQln1(pics);
    std::ofstream(p, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
  }
  void WriteText(const fs::path& p, const std::string& text) {
    std::ofstream(p, std::ios::binary) << text;
  }
  std::string ReadText(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  TQlnClass::FreeMemoryFn Memory() {
    return [this] { return free_bytes; };
  }
};

TEST_F(SpriteCacheTest, PreloadsTheDirectoryButNotZNamesAndLoadsOthersOnFirstUse) {
  WriteLib(root / "Sprite" / "Body1.QLN", 1);
  WriteLib(root / "Sprite" / "hair.qln", 1);
  WriteLib(root / "Sprite" / "zeffect.qln", 1, 8);
  WriteLib(root / "Sprite" / "Zbig.qln", 1);
  WriteText(root / "Sprite" / "notes.txt", "x");
  platform::Files files(root.string());
  TQlnClass q(files, ".\\sprite", 0, Memory());
  EXPECT_EQ(q.Directory(), ".\\sprite\\");
  EXPECT_EQ(q.LoadedNames(), (Names{"body1.qln", "hair.qln"}));

  ASSERT_NE(q.ItemImage(2), nullptr);
  EXPECT_EQ(q.ItemImage(3), nullptr);
  ASSERT_NE(q.MagicImage(0), nullptr);
  EXPECT_EQ(q.MagicImage(-1), nullptr);

  // Names are looked up exactly: a z-library loads when first asked for, under the name asked.
  TA2ImageLib* z = q.GetLibrary("zeffect.qln", 55);
  ASSERT_NE(z, nullptr);
  EXPECT_EQ(z->Images(0)->Width(), 8);
  EXPECT_EQ(z->LastUsed, 55);
  EXPECT_EQ(q.GetLibrary("zeffect.qln", 60), z);
  EXPECT_EQ(z->LastUsed, 60);
  EXPECT_EQ(q.GetLibrary("missing.qln", 60), nullptr);
  EXPECT_EQ(q.GetLibrary("..\\item.qln", 60), nullptr);  // outside the directory
  EXPECT_EQ(q.GetLibrary("", 60), nullptr);
  EXPECT_EQ(q.LoadedNames(), (Names{"body1.qln", "hair.qln", "zeffect.qln"}));
}

TEST_F(SpriteCacheTest, AMissingLibraryIsLookedForAgainOnlyAfterAWhile) {
  platform::Files files(root.string());
  TQlnClass q(files, ".\\sprite", 0, Memory());
  EXPECT_EQ(q.GetLibrary("late.qln", 100), nullptr);
  WriteLib(root / "Sprite" / "late.qln", 1);  // patched in during play
  EXPECT_EQ(q.GetLibrary("late.qln", 100 + TQlnClass::kMissRecheckTicks - 1), nullptr);
  EXPECT_NE(q.GetLibrary("late.qln", 100 + TQlnClass::kMissRecheckTicks), nullptr);
  // A clock that went back (the tick counter wrapped) looks again at once.
  EXPECT_EQ(q.GetLibrary("later.qln", 5000), nullptr);
  WriteLib(root / "Sprite" / "later.qln", 1);
  EXPECT_NE(q.GetLibrary("later.qln", 10), nullptr);
}

TEST_F(SpriteCacheTest, PreloadStopsBelowTheMemoryGuard) {
  for (const char* n : {"a.qln", "b.qln", "c.qln"}) WriteLib(root / "Sprite" / n, 1);
  platform::Files files(root.string());
  const struct {
    uint64_t free_bytes;
    Names loaded;
  } cases[] = {{15'000'000, {"a.qln", "b.qln", "c.qln"}}, {14'999'999, {}}};
  for (const auto& c : cases) {
    free_bytes = c.free_bytes;
    TQlnClass q(files, ".\\sprite\\", 0, Memory());
    EXPECT_EQ(q.LoadedNames(), c.loaded) << c.free_bytes;
  }
  // Memory running out part-way: the libraries before that stay loaded.
  int calls = 0;
  TQlnClass q(files, ".\\sprite\\", 0,
              [&calls]() -> uint64_t { return ++calls <= 2 ? 20'000'000 : 1'000; });
  EXPECT_EQ(q.LoadedNames(), (Names{"a.qln", "b.qln"}));
}

TEST_F(SpriteCacheTest, PreloadListNamesAreLoweredAndConfined) {
  WriteLib(root / "Sprite" / "body.qln", 2);
  WriteLib(root / "Sprite" / "zfire.qln", 1);
  WriteLib(root / "Sprite" / "other.qln", 1);
  WriteLib(root / "secret.qln", 1);
  WriteText(root / "Sprite" / "qln.b",
            "BODY.qln\r\nzfire.qln\r\n\r\nGone.qln\r\n..\\secret.qln\r\nbody.qln\r\n");
  platform::Files files(root.string());
  TQlnClass q(files, ".\\sprite\\", 0, Memory());
  // The list, not the directory, decides (z-names included); a name no longer there gives an
  // empty library; a name leaving the directory and a repeated name are skipped.
  EXPECT_EQ(q.LoadedNames(), (Names{"body.qln", "zfire.qln", "gone.qln"}));
  EXPECT_EQ(q.GetLibrary("body.qln", 1)->Count(), 2);
  EXPECT_EQ(q.GetLibrary("gone.qln", 1)->Count(), 0);
}

TEST_F(SpriteCacheTest, SweepFreesIdleLibrariesAtMostEvery30000Ticks) {
  for (int i = 0; i < 8; ++i) WriteLib(root / "Sprite" / ("s" + std::to_string(i) + ".qln"), 1);
  WriteText(root / "Sprite" / "Qln.b", "");  // no preload
  platform::Files files(root.string());
  TQlnClass q(files, ".\\sprite\\", 1000, Memory());
  // s0..s5 last used at tick 2000, s6 and s7 at 20000.
  for (int i = 0; i < 8; ++i) q.GetLibrary("s" + std::to_string(i) + ".qln", i < 6 ? 2000 : 20000);

  q.Sweep(31000);  // not more than 30000 ticks after creation
  EXPECT_EQ(q.LoadedNames().size(), 8u);
  // From the last to the first; the fourth release passes the limit and ends the run.
  q.Sweep(31001);
  EXPECT_EQ(q.LoadedNames(), (Names{"s0.qln", "s1.qln", "s6.qln", "s7.qln"}));
  EXPECT_EQ(q.ReleaseCounter(), 0);
  q.Sweep(61001);  // again too soon after the last run
  EXPECT_EQ(q.LoadedNames().size(), 4u);
  // Now s6, s7 and s0 are idle too; s1, just used, stays.
  q.GetLibrary("s1.qln", 61000);
  q.Sweep(61002);
  EXPECT_EQ(q.LoadedNames(), (Names{"s1.qln"}));
  EXPECT_EQ(q.ReleaseCounter(), 3);  // the counter carries over to the next run
  for (int i = 2; i < 5; ++i) q.GetLibrary("s" + std::to_string(i) + ".qln", 61002);
  q.GetLibrary("s1.qln", 100000);
  q.Sweep(100000);
  // One release brings the counter past 3: s4 goes, the run stops.
  EXPECT_EQ(q.LoadedNames(), (Names{"s1.qln", "s2.qln", "s3.qln"}));
  EXPECT_EQ(q.ReleaseCounter(), 0);
}

TEST_F(SpriteCacheTest, DestroyWritesTheLibrariesInUseAndTheNextStartPreloadsThem) {
  for (int i = 0; i < 40; ++i) WriteLib(root / "Sprite" / ("p" + std::to_string(i) + ".qln"), 1);
  platform::Files files(root.string());
  {
    TQlnClass q(files, ".\\sprite\\", 0, [] { return uint64_t{0}; });  // nothing preloaded
    ASSERT_TRUE(q.LoadedNames().empty());
    // p0..p39 used; the even ones last at tick 1000, the odd ones at 30000 (and one asked
    // for in other letter case). At tick 50000 the even ones have been idle for 49000.
    for (int i = 0; i < 40; ++i)
      q.GetLibrary("p" + std::to_string(i) + ".qln", i % 2 ? 30000 : 1000);
    q.GetLibrary("P39.QLN", 30000);
    q.Destroy(50000);
    EXPECT_TRUE(q.LoadedNames().empty());
  }
  std::string want;
  for (int i = 1; i < 40; i += 2) want += "p" + std::to_string(i) + ".qln\r\n";
  want += "P39.QLN\r\n";
  EXPECT_EQ(ReadText(root / "Sprite" / "Qln.b"), want);

  TQlnClass again(files, ".\\sprite\\", 0, Memory());
  Names expect;
  for (int i = 1; i < 40; i += 2) expect.push_back("p" + std::to_string(i) + ".qln");
  EXPECT_EQ(again.LoadedNames(), expect);  // "P39.QLN" read back lowered is already there
}

TEST_F(SpriteCacheTest, EtcLibraryIsEmptyWhenMissing) {
  fs::create_directories(root / "ect");
  WriteLib(root / "ect" / "View.qln", 5);
  platform::Files files(root.string());
  TEtcQlnClass view(files, ".\\ect\\view.qln");
  TEtcQlnClass munetc(files, ".\\ect\\munetc.qln");
  EXPECT_EQ(view.Count(), 5);
  EXPECT_NE(view.GetImage(4), nullptr);
  EXPECT_EQ(view.GetImage(5), nullptr);
  EXPECT_EQ(munetc.Count(), 0);
  EXPECT_EQ(munetc.GetImage(0), nullptr);
}

}  // namespace
}  // namespace graphics
