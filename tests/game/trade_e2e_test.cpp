// Belongings and trade end to end, with the player's own pointer on the real windows: buying at
// the merchant (a stack through the quantity window), wearing a sword that a second player
// sees, a potion that heals, the storage kept across a restart of the servers, and exchanges
// between two players, completed and abandoned.
#include "client_fixture.h"

#include <algorithm>

#include "assetgen/item_assets.h"
#include "net/client_messages.h"
#include "net/layout.h"
#include "scene/back_screen.h"
#include "ui/a2_edit.h"
#include "ui/a2_listbox.h"
#include "windows/attrib_window.h"
#include "windows/bottom_bar.h"
#include "windows/chat_manager.h"
#include "windows/exchange_window.h"
#include "windows/storage_window.h"
#include "windows/trade_window.h"

namespace game::test {
namespace {

using platform::K;
using Point = std::pair<int, int>;

struct TradeE2E : WorldTest {
  static Point ItemSlot(int k) { return {460 + 11 + 32 * (k % 5) + 16, 144 + 3 + 32 * (k / 5) + 16}; }
  static Point Doll() { return {460 + 10 + 28, 31 + 40}; }
  static Point ExchangeSlot(int k) { return {10 + (k % 2 == 0 ? 20 : 53) + 16, 10 + (k < 2 ? 38 : 71) + 16}; }
  static void Drag(Client& c, Point from, Point to) {
    // Clicks of the same code go out at most every 250 ms.
    c.input.FeedMouseMove(from.first, from.second);
    c.input.FeedMouseButton(true, platform::MouseButton::kLeft, from.first, from.second, 1);
    for (int i = 1; i <= 8; ++i) c.input.FeedMouseMove(from.first + i, from.second);
    c.input.FeedMouseMove(to.first, to.second);
    c.input.FeedMouseMove(to.first + 1, to.second);
    c.input.FeedMouseButton(false, platform::MouseButton::kLeft, to.first + 1, to.second, 1);
  }
  // A double click; on a figure (id) once the game view knows the pointer is over it.
  void DoubleClick(Client& c, Point p, int32_t id = 0) {
    c.input.FeedMouseMove(p.first, p.second);
    // The pointer rests on the figure (a hand is never quite still): the view picks what is
    // under it at each move.
    int wiggle = 0;
    if (id) {
      EXPECT_TRUE(RunUntil([&] {
        c.input.FeedMouseMove(p.first + (++wiggle & 1), p.second);
        return static_cast<int32_t>(c.Main().Scene().HoverChar) == id;
      }));
    }
    c.input.FeedMouseButton(true, platform::MouseButton::kLeft, p.first, p.second, 1);
    c.input.FeedMouseButton(false, platform::MouseButton::kLeft, p.first, p.second, 1);
    c.input.FeedMouseButton(true, platform::MouseButton::kLeft, p.first, p.second, 2);
    c.input.FeedMouseButton(false, platform::MouseButton::kLeft, p.first, p.second, 2);
  }
  // A point of the game view on the figure itself (an inked pixel of its picture), once it has
  // one; else the middle of its cell.
  Point FigurePoint(Client& c, int32_t id) {
    const scene::TCharClass* who = nullptr;
    EXPECT_TRUE(RunUntil([&] {
      who = c.Main().Scene().FindCharacter(id);
      return who && who->CurrentImage();
    }));
    if (!who || !who->CurrentImage()) return c.ScreenOf(who ? who->CellX : 0, who ? who->CellY : 0);
    const graphics::TA2Image& img = *who->CurrentImage();
    const scene::TBackScreen& b = c.Main().BackScreen();
    for (int dy = 0; dy < img.Height() / 2; ++dy)
      for (int y : {img.Height() / 2 - dy, img.Height() / 2 + dy})
        for (int x = img.Width() / 3; x < img.Width() * 2 / 3; ++x)
          if (img.Pixel(x, y) != 0)
            return {who->ImageLeft() + x - b.CameraX + b.ViewWidth / 2, who->ImageTop() + y - b.CameraY + b.ViewHeight / 2};
    return c.ScreenOf(who->CellX, who->CellY);
  }
  // The inventory slot whose hint begins with the name (-1: none).
  static int Holding(Client& c, const std::string& name) {
    for (int k = 0; k < windows::TFrmAttrib::kItems; ++k)
      if (c.Main().Attrib().ItemSlot(k).Hint.rfind(name, 0) == 0) return k;
    return -1;
  }
  // The figure of someone of the world (merchant, keeper...) by its name, as the server lists it.
  const devserver::GameWorld::Thing* Someone(const std::string& kind) const {
    for (const auto& t : things_)
      if (t.kind == kind) return &t;
    return nullptr;
  }
  void ListThings() { things_ = servers->world->Things(); }
  // A thing to carry, with the picture the installation has for it.
  static devserver::CarriedItem Thing(int slot, const char* utf8, uint32_t count) {
    const std::string name = K(utf8);
    const auto names = assetgen::ItemNames();
    uint16_t picture = 0;
    for (size_t i = 0; i < names.size(); ++i)
      if (K(names[i].c_str()) == name) picture = static_cast<uint16_t>(i);
    return {slot, name, count, picture, 0};
  }
  // Gives the character made by Player() these things and this place before it is chosen.
  std::function<void()> Outfit(const std::string& name, int x, int y, std::vector<devserver::CarriedItem> items) {
    return [this, name, x, y, items] {
      auto r = servers->characters->Load(name, name);
      ASSERT_TRUE(r);
      r->map = ".\\South.map";
      r->x = x;
      r->y = y;
      for (const auto& i : items) r->items.push_back(i);
      ASSERT_TRUE(servers->characters->Save(*r));
    };
  }
  // An existing character logs on again and enters the world.
  std::unique_ptr<Client> Rejoin(const std::string& name) {
    auto c = MakeClient(name + "-again");
    EXPECT_TRUE(RunUntil([&] { return c->Session().ConnectPhase == 1; }));
    c->Main().LogOn().Account().SetText(name);
    c->Main().LogOn().Password().SetText("secret");
    c->Main().LogOn().LogOnRequest();
    EXPECT_TRUE(RunUntil([&] { return c->Main().SelChar().List().ItemCount() == 1; }));
    RunFor(300);
    c->Main().SelChar().Select();
    EXPECT_TRUE(RunUntil([&] { return c->Main().MapEntered(); }));
    EXPECT_TRUE(RunUntil([&] { return c->Main().Scene().FindCharacter(c->Session().PlayerId) != nullptr; }));
    return c;
  }
  std::vector<devserver::GameWorld::Thing> things_;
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
  DoubleClick(*a, FigurePoint(*a, static_cast<int32_t>(merchant->id)), static_cast<int32_t>(merchant->id));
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
    auto a = Player("papa", "papa", {}, Outfit("papa", keeper->x - 2, keeper->y + 2, {Thing(6, "철모", 1)}));
    DoubleClick(*a, FigurePoint(*a, static_cast<int32_t>(keeper->id)), static_cast<int32_t>(keeper->id));
    windows::TFrmDepository& storage = a->Main().Storage();
    ASSERT_TRUE(RunUntil([&] { return storage.Visible() && storage.Mode() == 7; }));
    RunFor(300);
    Drag(*a, ItemSlot(6), [&] {
      const auto [x, y] = storage.Slot(2).OriginInForm();
      return Point{storage.Window().Form().Left + x + 16, storage.Window().Form().Top + y + 16};
    }());
    ASSERT_TRUE(RunUntil([&] { return storage.Slot(2).Hint == K("철모"); })) << "stored" << servers->All() << [&] {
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
  DoubleClick(*again, FigurePoint(*again, static_cast<int32_t>(keeper->id)), static_cast<int32_t>(keeper->id));
  windows::TFrmDepository& storage = again->Main().Storage();
  ASSERT_TRUE(RunUntil([&] { return storage.Visible() && storage.Slot(2).Hint == K("철모"); }))
      << "still there after the restart";
}

TEST_F(TradeE2E, TwoPlayersExchangeAndAnAbandonedExchangeChangesNothing) {
  StartServers();
  auto a = Player("quebec", "quebec", {}, Outfit("quebec", 100, 104, {Thing(2, "단검", 1)}));
  auto b = Player("romeo", "romeo", {}, Outfit("romeo", 101, 104, {Thing(2, "철모", 1)}));
  const int32_t id_a = a->Session().PlayerId, id_b = b->Session().PlayerId;
  ASSERT_TRUE(RunUntil([&] { return a->Main().Scene().FindCharacter(id_b) && b->Main().Scene().FindCharacter(id_a); }));

  // A drags its dagger onto B's figure: the exchange opens for both, the dagger on A's side.
  std::vector<net::CDragDrop> drops;
  auto send = a->Session().SendHook;
  a->Session().SendHook = [&drops, send](const std::vector<uint8_t>& m) {
    if (m[0] == 22) drops.push_back(net::ReadMessage<net::CDragDrop>(m));
    return send(m);
  };
  Drag(*a, ItemSlot(2), FigurePoint(*a, id_b));
  ASSERT_EQ(drops.size(), 1u);
  EXPECT_EQ(drops[0].destination_id, static_cast<uint32_t>(id_b)) << drops[0].destination_window << " "
      << drops[0].source_window << " " << drops[0].source_slot;
  windows::TFrmExchange& ea = a->Main().Exchange();
  windows::TFrmExchange& eb = b->Main().Exchange();
  ASSERT_TRUE(RunUntil([&] { return ea.Visible() && eb.Visible() && ea.Slot(0).Hint == K("단검"); }))
      << servers->All();
  EXPECT_EQ(ea.Name(true), "quebec");
  EXPECT_EQ(eb.Name(true), "romeo");
  // B puts its helmet on its own side; both confirm with their OK buttons.
  Drag(*b, ItemSlot(2), ExchangeSlot(0));
  ASSERT_TRUE(RunUntil([&] { return ea.Slot(4).Hint == K("철모") && eb.Slot(0).Hint == K("철모"); }));
  auto ok = [](Client& c) {
    ui::TA2Button& button = c.Main().Exchange().Window().Get<ui::TA2Button>("BtnOk");
    c.Click(10 + button.Left + 5, 10 + button.Top + 5);
  };
  ok(*a);
  ASSERT_TRUE(RunUntil([&] { return eb.NameColour(false) != ui::TA2Form::kWhite; })) << "B sees A's confirmation";
  ok(*b);
  ASSERT_TRUE(RunUntil([&] { return !ea.Visible() && !eb.Visible(); })) << "done";
  ASSERT_TRUE(RunUntil([&] { return Holding(*a, K("철모")) >= 0 && Holding(*b, K("단검")) >= 0; }));
  EXPECT_EQ(Holding(*a, K("단검")), -1);
  EXPECT_EQ(Holding(*b, K("철모")), -1);

  // A second exchange is left half-way: B goes. Both keep exactly what they had.
  const auto items_of = [&](int32_t id) {
    auto items = servers->world->Snapshot(static_cast<uint32_t>(id)).items;
    std::vector<std::string> names;
    for (const auto& i : items) names.push_back(std::to_string(i.slot) + ":" + i.name + ":" + std::to_string(i.count));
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
