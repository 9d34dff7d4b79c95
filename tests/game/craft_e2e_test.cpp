// Crafts and magics end to end against the real servers, with the player's pointer on the real
// windows: a blade made at the anvil from the recipe book's materials, a magic point spent on a
// best magic, and a group magic the server accepts and one it refuses with its reason.
#include "play_helpers.h"
#include "ui/a2_controls.h"
#include "ui/a2_edit.h"
#include "windows/best_magic_window.h"
#include "windows/bottom_bar.h"
#include "windows/chat_manager.h"
#include "windows/magic_creation.h"
#include "windows/manufacture_window.h"
#include "windows/skill_window.h"

namespace game::test {
namespace {

using platform::K;
namespace vk = platform::vk;

struct CraftE2E : PlayTest {
  // A double click on an item of the ground, once the view has it under the pointer.
  void DoubleClickItem(Client& c, int32_t id, Point p) {
    int wiggle = 0;
    EXPECT_TRUE(RunUntil([&] {
      ++wiggle;
      c.input.FeedMouseMove(p.first + (wiggle & 1), p.second - (wiggle & 2));
      return c.Main().Scene().HoverItem == id;
    }));
    c.input.FeedMouseButton(true, platform::MouseButton::kLeft, p.first, p.second, 1);
    c.input.FeedMouseButton(false, platform::MouseButton::kLeft, p.first, p.second, 1);
    c.input.FeedMouseButton(true, platform::MouseButton::kLeft, p.first, p.second, 2);
    c.input.FeedMouseButton(false, platform::MouseButton::kLeft, p.first, p.second, 2);
  }
};

TEST_F(CraftE2E, ABladeMadeAtTheAnvilFromTheRecipeBookLandsInTheInventory) {
  StartServers();
  auto a = Player(
      "smith", "smith", {},
      Outfit("smith", 93, 97, {Thing(0, "철광석", 3), Thing(1, "나무", 1), Thing(2, "사과", 1)}));
  ASSERT_TRUE(RunUntil([&] { return Holding(*a, K("철광석")) >= 0; }));
  const auto* anvil = Named("모루");
  ASSERT_NE(anvil, nullptr);
  DoubleClickItem(*a, static_cast<int32_t>(anvil->id), a->ScreenOf(anvil->x, anvil->y));
  windows::TfrmSkill& skill = a->Main().Skill();
  ASSERT_TRUE(RunUntil([&] { return skill.Visible(); })) << "the anvil opens the skill window";
  EXPECT_EQ(skill.Craft(), K("연금술사"));
  EXPECT_EQ(skill.Grade(), K("무명공"));
  EXPECT_EQ(skill.ToolLibraryName(), "m01.qln");
  ASSERT_TRUE(RunUntil([&] { return skill.ToolFrame() == 0 && skill.Tool().Hint == K("모루"); }));

  // The recipe book from the tool; the dagger, its materials found and moved in.
  windows::TfrmSkillManufact& book = a->Main().Manufacture();
  DoubleClick(*a, At(skill.Window(), skill.Tool()));
  ASSERT_TRUE(RunUntil([&] { return book.Visible(); }));
  ASSERT_EQ(book.Goods(0), K("단검"));
  Press(*a, At(book.Window(), book.GoodsButton(0)));
  ASSERT_TRUE(RunUntil([&] { return book.MaterialLine(0).Caption == K("철광석 2개"); }));
  Press(*a, At(book.Window(), book.Window().Get<ui::TA2Button>("btnSelect")));
  ASSERT_TRUE(RunUntil([&] {
    return skill.Slot(0).SlotName == K("철광석") && skill.Slot(1).SlotName == K("나무");
  })) << "the server moved the materials into the slots";
  EXPECT_EQ(skill.Slot(0).SlotCount, 2);
  ASSERT_TRUE(book.RunButton().Visible);

  // Make: six seconds of work, then the dagger in the made-item slot and the result in the chat.
  Press(*a, At(book.Window(), book.RunButton()));
  ASSERT_TRUE(RunUntil([&] { return skill.Making(); }));
  EXPECT_FALSE(skill.MakeButton().Enabled);
  RunFor(3000);
  EXPECT_TRUE(skill.Making());
  EXPECT_GE(skill.Progress().Value, 850);
  ASSERT_TRUE(RunUntil([&] { return !skill.Making(); }));
  EXPECT_EQ(skill.Slot(4).SlotName, K("단검"));
  EXPECT_EQ(skill.SlotLabel(4).Hint, K("단검"));
  EXPECT_TRUE(skill.SlotLabel(4).Visible);
  EXPECT_TRUE(skill.AllEmpty() == false && skill.Slot(0).SlotName.empty())
      << "the materials were used";

  // A double click on the made item takes it into the inventory.
  DoubleClick(*a, At(skill.Window(), skill.SlotLabel(4)));
  ASSERT_TRUE(RunUntil([&] { return Holding(*a, K("단검")) >= 0; }));
  EXPECT_TRUE(RunUntil([&] { return skill.Slot(4).SlotName.empty(); }));
  EXPECT_EQ(Holding(*a, K("철광석")), 0) << "the ore left over stays in its slot";
  EXPECT_EQ(a->Main().Attrib().ItemSlot(0).Hint, K("철광석"));

  // What the server stored.
  a.reset();
  RunFor(500);
  servers->game->SaveAll();
  auto stored = servers->characters->Load("smith", "smith");
  ASSERT_TRUE(stored);
  bool dagger = false;
  for (const auto& i : stored->items) dagger |= i.name == K("단검");
  EXPECT_TRUE(dagger);
}

TEST_F(CraftE2E, MissingMaterialsAreRefusedByTheBookBeforeAnythingIsSent) {
  StartServers();
  auto a = Player("tailor", "tailor", {}, Outfit("tailor", 93, 97, {Thing(0, "철광석", 1)}));
  const auto* anvil = Named("모루");
  ASSERT_NE(anvil, nullptr);
  DoubleClickItem(*a, static_cast<int32_t>(anvil->id), a->ScreenOf(anvil->x, anvil->y));
  windows::TfrmSkill& skill = a->Main().Skill();
  ASSERT_TRUE(RunUntil([&] { return skill.Visible(); }));
  windows::TfrmSkillManufact& book = a->Main().Manufacture();
  DoubleClick(*a, At(skill.Window(), skill.Tool()));
  ASSERT_TRUE(RunUntil([&] { return book.Visible(); }));
  Press(*a, At(book.Window(), book.GoodsButton(0)));
  Press(*a, At(book.Window(), book.Window().Get<ui::TA2Button>("btnSelect")));
  ASSERT_TRUE(RunUntil([&] { return HasLine(*a, K("재료가 부족합니다")); }));
  EXPECT_FALSE(book.RunButton().Visible);
  EXPECT_TRUE(skill.AllEmpty());
}

TEST_F(CraftE2E, AMagicPointSpentRaisesTheBestMagicsValue) {
  StartServers();
  auto a = Player("monk", "monk");
  windows::TFrmAttrib& attrib = a->Main().Attrib();
  ASSERT_TRUE(RunUntil([&] {
    return attrib.Label("MagicPoint").Caption == "3" && !attrib.Magic(120).Name.empty();
  })) << "a new character's points and best magic";
  attrib.ShowPage(6, "");
  Press(*a, At(attrib.Window(), attrib.BestSlot(0)), platform::MouseButton::kRight);
  windows::TfrmBestMagic& best = a->Main().BestMagic();
  ASSERT_TRUE(RunUntil([&] { return best.Visible(); }));
  EXPECT_EQ(best.MagicName(), attrib.Magic(120).Name);
  EXPECT_EQ(best.Point(0), 0);
  ASSERT_TRUE(best.RaiseButton(0).Visible);
  Press(*a, At(best.Window(), best.RaiseButton(0)));
  ASSERT_TRUE(RunUntil([&] { return best.Point(0) == 1; })) << "the value rose";
  EXPECT_TRUE(RunUntil([&] { return attrib.Label("MagicPoint").Caption == "2"; }));
}

TEST_F(CraftE2E, ALeaderCreatesAGroupMagicAndTheServerRefusesOneThatBreaksTheRules) {
  StartServers();
  auto a = Player("elder", "elder");
  windows::TFrmMuMagicOffer& w = a->Main().MagicCreation();
  auto open = [&] {
    Say(*a, "/문파무공");
    ASSERT_TRUE(RunUntil([&] { return w.Visible(); }));
  };
  open();
  EXPECT_EQ(w.Message1(), K("문파무공이름을 적으시기 바랍니다."));
  // Sums broken: speed and body damage make 110.
  w.Field(0).SetText(K("청풍검"));
  w.Field(1).SetText("60");
  Press(*a, At(w.Window(), w.Window().Get<ui::TA2Button>("A2ButtonOk")));
  ASSERT_TRUE(RunUntil([&] { return !w.Visible(); }));
  ASSERT_TRUE(RunUntil([&] { return HasLine(*a, K("공격속도 + 몸통공격의 합은 100")); }))
      << "the server's reason";
  // The defaults meet every rule.
  open();
  w.Field(0).SetText(K("청풍검"));
  w.ChooseKind(2);
  Press(*a, At(w.Window(), w.Window().Get<ui::TA2Button>("A2ButtonOk")));
  ASSERT_TRUE(RunUntil([&] { return HasLine(*a, K("문파무공 청풍검")); }));
  EXPECT_FALSE(w.Visible());
}

}  // namespace
}  // namespace game::test
