// Runs the real datatool's render-map, info and export on world files made here by the writers.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "common/temp_dir.h"
#include "graphics/image.h"
#include "platform/png_file.h"
#include "run_tool.h"
#include "world_writers.h"

namespace {

namespace fs = std::filesystem;
using graphics::Pack;

void Write(const fs::path& p, const std::vector<uint8_t>& bytes) {
  // The stream is a temporary, so the file is flushed and closed at the end of the statement,
  // before the tool is started on it.
  std::ofstream(p, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
}

// The 5-5-5 pixel a PNG holds at (x, y), from its widened channels.
uint16_t PngPixel(const platform::RgbaImage& png, int x, int y) {
  // Rows follow each other without padding, four bytes per pixel; x and y must lie inside the
  // picture, as nothing checks them here.
  const uint8_t* p = png.rgba.data() + (static_cast<size_t>(y) * png.width + x) * 4;
  // Adding 127 rounds to the nearest step, which undoes the widening exactly. Channel 10 is stored
  // as 82, and 82 * 31 / 255 alone would give 9; with the 127 it gives 10 again.
  auto narrow = [](uint8_t c) { return (c * 31 + 127) / 255; };
  return Pack(narrow(p[0]), narrow(p[1]), narrow(p[2]));
}

// Colours of the fixture.
const uint16_t kZero = Pack(20, 12, 8);    // tile 0, drawn for GroundTile 0
const uint16_t kGround = Pack(10, 0, 0);   // tile 1 variant 0
const uint16_t kGround1 = Pack(0, 10, 0);  // tile 1 variant 1
const uint16_t kOverlay = Pack(0, 0, 20);  // tile 2: right half; its left half is 0
const uint16_t kObject = Pack(31, 31, 0);
const uint16_t kRoof = Pack(5, 25, 25);
// kZero under the shadow marker: each channel * 85 / 100 - 3.
const uint16_t kZeroShadowed = Pack(14, 7, 3);

// Gives each test a fresh folder with one small world: three tiles, one object, one roof and a map
// that places them. The records are kept as members so that tests can also write them as indexes
// or in the older form.
class DatatoolWorldTest : public testing::Test {
 protected:
  void SetUp() override {
    // Number 1, kind 0, 2 x 1 x 1 variants of 32 x 24 pixels, the same values that info prints for
    // it.
    tile1_ = {1, 0, 2, 1, 1, 32, 24, {}};
    tile1_.pixels.assign(32 * 24, kGround);
    // Growing the vector fills just the new part, so the first 768 pixels stay variant 0 and the
    // next 768 become variant 1. Variants lie one after another.
    tile1_.pixels.resize(2 * 32 * 24, kGround1);
    formats::TileRecord tile0{0, 0, 1, 1, 1, 32, 24, std::vector<uint16_t>(32 * 24, kZero)};
    // Starts as all zeros and gets its colour only from column 16 on, so one overlay tile tests
    // both a drawn and a see-through pixel.
    formats::TileRecord tile2{2, 0, 1, 1, 1, 32, 24, std::vector<uint16_t>(32 * 24, 0)};
    for (int y = 0; y < 24; ++y)
      for (int x = 16; x < 32; ++x) tile2.pixels[static_cast<size_t>(y * 32 + x)] = kOverlay;
    tiles_ = {tile0, tile1_, tile2};
    Write(dir_ / "tiles.til", formats::WriteTileLibrary(tiles_));

    // An 8 x 10 object whose pivot lifts it 20 pixels above its cell and 4 to the right: row 0
    // is shadow, column 7 transparent, the rest yellow; a second frame for export.
    object_ = {7, 0, 2, 10, 8, 10, 4, -20, 0, 0, {}};
    object_.pixels.assign(8 * 10, kObject);
    // Marker pixels are not drawn but darken what lies below: kZero (20, 12, 8) becomes (17 - 3,
    // 10 - 3, 6 - 3) = (14, 7, 3).
    for (int x = 0; x < 8; ++x) object_.pixels[static_cast<size_t>(x)] = graphics::kShadowMarker;
    // Runs after the shadow row on purpose: the corner pixel (7, 0) belongs to both and must end
    // up transparent.
    for (int y = 0; y < 10; ++y) object_.pixels[static_cast<size_t>(y * 8 + 7)] = 0;
    // Appends the second frame's 80 pixels in another colour and leaves the first frame as it is.
    object_.pixels.resize(2 * 8 * 10, Pack(1, 2, 3));
    Write(dir_ / "objects.obj", formats::WriteObjectLibrary({object_}));
    // A roof over the object's lower half: 8 x 5 at the same place, its last column 0.
    formats::ObjectRecord roof{9, 0, 1, 0, 8, 5, 4, -15, 0, 0, std::vector<uint16_t>(8 * 5, kRoof)};
    // With the top at 120 - 15 = 105 and the left at 164, the roof shows in columns 164 to 170 and
    // lets column 171 through.
    for (int y = 0; y < 5; ++y) roof.pixels[static_cast<size_t>(y * 8 + 7)] = 0;
    Write(dir_ / "roofs.obj", formats::WriteObjectLibrary({roof}));

    // Four blocks of 40 x 40 cells, so that the drawing has to cross block borders. Cells not set
    // below keep GroundTile 0, which draws tile 0.
    formats::MapData map(80, 80);
    map.At(1, 1).GroundTile = 1;
    map.At(1, 1).GroundVariant = 1;
    map.At(2, 1).GroundTile = 1;
    map.At(2, 1).OverlayTile = 2;
    // The third value is overlay tile 2, present so the test can show that a cell without ground
    // skips its overlay as well.
    map.At(3, 3) = {6000, 0, 2, 0, 0, 0, 0, 0};  // no ground, and no overlay either
    // These are the numbers stored in the records, 7 and 9, not positions in a library; each
    // library here holds just one record.
    map.At(5, 5).ObjectId = 7;
    map.At(5, 5).RoofId = 9;
    map.At(41, 41).GroundTile = 1;  // in the fourth block
    Write(dir_ / "map.map", formats::WriteMap(map));
  }

  std::string Libraries() const {
    // The order is fixed by the verb: map, tiles, objects, roofs. The output file and an optional
    // rectangle follow.
    return P("map.map") + " " + P("tiles.til") + " " + P("objects.obj") + " " + P("roofs.obj");
  }
  std::string P(const std::string& name) const { return (dir_ / name).string(); }

  test::TempDir tmp_;
  fs::path dir_ = tmp_.path();
  formats::TileRecord tile1_;
  std::vector<formats::TileRecord> tiles_;
  formats::ObjectRecord object_;
};

TEST_F(DatatoolWorldTest, RenderMapDrawsGroundObjectsAndRoofsAsTheGame) {
  const auto r = Tool("render-map " + Libraries() + " " + P("all.png"));
  ASSERT_EQ(r.first, 0) << r.second;
  const auto png = platform::ReadPng(P("all.png"));
  ASSERT_TRUE(png);
  ASSERT_EQ(png->width, 80 * 32);
  ASSERT_EQ(png->height, 80 * 24);

  // Positions are cell * 32 or cell * 24 plus an offset inside the cell: cell (2, 1) with offset
  // (20, 3) is pixel (84, 27), in the right half where the overlay has colour.
  const struct {
    int x, y;
    uint16_t want;
    const char* what;
  } points[] = {
      {0, 0, kZero, "GroundTile 0 draws tile 0"},
      {1 * 32 + 5, 1 * 24 + 5, kGround1, "ground variant 1"},
      {2 * 32 + 3, 1 * 24 + 3, kGround, "overlay pixel 0 leaves the ground"},
      {2 * 32 + 20, 1 * 24 + 3, kOverlay, "overlay over the ground"},
      {3 * 32 + 20, 3 * 24 + 3, 0, "GroundTile 6000: nothing, not even the overlay"},
      {41 * 32 + 31, 41 * 24 + 23, kGround, "a cell of another block"},
      // The object at cell (5, 5) = (160, 120) plus pivot (4, -20): 164..171 x 100..109.
      {164, 100, kZeroShadowed, "shadow row darkens the ground"},
      {165, 101, kObject, "object over the ground at its pivot"},
      {171, 101, kZero, "object pixel 0 is transparent"},
      {163, 101, kZero, "left of the object"},
      // The roof at (164, 105) .. (171, 109), over the object.
      {164, 105, kRoof, "roof over the object"},
      {170, 109, kRoof, "roof's last opaque pixel"},
      {164, 104, kObject, "above the roof"},
  };
  for (const auto& p : points)
    EXPECT_EQ(PngPixel(*png, p.x, p.y), p.want) << p.what << " at " << p.x << ", " << p.y;
}

TEST_F(DatatoolWorldTest, RenderMapRectangleIsTheSameCellsOfTheWholeMap) {
  ASSERT_EQ(Tool("render-map " + Libraries() + " " + P("all.png")).first, 0);
  // Cells 4..7 x 2..4: the object standing on cell (5, 5), one row below, reaches in.
  const auto r = Tool("render-map " + Libraries() + " " + P("part.png") + " 4 2 4 3");
  ASSERT_EQ(r.first, 0) << r.second;
  const auto all = platform::ReadPng(P("all.png"));
  const auto part = platform::ReadPng(P("part.png"));
  ASSERT_TRUE(all && part);
  ASSERT_EQ(part->width, 4 * 32);
  ASSERT_EQ(part->height, 3 * 24);
  // The rectangle starts at pixel (4 * 32, 2 * 24) = (128, 48), so the object pixel at (165, 101)
  // of the whole map is at (37, 53) here.
  EXPECT_EQ(PngPixel(*part, 165 - 128, 101 - 48), kObject);
  // Differences are counted over all 128 x 72 pixels and checked once, so a mismatch gives one
  // failure and not thousands.
  int differing = 0;
  for (int y = 0; y < part->height; ++y)
    for (int x = 0; x < part->width; ++x)
      differing += PngPixel(*part, x, y) != PngPixel(*all, x + 128, y + 48);
  EXPECT_EQ(differing, 0);
}

TEST_F(DatatoolWorldTest, RenderMapRefusesBadInputAndWritesNothing) {
  auto bad_magic = formats::WriteMap(formats::MapData(40, 40), "QLNMAP9");
  Write(dir_ / "bad.map", bad_magic);
  auto huge = formats::WriteMap(formats::MapData(40, 40));
  // Sets the second byte of the width, low byte first: 40 + 512 = 552 cells, times 32 pixels. The
  // file still holds only 40 x 40 cells, and the message expected below is about the picture size.
  huge[21] = 0x02;  // width 40 + 512 cells: 17664 pixels
  Write(dir_ / "huge.map", huge);
  // Shorter than the signature, which must count as a foreign file and not as a read past the end.
  Write(dir_ / "short.map", {'Q', 'L', 'N'});

  const std::string libs = " " + P("tiles.til") + " " + P("objects.obj") + " " + P("roofs.obj");
  const std::string out = " " + P("out.png");
  // Each case breaks one thing and expects a message about just that. The map is 80 cells wide, so
  // a rectangle from 78 with width 3 would end at 81, and one starting at row 80 begins just past
  // the last row. "4x" checks that a number with trailing text is refused, and three numbers are
  // not accepted as a rectangle.
  const struct {
    std::string args;
    std::string message;
  } cases[] = {
      {P("none.map") + libs + out, "cannot read the map"},
      {P("bad.map") + libs + out, "not a map file"},
      {P("short.map") + libs + out, "not a map file"},
      {Libraries() + out + " -1 0 4 4", "must not be negative"},
      {Libraries() + out + " 0 0 0 4", "at least 1"},
      {Libraries() + out + " 0 0 4 -2", "at least 1"},
      {Libraries() + out + " 78 0 3 4", "outside the map"},
      {Libraries() + out + " 0 80 1 1", "outside the map"},
      {Libraries() + out + " 0 0 4x 4", "whole numbers"},
      {Libraries() + out + " 0 0 4", "needs MAP TILES OBJECTS ROOFS"},
      {P("huge.map") + libs + out, "at most 16384 x 16384"},
      {P("map.map") + " " + P("none.til") + " " + P("objects.obj") + " " + P("roofs.obj") + out,
       "tile library " + P("none.til") + " is missing"},
      {P("map.map") + " " + P("tiles.til") + " " + P("objects.obj") + " " + P("none.obj") + out,
       "roof library " + P("none.obj") + " is missing"},
      {P("map.map") + " " + P("tiles.til") + " " + P("tiles.til") + " " + P("roofs.obj") + out,
       "is not an object library"},
  };
  for (const auto& c : cases) {
    const auto r = Tool("render-map " + c.args);
    EXPECT_NE(r.first, 0) << c.args;
    EXPECT_NE(r.second.find(c.message), std::string::npos) << c.args << "\n" << r.second;
  }
  // All the cases name the same output file, so one look at the end covers them all.
  EXPECT_FALSE(fs::exists(dir_ / "out.png"));
}

TEST_F(DatatoolWorldTest, InfoAndExportOfTileAndObjectLibraries) {
  const auto tinfo = Tool("info " + P("tiles.til"));
  ASSERT_EQ(tinfo.first, 0) << tinfo.second;
  EXPECT_NE(tinfo.second.find("tile library QLNTIL2\n3 tiles"), std::string::npos) << tinfo.second;
  // The number is padded to six places. The text stops before the offset, so the test does not
  // depend on where the pixels lie in the file.
  EXPECT_NE(tinfo.second.find("     1  kind 0  2 x 1 x 1 = 2 variants  32 x 24  data at "),
            std::string::npos)
      << tinfo.second;

  ASSERT_EQ(Tool("export " + P("tiles.til") + " " + P("t")).first, 0);
  // Files are named by tile number and variant. Only the first element spells out std::pair,
  // because it sets the type for the others.
  for (const auto& [file, colour] : {std::pair{"tile_1_v0.png", kGround},
                                     {"tile_1_v1.png", kGround1},
                                     {"tile_0_v0.png", kZero}}) {
    const auto png = platform::ReadPng(P("t/") + file);
    ASSERT_TRUE(png) << file;
    EXPECT_EQ(png->width, 32);
    EXPECT_EQ(png->height, 24);
    // The last pixel is compared, so a picture cut short would not pass.
    EXPECT_EQ(PngPixel(*png, 31, 23), colour) << file;
  }
  const auto overlay = platform::ReadPng(P("t/tile_2_v0.png"));
  ASSERT_TRUE(overlay);
  // This top left pixel is 0 in tile 2. An overlay treats it as see-through when the map is drawn,
  // but the export keeps it opaque, unlike pixel 0 of an object further down.
  EXPECT_EQ(overlay->rgba[3], 255);  // tiles are opaque pictures
  EXPECT_FALSE(fs::exists(dir_ / "t" / "tile_1_v2.png"));

  const auto oinfo = Tool("info " + P("objects.obj"));
  ASSERT_EQ(oinfo.first, 0) << oinfo.second;
  EXPECT_NE(oinfo.second.find("1 objects"), std::string::npos) << oinfo.second;
  EXPECT_NE(oinfo.second.find("     7  2 frames  8 x 10  pivot 4, -20  animation 0 delay 10"),
            std::string::npos)
      << oinfo.second;
  ASSERT_EQ(Tool("export " + P("objects.obj") + " " + P("o")).first, 0);
  const auto f0 = platform::ReadPng(P("o/object_7_f0.png"));
  const auto f1 = platform::ReadPng(P("o/object_7_f1.png"));
  ASSERT_TRUE(f0 && f1);
  EXPECT_EQ(f0->width, 8);
  EXPECT_EQ(f0->height, 10);
  EXPECT_EQ(PngPixel(*f0, 0, 5), kObject);
  // Row 5, column 7 is pixel 47, and the last of its four bytes is alpha.
  EXPECT_EQ(f0->rgba[(5 * 8 + 7) * 4 + 3], 0);  // pixel 0: fully transparent
  EXPECT_EQ(PngPixel(*f1, 3, 3), Pack(1, 2, 3));

  // The older object form reads through the same list.
  Write(dir_ / "old.obj", formats::WriteOldObjectLibrary({object_}));
  const auto old = Tool("info " + P("old.obj"));
  EXPECT_NE(old.second.find("QLNOBJ2"), std::string::npos) << old.second;
  EXPECT_NE(old.second.find("     7  1 frames  8 x 10  pivot 4, -20"), std::string::npos)
      << old.second;
}

TEST_F(DatatoolWorldTest, IndexesShowTheirRecordsAndHaveNothingToExport) {
  // Written only in this test, since an index with the library's stem changes where the library's
  // records are read from. It is built from the same tiles_, so the two agree.
  Write(dir_ / "tiles.hdf", formats::WriteTileIndex(tiles_));
  Write(dir_ / "objects.hdf", formats::WriteObjectIndex({object_}));
  const auto ti = Tool("info " + P("tiles.hdf"));
  ASSERT_EQ(ti.first, 0) << ti.second;
  EXPECT_NE(ti.second.find("tile index TILHDF"), std::string::npos) << ti.second;
  EXPECT_NE(ti.second.find("3 tiles"), std::string::npos) << ti.second;
  const auto oi = Tool("info " + P("objects.hdf"));
  ASSERT_EQ(oi.first, 0) << oi.second;
  EXPECT_NE(oi.second.find("object index OBJH3"), std::string::npos) << oi.second;
  EXPECT_NE(oi.second.find("pivot 4, -20"), std::string::npos) << oi.second;
  // The library now reads its records from the index beside it, as the game does.
  EXPECT_NE(Tool("info " + P("tiles.til")).second.find("from the index tiles.hdf"),
            std::string::npos);

  // An index has no pixels, so export must fail and say why instead of leaving an empty folder as
  // a success.
  for (const char* index : {"tiles.hdf", "objects.hdf"}) {
    const auto r = Tool("export " + P(index) + " " + P("x"));
    EXPECT_NE(r.first, 0) << index;
    EXPECT_NE(r.second.find("holds records only, no pixels"), std::string::npos) << r.second;
  }

  // A count larger than the index holds is refused, not read past the end.
  auto cut = formats::WriteObjectIndex({object_});
  // The count still says one record, but the last byte of that record is gone.
  cut.resize(cut.size() - 1);
  Write(dir_ / "cut.hdf", cut);
  const auto damaged = Tool("info " + P("cut.hdf"));
  EXPECT_NE(damaged.first, 0);
  EXPECT_NE(damaged.second.find("damaged"), std::string::npos) << damaged.second;
}

}  // namespace
