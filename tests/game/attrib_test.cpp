// The attribute window on a client without a server: slots filled by messages, pages, use
// numbers, function-key bindings, the status line, drags to and from its slots; what the server
// would have received is recorded at the session's send.
#include "assetgen/sample_entry.h"
#include "client_fixture.h"
#include "net/client_messages.h"
#include "net/layout.h"
#include "net/server_messages.h"
#include "scene/back_screen.h"
#include "ui/a2_controls.h"
#include "windows/attrib_window.h"
#include "windows/bottom_bar.h"
#include "windows/game_keys.h"

namespace game::test {
namespace {

using platform::K;
namespace vk = platform::vk;

struct AttribTest : OfflineTest {
  std::vector<std::vector<uint8_t>> sent;
  std::vector<std::tuple<int, int, int>> queued;  // code, window, slot

  void SetUp() override {
    OfflineTest::SetUp();
    c->Session().SendHook = [this](const std::vector<uint8_t>& m) {
      sent.push_back(m);
      return true;
    };
    A().QueueMouseEvent = [this](uint8_t code, uint8_t window, uint16_t slot) {
      queued.push_back({code, window, slot});
    };
    c->Main().WindowOf("TFrmBottom")->Show();
    c->Main().Bottom().FocusChat();
  }
  windows::TFrmAttrib& A() { return c->Main().Attrib(); }
  void Item(int slot, const std::string& name, uint32_t count) {
    net::SInventorySlot m;
    m.slot = static_cast<uint8_t>(slot);
    m.name = name;
    m.count = count;
    m.image = 1;
    m.text_colour = 255;
    c->Main().Dispatch(net::WriteMessage(m));
  }
  void Magic(uint8_t code, int slot, const std::string& name, uint16_t level) {
    net::SMagicSlot m;
    m.code = code;
    m.slot = static_cast<uint8_t>(slot);
    m.image = 3;
    m.name = name;
    m.level = level;
    c->Main().Dispatch(net::WriteMessage(m));
  }
  // The screen point over a slot label of the window.
  std::pair<int, int> At(toolkit::TControl& l) {
    const auto [x, y] = l.OriginInForm();
    const toolkit::TForm& f = A().Window().Form();
    return {f.Left + x + 16, f.Top + y + 16};
  }
  void Move(std::pair<int, int> p) {
    c->input.FeedMouseMove(p.first, p.second);
    c->input.FeedMouseMove(p.first + 1, p.second);
  }
  void Key(int key) {
    c->input.FeedKey(true, key);
    c->input.FeedKey(false, key);
  }
};

TEST_F(AttribTest, ItemHintsCountsAndFindItem) {
  Item(0, "potion", 1);
  Item(1, "arrow", 25);
  EXPECT_EQ(A().ItemSlot(0).Hint, "potion") << "a single item has no count";
  EXPECT_EQ(A().ItemSlot(1).Hint, "arrow:25");
  struct Case {
    const char* name;
    int count, slot;
  };
  for (const Case& k : {Case{"potion", 1, 0}, Case{"potion", 2, -1}, Case{"arrow", 25, 1},
                        Case{"arrow", 26, -1}, Case{"sword", 1, -1}})
    EXPECT_EQ(A().FindItem(k.name, k.count), k.slot) << k.name << " x" << k.count;
  Item(0, "", 0);  // emptied
  EXPECT_EQ(A().ItemSlot(0).Hint, "");
  EXPECT_EQ(A().FindItem("potion", 1), -1);
  // A slot past the inventory changes nothing.
  Item(30, "ghost", 1);
  for (int k = 0; k < windows::TFrmAttrib::kItems; ++k) EXPECT_NE(A().ItemSlot(k).Hint, "ghost");
}

TEST_F(AttribTest, MagicsFillTheirPagesAndTheTableEdgesAreKept) {
  Magic(7, 0, "fire", 2345);
  Magic(34, 2, "stone", 0);
  Magic(86, 24, "dragon", 100);
  Magic(86, 25, "beyond", 100);  // the best page has 25 slots
  EXPECT_EQ(A().Magic(0).Description, "fire:23.45");
  EXPECT_EQ(A().Magic(32).Description, "stone");
  EXPECT_EQ(A().Magic(144).Name, "dragon");
  EXPECT_EQ(A().FindMagic("stone"), 32);
  EXPECT_EQ(A().FindMagic("beyond"), -1);
  EXPECT_EQ(A().MagicLevelText("fire"), "23.45");
  EXPECT_EQ(A().MagicLevelText("stone"), "");
  A().SetMagic(150, 1, 1, "out");
  A().SetMagic(-1, 1, 1, "out");
  EXPECT_EQ(A().FindMagic("out"), -1);
  // The bottom bar finds its magics here: the level of its first magic in use.
  net::SShortcutNames names;
  names.names = "fire,,,";
  c->Main().Dispatch(net::WriteMessage(names));
  EXPECT_EQ(c->Main().Bottom().Gauge("PGSkillLevel2").Position, 3);
  EXPECT_EQ(c->Main().Bottom().Gauge("PGSkillLevel1").Position, 45);
  Magic(7, 0, "fire", 2460);
  EXPECT_EQ(c->Main().Bottom().Gauge("PGSkillLevel1").Position, 60) << "a new level shows at once";
}

TEST_F(AttribTest, PagesTabsAndTheViewWidth) {
  const auto& back = c->Main().BackScreen();
  A().ShowPage(1, "items");
  EXPECT_TRUE(A().Visible());
  EXPECT_EQ(back.ViewWidth, 448);
  EXPECT_TRUE(A().PanelShown("PanelItem"));
  A().ShowPage(-1, "magic");
  EXPECT_EQ(A().Page(), 5) << "page 2 before any magic page was shown";
  EXPECT_TRUE(A().PanelShown("PanelMagics"));
  A().ShowPage(3, "basic");
  EXPECT_EQ(A().Page(), 4);
  A().ShowPage(6, "best");
  EXPECT_TRUE(A().PanelShown("PanelBest"));
  EXPECT_FALSE(A().PanelShown("PanelMagics"));
  A().ShowPage(5, "arts");
  A().ShowPage(-1, "magic");
  EXPECT_EQ(A().Page(), 4) << "the last of pages 2..4 shown";
  // The tab of page 4 (rise) is a real button.
  ui::TA2Button& tab = A().Window().Get<ui::TA2Button>("btnRiseMagicTab");
  EXPECT_TRUE(tab.Visible);
  c->Click(A().Window().Form().Left + tab.Left + 10, tab.Top + 10);
  EXPECT_EQ(A().Page(), 15);
  // The bottom bar's info button hides it; the game view widens.
  c->Main().Keys().Links.ToggleAttrib();
  EXPECT_FALSE(A().Visible());
  EXPECT_EQ(back.ViewWidth, 640);
}

TEST_F(AttribTest, UseNumbersNameTheirSlots) {
  struct Case {
    int use, window, slot;
  };
  for (const Case& k : {Case{1, 1, 0}, Case{30, 1, 29}, Case{31, 5, 0}, Case{60, 5, 29},
                        Case{61, 4, 0}, Case{91, 15, 0}, Case{121, 24, 0}, Case{150, 24, 29},
                        Case{151, 28, 0}, Case{175, 28, 24}}) {
    queued.clear();
    A().UseSlot(k.use);
    ASSERT_EQ(queued.size(), 1u) << k.use;
    EXPECT_EQ(queued[0], std::make_tuple(21, k.window, k.slot)) << k.use;
  }
  queued.clear();
  A().UseSlot(0);
  A().UseSlot(176);
  EXPECT_TRUE(queued.empty());
}

TEST_F(AttribTest, FunctionKeysBindTheSlotUnderThePointerAndTheMarkerMoves) {
  A().ShowPage(1, "items");
  Item(3, "potion", 4);
  Move(At(A().ItemSlot(3)));
  EXPECT_TRUE(A().OverSlot());
  EXPECT_EQ(A().HoverUse(), 4);
  EXPECT_EQ(c->Session().StatusText, "<255>potion:4");
  Key(vk::kF1 + 8);  // F9
  EXPECT_EQ(A().FunctionKeys()[4], 4);
  Key(vk::kF1 + 5);  // F6 on the same slot: F9 lets go
  EXPECT_EQ(A().FunctionKeys()[1], 4);
  EXPECT_EQ(A().FunctionKeys()[4], 0);
  std::vector<std::pair<int, int>> binds;
  for (const auto& m : sent)
    if (m[0] == 39) binds.push_back({m[1], m[2]});
  EXPECT_EQ(binds, (std::vector<std::pair<int, int>>{{4, 4}, {1, 4}}));
  // Over the slot F-keys bind and are not used; away from the window they use the binding.
  std::vector<int> used;
  c->Main().Keys().Links.UseBinding = [&](int b) { used.push_back(b); };
  loop.Advance(300);
  Key(vk::kF1 + 5);
  EXPECT_TRUE(used.empty());
  c->input.FeedMouseMove(200, 200);
  loop.Advance(300);
  Key(vk::kF1 + 5);
  EXPECT_EQ(used, std::vector<int>{1});
  EXPECT_FALSE(A().OverSlot());
}

// The marker of the function key bound to an item lies over the item's picture, and goes with
// the item.
TEST_F(AttribTest, AFunctionKeyMarkerShowsOverItsItemWhileThereIsOne) {
  c->Main().Dispatch(net::WriteMessage(assetgen::SampleMapEntry(1000001, "hero")));
  A().ShowPage(1, "items");
  Item(3, "potion", 4);
  ASSERT_NE(A().ItemSlot(3).A2Image(), nullptr);
  Move(At(A().ItemSlot(3)));
  Key(vk::kF1 + 4);  // F5
  ASSERT_EQ(A().FunctionKeys()[0], 4);
  graphics::TA2ImageLib marks;
  marks.LoadFromFile(c->files, ".\\ect\\funcimg.qln");
  const graphics::TA2Image* f5 = marks.Images(10);
  ASSERT_NE(f5, nullptr);
  // The share of the marker's inked pixels the frame shows at the slot's (1, 1).
  auto marker_shown = [&] {
    c->input.FeedMouseMove(200, 200);  // no hint over the slot
    loop.Advance(60);
    const auto [cx, cy] = At(A().ItemSlot(3));
    const int left = cx - 16 + 1, top = cy - 16 + 1;
    int inked = 0, same = 0;
    for (int y = 0; y < f5->Height(); ++y)
      for (int x = 0; x < f5->Width(); ++x) {
        if (f5->Pixel(x, y) == 0) continue;
        ++inked;
        same += c->Main().Frame().Pixel(left + x, top + y) == f5->Pixel(x, y);
      }
    return inked ? static_cast<double>(same) / inked : 0.0;
  };
  EXPECT_GT(marker_shown(), 0.99) << "over the item, whole";
  Item(3, "", 0);
  EXPECT_LT(marker_shown(), 0.5) << "gone with the item";
}

TEST_F(AttribTest, TheStatusLineTakesAColourAndTwentyCharacters) {
  A().ShowPage(1, "items");
  c->Session().StatusText = "<255>abcdefghijklmnopqrstuvwxyz";
  loop.Advance(30);
  EXPECT_EQ(A().Label("LbWindowName").Caption, "abcdefghijklmnopqrst");
  EXPECT_EQ(A().Label("LbWindowName").FontColor, ui::ToolkitColorToPixel(255));
  c->Session().StatusText = "plain";
  loop.Advance(30);
  EXPECT_EQ(A().Label("LbWindowName").Caption, "plain");
  EXPECT_EQ(A().Label("LbWindowName").FontColor, ui::TA2Form::kWhite);
}

TEST_F(AttribTest, BodyValuesAgeAndMagicPoints) {
  net::SCharacterValues v;
  v.virtue = 1234;
  v.talent = 250;
  v.head = 1500;
  v.arm = 5000;
  v.leg = 6001;
  c->Main().Dispatch(net::WriteMessage(v));
  EXPECT_EQ(A().Label("LbVirtue").Caption, "12.34");
  EXPECT_EQ(A().Label("Lbtalent").Caption, "2.50");
  EXPECT_EQ(A().Gauge("PgHead").BarColor, ui::ToolkitColorToPixel(119));
  EXPECT_EQ(A().Gauge("PGArm").BarColor, ui::ToolkitColorToPixel(68));
  EXPECT_EQ(A().Gauge("PGLeg").BarColor, ui::ToolkitColorToPixel(4210807));
  EXPECT_EQ(A().Gauge("PgHead").Hint, K("머리") + ":15.00%");
  net::SVitals vitals;
  vitals.age = 1850;
  c->Main().Dispatch(net::WriteMessage(vitals));
  EXPECT_EQ(A().Label("LbAge").Caption, "18.50");
  net::SMagicPoints points;
  points.points = 12;
  c->Main().Dispatch(net::WriteMessage(points));
  EXPECT_EQ(A().Label("MagicPoint").Caption, "12");
}

TEST_F(AttribTest, SlotsClickDropAndDragAsTheServerExpects) {
  // Pictures come with the first map entry; here the items show a plain square.
  static graphics::TA2Image square(20, 20);
  square.Clear(31);
  A().ItemImage = [](int) { return &square; };
  A().ShowPage(1, "items");
  Item(2, "sword", 1);
  // A click and a double click queue their events; with the trade window open the double
  // click is the trade window's.
  c->Click(At(A().ItemSlot(2)).first, At(A().ItemSlot(2)).second);
  ASSERT_FALSE(queued.empty());
  EXPECT_EQ(queued.back(), std::make_tuple(20, 1, 2));
  queued.clear();
  A().TradeOpen = [] { return true; };
  A().ItemSlot(2).DblClick();
  EXPECT_TRUE(queued.empty());
  // Dragged from slot 2 to slot 5: message 22 from window 1 slot 2 to window 1 slot 5.
  const auto from = At(A().ItemSlot(2)), to = At(A().ItemSlot(5));
  c->input.FeedMouseMove(from.first, from.second);
  c->input.FeedMouseButton(true, platform::MouseButton::kLeft, from.first, from.second, 1);
  c->input.FeedMouseMove(from.first + 8, from.second);
  c->input.FeedMouseMove(to.first, to.second);
  c->input.FeedMouseButton(false, platform::MouseButton::kLeft, to.first, to.second, 1);
  ASSERT_FALSE(sent.empty());
  ASSERT_EQ(sent.back()[0], 22);
  const auto d = net::ReadMessage<net::CDragDrop>(sent.back());
  EXPECT_EQ(d.source_window, 1);
  EXPECT_EQ(d.destination_window, 1);
  EXPECT_EQ(d.source_slot, 2);
  EXPECT_EQ(d.destination_slot, 5);
  // Which drags an item slot takes.
  struct Case {
    int kind;
    bool taken;
  };
  for (const Case& k : {Case{1, true}, Case{2, true}, Case{3, true}, Case{7, true}, Case{18, true},
                        Case{19, true}, Case{23, true}, Case{25, true}, Case{26, true},
                        Case{5, false}, Case{29, false}, Case{6, false}}) {
    ui::TDragItem item;
    item.SourceKind = k.kind;
    EXPECT_EQ(A().ItemSlot(0).OnDragOver(item, 1, 1), k.taken) << k.kind;
  }
}

TEST_F(AttribTest, AMagicDraggedToTheBarBecomesAShortcut) {
  Magic(7, 1, "wind", 0);
  A().ShowPage(2, "magic");
  const auto from = At(A().MagicSlot(1));
  windows::TFrmBottom& bar = c->Main().Bottom();
  // Shortcut slot 4 of the bar, at 352 + 12 across and 363 + 12 down.
  c->input.FeedMouseMove(from.first, from.second);
  c->input.FeedMouseButton(true, platform::MouseButton::kLeft, from.first, from.second, 1);
  c->input.FeedMouseMove(from.first - 8, from.second);
  c->input.FeedMouseMove(364, 375);
  c->input.FeedMouseButton(false, platform::MouseButton::kLeft, 364, 375, 1);
  EXPECT_EQ(bar.Shortcut(4).name, "wind");
  EXPECT_EQ(bar.Shortcut(4).icon, 3);
  // Used from the bar: the magic's slot on its page gets the double click.
  queued.clear();
  bar.ClickShortcut(4);
  ASSERT_EQ(queued.size(), 1u);
  EXPECT_EQ(queued[0], std::make_tuple(21, 5, 1));
}

}  // namespace
}  // namespace game::test
