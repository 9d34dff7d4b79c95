// What a player does with its things in the devserver's world: wearing them on the paper doll
// (others see the new look, the character keeps it), using food and potions, buying from and
// selling to a shop with money, exchanging with another player (completed, called off, refused
// for want of room), the quantity questions before part of a stack moves, and the function-key
// bindings. The world alone, on the sample maps with a world list of the test's own, its clock
// moved by hand; what each player received is decoded with the client's own readers.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "assetgen/item_assets.h"
#include "assetgen/world_assets.h"
#include "devserver/account_store.h"
#include "devserver/character_store.h"
#include "devserver/game_world.h"
#include "formats/world_writers.h"
#include "helpers.h"
#include "net/client_messages.h"
#include "net/messages.h"
#include "net/server_messages.h"
#include "platform/files.h"
#include "platform/text.h"

namespace devserver::test {
namespace {

using platform::K;

// An item as the world makes it (money is drawn as the gold coin).
CarriedItem Item(int slot, const char* utf8, uint32_t count) {
  const bool money = std::string(utf8) == "전";
  return {slot, K(utf8), count, SamplePicture(money ? "금화" : utf8), 0};
}

// Everything two players own together, by name: an exchange must keep it.
std::map<std::string, uint32_t> Totals(const Things& a, const Things& b) {
  std::map<std::string, uint32_t> out;
  for (const Things* t : {&a, &b})
    for (const auto& [slot, it] : *t) out[it.first] += it.second;
  return out;
}

struct TradeTest : WorldTest {
  int sx = 0, sy = 0;  // South's start
  uint32_t merchant = 0, hunter = 0, keeper = 0;

  // A merchant, a villager who keeps a shop and the storage keeper by South's start; `more`
  // adds world list lines ("{x}" and "{y}" stand for the start cell).
  void MakeTradeWorld(const std::string& more = "", GameWorld::Options options = {}) {
    const auto start = assetgen::MapSets()[0];
    sx = start.start_x;
    sy = start.start_y;
    auto at = [&](int dx, int dy) {
      return " map=South.map x=" + std::to_string(sx + dx) + " y=" + std::to_string(sy + dy);
    };
    std::string list = SampleWorldHead();
    list += "merchant" + at(2, 2) + " name=상인 goods=\"사과 5, 회복약 30, 단검 120, 장검 400\"\n" +
            "villager" + at(-2, 2) + " name=사냥꾼 portrait=z2 goods=\"가죽 40, 꿀 25\"\n" +
            "keeper" + at(0, 3) + " name=창고지기\n";
    std::string line = more;
    for (const auto& [mark, value] : {std::pair{std::string("{x}"), sx}, {std::string("{y}"), sy}})
      for (size_t at; (at = line.find(mark)) != std::string::npos;)
        line.replace(at, mark.size(), std::to_string(value));
    list += line + "\n";
    options.seed = 3;
    MakeWorld(list, options);
    for (const auto& t : world->Things()) {
      if (t.kind == "merchant") merchant = t.id;
      if (t.kind == "villager") hunter = t.id;
      if (t.kind == "keeper") keeper = t.id;
    }
  }
  void SetUp() override {
    GameWorld::Options o;
    o.wanderers = false;
    MakeTradeWorld("", o);
  }

  // A player by the start (or a new character when `fresh`) with these things.
  uint32_t Enter(Recorder* r, const std::string& name, std::vector<CarriedItem> items,
                 bool fresh = false, int dx = 0, int dy = 0) {
    CharacterRecord c;
    c.name = name;
    if (!fresh) c.map = ".\\South.map";
    c.x = sx + dx;
    c.y = sy + dy;
    c.items = std::move(items);
    const uint32_t id = world->Enter(r, c, now);
    r->Mark();
    return id;
  }
  void Click(uint32_t id, uint8_t code, uint8_t window, uint16_t slot, uint32_t object = 0) {
    net::CPointer p;
    p.code = code;
    p.window = window;
    p.slot = slot;
    p.id = object;
    Send(id, p);
  }
  std::string Answer(uint32_t id, const net::SQuantityQuestion& q, uint8_t confirm,
                     uint32_t quantity) {
    net::CQuantityAnswer a;
    a.confirm = confirm;
    a.first = q.first;
    a.second = q.second;
    a.id = q.id;
    a.quantity = quantity;
    return Send(id, a);
  }
  void Confirm(uint32_t id, uint8_t window, uint8_t answer) {
    net::CWindowAnswer a;
    a.window = window;
    a.answer = answer;
    Send(id, a);
  }
};

// ---- equipment -------------------------------------------------------------------------------

TEST_F(TradeTest, WornThingsChangeTheLookEveryoneSeesAndAreKeptWithTheCharacter) {
  Recorder a, b;
  const uint32_t ida =
      Enter(&a, "kim", {Item(3, "단검", 1), Item(4, "회복약", 2), Item(5, "도복", 1)});
  Enter(&b, "b", {});
  // Empty-handed at first, as b sees a arrive.
  std::optional<net::FeatureRecord> seen;
  for (size_t i = 0; i < b.records.size(); ++i)
    if (b.records[i][2] == 10 && net::ReadMessage<net::SCharacterEnters>(b.records[i]).id == ida)
      seen = net::ReadMessage<net::SCharacterEnters>(b.records[i]).feature;
  ASSERT_TRUE(seen);
  EXPECT_EQ(seen->PartSprite(9), 0);

  // The dagger dropped anywhere on the doll goes into the hand: its slot empties, the doll
  // names it, and both players get the new look.
  a.Mark();
  b.Mark();
  EXPECT_EQ(Drag(ida, 1, 2, 3, 2), "");
  ASSERT_EQ(a.Since<net::SInventorySlot>(6).size(), 1u);
  EXPECT_EQ(a.Since<net::SInventorySlot>(6)[0].slot, 3);
  EXPECT_EQ(a.Since<net::SInventorySlot>(6)[0].name, "");
  ASSERT_EQ(a.Since<net::SAttributeText>(8).size(), 1u);
  EXPECT_EQ(a.Since<net::SAttributeText>(8)[0].index, 9);
  EXPECT_EQ(a.Since<net::SAttributeText>(8)[0].text, K("단검"));
  for (Recorder* r : {&a, &b}) {
    const auto looks = r->Since<net::SFeatureChange>(18);
    ASSERT_EQ(looks.size(), 1u);
    EXPECT_EQ(looks[0].id, ida);
    EXPECT_EQ(looks[0].feature.PartSprite(9), 1);
    // Only the hand changed.
    for (int layer = 0; layer < 9; ++layer)
      EXPECT_EQ(looks[0].feature.PartSprite(layer), seen->PartSprite(layer)) << layer;
  }
  // The tunic goes on the body, by a double click too.
  Click(ida, 21, 1, 5);
  EXPECT_EQ(b.Since<net::SFeatureChange>(18).back().feature.PartSprite(2), 1);

  // Stored and loaded, the character wears them still and is shown so as it enters.
  TempDir tmp;
  AccountStore accounts((tmp / "data").string());
  CharacterStore store(accounts.Path());
  ASSERT_EQ(store.Add("ann", "kim", 0, K("남부마을")), CharacterStore::Create::kOk);
  CharacterRecord r = world->Leave(ida);
  r.account = "ann";
  ASSERT_TRUE(store.Save(r));
  const auto loaded = store.Load("ann", "kim");
  ASSERT_TRUE(loaded);
  const Things kept = Of(*loaded);
  EXPECT_EQ(kept.at(209), std::make_pair(K("단검"), 1u));
  EXPECT_EQ(kept.at(202), std::make_pair(K("도복"), 1u));
  EXPECT_EQ(kept.count(3), 0u);
  Recorder a2;
  b.Mark();
  const uint32_t again = world->Enter(&a2, *loaded, now);
  std::map<int, std::string> doll;
  for (const auto& t : a2.Since<net::SAttributeText>(8)) doll[t.index] = t.text;
  EXPECT_EQ(doll[9], K("단검"));
  EXPECT_EQ(doll[2], K("도복"));
  EXPECT_EQ(doll[7], "");
  const auto entered = b.Since<net::SCharacterEnters>(10);
  ASSERT_EQ(entered.size(), 1u);
  EXPECT_EQ(entered[0].feature.PartSprite(9), 1);
  EXPECT_EQ(entered[0].feature.PartSprite(2), 1);

  // Taken off into the slot it is dropped on: the hand is empty again for everyone.
  a2.Mark();
  b.Mark();
  Drag(again, 2, 1, 9, 7);
  EXPECT_EQ(Carried(again).at(7), std::make_pair(K("단검"), 1u));
  EXPECT_EQ(Carried(again).count(209), 0u);
  EXPECT_EQ(a2.Since<net::SAttributeText>(8).at(0).text, "");
  EXPECT_EQ(b.Since<net::SFeatureChange>(18).at(0).feature.PartSprite(9), 0);
}

TEST_F(TradeTest, WhatCannotBeWornOrTakenOffIsRefusedAndNothingMoves) {
  Recorder a;
  std::vector<CarriedItem> full;
  for (int s = 0; s < 30; ++s)
    full.push_back(Item(s, s == 0 ? "갑옷" : s == 1 ? "사과" : "장검", 1));
  full.push_back(Item(202, "도복", 1));
  const uint32_t ida = Enter(&a, "a", full);
  struct Case {
    int from, to, source, destination;
    const char* line;  // "" none
    Things changes;    // slots that differ afterwards
  };
  const Case cases[] = {
      // An apple is not worn; nothing happens to it.
      {1, 2, 1, 2, "몸에 걸칠 수 없는 물건입니다.", {}},
      // Out of range: ignored.
      {1, 2, 0, 12, "", {}},
      {2, 1, 0, 3, "", {}},
      {2, 1, 7, 3, "", {}},  // nothing worn on the head
      // The inventory is full: the tunic cannot come off.
      {2, 1, 2, 3, "소지품이 가득 찼습니다.", {}},
      // The armour replaces the tunic, which takes the armour's slot.
      {1, 2, 0, 5, "", {{0, {K("도복"), 1}}, {202, {K("갑옷"), 1}}}},
  };
  for (const Case& c : cases) {
    a.Mark();
    const Things before = Carried(ida);
    Drag(ida, c.from, c.to, c.source, c.destination);
    Things after = Carried(ida);
    for (const auto& [slot, it] : c.changes) {
      EXPECT_EQ(after[slot], it) << c.source << " -> " << c.destination;
      after.erase(slot);
    }
    Things rest = before;
    for (const auto& [slot, it] : c.changes) rest.erase(slot);
    EXPECT_EQ(after, rest) << c.source << " -> " << c.destination;
    const auto lines = a.Lines();
    if (*c.line) {
      EXPECT_EQ(lines, std::vector<std::string>{K(c.line)});
    } else {
      EXPECT_TRUE(lines.empty()) << c.source << " -> " << c.destination;
    }
  }
}

// ---- item use --------------------------------------------------------------------------------

TEST_F(TradeTest, APotionHealsAndIsUsedUpAndWhatCannotBeUsedSaysSo) {
  // A wolf next to the start bites, so there is something to heal.
  MakeTradeWorld(
      "monster map=South.map x={x} y={y} name=늑대 sprite=2 damage=20-20 aggressive=yes");
  Recorder a;
  const uint32_t ida = Enter(&a, "a", {Item(2, "회복약", 2), Item(6, "나무", 1)});
  // Whole, it does not drink: the potion stays.
  Click(ida, 21, 1, 2);
  EXPECT_EQ(a.Lines(), std::vector<std::string>{K("지금은 먹을 필요가 없습니다.")});
  EXPECT_EQ(Carried(ida).at(2).second, 2u);
  a.Mark();
  Click(ida, 21, 1, 6);
  EXPECT_EQ(a.Lines(), std::vector<std::string>{K("쓸 수 없는 물건입니다.")});

  while (a.Since<net::SLife>(25).empty() && now < 10000) world->Tick(now += 50);
  ASSERT_FALSE(a.Since<net::SLife>(25).empty()) << "never bitten";
  EXPECT_EQ(a.Since<net::SLife>(25).back().life, 1600);  // 80 of 100 health
  a.Mark();
  Click(ida, 21, 1, 2);  // +30 health
  ASSERT_EQ(a.Since<net::SLife>(25).size(), 1u);
  EXPECT_EQ(a.Since<net::SLife>(25)[0].life, 2000);  // not above the maximum
  const auto vitals = a.Since<net::SVitals>(5);
  ASSERT_EQ(vitals.size(), 1u);
  EXPECT_EQ(vitals[0].life, 2000);
  EXPECT_EQ(vitals[0].life_max, 2000);
  ASSERT_EQ(a.Since<net::SInventorySlot>(6).size(), 1u);
  EXPECT_EQ(a.Since<net::SInventorySlot>(6)[0].count, 1u);

  // Bitten again, the last one goes, and its slot empties.
  a.Mark();
  while (a.Since<net::SLife>(25).empty() && now < 20000) world->Tick(now += 50);
  ASSERT_FALSE(a.Since<net::SLife>(25).empty());
  a.Mark();
  Click(ida, 21, 1, 2);
  ASSERT_EQ(a.Since<net::SInventorySlot>(6).size(), 1u);
  EXPECT_EQ(a.Since<net::SInventorySlot>(6)[0].slot, 2);
  EXPECT_EQ(a.Since<net::SInventorySlot>(6)[0].name, "");
  EXPECT_EQ(Carried(ida).count(2), 0u);
}

// ---- shops and money -------------------------------------------------------------------------

TEST_F(TradeTest, ANewCharacterHasMoneyToBuyWithAndTheShopSellsWhatItCan) {
  Recorder a;
  const uint32_t ida = Enter(&a, "a", {}, true);
  EXPECT_EQ(Carried(ida), (Things{{0, {K("전"), 500u}}}));
  // Nothing is bought before the shop is open.
  Drag(ida, 26, 1, 2, 5);
  EXPECT_EQ(Carried(ida), (Things{{0, {K("전"), 500u}}}));
  Click(ida, 21, 3, 0, merchant);
  ASSERT_EQ(a.Since<net::SMerchantOnScreen>(80).size(), 1u);
  EXPECT_NE(a.Since<net::SMerchantPrices>(67).at(0).goods.find(K("단검") + ":"), std::string::npos);

  struct Case {
    const char* what;
    int window, row, slot;
    int answer;  // quantity answered to the question asked (-1: none must be asked)
    Things after;
    const char* line;
  };
  const Case cases[] = {
      {"a dagger, one", 26, 2, 5, -1, {{0, {K("전"), 380u}}, {5, {K("단검"), 1u}}}, ""},
      {"a long sword costs too much",
       26,
       3,
       6,
       -1,
       {{0, {K("전"), 380u}}, {5, {K("단검"), 1u}}},
       "돈이 모자랍니다."},
      {"apples: how many, then 4",
       26,
       0,
       7,
       4,
       {{0, {K("전"), 360u}}, {5, {K("단검"), 1u}}, {7, {K("사과"), 4u}}},
       ""},
      {"more apples join the heap",
       26,
       0,
       9,
       2,
       {{0, {K("전"), 350u}}, {5, {K("단검"), 1u}}, {7, {K("사과"), 6u}}},
       ""},
      {"another window's drag",
       23,
       2,
       8,
       -1,
       {{0, {K("전"), 350u}}, {5, {K("단검"), 1u}}, {7, {K("사과"), 6u}}},
       ""},
      {"no such row",
       26,
       9,
       8,
       -1,
       {{0, {K("전"), 350u}}, {5, {K("단검"), 1u}}, {7, {K("사과"), 6u}}},
       ""},
  };
  for (const Case& c : cases) {
    a.Mark();
    Drag(ida, c.window, 1, c.row, c.slot);
    const auto asked = a.Since<net::SQuantityQuestion>(45);
    if (c.answer >= 0) {
      ASSERT_EQ(asked.size(), 1u) << c.what;
      // As many as the money buys.
      const uint64_t money = Carried(ida).at(0).second;
      EXPECT_EQ(asked[0].maximum, money / 5) << c.what;
      EXPECT_EQ(asked[0].caption, K("사과"));
      EXPECT_EQ(Answer(ida, asked[0], 1, static_cast<uint32_t>(c.answer)), "");
    } else {
      EXPECT_TRUE(asked.empty()) << c.what;
    }
    EXPECT_EQ(Carried(ida), c.after) << c.what;
    if (*c.line) {
      EXPECT_EQ(a.Lines(), std::vector<std::string>{K(c.line)}) << c.what;
    } else {
      EXPECT_TRUE(a.Lines().empty()) << c.what;
    }
  }
  // Closed with its cancel button, the shop sells no more.
  Confirm(ida, 26, 0);
  Drag(ida, 26, 1, 2, 8);
  EXPECT_EQ(Carried(ida).count(8), 0u);
}

TEST_F(TradeTest, TheShopBuysItsOwnGoodsForHalfTheirPriceOnlyWhileOpenAndNear) {
  Recorder a, far;
  const uint32_t ida = Enter(
      &a, "a", {Item(0, "전", 10), Item(1, "단검", 1), Item(2, "회복약", 5), Item(3, "나무", 1)});
  // Selling needs the buying side: the confirm button of the selling window turns to it.
  Drag(ida, 1, 18, 1, 0);
  EXPECT_EQ(Carried(ida).at(1).first, K("단검"));
  Click(ida, 21, 3, 0, merchant);
  Confirm(ida, 26, 1);
  const auto buying = a.Since<net::SMerchantWindow>(66);
  ASSERT_EQ(buying.size(), 1u);
  EXPECT_EQ(buying[0].mode, 1);
  const std::string list = a.Since<net::SMerchantPrices>(67).back().goods;
  EXPECT_NE(list.find(K("단검") + ":" + std::to_string(SamplePicture("단검")) + ":0:60" + K("전")),
            std::string::npos)
      << list;

  a.Mark();
  Drag(ida, 1, 18, 1, 0);  // the dagger: 60
  EXPECT_EQ(Carried(ida).count(1), 0u);
  EXPECT_EQ(Carried(ida).at(0).second, 70u);
  Drag(ida, 1, 18, 3, 0);  // wood: not his trade
  EXPECT_EQ(a.Lines(), std::vector<std::string>{K("그 물건은 사지 않습니다.")});
  EXPECT_EQ(Carried(ida).at(3).second, 1u);
  Drag(ida, 1, 18, 2, 0);  // five potions: how many? three, at 15 each
  const auto asked = a.Since<net::SQuantityQuestion>(45);
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].maximum, 5u);
  EXPECT_EQ(Answer(ida, asked[0], 1, 3), "");
  EXPECT_EQ(Carried(ida).at(2).second, 2u);
  EXPECT_EQ(Carried(ida).at(0).second, 115u);

  // The villager's shop buys in the trade window's own kind (4), and back again to selling.
  a.Mark();
  Click(ida, 21, 3, 0, hunter);
  ASSERT_EQ(a.Since<net::SMerchantWindow>(66).at(0).mode, 3);
  Confirm(ida, 23, 1);
  ASSERT_EQ(a.Since<net::SMerchantWindow>(66).size(), 2u);
  EXPECT_EQ(a.Since<net::SMerchantWindow>(66)[1].mode, 4);
  Confirm(ida, 23, 1);
  EXPECT_EQ(a.Since<net::SMerchantWindow>(66).back().mode, 3);

  // Too far from the merchant (in view, more than six cells off): refused with a line.
  int dx = 9;
  while (dx < 12 && !world->Cells(0).CanMove(sx + dx, sy)) ++dx;
  const uint32_t idf = Enter(&far, "far", {Item(0, "단검", 1)}, false, dx, 0);
  int map = 0, x = 0, y = 0;
  ASSERT_TRUE(world->Where(idf, &map, &x, &y));
  ASSERT_GT(std::abs(x - (sx + 2)), 6) << "placed too close to test this";
  Click(idf, 21, 3, 0, merchant);
  Confirm(idf, 26, 1);
  far.Mark();
  Drag(idf, 1, 18, 0, 0);
  EXPECT_EQ(far.Lines(), std::vector<std::string>{K("상인이 너무 멀리 있습니다.")});
  EXPECT_EQ(Carried(idf), (Things{{0, {K("단검"), 1u}}}));
}

// ---- exchanges ---------------------------------------------------------------------------------

struct ExchangeTest : TradeTest {
  Recorder a, b;
  uint32_t ida = 0, idb = 0;
  CharacterRecord left;  // what a took with it when it left
  void Open() {
    ida = Enter(&a, "a", {Item(0, "단검", 1), Item(1, "사과", 5)});
    idb = Enter(&b, "b", {Item(0, "회복약", 2), Item(1, "전", 100)});
    a.Mark();
    b.Mark();
    // The dagger dropped on b's figure opens the table for both, the dagger on a's side.
    ASSERT_EQ(Drag(ida, 1, 3, 0, 0, idb), "");
  }
  // b puts 40 of its money on the table, a confirms.
  void Offer() {
    b.Mark();
    Drag(idb, 1, 6, 1, 2);
    const auto q = b.Since<net::SQuantityQuestion>(45);
    ASSERT_EQ(q.size(), 1u);
    EXPECT_EQ(q[0].maximum, 100u);
    Answer(idb, q[0], 1, 40);
    Click(ida, 20, 6, 0);
  }
};

TEST_F(ExchangeTest, BothConfirmAndTheThingsChangeHandsWithNothingLostOrMadeTwice) {
  Open();
  const Things a0 = Carried(ida), b0 = Carried(idb);
  const auto ta = a.Since<net::SExchangeContents>(44), tb = b.Since<net::SExchangeContents>(44);
  ASSERT_FALSE(ta.empty());
  ASSERT_FALSE(tb.empty());
  // Each sees its own side first.
  EXPECT_EQ(ta.back().text, "a,b," + K("단검") + ",,,,,,,");
  EXPECT_EQ(tb.back().text, "b,a,,,,," + K("단검") + ",,,");
  EXPECT_EQ(ta.back().images[0], SamplePicture("단검"));
  EXPECT_EQ(tb.back().images[4], SamplePicture("단검"));
  EXPECT_TRUE(a.Since<net::SCloseExchange>(43).empty());
  // The table is what the inventories keep showing: nothing has moved yet.
  EXPECT_TRUE(a.Since<net::SInventorySlot>(6).empty());

  Offer();
  a.Mark();
  b.Mark();
  // Three of a's five apples (a stack: how many first).
  Drag(ida, 1, 6, 1, 3);
  Answer(ida, a.Since<net::SQuantityQuestion>(45).at(0), 1, 3);
  // A new offer takes back a confirmation given before it.
  auto t = a.Since<net::SExchangeContents>(44).back();
  EXPECT_EQ(t.text, "a,b," + K("단검") + ",,," + K("사과") + ":3,,," + K("전") + ":40,");
  EXPECT_EQ(t.source_confirmed, 0);
  EXPECT_EQ(t.destination_confirmed, 0);
  Click(idb, 20, 6, 0);
  t = a.Since<net::SExchangeContents>(44).back();
  EXPECT_EQ(t.destination_confirmed, 1);
  EXPECT_EQ(t.source_confirmed, 0);
  EXPECT_EQ(Carried(ida), a0);
  a.Mark();
  b.Mark();
  Click(ida, 20, 6, 0);

  EXPECT_EQ(Carried(ida), (Things{{1, {K("사과"), 2u}}, {0, {K("전"), 40u}}}));
  EXPECT_EQ(Carried(idb), (Things{{0, {K("회복약"), 2u}},
                                  {1, {K("전"), 60u}},
                                  {2, {K("단검"), 1u}},
                                  {3, {K("사과"), 3u}}}));
  EXPECT_EQ(Totals(Carried(ida), Carried(idb)), Totals(a0, b0));
  for (Recorder* r : {&a, &b}) {
    EXPECT_EQ(r->Since<net::SCloseExchange>(43).size(), 1u);
    EXPECT_EQ(r->Lines(), std::vector<std::string>{K("교환했습니다.")});
  }
  // Each was told every slot that changed.
  std::map<int, std::string> shown;
  for (const auto& s : a.Since<net::SInventorySlot>(6))
    shown[s.slot] = s.name + ":" + std::to_string(s.count);
  EXPECT_EQ(shown, (std::map<int, std::string>{{0, K("전") + ":40"}, {1, K("사과") + ":2"}}));
  // Over: another confirm changes nothing.
  Click(ida, 20, 6, 0);
  EXPECT_EQ(Carried(ida), (Things{{1, {K("사과"), 2u}}, {0, {K("전"), 40u}}}));
}

TEST_F(ExchangeTest, CalledOffHalfWayBothKeepExactlyWhatTheyHad) {
  struct Case {
    const char* how;
    std::function<void(ExchangeTest&)> act;
    bool a_stays;
  };
  const Case cases[] = {
      {"a cancels", [](ExchangeTest& t) { t.Send(t.ida, net::CExchangeCancel{}); }, true},
      {"b cancels", [](ExchangeTest& t) { t.Send(t.idb, net::CExchangeCancel{}); }, true},
      {"a goes to the other map", [](ExchangeTest& t) { t.world->Say(t.ida, "/go North", t.now); },
       true},
      {"a leaves the world", [](ExchangeTest& t) { t.left = t.world->Leave(t.ida); }, false},
  };
  for (const Case& c : cases) {
    SetUp();
    Open();
    const Things a0 = Carried(ida), b0 = Carried(idb);
    Offer();
    a.Mark();
    b.Mark();
    c.act(*this);
    EXPECT_EQ(Carried(idb), b0) << c.how;
    EXPECT_EQ(b.Since<net::SCloseExchange>(43).size(), 1u) << c.how;
    EXPECT_EQ(b.Lines(), std::vector<std::string>{K("교환이 취소되었습니다.")}) << c.how;
    if (c.a_stays) {
      EXPECT_EQ(Carried(ida), a0) << c.how;
      EXPECT_EQ(a.Since<net::SCloseExchange>(43).size(), 1u) << c.how;
    } else {
      EXPECT_EQ(Of(left), a0) << c.how;
    }
    EXPECT_TRUE(b.Since<net::SInventorySlot>(6).empty()) << c.how;
    // b is free to trade again, and its money is its own to spend.
    b.Mark();
    Drag(idb, 1, 1, 1, 5);
    EXPECT_EQ(Carried(idb).at(5), std::make_pair(K("전"), 100u)) << c.how;
  }
}

TEST_F(ExchangeTest, WhileOnTheTableNothingElseMovesAndAFullInventoryRefusesTheSwap) {
  Recorder x, y;
  std::vector<CarriedItem> full;
  for (int s = 0; s < 30; ++s) full.push_back(Item(s, "장검", 1));
  const uint32_t idx = Enter(&x, "x", {Item(0, "회복약", 1)});
  const uint32_t idy = Enter(&y, "y", full);
  Drag(idx, 1, 3, 0, 0, idy);
  // While the table is open neither drops, wears or drinks anything.
  y.Mark();
  Drag(idy, 1, 3, 5, 0);
  Drag(idy, 1, 2, 5, 9);
  EXPECT_EQ(Carried(idy).size(), 30u);
  EXPECT_EQ(y.Lines().size(), 2u);
  Click(idx, 20, 6, 0);
  x.Mark();
  y.Mark();
  Click(idy, 20, 6, 0);
  // y has no room for the potion: nothing moves, the table stays, confirmations start again.
  EXPECT_EQ(Carried(idx), (Things{{0, {K("회복약"), 1u}}}));
  EXPECT_EQ(Carried(idy).size(), 30u);
  EXPECT_TRUE(x.Since<net::SCloseExchange>(43).empty());
  EXPECT_EQ(y.Lines(), std::vector<std::string>{K("소지품에 자리가 없어 교환할 수 없습니다.")});
  EXPECT_EQ(x.Lines(),
            std::vector<std::string>{K("상대의 소지품에 자리가 없어 교환할 수 없습니다.")});
  const auto t = x.Since<net::SExchangeContents>(44);
  ASSERT_EQ(t.size(), 1u);
  EXPECT_EQ(t[0].source_confirmed + t[0].destination_confirmed, 0);
  // With a sword of its own on the table there is room: the swap goes through.
  Drag(idy, 1, 6, 7, 0);
  Click(idx, 20, 6, 0);
  Click(idy, 20, 6, 0);
  EXPECT_EQ(Carried(idx), (Things{{0, {K("장검"), 1u}}}));
  EXPECT_EQ(Carried(idy).at(7), std::make_pair(K("회복약"), 1u));
  EXPECT_EQ(Carried(idy).size(), 30u);
}

TEST_F(TradeTest, AnExchangeNeedsAFreePartnerWithinReach) {
  Recorder a, b, c, d;
  const uint32_t ida = Enter(&a, "a", {Item(0, "단검", 1)});
  int dx = 6;
  while (dx < 10 && !world->Cells(0).CanMove(sx + dx, sy)) ++dx;
  const uint32_t idb = Enter(&b, "b", {}, false, dx, 0);
  const uint32_t idc = Enter(&c, "c", {});
  const uint32_t idd = Enter(&d, "d", {Item(0, "사과", 1)});
  Drag(ida, 1, 3, 0, 0, idb);
  EXPECT_EQ(a.Lines(), std::vector<std::string>{K("너무 멀어서 건넬 수 없습니다.")});
  EXPECT_TRUE(b.Since<net::SExchangeContents>(44).empty());
  // Not onto the ground either: the dagger stays.
  EXPECT_EQ(Carried(ida).at(0).first, K("단검"));
  // c is close: the table opens for both, then shows the dagger.
  Drag(ida, 1, 3, 0, 0, idc);
  EXPECT_EQ(c.Since<net::SExchangeContents>(44).size(), 2u);
  // d is close too, but a trades with c already.
  Drag(idd, 1, 3, 0, 0, ida);
  EXPECT_EQ(d.Lines(), std::vector<std::string>{K("지금은 그 사람과 교환할 수 없습니다.")});
  EXPECT_TRUE(d.Since<net::SExchangeContents>(44).empty());
}

// ---- quantities --------------------------------------------------------------------------------

TEST_F(TradeTest, QuantityAnswersMoveThatManyOrNothing) {
  struct Case {
    const char* what;
    uint8_t confirm;
    uint32_t quantity;
    bool stale;      // answers a question that is no longer open
    uint32_t moved;  // apples that reach the storage
  };
  const Case cases[] = {
      {"cancelled", 0, 3, false, 0},
      {"none", 1, 0, false, 0},
      {"above the maximum", 1, 6, false, 0},
      {"exactly the maximum", 1, 5, false, 5},
      {"part", 1, 2, false, 2},
      {"a stale question", 1, 2, true, 0},
  };
  for (const Case& c : cases) {
    Recorder a;
    const uint32_t ida = Enter(&a, "a", {Item(4, "사과", 5)});
    Click(ida, 21, 3, 0, keeper);
    a.Mark();
    Drag(ida, 1, 7, 4, 10);
    auto asked = a.Since<net::SQuantityQuestion>(45);
    ASSERT_EQ(asked.size(), 1u) << c.what;
    EXPECT_EQ(asked[0].first, 4);
    EXPECT_EQ(asked[0].second, 10);
    EXPECT_EQ(asked[0].maximum, 5u);
    EXPECT_TRUE(Carried(ida).count(4)) << "nothing moves before the answer";
    if (c.stale) {
      const auto old = asked[0];
      a.Mark();
      Drag(ida, 1, 7, 4, 11);  // asked again: the first question is void
      EXPECT_NE(Answer(ida, old, c.confirm, c.quantity), "") << c.what;
      // The new one answered with other values than it was asked with is no answer either.
      auto changed = a.Since<net::SQuantityQuestion>(45).at(0);
      changed.second = 12;
      EXPECT_NE(Answer(ida, changed, 1, 1), "") << c.what;
    } else {
      EXPECT_EQ(Answer(ida, asked[0], c.confirm, c.quantity), "") << c.what;
      // One answer per question.
      EXPECT_NE(Answer(ida, asked[0], c.confirm, c.quantity), "") << c.what;
    }
    const Things t = Carried(ida);
    const uint32_t left = t.count(4) ? t.at(4).second : 0;
    const uint32_t stored = t.count(110) ? t.at(110).second : 0;
    EXPECT_EQ(left, 5 - c.moved) << c.what;
    EXPECT_EQ(stored, c.moved) << c.what;
    world->Leave(ida);
  }
}

// ---- function keys ------------------------------------------------------------------------------

TEST_F(TradeTest, KeyBindingsAreKeptWithTheCharacterAndSentBackOnEntering) {
  Recorder a;
  const uint32_t ida = Enter(&a, "lee", {});
  // Nothing bound yet: eight zeros.
  a.mark = 0;
  ASSERT_EQ(a.Since<net::SShortcutSlots>(59).size(), 1u);
  EXPECT_EQ(a.Since<net::SShortcutSlots>(59)[0].slots, (std::array<uint8_t, 8>{}));
  struct Case {
    uint8_t key, use;
    bool taken;
  };
  const Case cases[] = {
      {0, 5, true},   {1, 31, true},
      {7, 175, true}, {3, 5, true},  // the same use number moves from F5 to F8
      {1, 255, true},                // F6 unbound
      {8, 5, false},  {2, 176, false},
  };
  for (const Case& c : cases) {
    net::CShortcutClear m;
    m.shortcut = c.key;
    m.empty = c.use;
    EXPECT_EQ(Send(ida, m).empty(), c.taken) << int(c.key) << " " << int(c.use);
  }
  const std::array<uint8_t, 8> expected{0, 0, 0, 5, 0, 0, 0, 175};
  CharacterRecord r = world->Leave(ida);
  EXPECT_EQ(r.keys, expected);

  TempDir tmp;
  AccountStore accounts((tmp / "data").string());
  CharacterStore store(accounts.Path());
  ASSERT_EQ(store.Add("ann", "lee", 0, K("남부마을")), CharacterStore::Create::kOk);
  r.account = "ann";
  ASSERT_TRUE(store.Save(r));
  const auto loaded = store.Load("ann", "lee");
  ASSERT_TRUE(loaded);
  EXPECT_EQ(loaded->keys, expected);
  Recorder again;
  world->Enter(&again, *loaded, now);
  ASSERT_EQ(again.Since<net::SShortcutSlots>(59).size(), 1u);
  EXPECT_EQ(again.Since<net::SShortcutSlots>(59)[0].slots, expected);
}

}  // namespace
}  // namespace devserver::test
