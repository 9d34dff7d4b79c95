// The generated installation, read back with the client's own readers.
#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>

#include "common/temp_dir.h"
#include "data/effect_data.h"
#include "data/help.h"
#include "data/string_db.h"
#include "data/translation.h"
#include "data_assets.h"
#include "effect_assets.h"
#include "generate.h"
#include "graphics/image_lib.h"
#include "graphics/sprite_cache.h"
#include "item_assets.h"
#include "net/host_address.h"
#include "platform/files.h"
#include "platform/text.h"
#include "shell/bytes.h"
#include "shell/crc32.h"
#include "shell/ini_file.h"
#include "sound/pcm_wave.h"
#include "sound/wave_lib.h"
#include "sound_assets.h"
#include "world/map.h"
#include "world/map_file.h"
#include "world/object_data.h"
#include "world/tile_data.h"
#include "world_assets.h"

namespace assetgen {
namespace {

namespace fs = std::filesystem;

// A file that cannot be opened gives an empty vector, so a file missing from one side shows up as
// a difference in content unless the other is empty too.
std::vector<uint8_t> ReadBytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// One installation for the whole suite: generating it is what is under test.
class Installation : public ::testing::Test {
 protected:
  // Runs once, before the first test of the suite. The written names are copied to the heap
  // because `out` ends with this function. A failed ASSERT returns at once and leaves written_ and
  // files_ null, which the deletes in the teardown accept.
  static void SetUpTestSuite() {
    tmp_ = new ::test::TempDir("assetgen");
    root_ = new fs::path(tmp_->path());
    Output out(root_->string());
    GenerateInstallation(out);
    ASSERT_TRUE(out.Ok());
    written_ = new std::vector<std::string>(out.Written());
    files_ = new platform::Files(root_->string());
  }
  // Frees in the reverse order of creation, so the temporary directory goes after the objects that
  // were built on its path.
  static void TearDownTestSuite() {
    delete files_;
    delete written_;
    delete root_;
    delete tmp_;
  }
  static ::test::TempDir* tmp_;
  static fs::path* root_;
  static std::vector<std::string>* written_;
  static platform::Files* files_;
};
::test::TempDir* Installation::tmp_ = nullptr;
fs::path* Installation::root_ = nullptr;
std::vector<std::string>* Installation::written_ = nullptr;
platform::Files* Installation::files_ = nullptr;

// Generates a second installation in a directory of its own and compares it with the shared one.
// The lists of written names must match in order as well as content; after that the files are
// compared byte by byte under the same relative path. Anything that varies between runs, such as a
// time or an unseeded random number, would fail here if it reached a file.
TEST_F(Installation, SameBytesOnEveryRunAndWithinItsSize) {
  const ::test::TempDir again_dir("assetgen-again");
  const fs::path& again = again_dir.path();
  Output out(again.string());
  GenerateInstallation(out);
  ASSERT_EQ(out.Written(), *written_);
  uint64_t total = 0;
  for (const auto& entry : fs::recursive_directory_iterator(*root_)) {
    if (!entry.is_regular_file()) continue;
    // The two roots differ, so the path below the root is what pairs a file with its counterpart.
    const auto rel = fs::relative(entry.path(), *root_);
    total += entry.file_size();
    EXPECT_EQ(ReadBytes(entry.path()), ReadBytes(again / rel)) << rel;
  }
  // The limit is 150 million bytes for the regular files of one installation, not for both runs
  // together.
  EXPECT_LT(total, 150u * 1000 * 1000);
}

// The addresses, ports and names here are spread over several files that have to agree with each
// other, so a change to one in the generator usually means a change to another and to this test.
TEST_F(Installation, ConfigurationPointsAtTheLocalServers) {
  net::THostAddressClass servers(*files_, "addr.txt");
  ASSERT_EQ(servers.Count(), 1);
  EXPECT_EQ(servers.AddressOf(0, ""), "127.0.0.1");
  EXPECT_EQ(servers.PortOf(0, ""), "3051");
  EXPECT_EQ(servers.NameOf(0, ""), platform::K("창조"));

  shell::TIniFile patch(*files_, ".\\CPatch.ini");
  EXPECT_EQ(patch.ReadString("PATCH", "DIV_ADDRESS", ""), "127.0.0.1");
  EXPECT_EQ(patch.ReadInteger("PATCH", "DIV_PORT", 0), 3000);
  EXPECT_EQ(patch.ReadInteger("PATCH", "PATCH_PORT", 0), 3050);
  shell::TIniFile client(*files_, ".\\ClientIni.ini");
  // The two fallbacks differ on purpose in effect: a name missing from both files would give ""
  // and "?", which are not equal, so two absent values cannot pass as a match.
  EXPECT_EQ(client.ReadString("CLIENT", "NAMEOFLEND", ""), servers.NameOf(0, "?"));
  EXPECT_EQ(client.ReadInteger("SOUND", "BASEVOLUME", 0), -2000);
  shell::TIniFile page(*files_, ".\\page.ini");
  // Searching backwards from position 0 can match at position 0 alone, so this tests that the
  // address starts with the scheme. A missing key gives "" and fails.
  EXPECT_EQ(page.ReadString("HOMEPAGE", "REGIST", "").rfind("https://", 0), 0u);
  const auto villages = files_->ReadAll("ect\\village.txt");
  ASSERT_TRUE(villages);
  // The line end is part of the text searched for, so a longer name that merely begins the same
  // way does not count.
  EXPECT_NE(std::string(villages->begin(), villages->end()).find(platform::K("남쪽마을") + "\r\n"),
            std::string::npos);
}

// The last name must have a picture and the index after it none, which ties the number of item
// pictures to ItemNames. For magic just the last picture is checked. The recipe table is then
// matched against the same item names, so a new recipe needs a picture for its product and its
// materials.
TEST_F(Installation, ItemAndMagicPicturesLoadThroughTheSpriteCache) {
  graphics::TQlnClass cache(*files_, ".\\sprite\\", 0, [] { return uint64_t{0}; });
  ASSERT_NE(cache.ItemImage(static_cast<int>(ItemNames().size()) - 1), nullptr);
  EXPECT_EQ(cache.ItemImage(static_cast<int>(ItemNames().size())), nullptr);
  ASSERT_NE(cache.MagicImage(static_cast<int>(MagicNames().size()) - 1), nullptr);
  for (int i = 0; i < static_cast<int>(ItemNames().size()); ++i) {
    const graphics::TA2Image* img = cache.ItemImage(i);
    EXPECT_EQ(img->Width(), 32);
    EXPECT_EQ(img->Height(), 32);
    // Counts pixels that are not 0, the transparent value. Of the 1024 pixels in a picture more
    // than 60 must be drawn, so it is not blank, and at least one must stay clear.
    int inked = 0;
    for (int y = 0; y < 32; ++y)
      for (int x = 0; x < 32; ++x) inked += img->Pixel(x, y) != 0;
    EXPECT_GT(inked, 60) << ItemNames()[static_cast<size_t>(i)];
    EXPECT_LT(inked, 32 * 32) << "an item picture needs a transparent background";
  }
  // The help page's picture comes from the sprite directory.
  const graphics::TA2ImageLib* help = cache.GetLibrary("helpimg.qln", 1);
  ASSERT_NE(help, nullptr);
  EXPECT_EQ(help->Images(0)->Width(), 84);
  // Every recipe material and every good has a picture of the same name.
  data::TStringDb recipes;
  ASSERT_TRUE(recipes.LoadFromFile(*files_, "ect\\manufacture.qld"));
  std::set<std::string> pictured;
  // The table's strings are compared byte for byte, so the names are converted to its code page
  // first; the UTF-8 form would match no Korean entry.
  for (const auto& n : ItemNames()) pictured.insert(platform::Utf8ToCp949(n));
  for (int i = 0; i < recipes.RowCount(); ++i) {
    const std::string key = recipes.RowKey(i);
    // ViewName is looked up rather than the row key, because the key of a gendered good carries a
    // prefix that no picture name needs.
    EXPECT_TRUE(pictured.count(recipes.GetValue(key, "ViewName"))) << i;
    for (const char* field : {"Material1", "Material2", "Material3", "Material4"}) {
      // A material reads "name:count" and the part before the colon is the picture name. Without a
      // colon, find gives npos and substr keeps the whole text. Empty fields are skipped, since a
      // recipe may use fewer than four materials.
      const std::string m = recipes.GetValue(key, field);
      if (!m.empty()) {
        EXPECT_TRUE(pictured.count(m.substr(0, m.find(':')))) << i << " " << field;
      }
    }
  }
}

// The four libraries m01.qln to m04.qln must each hold six to eight frames of 56 x 56 pixels. The
// count is asserted first, so an empty library cannot pass by skipping the frame loop.
TEST_F(Installation, CraftToolLibrariesAreAnimatedOnATransparentGround) {
  for (int t = 1; t <= 4; ++t) {
    const std::string name = "m0" + std::to_string(t) + ".qln";
    graphics::TA2ImageLib lib;
    ASSERT_EQ(lib.LoadFromFile(*files_, name), graphics::TA2ImageLib::Load::kComplete) << name;
    ASSERT_GE(lib.Count(), 6) << name;
    EXPECT_LE(lib.Count(), 8) << name;
    // Holds the pixels of each frame row by row. Equal frames collapse into one element, so the
    // set is as large as the library only when no two frames are the same, including frames that
    // are not neighbours.
    std::set<std::vector<uint16_t>> frames;
    for (int f = 0; f < lib.Count(); ++f) {
      const graphics::TA2Image* img = lib.Images(f);
      ASSERT_NE(img, nullptr);
      EXPECT_EQ(img->Width(), 56) << name;
      EXPECT_EQ(img->Height(), 56) << name;
      std::vector<uint16_t> px;
      int clear = 0;
      for (int y = 0; y < img->Height(); ++y)
        for (int x = 0; x < img->Width(); ++x) {
          px.push_back(img->Pixel(x, y));
          clear += img->Pixel(x, y) == 0;
          EXPECT_NE(img->Pixel(x, y), 31) << name << " frame " << f << ": no shadow marker";
        }
      // A frame has 3136 pixels. More than 784 of them must be clear, and fewer than 2736, which
      // leaves more than 400 drawn.
      EXPECT_GT(clear, 56 * 56 / 4) << name << " frame " << f;
      EXPECT_LT(clear, 56 * 56 - 400) << name << " frame " << f;
      frames.insert(px);
    }
    EXPECT_EQ(static_cast<int>(frames.size()), lib.Count()) << name << ": every frame moves";
  }
}

// The result must be kComplete; a library that loads in part does not pass, even if its count is
// right.
TEST_F(Installation, WeatherLibrariesLoadWhole) {
  for (const char* name : {".\\ect\\rain.qln", ".\\ect\\snow.qln"}) {
    graphics::TA2ImageLib lib;
    EXPECT_EQ(lib.LoadFromFile(*files_, name), graphics::TA2ImageLib::Load::kComplete) << name;
    EXPECT_EQ(lib.Count(), 4) << name;
  }
}

// Checks that each sound's index entry, wave header and stored size describe the same bytes, and
// that each music file is exactly one header and its data.
TEST_F(Installation, SoundsAndMusicAreWholeWaveFiles) {
  const auto lib = files_->ReadAll("wav\\effect.qlw");
  ASSERT_TRUE(lib);
  const sound::TWaveIndex index = sound::ReadWaveIndex(*lib);
  ASSERT_TRUE(index.Accepted);
  std::vector<std::string> names;
  for (const auto& e : index.Entries) {
    names.push_back(e.Name);
    EXPECT_LE(e.Name.size(), 12u) << e.Name;  // fits the sound message's field
    // Asserted rather than expected, because the reader built next runs over exactly this range of
    // the library and would leave the buffer if the entry did. The sum is formed in size_t, so it
    // is not limited to the range of an int.
    ASSERT_LE(static_cast<size_t>(e.Position) + static_cast<size_t>(e.Size), lib->size()) << e.Name;
    shell::ByteReader r(lib->data() + e.Position, static_cast<size_t>(e.Size));
    sound::TWPCMWave wave;
    ASSERT_TRUE(wave.ReadHeader(r)) << e.Name;
    // The wave header takes 44 bytes, so an entry with 1000 data bytes would have to be 1044 long.
    // Padding or an extra chunk after the data would fail here.
    EXPECT_EQ(e.Size, static_cast<int32_t>(44 + wave.DataSize())) << e.Name;
    EXPECT_GT(wave.DataSize(), 1000u) << e.Name;
  }
  // The comparison covers order as well as content: entry n of the index must be name n of the
  // generator's list.
  EXPECT_EQ(names, EffectSoundNames());
  for (const std::string& piece : MusicNames()) {
    const auto bytes = files_->ReadAll("wav\\" + piece);
    ASSERT_TRUE(bytes) << piece;
    shell::ByteReader r(*bytes);
    sound::TWPCMWave wave;
    ASSERT_TRUE(wave.ReadHeader(r)) << piece;
    EXPECT_EQ(bytes->size(), 44 + wave.DataSize()) << piece;
    // Whole-number division, so a piece must last at least 21 seconds. At 44100 bytes a second
    // that is 926100 bytes of data.
    EXPECT_GT(wave.DataSize() / wave.Format().nAvgBytesPerSec, 20u)
        << piece << ": a loop of some length";
  }
  EXPECT_TRUE(files_->Exists("wav\\logon.wav"));
}

// Loads the text tables and the help index with their own readers, then checks that the recipes
// are consistent among themselves and that the help links lead somewhere.
TEST_F(Installation, TablesTranslationAndHelpLoadWhole) {
  data::TAnsStringClass translation;
  ASSERT_TRUE(translation.LoadFromFile(*files_, "nclMorvane.acs"));
  EXPECT_GE(translation.Count(), 4u);
  EXPECT_EQ(translation.Translate(platform::K("Morvane [케릭터 선택]")),
            platform::K("Morvane [캐릭터 선택]"));
  // A text without an entry must come back unchanged, so callers can pass any string through the
  // translation.
  EXPECT_EQ(translation.Translate("untouched"), "untouched");

  data::TUserStringDb used;
  ASSERT_TRUE(used.LoadFromFile(*files_, "ect\\Cdata.sdb"));
  EXPECT_GE(used.RowCount(), 5);
  EXPECT_EQ(used.RowKey(0), platform::K("화염술"));

  data::TStringDb recipes;
  ASSERT_TRUE(recipes.LoadFromFile(*files_, "ect\\manufacture.qld"));
  EXPECT_GE(recipes.RowCount(), 10);
  // FieldIndex is checked by name because a misspelt column would otherwise go unnoticed wherever
  // an empty value is allowed, as it is for Sex and the later materials.
  for (const char* field : {"Job", "Order", "Sex", "ViewName", "Grade", "Material1", "Material4"})
    EXPECT_GE(recipes.FieldIndex(field), 0) << field;
  EXPECT_EQ(recipes.GetValue(platform::K("여자갑옷"), "Sex"), platform::K("여"));
  EXPECT_EQ(recipes.GetInteger(platform::K("장검"), "Grade"), 5);
  // Only the crafts and categories the recipe book knows, every category with goods, gendered
  // goods in both variants; grades among the ranks, most goods within a beginner's (9).
  const std::map<std::string, std::vector<std::pair<const char*, bool>>> crafts = {
      {"연금술사", {{"검", false}, {"도", false}, {"창", false}, {"도끼", false}}},
      {"복식가", {{"활복", true}, {"갑옷", true}}},
      {"장인", {{"삿갓", true}, {"갑박", true}, {"신발", true}, {"장갑", false}}},
      {"연단술사", {{"기술약", false}, {"가공약", false}}}};
  // Counts goods by "job/order". The keys use the table's own bytes, so the lookups after the loop
  // have to build theirs from converted names too.
  std::map<std::string, int> goods_per_order;
  int beginner = 0, goods = 0;
  for (int i = 0; i < recipes.RowCount(); ++i) {
    const std::string key = recipes.RowKey(i);
    const std::string m1 = recipes.GetValue(key, "Material1");
    ASSERT_NE(m1.find(':'), std::string::npos) << i;  // "material:count"
    // atoi gives 0 for text that does not start with a number, so a missing or unreadable count
    // fails along with a count of 0.
    EXPECT_GT(std::atoi(m1.substr(m1.find(':') + 1).c_str()), 0) << i;
    const std::string job = recipes.GetValue(key, "Job"), order = recipes.GetValue(key, "Order");
    const std::string sex = recipes.GetValue(key, "Sex"), view = recipes.GetValue(key, "ViewName");
    bool known = false, gendered = false;
    // Job and order must match as a pair: a category that exists under another craft does not make
    // the row known. The match also settles whether the good comes in two variants.
    for (const auto& [craft, orders] : crafts)
      for (const auto& [o, g] : orders)
        if (platform::K(craft.c_str()) == job && platform::K(o) == order)
          known = true, gendered = g;
    ASSERT_TRUE(known) << i;
    // For a gendered good the key is the word for man or woman followed by ViewName, so 여자 and 갑옷
    // make 여자갑옷. Both variants therefore share one ViewName and one picture, while an ungendered
    // good uses ViewName itself as its key.
    if (gendered) {
      ASSERT_TRUE(sex == platform::K("남") || sex == platform::K("여")) << i;
      EXPECT_EQ(key, (sex == platform::K("남") ? platform::K("남자") : platform::K("여자")) + view)
          << i;
      // Its other variant exists too.
      const std::string other =
          (sex == platform::K("남") ? platform::K("여자") : platform::K("남자")) + view;
      EXPECT_GE(recipes.RowIndex(other), 0) << i;
    } else {
      EXPECT_EQ(sex, "") << i;
      EXPECT_EQ(key, view) << i;
    }
    const int grade = recipes.GetInteger(key, "Grade");
    EXPECT_TRUE(grade == 1 || grade == 2 || grade == 3 || grade == 5 || grade == 7 || grade == 9)
        << i;
    // The women's rows are left out, so a pair of variants counts as one good. Each such row was
    // shown above to have its counterpart, so no good is lost by this.
    if (sex != platform::K("여")) {
      ++goods;
      beginner += grade == 9;
      ++goods_per_order[job + "/" + order];
    }
  }
  EXPECT_GE(goods, 12);
  EXPECT_LE(goods, 20);
  // Strictly more than half: with 12 goods, 7 must have grade 9, since 6 would give 12 > 12.
  EXPECT_GT(beginner * 2, goods);
  // Indexing the map with an unknown key creates a 0, so a category without goods fails here
  // instead of being passed over.
  for (const auto& [craft, orders] : crafts)
    for (const auto& [o, g] : orders)
      EXPECT_GE(goods_per_order[platform::K(craft.c_str()) + "/" + platform::K(o)], 1)
          << craft << " " << o;

  data::THelpClass help;
  ASSERT_TRUE(help.LoadIndex(*files_, ".\\ect\\help.idx"));
  std::vector<std::string> found;
  for (const auto& r : help.Records()) found.push_back(r.name);
  EXPECT_EQ(found, HelpPageNames());
  for (const auto& r : help.Records()) {
    const std::string markup = help.ReadPage(*files_, r);
    ASSERT_FALSE(markup.empty()) << r.name;
    EXPECT_NE(markup.find("<title>"), std::string::npos) << r.name;
    // Every link names a page of the index.
    for (size_t at = markup.find("link=\""); at != std::string::npos;
         at = markup.find("link=\"", at + 1)) {
      // The text link=" is 6 characters long, so this is the first character of the page name,
      // which runs up to the next quote.
      const size_t start = at + 6;
      const std::string target = markup.substr(start, markup.find('"', start) - start);
      EXPECT_NE(help.FindPage(target), nullptr) << r.name << " links to " << target;
    }
  }
}

// Loads each listed effect and checks that the image numbers in its frames point at images that
// were really loaded. The format read from the file must be the one the generator's list states.
TEST_F(Installation, EffectsLoadWholeInEveryFormat) {
  std::set<std::string> formats_seen;
  for (const EffectInfo& info : Effects()) {
    const std::string name = ".\\effect\\_" + std::to_string(info.number) + ".eft";
    SCOPED_TRACE(name);
    const auto bytes = files_->ReadAll(name);
    ASSERT_TRUE(bytes);
    data::TEffectDataClass effect;
    effect.Load(*bytes);
    EXPECT_EQ(effect.Format, info.format);
    EXPECT_EQ(effect.Error, "");
    ASSERT_FALSE(effect.Frames.empty());
    formats_seen.insert(effect.Format);
    // An index of -1 stands for no image and is accepted. Any other index has to lie within the
    // list and name an image that is not empty; the range is tested first, so the list is not read
    // outside its bounds.
    auto in = [](int index, const std::vector<graphics::TXDib>& list) {
      return index == -1 || (index >= 0 && index < static_cast<int>(list.size()) &&
                             !list[static_cast<size_t>(index)].Empty());
    };
    for (const auto& f : effect.Frames) {
      // The helper accepts -1, so this separate check is what makes the main image compulsory. The
      // other three layers may be absent.
      EXPECT_GE(f.MainImage(), 0);
      EXPECT_TRUE(in(f.MainImage(), effect.MainImages));
      EXPECT_TRUE(in(f.BackImage(), effect.BackImages));
      EXPECT_TRUE(in(f.ThirdImage(), effect.ThirdImages));
      EXPECT_TRUE(in(f.FourthImage(), effect.FourthImages));
    }
    // 16 frames make two for each of the eight directions; 17 would leave one direction with more
    // than the rest.
    if (info.kind_hint == 2) {
      EXPECT_EQ(effect.Frames.size() % 8, 0u);  // a block per direction
    }
  }
  // The set holds the formats the reader reported, so dropping the last effect of one format fails
  // even though the remaining effects load.
  EXPECT_EQ(formats_seen.size(), 3u);
}

// Every cell of a map file, read straight from its blocks.
formats::MapData ReadMapFile(const std::vector<uint8_t>& bytes) {
  // Width and height come from the header and size the result; cells that are not filled in below
  // keep the value MapData gave them.
  const world::MapHeader h = world::ParseMapHeader(bytes);
  formats::MapData m(h.width, h.height);
  for (int y = 0; y < h.height; ++y)
    for (int x = 0; x < h.width; ++x) {
      const int bx = x / world::kBlockCells, by = y / world::kBlockCells;
      // A block that the file does not store has no offset to read from, so its cells are skipped.
      if (!world::MapBlockStored(h.width, h.height, bx, by)) continue;
      // Start of the block, then its header, then the cell counted row by row within the block.
      // Cell (45, 82) is at column 5 of row 2 there, so its index is 2 * 40 + 5 = 85. The literal
      // 40 has to agree with kBlockCells.
      const size_t at = static_cast<size_t>(world::MapBlockOffset(h.width, bx, by)) +
                        world::kBlockHeaderBytes +
                        static_cast<size_t>((y % 40) * 40 + x % 40) * world::kCellBytes;
      // A cell that would run past the end of a short file is left as it was instead of being read
      // beyond the buffer.
      if (at + world::kCellBytes <= bytes.size()) m.At(x, y) = world::DecodeCell(bytes.data() + at);
    }
  return m;
}

// Loads each map with its three libraries, then follows the references from the cells to the
// library entries and finally asks for the image of each entry. The totals at the end guard
// against a map that is valid but nearly empty.
TEST_F(Installation, MapsLoadAndEveryCellNamesWhatItsLibrariesHold) {
  for (const MapSet& set : MapSets()) {
    SCOPED_TRACE(set.map);
    world::TMap map(*files_);
    ASSERT_EQ(map.LoadMap(set.map, set.start_x, set.start_y), world::TMap::Load::kLoaded);
    EXPECT_GE(map.MapWidth(), 200);
    EXPECT_GE(map.MapHeight(), 200);
    EXPECT_EQ(map.MapWidth() % 40, 0);  // no cell lost in a partial block
    world::TTileDataList tiles(*files_);
    world::TObjectDataList objects(*files_), roofs(*files_);
    tiles.LoadFromFile(set.tiles);
    objects.LoadFromFile(set.objects);
    roofs.LoadFromFile(set.roofs);
    ASSERT_GT(tiles.Count(), 8);
    ASSERT_GT(objects.Count(), 10);
    ASSERT_GT(roofs.Count(), 8);
    // The index files stand beside the libraries and agree with them.
    for (const std::string& lib : {set.tiles, set.objects, set.roofs})
      EXPECT_TRUE(files_->Exists(world::IndexFileName(lib))) << lib;

    // The cells are decoded straight from the file here, so these checks do not depend on which
    // part of the map TMap holds after loading around the start.
    const auto m = ReadMapFile(*files_->ReadAll(set.map));
    std::map<uint16_t, int> object_uses;
    int inside = 0, water = 0, overlays = 0;
    for (int y = 0; y < m.height; ++y)
      for (int x = 0; x < m.width; ++x) {
        const world::TMapCell& c = m.At(x, y);
        // The entry must exist before its variant can be checked, hence the ASSERT. Variants are
        // counted from 0, so the cell's number has to be below Variants().
        const world::TTileEntry* g = tiles.Find(c.GroundTile);
        ASSERT_NE(g, nullptr) << x << "," << y;
        ASSERT_LT(c.GroundVariant, g->Variants()) << x << "," << y;
        // Id 0 means that the cell has no overlay; object and roof ids below follow the same rule.
        // The ground tile has no such exception and must be found in each cell.
        if (c.OverlayTile) {
          ++overlays;
          const world::TTileEntry* o = tiles.Find(c.OverlayTile);
          ASSERT_NE(o, nullptr) << x << "," << y;
          ASSERT_LT(c.OverlayVariant, o->Variants());
        }
        if (c.ObjectId) {
          ASSERT_NE(objects.GetEntry(c.ObjectId), nullptr) << x << "," << y;
          ++object_uses[c.ObjectId];
        }
        if (c.RoofId) {
          // Together with the check on inside cells below, this makes roofs and inside cells
          // coincide: neither may occur without the other.
          ASSERT_NE(roofs.GetEntry(c.RoofId), nullptr) << x << "," << y;
          EXPECT_TRUE(c.Inside()) << "a roof over an outside cell at " << x << "," << y;
        }
        if (c.Inside()) {
          ++inside;
          EXPECT_NE(c.RoofId, 0) << "an inside cell without a roof at " << x << "," << y;
        }
        if (c.GroundTile == kTileWater) {
          ++water;
          EXPECT_TRUE(c.Blocked()) << "water that can be entered at " << x << "," << y;
        }
      }
    EXPECT_GT(inside, 40);
    EXPECT_GT(water, 200);
    EXPECT_GT(overlays, 1000);
    EXPECT_GT(object_uses[kObjOak] + object_uses[kObjPine], 500);
    EXPECT_GT(object_uses[kObjCampfire], 0);  // something animated
    // Every image of every library reads whole.
    // Ground tiles are opaque everywhere (pixel 0 would show as black), overlays are not empty.
    for (int i = 0; i < tiles.Count(); ++i)
      for (int v = 0; v < tiles.EntryAt(i).Variants(); ++v) {
        const int id = tiles.EntryAt(i).Id;
        const graphics::TA2Image* img = tiles.GetImage(id, v, 1);
        int inked = 0;
        for (int y = 0; y < 24; ++y)
          for (int x = 0; x < 32; ++x) inked += img->Pixel(x, y) != 0;
        // Ids below kOverlayFlowers are ground tiles and must fill their 768 pixels. From that id
        // on, tiles are drawn over the ground, so they may have clear pixels but need more than 6
        // drawn ones.
        if (id < kOverlayFlowers) {
          EXPECT_EQ(inked, 32 * 24) << "tile " << id << " variant " << v;
        } else {
          EXPECT_GT(inked, 6) << "overlay " << id << " variant " << v;
        }
      }
    for (world::TObjectDataList* lib : {&objects, &roofs})
      for (int i = 0; i < lib->Count(); ++i) {
        const world::TObjectEntry& e = lib->EntryAt(i);
        for (int f = 0; f < e.FrameCount; ++f) {
          const graphics::TA2Image* img = lib->GetImage(static_cast<int>(e.Id), f, 1);
          // Comparing the width with the entry's own also exposes a substitute image of another
          // size handed out for a frame that could not be read.
          EXPECT_EQ(img->Width(), e.ImageWidth) << "object " << e.Id;
        }
      }
    // GetImage reads the block with a tile's variants once and serves the later ones from memory.
    // A tile with four variants therefore adds one read, not four, and a higher count would mean
    // that pixels were read again.
    EXPECT_EQ(tiles.PixelReads(), tiles.LoadedEntries());
  }
}

// Floods the map from the start cell, breadth first, and looks up the landmarks in the cells it
// reached. An obstacle added to a map fails here if it cuts a landmark off.
TEST_F(Installation, LandmarksAreReachableOnFootFromTheStart) {
  for (const MapSet& set : MapSets()) {
    SCOPED_TRACE(set.map);
    const auto m = ReadMapFile(*files_->ReadAll(set.map));
    // The bounds are tested before the cell is read, so the search can pass in neighbours beyond
    // the edge.
    auto free = [&](int x, int y) {
      return x >= 0 && y >= 0 && x < m.width && y < m.height && !m.At(x, y).Blocked();
    };
    ASSERT_TRUE(free(set.start_x, set.start_y));
    std::vector<uint8_t> seen(m.cells.size(), 0);
    std::deque<std::pair<int, int>> queue{{set.start_x, set.start_y}};
    // A cell is marked when it is queued, not when it is taken out. Otherwise several neighbours
    // could queue it, and `reached` would count it more than once.
    seen[static_cast<size_t>(set.start_y) * m.width + set.start_x] = 1;
    size_t reached = 0;
    while (!queue.empty()) {
      const auto [x, y] = queue.front();
      queue.pop_front();
      ++reached;
      // Diagonal steps count as moves, even between two blocked cells that touch at the corner.
      for (int d = 0; d < 8; ++d) {
        static const int dx[8] = {0, 1, 1, 1, 0, -1, -1, -1}, dy[8] = {-1, -1, 0, 1, 1, 1, 0, -1};
        const int nx = x + dx[d], ny = y + dy[d];
        // The order matters: free() rejects cells outside the map before their position is used as
        // an index into seen.
        if (!free(nx, ny) || seen[static_cast<size_t>(ny) * m.width + nx]) continue;
        seen[static_cast<size_t>(ny) * m.width + nx] = 1;
        queue.emplace_back(nx, ny);
      }
    }
    ASSERT_GE(set.landmarks.size(), 6u);
    for (const Landmark& l : set.landmarks)
      EXPECT_TRUE(seen[static_cast<size_t>(l.y) * m.width + l.x])
          << l.name << " at " << l.x << "," << l.y;
    // Most of the open land is one connected area.
    size_t open = 0;
    for (int y = 0; y < m.height; ++y)
      for (int x = 0; x < m.width; ++x) open += free(x, y);
    // With 30000 open cells the search must reach more than 24000, so pockets closed in by walls
    // or water may take up less than a fifth of the open land.
    EXPECT_GT(reached, open * 8 / 10);
  }
}

// Walks the tokens of each page with a small state machine: before the body, inside it, after it
// and after the end of the outermost element. Outside the body tags must nest properly, while
// inside it a stricter rule applies, so the two cases are handled apart.
TEST_F(Installation, HelpPagesFollowTheMarkupTheHelpWindowReads) {
  data::THelpClass help;
  ASSERT_TRUE(help.LoadIndex(*files_, ".\\ect\\help.idx"));
  ASSERT_GE(help.Records().size(), 8u);
  for (const auto& r : help.Records()) {
    SCOPED_TRACE(r.name);
    const std::string markup = help.ReadPage(*files_, r);
    // The innermost element is at the back. The body is pushed like the others and is taken off by
    // the branch that ends it.
    std::vector<std::string> open;  // elements open outside the body
    bool in_body = false, closed = false;
    int commands = 0, titles = 0, body_lines = 0;
    for (const data::MarkupToken& t : data::TokenizeMarkup(markup)) {
      ASSERT_FALSE(closed) << "something after the page's element";
      using Kind = data::MarkupToken::Kind;
      if (in_body) {
        // Inside the body only opening tags and text: a closing tag would end the body early.
        if (t.kind == Kind::kClose) {
          // The first closing tag ends the body whatever its name, so the state changes even when
          // the check fails; the rest of the page is then judged as being outside.
          EXPECT_TRUE(data::TagIs(t.text, "body")) << "</" << t.text << "> inside the body";
          in_body = false;
          open.pop_back();
        } else if (t.kind == Kind::kText) {
          // Counts line ends, so a last line without one is not included: "a\nb\nc" gives 2.
          body_lines += static_cast<int>(std::count(t.text.begin(), t.text.end(), '\n'));
        } else {
          // Links in the body have no closing tag, so they are checked but not pushed onto the
          // stack.
          EXPECT_EQ(data::TagName(t.text), "a") << t.text;
          EXPECT_TRUE(data::TagAttribute(t.text, "link") || data::TagAttribute(t.text, "send"))
              << t.text;
        }
        continue;
      }
      if (t.kind == Kind::kOpen) {
        // An image has no closing tag either. Pushing it would make the next closing tag appear to
        // be wrongly nested.
        if (data::TagIs(t.text, "image")) {
          EXPECT_EQ(data::TagAttribute(t.text, "name"), "helpimg");
          continue;
        }
        if (data::TagIs(t.text, "command")) {
          ++commands;
          // A command needs a target, either a page to open or a text to send; one of the two
          // attributes is enough.
          EXPECT_TRUE(data::TagAttribute(t.text, "link") || data::TagAttribute(t.text, "send"))
              << t.text;
        }
        titles += data::TagIs(t.text, "title");
        in_body = data::TagIs(t.text, "body");
        open.push_back(data::TagName(t.text));
      } else if (t.kind == Kind::kClose) {
        // Asserted because back() and pop_back() must not be called on an empty vector.
        ASSERT_FALSE(open.empty());
        EXPECT_EQ(t.text, open.back());
        open.pop_back();
        // An empty stack means that the outermost element has just ended. Any further token then
        // stops the test at the top of the loop.
        closed = open.empty();
      }
    }
    EXPECT_TRUE(closed) << "the page's element is not closed";
    EXPECT_EQ(titles, 1);
    EXPECT_GE(commands, 1);
    EXPECT_LE(commands, 4);
    EXPECT_GE(body_lines, 2);
  }
}

}  // namespace
}  // namespace assetgen
