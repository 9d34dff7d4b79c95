// Belongings and trade end to end, with the player's own pointer on the real windows: buying at
// the merchant (a stack through the quantity window), wearing a sword that a second player
// sees, a potion that heals, the storage kept across a restart of the servers, and exchanges
// between two players, completed and abandoned.
#include <algorithm>

#include "assetgen/item_assets.h"
#include "net/client_messages.h"
#include "net/layout.h"
#include "play_helpers.h"
#include "scene/back_screen.h"
#include "ui/a2_edit.h"
#include "ui/a2_listbox.h"
#include "windows/attrib_window.h"
#include "windows/bottom_bar.h"
#include "windows/chat_manager.h"
#include "windows/exchange_window.h"
#include "windows/quantity_window.h"
#include "windows/storage_window.h"
#include "windows/trade_window.h"

namespace game::test {
namespace {

using platform::K;

struct TradeE2E : PlayTest {
  static Point ExchangeSlot(int k) {
    return {10 + (k % 2 == 0 ? 20 : 53) + 16, 10 + (k < 2 ? 38 : 71) + 16};
  }
};

TEST_F(TradeE2E, BuyAtTheMerchantWearASwordAndAnotherPlayerSeesIt) {
  StartServers();
  auto a = Player("mike", "mike");
  auto b = Player("nova", "nova");
  const int32_t id_a = a->Session().PlayerId;
  ASSERT_TRUE(RunUntil([&] { return b->Main().Scene().FindCharacter(id_a) != nullptr; }));
  ASSERT_TRUE(RunUntil([&] { return Holding(*a, K("전")) >= 0; })) << "a new character's money";
  ListThings();
  const auto* merchant = Someone("merchant");
  ASSERT_NE(merchant, nullptr);

  // A double click on the merchant opens his shop with its goods.
  DoubleClick(*a, FigurePoint(*a, static_cast<int32_t>(merchant->id)),
              static_cast<int32_t>(merchant->id));
  windows::TfrmNPCTrade& shop = a->Main().Trade();
  ASSERT_TRUE(RunUntil([&] { return shop.Visible() && !shop.Goods().empty(); }));
  auto row_of = [&](const std::string& name) {
    for (size_t i = 0; i < shop.Goods().size(); ++i)
      if (shop.Goods()[i].Name == name) return static_cast<int>(i);
    return -1;
  };
  auto drag_row = [&](int row, Point to) {
    shop.List().TopIndex = row;  // scrolled to it
    const toolkit::TForm& f = shop.Window().Form();
    Drag(*a, {f.Left + shop.List().Left + 60, f.Top + shop.List().Top + 3 + 16}, to);
  };
  // The sword goes into slot 3.
  const int sword = row_of(K("장검"));
  ASSERT_GE(sword, 0);
  drag_row(sword, ItemSlot(3));
  ASSERT_TRUE(RunUntil([&] { return Holding(*a, K("장검")) >= 0; })) << "bought";
  // Potions stack: the quantity window asks how many.
  RunFor(300);
  drag_row(row_of(K("회복약")), ItemSlot(4));
  windows::TFrmQuantity& q = a->Main().Quantity();
  ASSERT_TRUE(RunUntil([&] { return q.Visible(); }));
  q.Count().SetText("2");
  a->Key(platform::vk::kReturn);
  ASSERT_TRUE(RunUntil([&] { return Holding(*a, K("회복약") + ":2") >= 0; }));

  // Dragged onto the paper doll the sword is worn; the other player sees the figure change.
  shop.Window().Form().Hide();
  const scene::TFeature before = b->Main().Scene().FindCharacter(id_a)->Feature;
  RunFor(300);
  Drag(*a, ItemSlot(Holding(*a, K("장검"))), Doll());
  ASSERT_TRUE(RunUntil([&] { return b->Main().Scene().FindCharacter(id_a)->Feature != before; }))
      << "B sees what A wears";
  EXPECT_EQ(Holding(*a, K("장검")), -1) << "no longer in the inventory";
  bool worn = false;
  for (int s = 1; s < 10; ++s) worn |= a->Main().Attrib().WearName(s) == K("장검");
  EXPECT_TRUE(worn);
}

TEST_F(TradeE2E, APotionHealsAWoundedPlayer) {
  StartServers();
  auto a = Player("oscar", "oscar", {}, Outfit("oscar", 100, 104, {Thing(5, "회복약", 2)}));
  windows::TFrmBottom& bar = a->Main().Bottom();
  ASSERT_TRUE(RunUntil([&] { return bar.LifeMax() > 0 && bar.Life() == bar.LifeMax(); }));
  // Hurt (the local server's command for it), then a double click on the potion.
  a->input.SetImeMode(platform::ImeMode::kAlpha);
  a->Type("/hurt 50");
  a->Key(platform::vk::kReturn);
  ASSERT_TRUE(RunUntil([&] { return bar.Life() < bar.LifeMax(); })) << "hurt";
  const int32_t wounded = bar.Life();
  ASSERT_EQ(Holding(*a, K("회복약")), 5);
  DoubleClick(*a, ItemSlot(5));
  ASSERT_TRUE(RunUntil([&] { return bar.Life() >= wounded + 20; })) << "healed by the potion";
  ASSERT_TRUE(RunUntil([&] { return a->Main().Attrib().ItemSlot(5).Hint == K("회복약"); }))
      << "one left, not " << a->Main().Attrib().ItemSlot(5).Hint;
}

TEST_F(TradeE2E, TheStorageKeepsAnItemAcrossARestartOfTheServers) {
  StartServers();
  ListThings();
  const auto* keeper = Someone("keeper");
  ASSERT_NE(keeper, nullptr);
  {
    auto a = Player("papa", "papa", {},
                    Outfit("papa", keeper->x - 2, keeper->y + 2, {Thing(6, "철모", 1)}));
    DoubleClick(*a, FigurePoint(*a, static_cast<int32_t>(keeper->id)),
                static_cast<int32_t>(keeper->id));
    windows::TFrmDepository& storage = a->Main().Storage();
    ASSERT_TRUE(RunUntil([&] { return storage.Visible() && storage.Mode() == 7; }));
    RunFor(300);
    Drag(*a, ItemSlot(6), [&] {
      const auto [x, y] = storage.Slot(2).OriginInForm();
      return Point{storage.Window().Form().Left + x + 16, storage.Window().Form().Top + y + 16};
    }());
    ASSERT_TRUE(RunUntil([&] { return storage.Slot(2).Hint == K("철모"); }))
        << "stored" << servers->All() << [&] {
             std::string t;
             for (const auto& l : a->Main().Chat().Lines()) t += l.text + "\n";
             return t;
           }();
    EXPECT_EQ(Holding(*a, K("철모")), -1);
  }
  RunFor(500);
  servers.reset();
  StartServers();
  auto again = Rejoin("papa");
  DoubleClick(*again, FigurePoint(*again, static_cast<int32_t>(keeper->id)),
              static_cast<int32_t>(keeper->id));
  windows::TFrmDepository& storage = again->Main().Storage();
  ASSERT_TRUE(RunUntil([&] { return storage.Visible() && storage.Slot(2).Hint == K("철모"); }))
      << "still there after the restart";
}

TEST_F(TradeE2E, TwoPlayersExchangeAndAnAbandonedExchangeChangesNothing) {
  StartServers();
  auto a = Player("quebec", "quebec", {}, Outfit("quebec", 100, 104, {Thing(2, "단검", 1)}));
  auto b = Player("romeo", "romeo", {}, Outfit("romeo", 101, 104, {Thing(2, "철모", 1)}));
  const int32_t id_a = a->Session().PlayerId, id_b = b->Session().PlayerId;
  ASSERT_TRUE(RunUntil([&] {
    return a->Main().Scene().FindCharacter(id_b) && b->Main().Scene().FindCharacter(id_a);
  }));

  // A drags its dagger onto B's figure: the exchange opens for both, the dagger on A's side.
  std::vector<net::CDragDrop> drops;
  auto send = a->Session().SendHook;
  a->Session().SendHook = [&drops, send](const std::vector<uint8_t>& m) {
    if (m[0] == 22) drops.push_back(net::ReadMessage<net::CDragDrop>(m));
    return send(m);
  };
  Drag(*a, ItemSlot(2), FigurePoint(*a, id_b));
  ASSERT_EQ(drops.size(), 1u);
  EXPECT_EQ(drops[0].destination_id, static_cast<uint32_t>(id_b))
      << drops[0].destination_window << " " << drops[0].source_window << " "
      << drops[0].source_slot;
  windows::TFrmExchange& ea = a->Main().Exchange();
  windows::TFrmExchange& eb = b->Main().Exchange();
  ASSERT_TRUE(RunUntil([&] {
    return ea.Visible() && eb.Visible() && ea.Slot(0).Hint == K("단검");
  })) << servers->All();
  EXPECT_EQ(ea.Name(true), "quebec");
  EXPECT_EQ(eb.Name(true), "romeo");
  // B puts its helmet on its own side; both confirm with their OK buttons.
  Drag(*b, ItemSlot(2), ExchangeSlot(0));
  ASSERT_TRUE(
      RunUntil([&] { return ea.Slot(4).Hint == K("철모") && eb.Slot(0).Hint == K("철모"); }));
  auto ok = [](Client& c) {
    ui::TA2Button& button = c.Main().Exchange().Window().Get<ui::TA2Button>("BtnOk");
    c.Click(10 + button.Left + 5, 10 + button.Top + 5);
  };
  ok(*a);
  ASSERT_TRUE(RunUntil([&] { return eb.NameColour(false) != ui::TA2Form::kWhite; }))
      << "B sees A's confirmation";
  ok(*b);
  ASSERT_TRUE(RunUntil([&] { return !ea.Visible() && !eb.Visible(); })) << "done";
  ASSERT_TRUE(RunUntil([&] { return Holding(*a, K("철모")) >= 0 && Holding(*b, K("단검")) >= 0; }));
  EXPECT_EQ(Holding(*a, K("단검")), -1);
  EXPECT_EQ(Holding(*b, K("철모")), -1);

  // A second exchange is left half-way: B goes. Both keep exactly what they had.
  const auto items_of = [&](int32_t id) {
    auto items = servers->world->Snapshot(static_cast<uint32_t>(id)).items;
    std::vector<std::string> names;
    for (const auto& i : items)
      names.push_back(std::to_string(i.slot) + ":" + i.name + ":" + std::to_string(i.count));
    std::sort(names.begin(), names.end());
    return names;
  };
  const auto a_before = items_of(id_a);
  RunFor(300);
  Drag(*a, ItemSlot(Holding(*a, K("철모"))), FigurePoint(*a, id_b));
  ASSERT_TRUE(RunUntil([&] { return ea.Visible() && ea.Slot(0).Hint == K("철모"); }));
  b.reset();
  ASSERT_TRUE(RunUntil([&] { return !ea.Visible(); })) << "closed when the other left";
  EXPECT_EQ(items_of(id_a), a_before);
  auto stored = servers->characters->Load("romeo", "romeo");
  ASSERT_TRUE(stored);
  bool has_dagger = false;
  for (const auto& i : stored->items) has_dagger |= i.name == K("단검");
  EXPECT_TRUE(has_dagger) << "B left with what it had";
}

}  // namespace
}  // namespace game::test
