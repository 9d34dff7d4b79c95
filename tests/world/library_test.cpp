#include <gtest/gtest.h>

#include "formats/world_writers.h"
#include "world/object_data.h"
#include "world/tile_data.h"
#include "world_fixture.h"

namespace world {
namespace {

using world_test::Solid;
using world_test::TempInstall;

formats::TileRecord Tile(int id, int variants, uint16_t colour) {
  formats::TileRecord t;
  t.id = id;
  t.count_a = variants;
  for (int v = 0; v < variants; ++v) {
    const auto s = Solid(32 * 24, static_cast<uint16_t>(colour + v));
    t.pixels.insert(t.pixels.end(), s.begin(), s.end());
  }
  return t;
}

formats::ObjectRecord Object(uint32_t id, int frames, uint16_t colour, int w = 12, int h = 20) {
  formats::ObjectRecord o;
  o.id = id;
  o.frame_count = frames;
  o.width = w;
  o.height = h;
  o.pivot_x = -3;
  o.pivot_y = -15;
  o.value_a = 77;
  o.frame_delay = 25;
  o.animation_kind = frames > 1 ? 1 : 0;
  for (int f = 0; f < frames; ++f) {
    const auto s = Solid(static_cast<size_t>(w * h), static_cast<uint16_t>(colour + f));
    o.pixels.insert(o.pixels.end(), s.begin(), s.end());
  }
  return o;
}

bool IsBlank(const graphics::TA2Image* img) {
  if (img->Width() != 32 || img->Height() != 24 || img->PivotX != 0 || img->PivotY != 0)
    return false;
  for (int y = 0; y < 24; ++y)
    for (int x = 0; x < 32; ++x)
      if (img->Pixel(x, y) != 0) return false;
  return true;
}

struct LibraryTest : ::testing::Test {
  TempInstall dir{"world-library-test"};
  TTileDataList tiles{dir.Files()};
  TObjectDataList objects{dir.Files()};
};

TEST_F(LibraryTest, TileVariantsIdentifiersAndBlankResults) {
  // Tile 7 has 2 x 2 x 1 = 4 variants; tile 3 comes twice and the later one wins; 6000 is
  // kept but cannot be found.
  auto four = Tile(7, 2, 1000);
  four.count_b = 2;
  four.pixels = {};
  for (int v = 0; v < 4; ++v) {
    const auto s = Solid(32 * 24, static_cast<uint16_t>(1000 + v));
    four.pixels.insert(four.pixels.end(), s.begin(), s.end());
  }
  dir.Write("south.til",
            formats::WriteTileLibrary({Tile(3, 1, 10), four, Tile(3, 1, 20), Tile(6000, 1, 30)}));
  tiles.LoadFromFile(".\\south.til");
  ASSERT_EQ(tiles.Count(), 4);
  EXPECT_EQ(tiles.Find(6000), nullptr);
  EXPECT_EQ(tiles.Find(5119), nullptr);
  ASSERT_NE(tiles.Find(3), nullptr);
  EXPECT_EQ(tiles.Find(3), &tiles.EntryAt(2));

  struct Case {
    int id, variant;
    int pixel;  // -1: the blank image
  };
  for (const Case c :
       {Case{7, 0, 1000}, Case{7, 3, 1003}, Case{7, 4, -1}, Case{7, -1, -1}, Case{3, 0, 20},
        Case{3, 1, -1}, Case{4, 0, -1}, Case{-1, 0, -1}, Case{6000, 0, -1}}) {
    const graphics::TA2Image* img = tiles.GetImage(c.id, c.variant, 50);
    SCOPED_TRACE(testing::Message() << "tile " << c.id << " variant " << c.variant);
    if (c.pixel < 0) {
      EXPECT_TRUE(IsBlank(img));
    } else {
      ASSERT_EQ(img->Width(), 32);
      ASSERT_EQ(img->Height(), 24);
      EXPECT_EQ(img->Pixel(0, 0), c.pixel);
      EXPECT_EQ(img->Pixel(31, 23), c.pixel);
    }
  }
  // Pixels were read once per entry.
  EXPECT_EQ(tiles.PixelReads(), 2);
  EXPECT_EQ(tiles.LoadedEntries(), 2);
}

TEST_F(LibraryTest, SameNameLoadsOnceAndMissingOrDamagedFiles) {
  dir.Write("a.til", formats::WriteTileLibrary({Tile(1, 1, 10)}));
  tiles.LoadFromFile(".\\a.til");
  dir.Write("a.til", formats::WriteTileLibrary({Tile(2, 1, 10)}));
  tiles.LoadFromFile(".\\a.til");
  EXPECT_EQ(tiles.FileLoads(), 1);
  EXPECT_NE(tiles.Find(1), nullptr);
  tiles.LoadFromFile(".\\A.til");  // another name (the comparison is exact): read again
  EXPECT_EQ(tiles.FileLoads(), 2);
  EXPECT_NE(tiles.Find(2), nullptr);

  // Missing or not confined: nothing changes.
  tiles.LoadFromFile(".\\gone.til");
  tiles.LoadFromFile("..\\a.til");
  EXPECT_EQ(tiles.FileName(), ".\\A.til");
  EXPECT_NE(tiles.Find(2), nullptr);

  // Damaged: a wrong magic, more entries than the file holds, a negative count. The list is
  // empty afterwards and asking again for the same name does nothing.
  auto short_lib = formats::WriteTileLibrary({Tile(1, 1, 10), Tile(2, 1, 10)});
  short_lib.resize(short_lib.size() - 32 * 24 * 2 - 50);
  auto negative = formats::WriteTileLibrary({Tile(1, 1, 10)});
  negative[8] = 0xFF, negative[9] = 0xFF, negative[10] = 0xFF, negative[11] = 0xFF;
  auto negative_count = formats::WriteTileLibrary({Tile(1, 1, 10)});
  negative_count[4108 + 5] = 0xFE;  // count A = 254 - 256 ... as a 32-bit value: positive,
  negative_count[4108 + 8] = 0x80;  // now negative
  int n = 0;
  for (const auto& bad : {formats::WriteTileLibrary({Tile(1, 1, 10)}, "QLNTIL1"), short_lib,
                          negative, negative_count}) {
    const std::string name = ".\\bad" + std::to_string(n++) + ".til";
    dir.Write(name.substr(2), bad);
    tiles.LoadFromFile(name);
    EXPECT_EQ(tiles.Count(), 0) << name;
    EXPECT_EQ(tiles.FileName(), name);
    const int loads = tiles.FileLoads();
    tiles.LoadFromFile(name);
    EXPECT_EQ(tiles.FileLoads(), loads);
    EXPECT_TRUE(IsBlank(tiles.GetImage(1, 0, 1)));
  }
}

TEST_F(LibraryTest, IndexFileGivesTheEntriesAndTheLibraryThePixels) {
  // The index names tile 8 where the library holds tile 3: the entries come from the index.
  const std::vector<formats::TileRecord> lib = {Tile(3, 1, 10), Tile(4, 2, 40)};
  std::vector<formats::TileRecord> indexed = lib;
  indexed[0].id = 8;
  dir.Write("Southtil.til", formats::WriteTileLibrary(lib));
  dir.Write("Southtil.hdf", formats::WriteTileIndex(indexed));
  tiles.LoadFromFile(".\\Southtil.til");
  EXPECT_EQ(tiles.Find(3), nullptr);
  ASSERT_NE(tiles.Find(8), nullptr);
  EXPECT_EQ(tiles.GetImage(8, 0, 1)->Pixel(5, 5), 10);
  EXPECT_EQ(tiles.GetImage(4, 1, 1)->Pixel(5, 5), 41);

  EXPECT_EQ(IndexFileName(".\\Southtil.til"), ".\\Southtil.hdf");
  EXPECT_EQ(IndexFileName("map\\a.b.til"), "map\\a.hdf");
  EXPECT_EQ(IndexFileName("plain"), "plain.hdf");

  // A damaged index empties the list (the library is not read instead).
  dir.Write("East.til", formats::WriteTileLibrary(lib));
  auto index = formats::WriteTileIndex(lib);
  index.resize(index.size() - 1);
  dir.Write("East.hdf", index);
  tiles.LoadFromFile(".\\East.til");
  EXPECT_EQ(tiles.Count(), 0);
}

TEST_F(LibraryTest, TilesOfAnotherSizeShowAtTheTileStride) {
  // 16 x 8 images: the 32 x 24 view starts at the variant and reads on (zeros past the end).
  formats::TileRecord t;
  t.id = 1;
  t.count_a = 2;
  t.width = 16;
  t.height = 8;
  for (int i = 0; i < 2 * 16 * 8; ++i) t.pixels.push_back(static_cast<uint16_t>(i + 1));
  dir.Write("odd.til", formats::WriteTileLibrary({t}));
  tiles.LoadFromFile(".\\odd.til");
  const graphics::TA2Image* v1 = tiles.GetImage(1, 1, 1);
  ASSERT_EQ(v1->Width(), 32);
  EXPECT_EQ(v1->Pixel(0, 0), 16 * 8 + 1);
  EXPECT_EQ(v1->Pixel(31, 3), 16 * 8 + 3 * 32 + 32);
  EXPECT_EQ(v1->Pixel(0, 4), 0);
  EXPECT_EQ(v1->Pixel(31, 23), 0);
}

TEST_F(LibraryTest, ObjectsCurrentIndexAndOlderForms) {
  const std::vector<formats::ObjectRecord> objs = {Object(5, 4, 500), Object(6, 1, 600, 7, 3)};
  dir.Write("obj.obj", formats::WriteObjectLibrary(objs, "qlnobj3"));
  objects.LoadFromFile(".\\obj.obj");
  ASSERT_EQ(objects.Count(), 2);
  const TObjectEntry* e = objects.GetEntry(5);
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->FrameCount, 4);
  EXPECT_EQ(e->AnimationKind, 1);
  EXPECT_EQ(e->ValueA, 77u);
  const graphics::TA2Image* img = objects.GetImage(5, 2, 1);
  EXPECT_EQ(img->Width(), 12);
  EXPECT_EQ(img->Height(), 20);
  EXPECT_EQ(img->PivotX, -3);
  EXPECT_EQ(img->PivotY, -15);
  EXPECT_EQ(img->Pixel(11, 19), 502);
  const graphics::TA2Image* narrow = objects.GetImage(6, 0, 1);  // width 7: no rounding
  EXPECT_EQ(narrow->Width(), 7);
  EXPECT_EQ(narrow->Pixel(6, 2), 600);
  EXPECT_TRUE(IsBlank(objects.GetImage(5, 4, 1)));
  EXPECT_TRUE(IsBlank(objects.GetImage(5, -1, 1)));
  EXPECT_TRUE(IsBlank(objects.GetImage(99, 0, 1)));

  // The older form: one image each, converted fields.
  TObjectDataList old(dir.Files());
  dir.Write("old.obj", formats::WriteOldObjectLibrary(objs));
  old.LoadFromFile(".\\old.obj");
  ASSERT_EQ(old.Count(), 2);
  const TObjectEntry* o = old.GetEntry(5);
  ASSERT_NE(o, nullptr);
  EXPECT_EQ(o->FrameCount, 1);
  EXPECT_EQ(o->AnimationKind, 0);
  EXPECT_EQ(o->ValueC, -1);
  EXPECT_EQ(o->ValueA, 77u);
  EXPECT_EQ(o->FrameDelay, 25);
  EXPECT_EQ(o->PivotY, -15);
  EXPECT_EQ(old.GetImage(6, 0, 1)->Pixel(0, 0), 600);
  EXPECT_TRUE(IsBlank(old.GetImage(5, 1, 1)));

  // An index beside a current library; no index is used for the older form.
  TObjectDataList indexed(dir.Files());
  auto renamed = objs;
  renamed[1].id = 60;
  dir.Write("house.obj", formats::WriteObjectLibrary(objs));
  dir.Write("house.hdf", formats::WriteObjectIndex(renamed));
  indexed.LoadFromFile(".\\house.obj");
  EXPECT_EQ(indexed.GetEntry(6), nullptr);
  EXPECT_EQ(indexed.GetImage(60, 0, 1)->Pixel(0, 0), 600);
  TObjectDataList old_with_index(dir.Files());
  dir.Write("old.hdf", formats::WriteObjectIndex(renamed));
  old_with_index.LoadFromFile(".\\old.obj");
  EXPECT_NE(old_with_index.GetEntry(6), nullptr);

  // Another magic, or fewer than 12 bytes: the list stays as it was.
  dir.Write("other.obj", formats::WriteObjectLibrary(objs, "QLNOBJ4"));
  dir.Write("tiny.obj", {'Q', 'L', 'N'});
  objects.LoadFromFile(".\\other.obj");
  objects.LoadFromFile(".\\tiny.obj");
  EXPECT_EQ(objects.FileName(), ".\\obj.obj");
  EXPECT_EQ(objects.Count(), 2);
}

TEST(ObjectFrameTest, AnimationRule) {
  struct Case {
    uint8_t kind;
    int frames, delay;
    int32_t now;
    int frame;
  };
  for (const Case c : {Case{1, 4, 25, 1050, 2}, Case{1, 4, 25, 1049, 1}, Case{1, 4, 25, 0, 0},
                       Case{0, 4, 25, 1050, 0}, Case{2, 4, 25, 1050, 0},
                       // A zero delay or frame count would divide by zero: frame 0.
                       Case{1, 4, 0, 1050, 0}, Case{1, 0, 25, 1050, 0}}) {
    TObjectEntry e;
    e.AnimationKind = c.kind;
    e.FrameCount = c.frames;
    e.FrameDelay = c.delay;
    EXPECT_EQ(ObjectFrame(e, c.now), c.frame) << int(c.kind) << " " << c.frames << " " << c.delay;
  }
}

TEST_F(LibraryTest, SweepReleasesIdleEntriesFiveAtATime) {
  std::vector<formats::TileRecord> lib;
  for (int i = 0; i < 12; ++i) lib.push_back(Tile(i, 1, static_cast<uint16_t>(100 + i)));
  dir.Write("many.til", formats::WriteTileLibrary(lib));
  tiles.LoadFromFile(".\\many.til");
  for (int i = 0; i < 12; ++i) tiles.GetImage(i, 0, 100);
  tiles.GetImage(1, 0, 25000);  // tile 1 stays in use
  EXPECT_EQ(tiles.LoadedEntries(), 12);
  const int reads = tiles.PixelReads();

  tiles.Sweep(30000);  // not yet past the interval
  EXPECT_EQ(tiles.LoadedEntries(), 12);
  tiles.Sweep(30001);  // entries 0..4: all but tile 1 are idle
  EXPECT_EQ(tiles.LoadedEntries(), 8);
  EXPECT_EQ(tiles.SweepCursor(), 5);
  tiles.Sweep(40000);  // within the interval of the last sweep
  EXPECT_EQ(tiles.SweepCursor(), 5);
  tiles.Sweep(60002);  // entries 5..9; 15 > 11 sends the cursor back to 0
  EXPECT_EQ(tiles.LoadedEntries(), 3);
  EXPECT_EQ(tiles.SweepCursor(), 0);
  tiles.Sweep(90003);  // 0..4 again: tile 1's use at 25000 is now idle too
  EXPECT_EQ(tiles.LoadedEntries(), 2);

  // A released entry is read again on its next use.
  EXPECT_EQ(tiles.GetImage(0, 0, 90200)->Pixel(0, 0), 100);
  EXPECT_EQ(tiles.PixelReads(), reads + 1);

  // Objects sweep every 40000 ticks.
  dir.Write("o.obj", formats::WriteObjectLibrary({Object(1, 1, 5)}));
  objects.LoadFromFile(".\\o.obj");
  objects.GetImage(1, 0, 10);
  objects.Sweep(40000);
  EXPECT_EQ(objects.LoadedEntries(), 1);
  objects.Sweep(40001);
  EXPECT_EQ(objects.LoadedEntries(), 0);
}

}  // namespace
}  // namespace world
