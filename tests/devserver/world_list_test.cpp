// The world list ("World.txt"): assetgen's sample round-trips into the world the game server
// placed before the list existed, and every kind of mistake stops Load with its line.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "assetgen/output.h"
#include "assetgen/world_assets.h"
#include "devserver/game_world.h"
#include "devserver/world_list.h"
#include "formats/world_list.h"
#include "formats/world_writers.h"
#include "helpers.h"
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

// An installation of the test's own: the sample maps, and `list` as World.txt (none when
// `list` is null); `north` leaves North.map out.
struct Installation {
  TempDir dir;
  explicit Installation(const char* list, bool north = true) {
    for (const char* map : {"South.map", "North.map"})
      if (north || std::string(map) != "North.map")
        fs::copy_file(SampleWorld() / map, dir.path() / map);
    if (list) WriteText(dir.path() / "World.txt", list);
  }
};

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
  const std::map<std::string, int> expected = {{"villager", 7}, {"merchant", 1}, {"keeper", 1},
                                               {"monster", 14}, {"item", 14},    {"sign", 1},
                                               {"scenery", 3},  {"gate", 2},
                                               {"tool", 4},     {"elder", 1},
                                               {"guide", 1},    {"herald", 1},
                                               {"arena master", 1}};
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

TEST(WorldList, AMissingListOrMapLeavesTheWorldEmptyOrSmallerAndSaysSo) {
  LogLines logs;
  std::string error;
  Installation none(nullptr);
  const platform::Files none_files(none.dir.path().string());
  GameWorld empty(logs.log, none_files, {});
  ASSERT_TRUE(empty.Load(&error)) << error;
  // Nobody but the craft tools, the elder and the dialog people, whom the server places itself.
  for (const auto& t : empty.Things())
    EXPECT_TRUE(t.kind == "tool" || t.kind == "elder" || t.kind == "guide" || t.kind == "herald" ||
                t.kind == "arena master")
        << t.kind;
  EXPECT_EQ(empty.Things().size(), 8u);
  EXPECT_TRUE(logs.Has("no World.txt in the installation")) << logs.All();

  // Without North.map its entries are left out, once said; South's are placed.
  const std::string list = formats::WriteWorldList(assetgen::SampleWorldList());
  Installation south(list.c_str(), false);
  const platform::Files south_files(south.dir.path().string());
  GameWorld half(logs.log, south_files, {});
  ASSERT_TRUE(half.Load(&error)) << error;
  EXPECT_EQ(Count(half)["gate"], 1);
  EXPECT_EQ(Count(half)["monster"], 7);
  for (const auto& t : half.Things()) EXPECT_EQ(t.map, 0);
  EXPECT_TRUE(logs.Has("North.map was left out, so are its entries in World.txt")) << logs.All();
}

TEST(WorldList, LinesWithCrLfAByteOrderMarkCommentsAndEscapesAreRead) {
  const std::string text =
      "\xEF\xBB\xBF# comment\r\n"
      "\r\n"
      "   # an indented comment\r\n"
      "\tvillager  map=South.map x=3 y=4 name=\"a \\\"b\\\" \\\\c\" says=\"one\\ntwo\" "
      "goods=\"사과 5, 빵 8 3, 칼 1 2 7\" portrait=z2:4 body=woman\r\n"
      "monster map=North.map x=0 y=199 name=늑대 count=3 radius=5 damage=0-10 aggressive=yes\n";
  std::vector<formats::WorldEntry> e;
  std::string error;
  ASSERT_TRUE(ParseWorldList(text, &e, &error)) << error;
  ASSERT_EQ(e.size(), 2u);
  EXPECT_EQ(e[0].line, 4);
  EXPECT_EQ(e[0].name, "a \"b\" \\c");
  EXPECT_EQ(e[0].says, "one\ntwo");
  EXPECT_TRUE(e[0].woman);
  EXPECT_EQ(e[0].portrait, "z2");
  EXPECT_EQ(e[0].portrait_image, 4);
  const std::vector<formats::WorldGood> goods = {{"사과", 5, 99, 0}, {"빵", 8, 3, 0}, {"칼", 1, 2, 7}};
  EXPECT_EQ(e[0].goods, goods);
  EXPECT_EQ(e[1].line, 5);
  EXPECT_EQ(e[1].count, 3);
  EXPECT_EQ(e[1].radius, 5);
  EXPECT_EQ(e[1].damage_max, 10);
  EXPECT_TRUE(e[1].aggressive);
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
      {"item map=South.map x=1 y=1 name=\"가나다라마바사아자차\"", "is 20 bytes in CP949, at most 18"},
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
  };
  for (const Bad& b : bad) {
    const std::string list = "# the line after this one is good\nvillager map=South.map x=9 y=9 name=a\n" +
                             std::string(b.line) + "\nkeeper map=South.map x=8 y=8 name=b\n";
    Installation inst(list.c_str());
    const platform::Files files(inst.dir.path().string());
    LogLines logs;
    GameWorld world(logs.log, files, {});
    std::string error;
    EXPECT_FALSE(world.Load(&error)) << b.line;
    EXPECT_EQ(error.rfind("World.txt line 3: ", 0), 0u) << b.line << " -> " << error;
    EXPECT_NE(error.find(b.reason), std::string::npos) << b.line << " -> " << error;
  }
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
