/*
 * Writes small map files, loads them through TMap and checks which cells the window holds, when
 * moving the centre reads the file again, which flags stop movement, and what gets drawn.
 * NumberedMap stores each cell's own position in it and Names reads it back, so a block put in the
 * wrong place shows up. MapDrawTest adds tile and roof libraries and a canvas that records the
 * draws. A map is loaded before the centre moves or anything is drawn, and cells are addressed by
 * their position in the whole map, not in the window.
 */
#include "world/map.h"

#include <gtest/gtest.h>

#include "formats/world_writers.h"
#include "world/object_data.h"
#include "world/tile_data.h"
#include "world_fixture.h"

namespace world {
namespace {

using world_test::RecordingCanvas;
using world_test::TempInstall;

// A map whose every cell names its own position: ground tile = x + 1, object = y + 1.
formats::MapData NumberedMap(int width, int height) {
  formats::MapData m(width, height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      TMapCell& c = m.At(x, y);
      // The added 1 keeps column 0 and row 0 apart from an empty cell, whose fields are zero.
      c.GroundTile = static_cast<uint16_t>(x + 1);
      c.ObjectId = static_cast<uint16_t>(y + 1);
    }
  return m;
}

bool Names(const TMap& map, int x, int y) {
  const TMapCell c = map.GetCell(x, y);
  return c.GroundTile == x + 1 && c.ObjectId == y + 1;
}

// The order of the members matters: map is built from dir.Files(), so dir must be constructed
// first and destroyed last. The 240 x 240 file is 6 x 6 blocks of 40 cells.
struct MapTest : ::testing::Test {
  TempInstall dir{"map-test"};
  TMap map{dir.Files()};
  void SetUp() override { dir.Write("field.map", formats::WriteMap(NumberedMap(240, 240))); }
};

TEST_F(MapTest, WindowIsTheThreeByThreeBlocksAroundTheCell) {
  struct Case {
    int x, y;
    int origin_x, origin_y;
  };
  // The origin is one block before the centre's block: 45 / 40 = 1 gives 0, and 130 / 40 = 3 gives
  // 80. Near an edge the window hangs over the map: 10 gives -40, and 239 gives 160, with the
  // window ending at 279.
  for (const Case c : {Case{45, 130, 0, 80}, Case{10, 10, -40, -40}, Case{239, 239, 160, 160},
                       Case{120, 40, 80, 0}}) {
    SCOPED_TRACE(testing::Message() << "centre " << c.x << "," << c.y);
    ASSERT_EQ(map.LoadMap(".\\field.map", c.x, c.y), TMap::Load::kLoaded);
    EXPECT_EQ(map.OriginX(), c.origin_x);
    EXPECT_EQ(map.OriginY(), c.origin_y);
    EXPECT_EQ(map.MapWidth(), 240);
    // Every window cell inside the map holds its own cell; the rest reads as zero.
    for (int y = c.origin_y - 1; y <= c.origin_y + 120; ++y)
      for (int x = c.origin_x - 1; x <= c.origin_x + 120; ++x) {
        // The loops go one cell beyond the window on each side, so both sides of its border are
        // covered.
        const bool in_window =
            x >= c.origin_x && y >= c.origin_y && x < c.origin_x + 120 && y < c.origin_y + 120;
        const bool in_map = x >= 0 && y >= 0 && x < 240 && y < 240;
        if (in_window && in_map) {
          // A fatal check stops at the first wrong cell instead of reporting thousands.
          ASSERT_TRUE(Names(map, x, y)) << x << "," << y;
        } else {
          ASSERT_EQ(map.GetCell(x, y), TMapCell{}) << x << "," << y;
        }
      }
  }
}

TEST_F(MapTest, SetCenterReloadsOnlyAcrossABlockBoundary) {
  ASSERT_EQ(map.LoadMap(".\\field.map", 79, 50), TMap::Load::kLoaded);
  EXPECT_EQ(map.Reloads(), 1);
  // 80 / 40 = 2 moves the origin to 40, so the window spans columns 40 to 159 and column 159 is
  // its last.
  map.SetCenter(80, 50);  // block column 1 -> 2
  EXPECT_EQ(map.Reloads(), 2);
  EXPECT_EQ(map.OriginX(), 40);
  EXPECT_TRUE(Names(map, 159, 50));
  EXPECT_EQ(map.CenterX(), 80);

  map.LoadMap(".\\field.map", 41, 50);
  // The count is taken after the load, so only the moves below can change it. Columns and rows 40
  // to 79 are all block 1, and the first three moves stay there.
  const int before = map.Reloads();
  map.SetCenter(79, 50);
  map.SetCenter(79, 79);
  map.SetCenter(40, 40);
  EXPECT_EQ(map.Reloads(), before);
  // The centre follows the move even when nothing is read again.
  EXPECT_EQ(map.CenterY(), 40);
  map.SetCenter(40, 39);  // block row 1 -> 0
  EXPECT_EQ(map.Reloads(), before + 1);
  EXPECT_EQ(map.OriginY(), -40);
}

TEST_F(MapTest, CanMoveAndIsInsideFollowTheFlags) {
  formats::MapData m(80, 80);
  // Either of the two lowest bits stops movement, alone or together, and bit 4 marks the cell as
  // inside.
  m.At(5, 5).Flags = 1;
  m.At(6, 5).Flags = 2;
  m.At(7, 5).Flags = 3;
  m.At(8, 5).Flags = 4;
  m.At(9, 5).Flags = 0xF8;  // other bits mean nothing here
  dir.Write("flags.map", formats::WriteMap(m));
  ASSERT_EQ(map.LoadMap(".\\flags.map", 5, 5), TMap::Load::kLoaded);
  struct Case {
    int x, y;
    bool can_move, inside;
  };
  // Positions off the map can be neither entered nor inside. On this 80 x 80 map 79 is the last
  // valid coordinate and 80 the first invalid one.
  for (const Case c : {Case{5, 5, false, false}, Case{6, 5, false, false}, Case{7, 5, false, false},
                       Case{8, 5, true, true}, Case{9, 5, true, false}, Case{4, 5, true, false},
                       Case{-1, 5, false, false}, Case{5, -1, false, false},
                       Case{80, 5, false, false}, Case{79, 79, true, false}}) {
    EXPECT_EQ(map.CanMove(c.x, c.y), c.can_move) << c.x << "," << c.y;
    EXPECT_EQ(map.IsInside(c.x, c.y), c.inside) << c.x << "," << c.y;
  }

  // Inside the map but outside the window: zero cells, so they can be entered.
  map.LoadMap(".\\field.map", 200, 200);
  // Centre 200 is in block 5, so the window starts at 160 and holds nothing for (10, 10).
  EXPECT_EQ(map.GetCell(10, 10), TMapCell{});
  EXPECT_TRUE(map.CanMove(10, 10));
}

TEST_F(MapTest, HeaderMagicSizesAndDamage) {
  // The magic in small letters loads.
  dir.Write("lower.map", formats::WriteMap(NumberedMap(80, 80), "qlnmap2"));
  // The name asked for differs in letter case from the file written, and MapFileName gives it back
  // in small letters.
  EXPECT_EQ(map.LoadMap(".\\LOWER.MAP", 10, 10), TMap::Load::kLoaded);
  EXPECT_EQ(map.MapFileName(), ".\\lower.map");
  EXPECT_TRUE(Names(map, 10, 10));

  // A partial block column or row is not stored: its cells are empty but inside the map.
  dir.Write("partial.map", formats::WriteMap(NumberedMap(100, 60)));
  // 100 x 60 has two whole block columns and one whole block row, so only cells up to (79, 39) are
  // stored. The window reaches (119, 79), so the empty cells below are not caused by its border.
  ASSERT_EQ(map.LoadMap(".\\partial.map", 50, 30), TMap::Load::kLoaded);
  EXPECT_TRUE(Names(map, 79, 39));
  EXPECT_EQ(map.GetCell(80, 10), TMapCell{});
  EXPECT_EQ(map.GetCell(10, 40), TMapCell{});
  EXPECT_TRUE(map.CanMove(99, 59));

  // A file cut inside its blocks: the blocks that are there load, the others are empty.
  auto bytes = formats::WriteMap(NumberedMap(120, 40));
  // Leaves the first of three blocks whole and just 100 bytes of the second, to which cell (40, 0)
  // belongs.
  bytes.resize(28 + kBlockBytes + 100);
  dir.Write("cut.map", bytes);
  ASSERT_EQ(map.LoadMap(".\\cut.map", 45, 10), TMap::Load::kLoaded);
  EXPECT_TRUE(Names(map, 39, 39));
  EXPECT_EQ(map.GetCell(40, 0), TMapCell{});

  // A missing file leaves the window as it was.
  EXPECT_EQ(map.LoadMap(".\\nothere.map", 10, 10), TMap::Load::kMissing);
  // A path that climbs out of the folder is answered like a missing file.
  EXPECT_EQ(map.LoadMap("..\\field.map", 10, 10), TMap::Load::kMissing);
  EXPECT_EQ(map.FileName(), ".\\cut.map");
  EXPECT_TRUE(Names(map, 39, 39));

  // A damaged header: "Map ERROR", the name is cleared and later moves do not reload.
  for (const auto& bad :
       {std::vector<uint8_t>{'Q', 'L', 'N'}, formats::WriteMap(NumberedMap(40, 40), "QLNMAP1"),
        formats::WriteMap(NumberedMap(40, 40), "QLNMAP")}) {
    // A good map is loaded in each round, so the empty name must come from the damaged file and
    // not from the round before.
    map.LoadMap(".\\field.map", 10, 10);
    dir.Write("bad.map", bad);
    EXPECT_EQ(map.LoadMap(".\\bad.map", 10, 10), TMap::Load::kDamaged);
    EXPECT_EQ(map.FileName(), "");
    const int reloads = map.Reloads();
    // (200, 200) lies in another block than (10, 10), a move that would read the file again if a
    // map were still named.
    map.SetCenter(200, 200);
    EXPECT_EQ(map.Reloads(), reloads);
  }
  EXPECT_STREQ(TMap::kMapError, "Map ERROR");
}

// This SetUp replaces the one in MapTest without calling it, so field.map does not exist here and
// each drawing test writes its own map.
struct MapDrawTest : MapTest {
  TTileDataList tiles{dir.Files()};
  TObjectDataList roofs{dir.Files()};
  RecordingCanvas canvas;
  void SetUp() override {
    std::vector<formats::TileRecord> t;
    for (int id : {0, 1, 2}) {
      formats::TileRecord r;
      r.id = id;
      r.count_a = 2;
      // Both variants are filled with 100 + id, then the first pixel of variant 1 becomes 200 +
      // id. A draw's first pixel therefore tells both tile and variant: 201 is tile 1, variant 1.
      r.pixels = world_test::Solid(2 * 32 * 24, static_cast<uint16_t>(100 + id));
      r.pixels[32 * 24] = static_cast<uint16_t>(200 + id);  // variant 1 starts differently
      t.push_back(r);
    }
    dir.Write("tiles.til", formats::WriteTileLibrary(t));
    formats::ObjectRecord roof;
    roof.id = 9;
    roof.width = 8;
    roof.height = 8;
    roof.pixels = world_test::Solid(64, 300);
    dir.Write("roofs.obj", formats::WriteObjectLibrary({roof}));
    tiles.LoadFromFile(".\\tiles.til");
    roofs.LoadFromFile(".\\roofs.obj");
  }
};

TEST_F(MapDrawTest, GroundDrawsTheViewAndSkipsHighTiles) {
  formats::MapData m(80, 80);
  m.At(20, 20) = {.GroundTile = 1, .GroundVariant = 1, .OverlayTile = 2};
  // A ground tile above 5120 skips the whole cell, so overlay 2 is not drawn either.
  m.At(21, 20) = {.GroundTile = 6000, .OverlayTile = 2};
  m.At(22, 20) = {.GroundTile = 0, .GroundVariant = 1, .OverlayTile = 6000};
  m.At(23, 20) = {.GroundTile = 5120, .OverlayTile = 5120};
  dir.Write("draw.map", formats::WriteMap(m));
  ASSERT_EQ(map.LoadMap(".\\draw.map", 21, 20), TMap::Load::kLoaded);
  map.SetCenter(21, 20);
  map.DrawGround(canvas, tiles, 5);

  // 23 x 19 cells, less the one above 5120, plus one overlay each at (20, 20) and (23, 20)
  // (tile 5120 has no entry: blank images).
  EXPECT_EQ(canvas.draws.size(), 23u * 19u - 1 + 2);
  // The view reaches 11 columns and 9 rows to each side of the centre (21, 20): columns 10 to 32
  // and rows 11 to 29. Draw positions are map cells times the 32 x 24 tile size, not offsets from
  // the centre.
  EXPECT_EQ(canvas.draws.front().x, 10 * 32);
  EXPECT_EQ(canvas.draws.front().y, 11 * 24);
  EXPECT_EQ(canvas.draws.back().x, 32 * 32);
  EXPECT_EQ(canvas.draws.back().y, 29 * 24);
  // Collects one cell's draws in the order they were made, so the ground comes before its overlay.
  auto at = [&](int x, int y) {
    std::vector<world_test::Draw> out;
    for (const auto& d : canvas.draws)
      if (d.x == x * 32 && d.y == y * 24) out.push_back(d);
    return out;
  };
  EXPECT_TRUE(at(21, 20).empty());
  const auto a = at(20, 20);
  ASSERT_EQ(a.size(), 2u);
  EXPECT_FALSE(a[0].transparent);
  EXPECT_EQ(a[0].first_pixel, 201);  // tile 1 variant 1
  EXPECT_TRUE(a[1].transparent);
  EXPECT_EQ(a[1].first_pixel, 102);
  const auto c = at(22, 20);  // tile 0 ignores its variant; overlay above 5120 is none
  ASSERT_EQ(c.size(), 1u);
  EXPECT_EQ(c[0].first_pixel, 100);
  EXPECT_EQ(at(19, 19)[0].first_pixel, 100);  // empty cells draw tile 0
}

TEST_F(MapDrawTest, RoofsDrawBottomRowFirstOverThirtyThreeRows) {
  formats::MapData m(80, 80);
  for (int y = 0; y < 80; ++y)
    for (int x = 0; x < 80; ++x) m.At(x, y).RoofId = 9;
  dir.Write("roofs.map", formats::WriteMap(m));
  ASSERT_EQ(map.LoadMap(".\\roofs.map", 30, 30), TMap::Load::kLoaded);
  map.SetCenter(30, 30);
  map.DrawRoofs(canvas, roofs, 5);
  // Rows run from 30 + 23 = 53 up to 30 - 9 = 21, which is 33 rows. The view thus reaches 14 rows
  // further down than the ground's, with the same 23 columns.
  ASSERT_EQ(canvas.draws.size(), 33u * 23u);
  EXPECT_EQ(canvas.draws.front().y, 53 * 24);
  EXPECT_EQ(canvas.draws.back().y, 21 * 24);
  EXPECT_EQ(canvas.draws.front().first_pixel, 300);
  EXPECT_TRUE(canvas.draws.front().transparent);
  EXPECT_EQ(canvas.draws.front().width, 8);
}

}  // namespace
}  // namespace world
