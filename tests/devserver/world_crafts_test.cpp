// Crafts, magics and group magics in the devserver's world: making things at the village's
// tools from the skill window's slots (recipes, leftovers, refusals, the recipe book's
// all-or-nothing move, grades and talent, nothing lost when the player leaves or the server
// restarts), raising best and special magics with magic points, and a leader's group magic
// checked rule by rule. The world alone on the sample maps and data, its clock moved by hand.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "assetgen/data_assets.h"
#include "assetgen/item_assets.h"
#include "assetgen/output.h"
#include "assetgen/world_assets.h"
#include "devserver/account_store.h"
#include "devserver/character_store.h"
#include "devserver/game_world.h"
#include "helpers.h"
#include "net/client_messages.h"
#include "net/messages.h"
#include "net/server_messages.h"
#include "platform/files.h"
#include "platform/text.h"

namespace devserver::test {
namespace {

using platform::K;

// Builds a carried stack from a UTF-8 name: the world keeps names in CP949, so the name goes
// through K, while SamplePicture is looked up by the UTF-8 spelling.
CarriedItem Item(int slot, const std::string& utf8, uint32_t count) {
  return {slot, K(utf8.c_str()), count, SamplePicture(utf8), 0};
}
// The name and count expected in a slot. The name is converted like Item's, so it compares equal
// to what Of and Carried return.
std::pair<std::string, uint32_t> T(const char* utf8, uint32_t n) { return {K(utf8), n}; }

// Shared ground for these tests: a world without wanderers, its tools looked up by name, and
// helpers to stand a character at one and open it. Ids in `tools` and `elder` belong to the
// current world, so a test that makes a new world must go through MakeCraftWorld again.
struct CraftTest : WorldTest {
  std::map<std::string, GameWorld::Thing> tools;  // by UTF-8 name
  uint32_t elder = 0;

  // Replaces the world and looks its tools and elder up anew. With a store, leaders and group
  // magics outlive the world; without one, the test has nothing persistent behind it.
  void MakeCraftWorld(CharacterStore* store = nullptr) {
    GameWorld::Options o;
    o.wanderers = false;
    o.store = store;
    MakeWorld(SampleWorldHead(), o);
    // Needed when a test makes a second world: emplace keeps an existing entry, so the first
    // world's things would otherwise stay under the same names.
    tools.clear();
    for (const auto& t : world->Things()) {
      if (t.kind == "tool") tools.emplace(platform::Cp949ToUtf8(t.name), t);
      if (t.kind == "elder") elder = t.id;
    }
  }
  void SetUp() override { MakeCraftWorld(); }

  // A character standing next to a tool (below it), carrying `items`.
  uint32_t Enter(Recorder* r, const std::string& name, std::vector<CarriedItem> items,
                 const char* tool = "모루", uint8_t sex = 0,
                 std::map<std::string, int64_t> values = {}) {
    // Values not given are left out of the record rather than set to 0, so the world's own
    // defaults apply, such as 3 magic points and talent 1000.
    CharacterRecord c;
    c.name = name;
    c.sex = sex;
    c.village = K("남부마을");
    c.map = ".\\South.map";
    c.x = tools.at(tool).x;
    // One cell below the tool, near enough to use it; the first test checks that this cell is free
    // for all four tools. An unknown tool name throws from `at`.
    c.y = tools.at(tool).y + 1;
    c.items = std::move(items);
    c.values = std::move(values);
    const uint32_t id = world->Enter(r, c, now);
    // Hides what entering sent, so Since and Codes show what the test itself causes. A test that
    // wants the entry messages sets `mark` back to 0 or enters through the world directly.
    r->Mark();
    return id;
  }
  // Sends the double click (code 21) on a thing in the world (window 3). It must come before any
  // drag into window 19 in these tests, since it picks the craft the slots work for.
  void Open(uint32_t id, const char* tool = "모루") {
    net::CPointer p;
    p.code = 21;
    p.window = 3;
    p.id = tools.at(tool).id;
    Send(id, p);
  }
};

// ---- the tools -------------------------------------------------------------------------------

TEST_F(CraftTest, FourToolsStandByThePlazaAndOpenTheirCraftsWindow) {
  ASSERT_EQ(tools.size(), 4u);
  const auto& cells = world->Cells(0);
  // In the order of the craft numbers: the window's `tool` is the index plus one, and the stored
  // values use the same number, so the fourth tool keeps its grade under "craft4.grade".
  const std::pair<const char*, const char*> crafts[] = {
      {"모루", "연금술사"}, {"베틀", "복식가"}, {"작업대", "장인"}, {"약탕관", "연단술사"}};
  for (size_t i = 0; i < 4; ++i) {
    const auto& t = tools.at(crafts[i].first);
    EXPECT_EQ(t.map, 0);
    // Within the plaza, off the roads, with a free cell to stand on below it.
    EXPECT_TRUE(t.x >= 90 && t.x <= 110 && t.y >= 92 && t.y <= 108) << crafts[i].first;
    EXPECT_FALSE(t.x >= 99 && t.x <= 101) << crafts[i].first;
    EXPECT_FALSE(t.y >= 99 && t.y <= 101) << crafts[i].first;
    EXPECT_TRUE(cells.CanMove(t.x, t.y + 1)) << crafts[i].first;
    Recorder r;
    const uint32_t id = Enter(&r, "p" + std::to_string(i), {}, crafts[i].first);
    Open(id, crafts[i].first);
    const auto open = r.Since<net::SSkillWindow>(68);
    ASSERT_EQ(open.size(), 1u);
    EXPECT_EQ(open[0].tool, i + 1);
    EXPECT_EQ(open[0].trade, K(crafts[i].second));
    EXPECT_EQ(open[0].grade, K("무명공"));
    EXPECT_EQ(open[0].hint, K(crafts[i].first));
    ASSERT_FALSE(r.Since<net::SCharacterValues>(23).empty());
    // The talent a character starts with when its record holds none; the making tests count up
    // from this 1000 in steps of 10.
    EXPECT_EQ(r.Since<net::SCharacterValues>(23).back().talent, 1000);
    world->Leave(id);
  }
  // 44 opens the last tool again while it is near, and says where to go when it is not.
  Recorder r;
  const uint32_t id = Enter(&r, "asker", {});
  // This character has opened no tool yet, so standing beside one is not enough: it gets a line of
  // text and no window.
  Send(id, net::CSkillWindowRequest{});
  EXPECT_TRUE(r.Since<net::SSkillWindow>(68).empty());
  EXPECT_FALSE(r.Lines().empty());
  Open(id);
  // Drops the window that Open itself brought, so the one counted below is the answer to the
  // request.
  r.Mark();
  Send(id, net::CSkillWindowRequest{});
  EXPECT_EQ(r.Since<net::SSkillWindow>(68).size(), 1u);
}

// ---- making ----------------------------------------------------------------------------------

TEST_F(CraftTest, MakingTakesTheRecipesCountsOrRefusesAndChangesNothing) {
  // One attempt at a tool. `made` decides which half of the loop's checks runs: nullptr means
  // refused with `line` and untouched slots, otherwise `left` is the exact content of the skill
  // slots afterwards.
  struct Case {
    const char* what;
    const char* tool;
    uint8_t sex;
    int grade_step;
    std::vector<std::pair<const char*, uint32_t>> put;  // into material slots, in order
    const char* made;                                   // nullptr: refused
    const char* line;                                   // the refusal's words (a part of the line)
    Things left;  // the skill slots afterwards (made item in 304)
  };
  // The dagger takes 2 ore and 1 wood, so 5 ore and 1 wood leave 3 ore in slot 300 and an empty
  // slot 301. With 4 ore, 1 wood and 1 leather the dagger would also be possible, but the sword
  // uses every kind and is chosen; at grade 0 the same materials are refused for the grade and do
  // not fall back to the dagger.
  const Case cases[] = {
      {"exact materials",
       "모루",
       0,
       0,
       {{"철광석", 2}, {"나무", 1}},
       "단검",
       "",
       {{304, T("단검", 1)}}},
      {"leftovers stay",
       "모루",
       0,
       0,
       {{"철광석", 5}, {"나무", 1}},
       "단검",
       "",
       {{300, T("철광석", 3)}, {304, T("단검", 1)}}},
      {"the recipe using every kind wins",
       "모루",
       0,
       2,
       {{"철광석", 4}, {"나무", 1}, {"가죽", 1}},
       "장검",
       "",
       {{304, T("장검", 1)}}},
      {"materials short",
       "모루",
       0,
       0,
       {{"철광석", 1}, {"나무", 1}},
       nullptr,
       "재료가 부족합니다",
       {}},
      {"nothing of these", "모루", 0, 0, {{"사과", 3}}, nullptr, "만들 수 있는 것이 없습니다", {}},
      {"grade too low",
       "모루",
       0,
       0,
       {{"철광석", 4}, {"나무", 1}, {"가죽", 1}},
       nullptr,
       "등급",
       {}},
      {"women's recipe", "베틀", 1, 0, {{"천", 2}, {"실", 2}}, "도복", "", {{304, T("도복", 1)}}},
      {"men's recipe needs more",
       "베틀",
       0,
       0,
       {{"천", 2}, {"실", 2}},
       nullptr,
       "재료가 부족합니다",
       {}},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Recorder r;
    std::vector<CarriedItem> items;
    for (size_t i = 0; i < c.put.size(); ++i)
      items.push_back(Item(static_cast<int>(i), c.put[i].first, c.put[i].second));
    // The table uses the first two tools alone, so anything but the anvil is craft 2. The number
    // forms the key that gives the character its starting grade, for example "craft1.grade" = 2
    // for the sword.
    const int craft = std::string(c.tool) == "모루" ? 1 : 2;
    const uint32_t id = Enter(&r, "m" + std::to_string(n++), items, c.tool, c.sex,
                              {{"craft" + std::to_string(craft) + ".grade", c.grade_step}});
    Open(id, c.tool);
    // Window 1 is the inventory and 19 the skill window. Target 0 means the first free material
    // slot, so repeated drags fill 300, 301 and 302 in the order of `put`.
    for (size_t i = 0; i < c.put.size(); ++i)
      EXPECT_EQ(Drag(id, 1, 19, static_cast<int>(i), 0), "");
    // The skill slots just before making. They are what a refusal must leave untouched and what
    // the shown changes are measured against later.
    Things slots;
    for (const auto& [slot, it] : Carried(id))
      if (slot >= 300) slots[slot] = it;
    // Each material must have found a slot of its own; otherwise a refusal below could come from a
    // failed drag instead of the recipe rules.
    ASSERT_EQ(slots.size(), c.put.size());
    r.Mark();
    Send(id, net::CManufactureStart{});
    Things after;
    for (const auto& [slot, it] : Carried(id))
      if (slot >= 300) after[slot] = it;
    if (!c.made) {
      EXPECT_NE(r.LastLine().find(K(c.line)), std::string::npos)
          << platform::Cp949ToUtf8(r.LastLine());
      // A refusal is all or nothing: no material is used up, and neither the start message nor a
      // slot update goes out.
      EXPECT_EQ(after, slots);
      EXPECT_TRUE(r.Since<net::SManufactureStarts>(69).empty());
      EXPECT_TRUE(r.Since<net::SMaterialSlot>(70).empty());
      world->Leave(id);
      continue;
    }
    EXPECT_EQ(after, c.left);
    // 69 first, then a 70 for every slot that changed.
    const auto codes = r.Codes();
    ASSERT_FALSE(codes.empty());
    EXPECT_EQ(codes[0], 69);
    const auto starts = r.Since<net::SManufactureStarts>(69);
    ASSERT_EQ(starts.size(), 1u);
    EXPECT_NE(starts[0].text.find(K(c.made)), std::string::npos);
    EXPECT_EQ(starts[0].second_sound, "done.wav");
    // Keyed by the window's own slot number, 0 to 3 for materials and 4 for the made item, which
    // are 300 to 304 in the record. If a slot is sent twice, the last message counts.
    std::map<int, net::SMaterialSlot> shown;
    for (const auto& m : r.Since<net::SMaterialSlot>(70)) shown[m.slot] = m;
    EXPECT_EQ(shown.at(4).name, K(c.made));
    EXPECT_EQ(shown.at(4).image, SamplePicture(c.made));
    // Every material slot that changed was shown again, with what it holds now.
    for (int k = 0; k < 4; ++k) {
      // An emptied slot is missing from `after`, so T("", 0) stands in for it. With 5 ore and 1
      // wood, slot 0 must be shown with 3 and slot 1 with 0; a client not told of the 0 would go
      // on showing the wood.
      if (slots.count(300 + k) &&
          slots[300 + k] != (after.count(300 + k) ? after[300 + k] : T("", 0))) {
        ASSERT_TRUE(shown.count(k)) << k;
        EXPECT_EQ(shown[k].count, after.count(300 + k) ? after[300 + k].second : 0u) << k;
      }
    }
    // Talent rose a little.
    ASSERT_FALSE(r.Since<net::SCharacterValues>(23).empty());
    // One making adds 10 to the starting 1000.
    EXPECT_EQ(r.Since<net::SCharacterValues>(23).back().talent, 1010);
    world->Leave(id);
  }
}

// Makes three potions in a row. A finished item blocks the next making until it is taken home, and
// the third one lifts the grade by a step.
TEST_F(CraftTest, TheMadeItemMustBeTakenAndEveryFewMakingsTheGradeRises) {
  Recorder r;
  const uint32_t id = Enter(&r, "brewer", {Item(0, "약초", 20), Item(1, "물", 20)}, "약탕관");
  Open(id, "약탕관");
  // The whole stacks go into the slots, 20 each, which also frees inventory slot 0 for the
  // potions.
  for (int k = 0; k < 2; ++k) Drag(id, 1, 19, k, 0);
  Send(id, net::CManufactureStart{});
  r.Mark();
  Send(id, net::CManufactureStart{});  // the potion is still in its slot
  EXPECT_NE(r.LastLine().find(K("가져가세요")), std::string::npos);
  EXPECT_TRUE(r.Since<net::SManufactureStarts>(69).empty());
  // One potion already waits in its slot, so each round first sends it home and then makes
  // another; two rounds bring the total to three, and the last one is taken after the loop.
  for (int k = 0; k < 2; ++k) {
    Send(id, net::CManufactureStop{});  // the make button with a made item: it goes home
    Send(id, net::CManufactureStart{});
  }
  Send(id, net::CManufactureStop{});
  const CharacterRecord rec = world->Snapshot(id);
  EXPECT_EQ(Of(rec).at(0), T("회복약", 3));  // potions stack
  // Three makings at 2 herbs and 1 water each: 20 - 6 = 14 and 20 - 3 = 17. The refused start in
  // between used nothing.
  EXPECT_EQ(Of(rec).at(300), T("약초", 14));
  EXPECT_EQ(Of(rec).at(301), T("물", 17));
  EXPECT_EQ(Of(rec).count(304), 0u);
  // Makings and grade are counted per craft, here the fourth, while talent is one value for the
  // character: 1000 + 3 * 10 = 1030.
  EXPECT_EQ(rec.values.at("craft4.made"), 3);
  EXPECT_EQ(rec.values.at("craft4.grade"), 1);
  EXPECT_EQ(rec.values.at("talent"), 1030);
  r.Mark();
  // The window carries the grade's name as of when it was opened, so it is opened again to see
  // step 1 in place of the first grade.
  Open(id, "약탕관");
  EXPECT_EQ(r.Since<net::SSkillWindow>(68).at(0).grade, K("기능공"));
}

TEST_F(CraftTest, TheRecipeBookMovesExactlyTheAskedCountsOrNothing) {
  // What the recipe book asks for: up to four inventory slots, each with the count at the same
  // index. A pair with count 0 asks for nothing, which is why the unused ones may all name slot 0.
  struct Case {
    const char* what;
    std::array<int16_t, 4> slots, counts;
    bool ok;
  };
  // Each case starts with 5 ore in slot 0 and 3 wood in slot 1. Asking slot 0 twice for 3 passes
  // if each pair is checked alone, but together that is 6 of 5, so the counts must be summed per
  // slot before anything moves.
  const Case cases[] = {
      {"two materials", {0, 1, 0, 0}, {2, 1, 0, 0}, true},
      {"an empty inventory slot", {0, 5, 0, 0}, {2, 1, 0, 0}, false},
      {"more than the slot holds", {0, 1, 0, 0}, {2, 4, 0, 0}, false},
      {"one slot asked twice beyond its count", {0, 0, 0, 0}, {3, 3, 0, 0}, false},
      {"a negative count", {0, 1, 0, 0}, {2, -1, 0, 0}, false},
      {"nothing asked", {0, 0, 0, 0}, {0, 0, 0, 0}, false},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Recorder r;
    const uint32_t id =
        Enter(&r, "b" + std::to_string(n++), {Item(0, "철광석", 5), Item(1, "나무", 3)});
    Open(id);
    const Things before = Carried(id);
    r.Mark();
    net::CManufacture m;
    m.slots = c.slots;
    m.quantities = c.counts;
    const std::string refusal = Send(id, m);
    if (!c.ok) {
      // Refused twice over: a reason returned to the caller and a line for the player. The first
      // material must not have moved even where only the second is at fault.
      EXPECT_NE(refusal, "");
      EXPECT_EQ(Carried(id), before);
      EXPECT_FALSE(r.Lines().empty());
      world->Leave(id);
      continue;
    }
    EXPECT_EQ(refusal, "");
    const Things after = Carried(id);
    EXPECT_EQ(after.at(0), T("철광석", 3));
    EXPECT_EQ(after.at(1), T("나무", 2));
    EXPECT_EQ(after.at(300), T("철광석", 2));
    EXPECT_EQ(after.at(301), T("나무", 1));
    // One message for each slot that changed on either side: two material slots filled and two
    // inventory slots reduced.
    EXPECT_EQ(r.Since<net::SMaterialSlot>(70).size(), 2u);
    EXPECT_EQ(r.Since<net::SInventorySlot>(6).size(), 2u);
    // Again while the slots hold something: refused.
    EXPECT_NE(Send(id, m), "");
    EXPECT_EQ(Carried(id), after);
    // Made, then dragged out by a double click (slot 0): it joins the stack.
    Send(id, net::CManufactureStart{});
    EXPECT_EQ(Carried(id).at(304), T("단검", 1));
    world->Leave(id);
  }
}

TEST_F(CraftTest, DraggedOutItemsJoinTheirStackOrTakeTheSlotDroppedOn) {
  Recorder r;
  const uint32_t id = Enter(&r, "dragger", {Item(0, "철광석", 5), Item(3, "나무", 2)});
  Open(id);
  Drag(id, 1, 19, 0, 0);
  Drag(id, 1, 19, 3, 0);
  EXPECT_EQ(Carried(id), (Things{{300, T("철광석", 5)}, {301, T("나무", 2)}}));
  Drag(id, 19, 1, 0, 7);  // dropped on an empty slot
  // Slot 0 has been empty since its ore was dragged away, and the ore now lies in 7, so the wood
  // lands in 0 and not in its old slot 3.
  Drag(id, 19, 1, 1, 0);  // double click: the first free slot
  EXPECT_EQ(Carried(id), (Things{{7, T("철광석", 5)}, {0, T("나무", 2)}}));
  // Into the made-item slot nothing goes.
  Drag(id, 1, 19, 7, 4);
  EXPECT_EQ(Carried(id), (Things{{7, T("철광석", 5)}, {0, T("나무", 2)}}));
}

TEST_F(CraftTest, LeavingPutsTheSlotsBackAndWhatFindsNoRoomIsStoredAndComesBack) {
  TempDir data;
  // The store works on the account store's path, which lets a second CharacterStore on that path
  // play the restarted server later.
  AccountStore accounts((data / "d").string());
  CharacterStore store(accounts.Path());
  ASSERT_EQ(store.Add("ann", "kim", 0, K("남부마을")), CharacterStore::Create::kOk);
  ASSERT_EQ(store.Add("ann", "lee", 0, K("남부마을")), CharacterStore::Create::kOk);
  // One with room: everything goes back into the inventory as it leaves.
  Recorder a;
  uint32_t id = Enter(&a, "kim", {Item(0, "철광석", 5), Item(1, "나무", 2)});
  Open(id);
  Drag(id, 1, 19, 0, 0);
  Drag(id, 1, 19, 1, 0);
  // Leave returns the record as it should be saved, with the skill slots already emptied into the
  // inventory where there is room.
  CharacterRecord left = world->Leave(id);
  EXPECT_EQ(Of(left), (Things{{0, T("철광석", 5)}, {1, T("나무", 2)}}));
  // One whose inventory is full as it enters with things still in its skill slots (left there
  // by an earlier visit): they stay in the slots, are stored, survive a restart, and come back
  // once there is room.
  std::vector<CarriedItem> full;
  // All 30 inventory slots taken. The daggers lie one to a slot, and neither the ore nor the sword
  // matches them, so nothing from the skill slots can join a stack.
  for (int s = 0; s < 30; ++s) full.push_back(Item(s, "단검", 1));
  full.push_back(Item(300, "철광석", 3));
  full.push_back(Item(304, "장검", 1));
  Recorder b;
  id = Enter(&b, "lee", full, "모루", 0, {{"craft1.grade", 2}, {"talent", 1250}, {"points", 1}});
  EXPECT_EQ(Carried(id).at(300), T("철광석", 3));
  CharacterRecord r = world->Leave(id);
  EXPECT_EQ(Of(r).at(300), T("철광석", 3));
  EXPECT_EQ(Of(r).at(304), T("장검", 1));
  // 30 inventory slots and the two skill slots: nothing dropped, nothing doubled.
  EXPECT_EQ(Of(r).size(), 32u);
  // The Enter helper leaves the account empty, and the character was added under this one, so it
  // must be set before the record is saved and loaded by account and name.
  r.account = "ann";
  ASSERT_TRUE(store.Save(r));
  CharacterStore restarted(accounts.Path());
  auto loaded = restarted.Load("ann", "lee");
  ASSERT_TRUE(loaded);
  EXPECT_EQ(Of(*loaded), Of(r));
  EXPECT_EQ(loaded->values, r.values);
  EXPECT_EQ(loaded->values.at("craft1.grade"), 2);
  // Back with room (two daggers sold elsewhere): both come home as it enters, and are shown.
  loaded->items.erase(
      std::remove_if(loaded->items.begin(), loaded->items.end(),
                     [](const CarriedItem& it) { return it.slot == 4 || it.slot == 9; }),
      loaded->items.end());
  // Entered through the world directly, not the helper, so the messages sent on entry stay visible
  // for the check at the end.
  Recorder c;
  id = world->Enter(&c, *loaded, now);
  const Things back = Carried(id);
  // 28 daggers stayed and two things came home. They fill the free slots in order: the material
  // from 300 takes slot 4, then the made item from 304 takes slot 9.
  EXPECT_EQ(back.size(), 30u);
  EXPECT_EQ(back.at(4), T("철광석", 3));
  EXPECT_EQ(back.at(9), T("장검", 1));
  bool shown = false;
  for (const auto& m : c.Since<net::SInventorySlot>(6)) shown |= m.slot == 9 && m.name == K("장검");
  EXPECT_TRUE(shown);
}

// ---- magics ----------------------------------------------------------------------------------

TEST_F(CraftTest, ANewCharacterShowsItsMagicsPointsValuesAndFirstEnergyTitle) {
  // The record has a name and a village but no map, values or items, so what is checked here comes
  // from the world's defaults.
  Recorder r;
  CharacterRecord c;
  c.name = "new";
  c.village = K("남부마을");
  world->Enter(&r, c, now);
  ASSERT_EQ(r.Since<net::SMagicPoints>(87).size(), 1u);
  EXPECT_EQ(r.Since<net::SMagicPoints>(87)[0].points, 3);
  const auto best = r.Since<net::SMagicSlot>(86);
  // Each kind of magic has its own slot message: 86 for the best magics, 76 for the special one
  // and 7 for the ordinary page.
  ASSERT_GE(best.size(), 1u);
  EXPECT_EQ(best[0].name, K("일섬"));
  EXPECT_NE(best[0].image, 0);
  EXPECT_EQ(r.Since<net::SMagicSlot>(76).at(0).name, K("태산압정"));
  EXPECT_GE(r.Since<net::SMagicSlot>(7).size(), 3u);
  const auto vitals = r.Since<net::SVitals>(5);
  ASSERT_FALSE(vitals.empty());
  EXPECT_GE(vitals[0].energy_max, 4000u);
  // The range of the first energy title. Level 3 below, with 8000, is just past it.
  EXPECT_LE(vitals[0].energy_max, 7999u);
  ASSERT_EQ(r.Since<net::SCharacterDetails>(96).size(), 1u);
  // Stronger characters carry more energy: the next titles come with the levels.
  const std::pair<int64_t, uint32_t> levels[] = {{2, 7000}, {3, 8000}, {7, 12000}};
  for (const auto& [level, energy] : levels) {
    Recorder s;
    const uint32_t id = Enter(&s, "lv" + std::to_string(level), {}, "모루", 0, {{"level", level}});
    // Brings back the entry messages that the helper marked as seen; the first vitals are among
    // them.
    s.mark = 0;
    ASSERT_FALSE(s.Since<net::SVitals>(5).empty());
    EXPECT_EQ(s.Since<net::SVitals>(5)[0].energy_max, energy) << level;
    world->Leave(id);
  }
}

TEST_F(CraftTest, WearingAWeaponRaisesTheDamageValues) {
  Recorder r;
  const uint32_t id = Enter(&r, "w", {Item(0, "장검", 1)});
  const auto before = r.Since<net::SCharacterDetails>(96);
  r.Mark();
  // Window 2 is what the character wears, and slot 9 there takes the weapon. The drag must bring
  // exactly one new set of values.
  Drag(id, 1, 2, 0, 9);
  const auto after = r.Since<net::SCharacterDetails>(96);
  ASSERT_EQ(after.size(), 1u);
  (void)before;
  net::CPointer p;  // nothing worn changes on a click elsewhere: no new values
  r.Mark();
  Send(id, p);
  EXPECT_TRUE(r.Since<net::SCharacterDetails>(96).empty());
  r.Mark();
  Drag(id, 2, 1, 9, 5);
  const auto off = r.Since<net::SCharacterDetails>(96);
  ASSERT_EQ(off.size(), 1u);
  // The values while worn are compared with those after taking the weapon off, both from the same
  // character, so the weapon is the one difference between them.
  EXPECT_GT(after[0].body_damage, off[0].body_damage);
  EXPECT_GT(after[0].leg_damage, off[0].leg_damage);
}

// Raising a part from value v costs v / 10 + 1 points in whole numbers: 9 costs 1, 10 costs 2 and
// 25 costs 3. One point short refuses the raise and leaves both the value and the points as they
// were.
TEST_F(CraftTest, BestMagicPointsCostTheirValueDivTenPlusOne) {
  struct Case {
    int64_t value, points;
    bool ok;
    int64_t points_after;
  };
  const Case cases[] = {{0, 3, true, 2},   {0, 0, false, 0}, {9, 1, true, 0},
                        {10, 1, false, 1}, {10, 2, true, 0}, {25, 3, true, 0}};
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE("value " + std::to_string(c.value) + " points " + std::to_string(c.points));
    Recorder r;
    const uint32_t id = Enter(&r, "pu" + std::to_string(n++), {}, "모루", 0,
                              {{"points", c.points}, {"best1.2", c.value}});
    // A right click (code 42) on slot 0 of the best magics' window. It opens the window of the
    // magic with key 1, whose parts are stored as "best1.0", "best1.1" and so on.
    net::CPointer right;
    right.code = 42;
    right.window = 28;
    right.slot = 0;
    Send(id, right);
    const auto shown = r.Since<net::SBestMagicWindow>(88);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].key, 1);
    // Despite its name, `costs` carries the parts' present values, not their prices: for value 25
    // it shows 25, while the raise costs 3.
    EXPECT_EQ(shown[0].costs[2], c.value);
    r.Mark();
    net::CPointUp up;
    up.key = 1;
    up.button = 2;
    const std::string refusal = Send(id, up);
    const CharacterRecord rec = world->Snapshot(id);
    EXPECT_EQ(rec.values.at("points"), c.points_after);
    if (!c.ok) {
      EXPECT_NE(refusal, "");
      EXPECT_EQ(rec.values.at("best1.2"), c.value);
      EXPECT_TRUE(r.Since<net::SMagicPoints>(87).empty());
      EXPECT_FALSE(r.Lines().empty());
      world->Leave(id);
      continue;
    }
    EXPECT_EQ(rec.values.at("best1.2"), c.value + 1);
    EXPECT_EQ(r.Since<net::SMagicPoints>(87).at(0).points, c.points_after);
    EXPECT_EQ(r.Since<net::SBestMagicWindow>(88).at(0).costs[2], c.value + 1);
    ASSERT_FALSE(r.Codes().empty());
    EXPECT_EQ(r.Codes()[0], 87);  // the points first, then the window again
    world->Leave(id);
  }
  // A part out of range, a key nobody has: refused, nothing spent.
  Recorder r;
  const uint32_t id = Enter(&r, "odd", {});
  net::CPointUp up;
  up.key = 1;
  up.button = 5;
  EXPECT_NE(Send(id, up), "");
  up.key = 77;
  up.button = 0;
  EXPECT_NE(Send(id, up), "");
  // The record never held "points" and a refused raise does not write the default into it, so the
  // key is still missing.
  EXPECT_EQ(world->Snapshot(id).values.count("points"), 0u);
}

TEST_F(CraftTest, TheSpecialMagicRisesForItsCostAndRefusesWhenPointsAreShort) {
  Recorder r;
  const uint32_t id = Enter(&r, "sp", {});
  net::CPointer right;
  right.code = 42;
  right.window = 24;
  Send(id, right);
  const auto w = r.Since<net::SSpecialMagicWindow>(90);
  ASSERT_EQ(w.size(), 1u);
  EXPECT_EQ(w[0].key, 2);
  // The 3 points a new character has are exactly enough for the first raise. It leaves 0 and sets
  // the next price at 4, so the second try must fail without changing the stored level.
  EXPECT_EQ(w[0].points_needed, 3u);
  r.Mark();
  net::CPointUp up;
  up.key = 2;
  EXPECT_EQ(Send(id, up), "");
  EXPECT_EQ(r.Since<net::SMagicPoints>(87).at(0).points, 0);
  EXPECT_EQ(r.Since<net::SSpecialMagicWindow>(90).at(0).points_needed, 4u);
  EXPECT_EQ(world->Snapshot(id).values.at("special"), 2);
  r.Mark();
  EXPECT_NE(Send(id, up), "");
  EXPECT_EQ(world->Snapshot(id).values.at("special"), 2);
  EXPECT_TRUE(r.Since<net::SMagicPoints>(87).empty());
}

// ---- group magics ----------------------------------------------------------------------------

net::CMartialArtCreation GoodMagic() {
  // A magic that meets every rule exactly: 50 + 50 = 100 twice, 20 * 3 + 48 + 40 * 3 = 228 and 20
  // * 4 = 80. Since the sums have no slack, a test can break a single rule by changing one value
  // by 1.
  net::CMartialArtCreation m;
  m.name = K("청풍검");
  m.kind = 2;
  m.speed = 50, m.body_damage = 50, m.recovery = 50, m.avoidance = 50;
  m.head_damage = 20, m.arm_damage = 20, m.leg_damage = 20, m.body_armour = 48;
  m.head_armour = 40, m.arm_armour = 40, m.leg_armour = 40;
  m.outer_power = 20, m.inner_power = 20, m.magic_power = 20, m.life = 20;
  return m;
}

TEST_F(CraftTest, GroupMagicRulesAreCheckedOneByOne) {
  TempDir data;
  AccountStore accounts((data / "d").string());
  CharacterStore store(accounts.Path());
  // The world from SetUp has no store; this one does, so the village's leader and its magics are
  // kept outside the world.
  MakeCraftWorld(&store);
  Recorder lead, other;
  const uint32_t leader = Enter(&lead, "leader", {});
  // Both come from the same home village, which is what makes the second one a mere member once
  // the first leads it.
  const uint32_t member = Enter(&other, "member", {});
  // The first to ask the elder leads the village; the second is told only leaders may.
  net::CPointer dbl;
  dbl.code = 21;
  dbl.window = 3;
  dbl.id = elder;
  ASSERT_NE(elder, 0u);
  Send(leader, dbl);
  ASSERT_EQ(lead.Since<net::SOpenWindow>(50).size(), 1u);
  // Window 14 is the creation page; the same number comes back when it is closed and when the
  // player cancels.
  EXPECT_EQ(lead.Since<net::SOpenWindow>(50)[0].window, 14);
  world->Say(member, K("/문파무공"), now);
  EXPECT_TRUE(other.Since<net::SOpenWindow>(50).empty());
  EXPECT_EQ(other.LastLine(), K("문파의 우두머리만 문파무공을 만들 수 있습니다."));
  EXPECT_EQ(store.Leaders().at(K("남부마을")), "leader");

  using M = net::CMartialArtCreation;
  struct Case {
    const char* what;
    // Applied to a fresh GoodMagic for each case, so one case's change cannot leak into the next.
    // The lambdas capture nothing and so fit a plain function pointer.
    void (*change)(M&);
    const char* line;
  };
  // Each case breaks one rule and keeps the others. The value of 100 is paired with a 0 so that
  // the sum is still 100 and the range rule alone can refuse it. For the name cases `line` is just
  // the start of the message.
  const Case cases[] = {
      {"speed + body damage 101", [](M& m) { m.speed = 51; },
       "공격속도 + 몸통공격의 합은 100 이어야 합니다."},
      {"recovery + avoid 101", [](M& m) { m.avoidance = 51; },
       "자세보정 + 회피율의 합은 100 이어야 합니다."},
      {"the seven 229", [](M& m) { m.head_armour = 41; },
       "머리공격 + 팔공격 + 다리공격 + 몸통방어 + 머리방어 + 팔방어 + 다리방어의 합은 228 이어야 "
       "합니다."},
      {"the powers 81", [](M& m) { m.life = 21; },
       "외공소모 + 내공소모 + 무공소모 + 활력소모의 합은 80 이어야 합니다."},
      {"a value of 100", [](M& m) { m.speed = 100, m.body_damage = 0; },
       "각 값은 0에서 99 사이여야 합니다."},
      {"kind 5", [](M& m) { m.kind = 5; }, "무공 종류가 올바르지 않습니다."},
      {"a reserved name", [](M& m) { m.name = K("일섬"); }, "Morvane에 적용될 무공명입니다."},
      {"a name with a blank", [](M& m) { m.name = K("청 풍"); }, "문파무공 이름은"},
      {"an empty name", [](M& m) { m.name = ""; }, "문파무공 이름은"},
      {"a name with a symbol", [](M& m) { m.name = K("청풍!"); }, "문파무공 이름은"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    M m = GoodMagic();
    c.change(m);
    lead.Mark();
    EXPECT_NE(Send(leader, m), "");
    EXPECT_NE(lead.LastLine().find(K(c.line)), std::string::npos)
        << platform::Cp949ToUtf8(lead.LastLine());
    // A refusal leaves the page open, so the leader can correct the values and send again; the
    // cases rely on this, as the elder is asked just once before them.
    EXPECT_TRUE(lead.Since<net::SCloseWindow>(55).empty());
  }
  EXPECT_TRUE(store.GroupMagics().empty());
  // The unused values must be 0.
  std::vector<uint8_t> raw = net::WriteMessage(GoodMagic());
  // Pins the message's size first, because the byte changed next is found by its fixed offset.
  ASSERT_EQ(raw.size(), 58u);
  raw[33] = 1;
  EXPECT_NE(world->Handle(leader, raw, now), "");
  // Not the leader: refused whatever it sends.
  other.Mark();
  EXPECT_NE(Send(member, GoodMagic()), "");
  // Accepted: stored, on the page, told, the window closed.
  lead.Mark();
  EXPECT_EQ(Send(leader, GoodMagic()), "");
  EXPECT_EQ(lead.LastLine(), K("문파무공 청풍검을(를) 만들었습니다."));
  ASSERT_EQ(lead.Since<net::SCloseWindow>(55).size(), 1u);
  EXPECT_EQ(lead.Since<net::SCloseWindow>(55)[0].window, 14);
  bool on_page = false;
  for (const auto& s : lead.Since<net::SMagicSlot>(7)) on_page |= s.name == K("청풍검");
  EXPECT_TRUE(on_page);
  ASSERT_EQ(store.GroupMagics().size(), 1u);
  // Index 7 is the body armour, counting from the speed at 0. Its 48 occurs nowhere else in
  // GoodMagic, so a shifted order of the values would show here.
  EXPECT_EQ(store.GroupMagics()[0].values[7], 48);
  // The window is closed now; opened again, the same name is taken.
  EXPECT_NE(Send(leader, GoodMagic()), "");
  // Without opening the page again the answer would still be a refusal, but for the closed page
  // and not for the name.
  Send(leader, dbl);
  lead.Mark();
  EXPECT_NE(Send(leader, GoodMagic()), "");
  EXPECT_EQ(lead.LastLine(), K("이미 있는 문파무공 이름입니다."));
  // Cancelled (30, window 14): nothing more is taken.
  net::CWindowAnswer cancel;
  cancel.window = 14;
  Send(leader, cancel);
  // A new name with otherwise good values, so that neither the name nor a sum can be the reason
  // for the refusal after the cancel.
  M other_name = GoodMagic();
  other_name.name = K("백운검");
  EXPECT_NE(Send(leader, other_name), "");
  // A restarted world knows the leader and the magic.
  MakeCraftWorld(&store);
  Recorder again;
  Enter(&again, "leader", {});
  again.mark = 0;  // what it was sent as it entered
  on_page = false;
  for (const auto& s : again.Since<net::SMagicSlot>(7)) on_page |= s.name == K("청풍검");
  EXPECT_TRUE(on_page);
}

}  // namespace
}  // namespace devserver::test
