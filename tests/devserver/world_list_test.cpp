// The world list ("World.txt"): assetgen's sample round-trips into the world the game server
// placed before the list existed, and every kind of mistake stops Load with its line.
#include "devserver/world_list.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "assetgen/output.h"
#include "assetgen/world_assets.h"
#include "devserver/game_world.h"
#include "formats/help_writer.h"
#include "formats/world_list.h"
#include "formats/world_writers.h"
#include "helpers.h"
#include "net/client_messages.h"
#include "net/server_messages.h"
#include "platform/files.h"
#include "platform/text.h"

namespace devserver::test {
namespace {

// The sample maps and world list as assetgen writes them, once for this program.
const fs::path& SampleWorld() {
  static const TempDir dir("devserver-world-list");
  static const bool written = [] {
    assetgen::Output out(dir.path().string());
    assetgen::WriteWorld(out);
    return out.Ok();
  }();
  EXPECT_TRUE(written);
  return dir.path();
}

// An installation of the test's own: the sample maps (and North.map again as East.map, a map
// the sample list does not name), and `list` as World.txt (none when `list` is null);
// `north` leaves North.map out, `south` South.map.
struct Installation {
  TempDir dir;
  explicit Installation(const char* list, bool north = true, bool south = true) {
    if (south) fs::copy_file(SampleWorld() / "South.map", dir.path() / "South.map");
    if (north) fs::copy_file(SampleWorld() / "North.map", dir.path() / "North.map");
    fs::copy_file(SampleWorld() / "North.map", dir.path() / "East.map");
    if (list) WriteText(dir.path() / "World.txt", list);
  }
};

int Lines(const std::string& text) {
  return static_cast<int>(std::count(text.begin(), text.end(), '\n'));
}

std::map<std::string, int> Count(const GameWorld& world) {
  std::map<std::string, int> n;
  for (const auto& t : world.Things()) ++n[t.kind];
  return n;
}

TEST(WorldList, TheSampleRoundTripsIntoTheWorldAsItWasPlacedBefore) {
  // What assetgen writes reads back as the same entries.
  const auto sample = assetgen::SampleWorldList();
  const std::string text = formats::WriteWorldList(sample);
  std::vector<formats::WorldEntry> read;
  std::string error;
  ASSERT_TRUE(ParseWorldList(text, &read, &error)) << error;
  ASSERT_EQ(read.size(), sample.size());
  for (size_t i = 0; i < read.size(); ++i) {
    formats::WorldEntry expected = sample[i];
    expected.section.clear();
    expected.line = read[i].line;
    EXPECT_EQ(read[i], expected) << "entry " << i << ", line " << read[i].line;
  }

  // The installation's file gives the world its people, monsters, items and scenery as the
  // server placed them before: six villagers and the hunter, the merchant, the storage keeper,
  // 14 slimes and wolves, 14 items and the sign, three fires and two gates; and what the
  // server places itself: the four craft tools, the elder and the three dialog people.
  LogLines logs;
  const platform::Files files(SampleWorld().string());
  GameWorld world(logs.log, files, {});
  ASSERT_TRUE(world.Load(&error)) << error;
  const std::map<std::string, int> expected = {
      {"villager", 7}, {"merchant", 1}, {"keeper", 1},      {"monster", 14}, {"item", 14},
      {"sign", 1},     {"scenery", 3},  {"gate", 2},        {"tool", 4},     {"elder", 1},
      {"guide", 1},    {"herald", 1},   {"arena master", 1}};
  EXPECT_EQ(Count(world), expected);
  for (const auto& t : world.Things()) {
    EXPECT_TRUE(world.Cells(t.map).CanMove(t.x, t.y)) << t.kind << " at " << t.x << "," << t.y;
    if (t.kind == "merchant") {
      EXPECT_EQ(t.name, platform::Utf8ToCp949("상인 김씨"));
    }
  }
  // Two worlds with one seed are placed alike.
  GameWorld again(logs.log, files, {});
  ASSERT_TRUE(again.Load(&error)) << error;
  const auto a = world.Things(), b = again.Things();
  ASSERT_EQ(a.size(), b.size());
  for (size_t i = 0; i < a.size(); ++i) EXPECT_TRUE(a[i].x == b[i].x && a[i].y == b[i].y);
}

TEST(WorldList, WithoutTheListOrItsFirstMapThereIsNoWorldALaterMapIsLeftOut) {
  // The list names the maps: without it, or without a map line, Load stops and says why.
  const std::string head = SampleWorldHead();
  struct Stop {
    std::optional<std::string> list;  // none: no World.txt
    bool south;
    std::string error;
  } const stops[] = {
      {std::nullopt, true, "World.txt: not in the installation"},
      {"# nothing but a comment\n", true, "World.txt: no map (a line \"map file=NAME.map"},
      {"villager map=South.map x=9 y=9 name=a\n" + head, true,
       "World.txt line 1: map=South.map: no such map (no map is listed above this line)"},
      {head, false,
       "World.txt line " +
           std::to_string(Lines(head.substr(0, head.find("map file=South.map"))) + 1) +
           ": no map file .\\South.map (the first map, where new characters start)"},
  };
  for (const Stop& s : stops) {
    Installation inst(s.list ? s.list->c_str() : nullptr, true, s.south);
    const platform::Files files(inst.dir.path().string());
    LogLines logs;
    GameWorld world(logs.log, files, {});
    std::string error;
    EXPECT_FALSE(world.Load(&error)) << s.list.value_or("no list");
    EXPECT_EQ(error.rfind(s.error, 0), 0u) << error;
  }

  // The maps and nobody else: only what the server places itself, the craft tools, the elder
  // and the dialog people.
  LogLines logs;
  std::string error;
  Installation empty(head.c_str());
  const platform::Files empty_files(empty.dir.path().string());
  GameWorld bare(logs.log, empty_files, {});
  ASSERT_TRUE(bare.Load(&error)) << error;
  for (const auto& t : bare.Things())
    EXPECT_TRUE(t.kind == "tool" || t.kind == "elder" || t.kind == "guide" || t.kind == "herald" ||
                t.kind == "arena master")
        << t.kind;
  EXPECT_EQ(bare.Things().size(), 8u);

  // Without North.map its entries are left out, once said; South's are placed.
  const std::string list = formats::WriteWorldList(assetgen::SampleWorldList());
  Installation south(list.c_str(), false);
  const platform::Files south_files(south.dir.path().string());
  GameWorld half(logs.log, south_files, {});
  ASSERT_TRUE(half.Load(&error)) << error;
  EXPECT_EQ(Count(half)["gate"], 1);
  EXPECT_EQ(Count(half)["monster"], 7);
  for (const auto& t : half.Things()) EXPECT_EQ(t.map, 0);
  EXPECT_EQ(half.MapIndex(".\\North.map"), -1);
  EXPECT_TRUE(logs.Has("no map file .\\North.map, the map is left out")) << logs.All();
  EXPECT_TRUE(logs.Has("North.map was left out, so are its entries in World.txt")) << logs.All();
}

TEST(WorldList, LinesWithCrLfAByteOrderMarkCommentsAndEscapesAreRead) {
  const std::string text =
      "# comment\r\n"
      "\r\n"
      "   # an indented comment\r\n"
      "\tvillager  map=south.map x=3 y=4 name=\"a \\\"b\\\" \\\\c\" says=\"one\\ntwo\" "
      "goods=\"사과 5, 빵 8 3, 칼 1 2 7\" portrait=z2:4 body=woman\r\n"
      "monster map=North.map x=0 y=199 name=늑대 count=3 radius=5 damage=0-10 aggressive=yes\n"
      "figures monsters=7 people=2\n"
      "magic name=\"불\" number=3\n";
  // The maps come first, whatever their lines look like.
  const std::string maps =
      "\xEF\xBB\xBFmap file=South.map tiles=Southtil.til objects=Southobj.obj roofs=Southrof.Obj "
      "x=100 y=104\r\n"
      "  map x=1 y=2 file=North.map  roofs=b.obj objects=a.obj tiles=\"t.til\"\n";
  std::vector<formats::WorldEntry> e;
  std::string error;
  ASSERT_TRUE(ParseWorldList(maps + text, &e, &error)) << error;
  ASSERT_EQ(e.size(), 6u);
  EXPECT_EQ(e[0].kind, formats::WorldKind::kMap);
  EXPECT_EQ(e[0].map, "South.map");
  EXPECT_EQ(e[0].roofs, "Southrof.Obj");
  EXPECT_EQ(e[0].y, 104);
  EXPECT_EQ(e[1].line, 2);
  EXPECT_EQ(e[1].map, "North.map");
  EXPECT_EQ(e[1].tiles, "t.til");
  EXPECT_EQ(e[1].objects, "a.obj");
  EXPECT_EQ(e[1].x, 1);
  EXPECT_EQ(e[2].line, 6);
  EXPECT_EQ(e[2].name, "a \"b\" \\c");
  EXPECT_EQ(e[2].says, "one\ntwo");
  EXPECT_TRUE(e[2].woman);
  EXPECT_EQ(e[2].portrait, "z2");
  EXPECT_EQ(e[2].portrait_image, 4);
  const std::vector<formats::WorldGood> goods = {
      {"사과", 5, 99, 0}, {"빵", 8, 3, 0}, {"칼", 1, 2, 7}};
  EXPECT_EQ(e[2].goods, goods);
  EXPECT_EQ(e[3].line, 7);
  EXPECT_EQ(e[3].count, 3);
  EXPECT_EQ(e[3].radius, 5);
  EXPECT_EQ(e[3].damage_max, 10);
  EXPECT_TRUE(e[3].aggressive);
  EXPECT_EQ(e[4].kind, formats::WorldKind::kFigures);
  EXPECT_EQ(e[4].people, 2);
  EXPECT_EQ(e[4].monsters, 7);
  EXPECT_EQ(e[5].kind, formats::WorldKind::kMagic);
  EXPECT_EQ(e[5].number, 3);
  EXPECT_EQ(e[5].name, "불");
}

TEST(WorldList, EveryMistakeStopsLoadNamingTheFileAndLine) {
  struct Bad {
    const char* line;
    const char* reason;
  } const bad[] = {
      {"wolf map=South.map x=1 y=1 name=a", "unknown kind \"wolf\""},
      {"monster map=South.map x=1 name=a", "field y is missing"},
      {"monster map=South.map x=1 y=1 name=a speed=3", "unknown field \"speed\""},
      {"monster map=South.map x=1 y=1 name=a goods=\"a 1\"", "a monster takes no field goods"},
      {"item map=South.map x=1 y=1 name=a x=2", "field x is given twice"},
      {"item map=South.map x=-1 y=1 name=a", "x=-1: a number from 0 to 65535"},
      {"item map=South.map x=1 y=1 name=a count=0", "count=0: a number from 1 to 100"},
      {"item map=South.map x=1 y=1 name=\"abc", "name: the text has no closing quote"},
      {"item map=South.map x=1 y=1 name=\"a\"b", "a blank must follow the closing quote"},
      {"item map=South.map x=1 y=1 name=a\"b\"", "a quote inside a value"},
      {"item map=South.map x=1 y=1 name=a junk", "\"junk\" is not field=value"},
      {"item map=South.map x=1 y=1 name=\"\"", "name: empty"},
      {"item map=South.map x=1 y=1 name=\"가나다라마바사아자차\"",
       "is 20 bytes in CP949, at most 18"},
      {"item map=South.map x=1 y=1 name=\"\xF0\x9F\x98\x80\"", "no CP949 form"},
      {"villager map=South.map x=1 y=1 name=a says=\"a\\qb\"", "unknown escape \\q"},
      {"villager map=South.map x=1 y=1 name=a body=cat", "man or woman"},
      {"villager map=South.map x=1 y=1 name=a portrait=z2", "only a villager with goods"},
      {"merchant map=South.map x=1 y=1 name=a goods=\"사과\"", "is not NAME PRICE"},
      {"merchant map=South.map x=1 y=1 name=a goods=\"사과 -5\"", "the price is 0 to"},
      {"monster map=South.map x=1 y=1 name=a damage=9-4", "MIN-MAX is expected"},
      {"monster map=South.map x=1 y=1 name=a aggressive=maybe", "yes or no"},
      {"item map=..\\x.map x=1 y=1 name=a", "the file name of a map"},
      {"item map=Mars.map x=1 y=1 name=a", "map=Mars.map: no such map (South.map, North.map)"},
      {"item map=South.map x=200 y=5 name=a", "x=200 y=5 is outside South.map (200 x 200)"},
      {"sign map=South.map x=1 y=1 name=a help=nowhere", "help=nowhere: no such help page"},
      // Maps: every field, each file a name in the installation's folder that fits the map
      // entry, each map once, its start on it.
      {"map file=East.map tiles=a.til objects=a.obj x=1 y=1", "field roofs is missing"},
      {"map file=East.map tiles=a.til objects=a.obj roofs=a.obj x=1 y=1 name=a",
       "a map takes no field name"},
      {"map file=..\\East.map tiles=a.til objects=a.obj roofs=a.obj x=1 y=1",
       "file=..\\East.map: a file name in the installation's folder"},
      {"map file=East.map tiles=C:a.til objects=a.obj roofs=a.obj x=1 y=1",
       "tiles=C:a.til: a file name"},
      {"map file=East.map tiles=a.til objects=\"a b.obj\" roofs=a.obj x=1 y=1",
       "objects=a b.obj: a file name"},
      {"map file=East.map tiles=a.til objects=a.obj roofs=CON x=1 y=1", "roofs=CON: a file name"},
      {"map file=EastEastEastX.map tiles=a.til objects=a.obj roofs=a.obj x=1 y=1",
       "is 17 bytes in CP949, at most 16"},
      {"map file=south.MAP tiles=a.til objects=a.obj roofs=a.obj x=1 y=1",
       "map south.MAP: listed already (South.map)"},
      {"map file=East.map tiles=a.til objects=a.obj roofs=a.obj x=250 y=5",
       "x=250 y=5 is outside East.map (200 x 200)"},
      // Places lie on a map the list names.
      {"place map=South.map x=1 y=1 name=a radius=2", "a place takes no field radius"},
      {"place map=East.map x=1 y=1 name=a", "map=East.map: no such map"},
      {"place map=North.map x=5 y=300 name=a", "x=5 y=300 is outside North.map (200 x 200)"},
      // Pictures and magics: a number and a name each, neither given twice.
      {"picture number=99", "field name is missing"},
      {"picture number=65536 name=a", "number=65536: a number from 0 to 65535"},
      {"picture number=1 name=a", "picture 1 is named already on line "},
      {"picture number=99 name=\"단검\"", "name: \"단검\" names picture 1 already"},
      {"picture number=99 name=\"a:b\"", "holds \",\" or \":\""},
      {"magic number=1 name=a", "magic 1 is named already on line "},
      {"magic number=99 name=\"화염술\"", "names magic 1 already"},
      {"magic number=99 name=a x=1", "a magic takes no field x"},
      // The figures: both sets, once.
      {"figures people=0", "field monsters is missing"},
      {"figures people=0 monsters=256", "monsters=256: a number from 0 to 255"},
      {"figures people=0 monsters=1", "the figures are given already on line "},
  };
  const std::string head = SampleWorldHead();
  const std::string line = "World.txt line " + std::to_string(Lines(head) + 3) + ": ";
  for (const Bad& b : bad) {
    const std::string list =
        head + "# the line after this one is good\nvillager map=South.map x=9 y=9 name=a\n" +
        std::string(b.line) + "\nkeeper map=South.map x=8 y=8 name=b\n";
    Installation inst(list.c_str());
    const platform::Files files(inst.dir.path().string());
    LogLines logs;
    GameWorld world(logs.log, files, {});
    std::string error;
    EXPECT_FALSE(world.Load(&error)) << b.line;
    EXPECT_EQ(error.rfind(line, 0), 0u) << b.line << " -> " << error;
    EXPECT_NE(error.find(b.reason), std::string::npos) << b.line << " -> " << error;
  }
}

// `text` with `from` replaced by `to`, which must be there.
std::string Replaced(std::string text, const std::string& from, const std::string& to) {
  const size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  return at == std::string::npos ? text : text.replace(at, from.size(), to);
}

TEST(WorldList, TheWorldIsTheInstallationsOwnStartNamesFiguresAndHelpPages) {
  // The sample's head edited: another start, picture 29 renamed, other figure sets; a help
  // index of two pages of its own.
  std::string list = SampleWorldHead();
  list = Replaced(list, "roofs=Southrof.Obj x=100 y=104", "roofs=Southrof.Obj x=128 y=138");
  list = Replaced(list, "picture number=29 name=\"사과\"", "picture number=29 name=\"홍옥\"");
  list = Replaced(list, "figures people=0 monsters=1", "figures people=3 monsters=4");
  list +=
      "villager map=South.map x=131 y=136 name=나그네\n"
      "monster map=South.map x=133 y=137 name=슬라임 sprite=1\n"
      "item map=South.map x=127 y=140 name=홍옥\n"
      "item map=South.map x=126 y=141 name=사과\n"
      "sign map=South.map x=129 y=141 name=안내판 help=second\n";
  Installation inst(list.c_str());
  const platform::Files files(inst.dir.path().string());
  fs::create_directories(inst.dir.path() / "ect");
  const formats::HelpFiles help = formats::WriteHelp({{"first", "one"}, {"Second", "two"}});
  ASSERT_TRUE(files.WriteAll(".\\ect\\help.idx", help.index.data(), help.index.size()));
  ASSERT_TRUE(files.WriteAll(".\\ect\\help.chp", help.pages.data(), help.pages.size()));
  LogLines logs;
  GameWorld::Options o;
  o.wanderers = false;
  GameWorld world(logs.log, files, o);
  std::string error;
  ASSERT_TRUE(world.Load(&error)) << error;

  // A new character starts at the first map's start.
  Recorder r;
  CharacterRecord c;
  c.name = "newcomer";
  const uint32_t id = world.Enter(&r, c, 1000);
  int map = -1, x = -1, y = -1;
  ASSERT_TRUE(world.Where(id, &map, &x, &y));
  EXPECT_EQ(map, 0);
  EXPECT_LE(std::max(std::abs(x - 128), std::abs(y - 138)), 1) << x << "," << y;
  const auto entry = r.From<net::SEnterMap>(0, {9});
  ASSERT_EQ(entry.size(), 1u);
  EXPECT_EQ(entry[0].map, ".\\South.map");
  EXPECT_EQ(entry[0].tiles, ".\\Southtil.til");
  EXPECT_EQ(entry[0].x, x);
  EXPECT_EQ(entry[0].y, y);

  // People and the player in the person set, monsters in the monster set.
  std::map<std::string, int> sets;
  for (const auto& m : r.From<net::SCharacterEnters>(0, {10}))
    sets[m.name] = m.feature.AnimationSet();
  EXPECT_EQ(sets[platform::K("나그네")], 3);
  EXPECT_EQ(sets[platform::K("슬라임")], 4);
  EXPECT_EQ(sets["newcomer"], 3);

  // Items drawn with the picture their name has in this list: 홍옥 is 29, 사과 no longer is.
  std::map<std::string, int> pictures;
  uint32_t sign = 0;
  for (const auto& m : r.From<net::SItemEnters>(0, {28})) {
    pictures[m.name] = m.picture;
    if (m.name == platform::K("안내판")) sign = m.id;
  }
  EXPECT_EQ(pictures.at(platform::K("홍옥")), 29);
  EXPECT_EQ(pictures.at(platform::K("사과")), 0);

  // The sign opens its page as the index spells it; F1 opens the index's first page.
  ASSERT_NE(sign, 0u);
  net::CPointer click;
  click.code = 21;
  click.window = 3;
  click.id = sign;
  world.Pointer(id, click, 2000);
  world.Command(id, "open");
  const auto pages = r.From<net::SHelp>(0, {63});
  ASSERT_EQ(pages.size(), 2u);
  EXPECT_EQ(pages[0].file, "Second");
  EXPECT_EQ(pages[1].file, "first");
}

// The examples of docs/devserver.md are read as they stand.
TEST(WorldList, TheDocumentedExampleIsRead) {
  std::ifstream doc(fs::path(__FILE__).parent_path() / "../../docs/devserver.md");
  ASSERT_TRUE(doc) << "docs/devserver.md";
  std::string line, block;
  bool in_block = false;
  int blocks = 0;
  while (std::getline(doc, line)) {
    if (!in_block && line == "```worldlist") {
      in_block = true;
      block.clear();
    } else if (in_block && line == "```") {
      in_block = false;
      ++blocks;
      std::vector<formats::WorldEntry> entries;
      std::string error;
      EXPECT_TRUE(ParseWorldList(block, &entries, &error)) << error << "\n" << block;
      EXPECT_FALSE(entries.empty());
    } else if (in_block) {
      block += line + "\n";
    }
  }
  EXPECT_GT(blocks, 0);
}

}  // namespace
}  // namespace devserver::test
