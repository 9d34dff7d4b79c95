// The craft and magic windows on a client without a server: the skill window's making on the
// manual clock, the recipe book over a recipe file of the test's own, the character window's
// derived values, the best and special magic windows and the magic creation window. What the
// server would have received is recorded at the session's send.
#include "client_fixture.h"
#include "common/share.h"
#include "formats/table_writers.h"
#include "game/dispatcher.h"
#include "graphics/glyph_font.h"
#include "net/client_messages.h"
#include "net/layout.h"
#include "net/server_messages.h"
#include "ui/a2_controls.h"
#include "windows/attrib_window.h"
#include "windows/best_magic_window.h"
#include "windows/bottom_bar.h"
#include "windows/char_attrib_window.h"
#include "windows/magic_creation.h"
#include "windows/manufacture_window.h"
#include "windows/rare_magic_window.h"
#include "windows/skill_window.h"

namespace game::test {
namespace {

using platform::K;

// The helpers build the structs the server would send and pass them straight to the main window's
// Dispatch, so a test can check a window on the next line without running the loop. What the
// windows send back is read from `sent`, and right-button questions from `queued`.
struct CraftTest : RecordingTest {
  void SetUp() override {
    RecordingTest::SetUp();
    // Set after the base SetUp, which creates the client this hook hangs on. Tests can then
    // compare the code, window and slot of a question as one tuple.
    c->Main().Attrib().QueueMouseEvent = [this](uint8_t code, uint8_t window, uint16_t slot) {
      queued.push_back({code, window, slot});
    };
  }
  windows::TfrmSkill& Skill() { return c->Main().Skill(); }
  windows::TfrmSkillManufact& Book() { return c->Main().Manufacture(); }
  // Ticks here are 10 ms long, so 300 of them are three seconds. Tests that pass ticks to
  // Skill().Advance themselves leave the manual clock where it is, and Now() keeps returning the
  // same value until the loop is advanced.
  int32_t Now() { return platform::TicksOf(clock); }
  void Open(uint8_t tool, const char* craft = "연금술사", const char* grade = "무명공") {
    net::SSkillWindow m;
    m.tool = tool;
    m.trade = K(craft);
    m.grade = K(grade);
    m.hint = K("모루");
    c->Main().Dispatch(net::WriteMessage(m));
  }
  // An empty name also sends image 0, so `SkillSlot(n, "", 0)` is the way to clear a slot. Slots 0
  // to 3 hold materials and slot 4 the made item.
  void SkillSlot(int slot, const std::string& name, uint32_t count, uint16_t image = 1) {
    net::SMaterialSlot m;
    m.slot = static_cast<uint8_t>(slot);
    m.name = name;
    m.count = count;
    m.image = name.empty() ? 0 : image;
    c->Main().Dispatch(net::WriteMessage(m));
  }
  // One sound name has an extension and the other has none; both are expected to reach PlayEffect
  // ending in ".wav". The text is kept by the window and goes to the chat when the making ends.
  void StartMaking() {
    net::SManufactureStarts m;
    m.first_sound = "hammer.snd";
    m.second_sound = "done";
    m.text = "made it";
    c->Main().Dispatch(net::WriteMessage(m));
  }
  // The value is in hundredths: 1234 is shown as "12.34". The other fields of the message go out
  // at their defaults.
  void Talent(uint16_t hundredths) {
    net::SCharacterValues v;
    v.talent = hundredths;
    c->Main().Dispatch(net::WriteMessage(v));
  }
  void Inventory(int slot, const std::string& name, uint32_t count) {
    net::SInventorySlot m;
    m.slot = static_cast<uint8_t>(slot);
    m.name = name;
    m.count = count;
    m.image = 1;
    c->Main().Dispatch(net::WriteMessage(m));
  }
  void MagicPoints(int32_t points) {
    net::SMagicPoints m;
    m.points = points;
    c->Main().Dispatch(net::WriteMessage(m));
  }
  // The test's own recipe book in place of the sample's (the folder becomes the test's).
  void Recipes(const std::vector<std::string>& utf8_rows) {
    const fs::path ect = tmp / "install" / "ect";
    ::test::OwnFolder(ect);
    // The installation is made of entries linked from the sample that all tests of the program
    // share. The old file is removed before writing, because opening a link for output would
    // truncate the sample's own file.
    fs::remove(ect / "manufacture.qld");
    std::vector<std::string> rows;
    // The client reads its tables as CP949, while the rows are written in this source as UTF-8.
    // Call this before the book is opened, so that the goods come from these rows.
    for (const auto& r : utf8_rows) rows.push_back(platform::Utf8ToCp949(r));
    const auto bytes = formats::WriteStringDb(rows);
    std::ofstream(ect / "manufacture.qld", std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
  }
};

// A material is "name:count". Grade is the weakest rank that may make the goods, with smaller
// ranks being better: at rank 5, grades 9 and 5 are allowed and grade 3 is not. The rows also
// cover a first material that counts 0 and two rows that share a ViewName and differ in Sex.
const std::vector<std::string> kBook = {
    "Name,Job,Order,Sex,ViewName,Grade,Material1,Material2,Material3,Material4",
    "단검,연금술사,검,,단검,9,철광석:2,나무:1,,",
    "명검,연금술사,검,,명검,3,철광석:9,,,",
    "장검,연금술사,검,,장검,5,철광석:4,가죽:1,,",
    "목검,연금술사,검,,목검,9,나무:0,철광석:1,,",
    "창,연금술사,창,,창,9,나무:2,,,",
    "남자도복,복식가,활복,남,도복,9,천:3,실:2,,",
    "여자도복,복식가,활복,여,도복,9,천:2,실:1,꿀:1,",
};

// ---- The skill window ----

TEST_F(CraftTest, OpeningShowsCraftGradeTalentAndTheToolLibrary) {
  Talent(1234);
  Open(7);
  EXPECT_TRUE(Skill().Visible());
  EXPECT_EQ(Skill().ToolLibraryName(), "m07.qln");
  EXPECT_EQ(Skill().Craft(), K("연금술사"));
  EXPECT_EQ(Skill().Grade(), K("무명공"));
  EXPECT_EQ(Skill().TalentLabel().Caption, "12.34");
  EXPECT_EQ(Skill().Tool().Hint, K("모루"));
  EXPECT_EQ(Skill().Progress().Value, 0);
  // The tool number is padded to at least two digits and never cut: 7 gives m07, 12 gives m12, and
  // 255, the largest value the byte can hold, gives m255.
  Open(12);
  EXPECT_EQ(Skill().ToolLibraryName(), "m12.qln");
  Open(255);
  EXPECT_EQ(Skill().ToolLibraryName(), "m255.qln") << "the whole number";
}

// The talent stands right-aligned in its own place, clear of its label.
TEST_F(CraftTest, TheTalentStandsClearOfItsLabel) {
  Open(7);
  // Pixels are read from the presented frame, so the loop has to run long enough to draw the
  // window before the band is taken.
  loop.Advance(60);
  const toolkit::TForm& f = Skill().Window().Form();
  // Fifteen rows of 80 pixels from the window's left edge, stored row after row, so `index % 80`
  // gives back the column inside the window.
  auto band = [&] {
    std::vector<uint16_t> px;
    for (int y = 48; y < 63; ++y)
      for (int x = 0; x < 80; ++x) px.push_back(c->Main().Frame().Pixel(f.Left + x, f.Top + y));
    return px;
  };
  const auto without = band();
  Talent(1010);
  Open(7);
  loop.Advance(60);
  const auto with = band();
  // Both start outside the band. If the two pictures are the same, `last` stays at -1 and the
  // assertion below stops the test before the edges are compared.
  int first = 80, last = -1;
  for (int i = 0; i < static_cast<int>(with.size()); ++i)
    if (with[static_cast<size_t>(i)] != without[static_cast<size_t>(i)]) {
      first = std::min(first, i % 80);
      last = std::max(last, i % 80);
    }
  ASSERT_EQ(Skill().TalentLabel().Caption, "10.10");
  ASSERT_GE(last, 0) << "the value is drawn";
  const ui::TA2Label& value = Skill().TalentLabel();
  const ui::TA2Label& name = Skill().Window().Get<ui::TA2Label>("A2Label3");
  EXPECT_LT(last, value.Left + value.Width);
  // The rightmost changed column must fall in the last four columns of the label's box, which
  // leaves a little room for the empty edge of the last glyph.
  EXPECT_GE(last, value.Left + value.Width - 4) << "against the right edge";
  EXPECT_GE(first, name.Left + c->client->Fonts().Glyphs.TextWidth(name.Caption) + 2)
      << "a gap after the label";
}

TEST_F(CraftTest, MakeSendsByWhatTheSlotsHold) {
  Open(1);
  Skill().Make();
  EXPECT_TRUE(sent.empty()) << "nothing in the slots: nothing to make";
  EXPECT_FALSE(Skill().Busy());
  SkillSlot(1, "iron", 2);
  Skill().Make();
  EXPECT_EQ(Codes(), std::vector<int>{45});
  EXPECT_TRUE(Skill().Busy());
  sent.clear();
  // The server has no message for a refusal here: the window stays busy until its own wait runs
  // out. 400 ticks is beyond that wait, so the next Make is not swallowed by the first one.
  Skill().Advance(Now() + 400);  // refused: no making started
  // Slot 1 still holds the iron, so this also shows which comes first: with something in slot 4,
  // Make sends 46 to take it out, not 45 to make again.
  SkillSlot(4, "sword", 1);
  Skill().Make();
  EXPECT_EQ(Codes(), std::vector<int>{46}) << "a made item is taken out first";
}

TEST_F(CraftTest, TheMakingRunsSixSecondsWithSoundsAndVanishingSlots) {
  Talent(100);
  Open(1);
  SkillSlot(0, "iron", 3);
  SkillSlot(1, "wood", 1);
  Skill().Make();
  // What the server moves while the making runs is kept until its end.
  SkillSlot(0, "", 0);
  // From the moment Make is pressed the labels are frozen, even before the server has answered.
  // Slot 0 therefore still reads "iron:3" after being emptied, and the sword already delivered to
  // slot 4 stays hidden until the work is done.
  SkillSlot(1, "", 0);
  SkillSlot(4, "sword", 1, 2);
  EXPECT_EQ(Skill().SlotLabel(0).Hint, "iron:3");
  EXPECT_EQ(Skill().SlotLabel(4).Hint, "");
  StartMaking();
  const int32_t t0 = Now();
  EXPECT_EQ(sounds, std::vector<std::string>{"hammer.wav"});
  EXPECT_FALSE(Skill().MakeButton().Enabled);
  EXPECT_FALSE(Skill().CloseButton().Enabled);
  Talent(150);  // the talent grows with the making
  struct Step {
    int32_t c;
    int progress;
    std::array<bool, 5> visible;  // material1..4, the made item
    size_t sounds;
  };
  // Progress rises by 3 a tick up to 900 at tick 300, then by 0.3 a tick, rounded down: tick 351
  // gives 900 + 15.3 = 915 and tick 633 gives 900 + 99.9 = 999. The made-item label goes after
  // tick 50, and the materials follow one by one, 100 ticks apart. The second sound starts at 230
  // and the third at 450.
  const Step steps[] = {
      {0, 0, {true, true, true, true, true}, 1},
      {50, 150, {true, true, true, true, true}, 1},
      {51, 153, {true, true, true, true, false}, 1},
      {151, 453, {false, true, true, true, false}, 1},
      {229, 687, {false, true, true, true, false}, 1},
      {230, 690, {false, true, true, true, false}, 2},
      {251, 753, {false, false, true, true, false}, 2},
      {300, 900, {false, false, true, true, false}, 2},
      {351, 915, {false, false, false, true, false}, 2},
      {450, 945, {false, false, false, true, false}, 3},
      {451, 945, {false, false, false, false, false}, 3},
      {633, 999, {false, false, false, false, false}, 3},
  };
  for (const Step& s : steps) {
    // The tick is handed in directly and the clock stands still, so no other step of the window
    // falls between two rows. The rows must stay in rising order, since the sounds add up from one
    // to the next.
    Skill().Advance(t0 + s.c);
    EXPECT_EQ(Skill().Progress().Value, s.progress) << "c=" << s.c;
    for (int i = 0; i < 5; ++i)
      EXPECT_EQ(Skill().SlotLabel(i).Visible, s.visible[static_cast<size_t>(i)])
          << "c=" << s.c << " slot " << i;
    EXPECT_EQ(sounds.size(), s.sounds) << "c=" << s.c;
    EXPECT_TRUE(Skill().Making()) << "c=" << s.c;
  }
  EXPECT_TRUE(chat.empty());
  // One tick after the last row the formula passes 1000 (900 + 334 * 0.3 = 1000.2), which ends the
  // making. The held slots, the text, the last sound and the new talent all appear in this one
  // step.
  Skill().Advance(t0 + 634);
  EXPECT_FALSE(Skill().Making());
  EXPECT_FALSE(Skill().Busy());
  EXPECT_EQ(Skill().Progress().Value, 0);
  EXPECT_EQ(sounds.back(), "done.wav");
  ASSERT_EQ(chat.size(), 1u);
  EXPECT_EQ(chat[0], std::make_pair(std::string("made it"), graphics::Pack(22, 22, 0)));
  for (int i = 0; i < 5; ++i) EXPECT_TRUE(Skill().SlotLabel(i).Visible) << i;
  EXPECT_EQ(Skill().SlotLabel(0).Hint, "") << "the slots show what the server left";
  EXPECT_EQ(Skill().SlotLabel(4).Hint, "sword");
  EXPECT_TRUE(Skill().HasMadeItem());
  EXPECT_TRUE(Skill().MakeButton().Enabled);
  // The changed talent shows and flashes for 1.5 seconds.
  EXPECT_EQ(Skill().TalentLabel().Caption, "1.50");
  // The flash is counted from the end of the making, not from the arrival of the talent. At 700 it
  // is 66 ticks old and still coloured; 151 ticks after the end the usual colour is back.
  Skill().Advance(t0 + 700);
  EXPECT_NE(Skill().TalentLabel().FontColor, 32767);
  Skill().Advance(t0 + 634 + 151);
  EXPECT_EQ(Skill().TalentLabel().FontColor, 32767);
}

TEST_F(CraftTest, ARefusedMakeShowsTheSlotsAgain) {
  Open(1);
  SkillSlot(0, "iron", 1);
  Skill().Make();
  // The clock has not moved since Make, so this is the tick at which the wait began.
  const int32_t t0 = Now();
  SkillSlot(1, "wood", 1);  // the player drags another material in after the refusal
  Skill().Advance(t0 + 100);
  EXPECT_EQ(Skill().SlotLabel(1).Hint, "") << "still waiting for a making";
  // No answer means the make was refused. By 301 ticks the window gives up waiting, is free again,
  // and shows the slot changes it had held back, here the wood in slot 1.
  Skill().Advance(t0 + 301);
  EXPECT_FALSE(Skill().Busy());
  EXPECT_EQ(Skill().SlotLabel(1).Hint, "wood");
}

TEST_F(CraftTest, SlotsTakeInventoryItemsAndGiveThemBack) {
  Open(1);
  ui::TDragItem from_inventory;
  from_inventory.SourceKind = ui::drag::kInventory;
  from_inventory.SourceSlot = 3;
  ui::TDragItem from_storage;
  from_storage.SourceKind = ui::drag::kStorage;
  struct Case {
    int slot, destination;
  };
  // A drop on any material slot is sent with destination 0, as slot 3 shows, while the made-item
  // slot keeps its own number 4. In these messages window 1 is the inventory and window 19 the
  // skill window.
  for (const Case k : {Case{0, 0}, Case{3, 0}, Case{4, 4}}) {
    ui::TA2ILabel& l = Skill().SlotLabel(k.slot);
    EXPECT_FALSE(l.OnDragOver(from_storage, 0, 0));
    ASSERT_TRUE(l.OnDragOver(from_inventory, 0, 0));
    l.OnDragDrop(from_inventory, 0, 0);
    const auto d = net::ReadMessage<net::CDragDrop>(sent.back());
    EXPECT_EQ(d.source_window, 1);
    EXPECT_EQ(d.destination_window, 19);
    EXPECT_EQ(d.source_slot, 3);
    EXPECT_EQ(d.destination_slot, k.destination) << "slot " << k.slot;
  }
  // A double click sends the slot's item back as a drop on the inventory.
  SkillSlot(2, "iron", 2);
  Skill().SlotLabel(2).OnDblClick();
  const auto back = net::ReadMessage<net::CDragDrop>(sent.back());
  EXPECT_EQ(back.source_window, 19);
  EXPECT_EQ(back.source_slot, 2);
  EXPECT_EQ(back.destination_window, 1);
  EXPECT_EQ(back.destination_slot, 0);
  // The right button asks about an item; an empty slot asks nothing.
  Skill().SlotLabel(2).OnMouseDown(platform::MouseButton::kRight, 1, 1);
  Skill().SlotLabel(3).OnMouseDown(platform::MouseButton::kRight, 1, 1);
  // Exactly one question is recorded, for the filled slot 2; the press on the empty slot 3 added
  // nothing.
  EXPECT_EQ(queued, (std::vector<std::tuple<int, int, int>>{{42, 19, 2}}));
}

// ---- The recipe book ----

TEST_F(CraftTest, GradeRanks) {
  struct Case {
    const char* grade;
    int rank;
  };
  // Ranks are compared with the Grade column, where smaller is better. An unknown or empty grade
  // ranks 11, worse than the 9 of the easiest goods in kBook, so none of those goods would be
  // allowed to it.
  for (const Case k : {Case{"대인", 1}, Case{"명인", 2}, Case{"달인", 3}, Case{"숙련공", 5},
                       Case{"기능공", 7}, Case{"무명공", 9}, Case{"장인", 11}, Case{"", 11}})
    EXPECT_EQ(Book().GradeRank(K(k.grade)), k.rank) << k.grade;
}

TEST_F(CraftTest, TheBookListsTheOrdersGoodsAllowedByTheGrade) {
  Recipes(kBook);
  Book().OpenManufacture(K("연금술사"), K("숙련공"));
  ASSERT_TRUE(Book().Visible());
  // No row of kBook has this order, so the names on the order buttons belong to the window itself
  // and not to the recipe file.
  EXPECT_EQ(Book().Order(3), K("도끼"));
  EXPECT_TRUE(Book().OrderButton(3).Visible);
  EXPECT_FALSE(Book().GenderButton(0).Visible);
  EXPECT_FALSE(Book().RunButton().Visible);
  struct Goods {
    const char* name;
    bool enabled;
  };
  // The grade chosen above ranks 5. Goods beyond it are still listed so that the player sees them,
  // but with the button disabled: here the second, whose grade is 3.
  const Goods expected[] = {{"단검", true}, {"명검", false}, {"장검", true}, {"목검", true}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(Book().Goods(i), K(expected[i].name)) << i;
    EXPECT_EQ(Book().GoodsButton(i).Enabled, expected[i].enabled) << expected[i].name;
  }
  for (int i = 4; i < 10; ++i) {
    EXPECT_EQ(Book().Goods(i), "");
    EXPECT_FALSE(Book().GoodsButton(i).Enabled);
  }
  Book().SelectGoods(0);
  EXPECT_EQ(Book().MaterialLine(0).Caption, K("철광석 2개"));
  EXPECT_EQ(Book().MaterialLine(1).Caption, K("나무 1개"));
  EXPECT_EQ(Book().MaterialLine(2).Caption, "");
  // Another order: its goods; an order without a name is ignored.
  Book().SelectOrder(2);
  EXPECT_EQ(Book().Goods(0), K("창"));
  // Changing the order drops the chosen goods and their material lines; otherwise the book would
  // go on showing the materials of goods that are no longer listed.
  EXPECT_EQ(Book().SelectedGoods(), -1);
  EXPECT_EQ(Book().MaterialLine(0).Caption, "");
  Book().SelectOrder(4);
  EXPECT_EQ(Book().SelectedOrder(), 2);
  // A craft the book does not know opens nothing.
  Book().Window().Form().Hide();
  Book().OpenManufacture(K("어부"), K("무명공"));
  EXPECT_FALSE(Book().Visible());
}

TEST_F(CraftTest, GenderedGoodsReadTheRowOfTheChosenSex) {
  Recipes(kBook);
  Book().OpenManufacture(K("복식가"), K("무명공"));
  EXPECT_FALSE(Book().OrderButton(2).Visible);
  EXPECT_FALSE(Book().OrderButton(3).Visible);
  EXPECT_TRUE(Book().GenderButton(0).Visible);
  EXPECT_EQ(Book().Goods(0), K("도복"));
  EXPECT_EQ(Book().Goods(1), "") << "the female row is not a second button";
  // No sex has been chosen yet, so the male row is read: 3 of the first material and no third one.
  // SelectGender then changes the lines in place and the goods stay selected.
  Book().SelectGoods(0);
  EXPECT_EQ(Book().MaterialLine(0).Caption, K("천 3개"));
  EXPECT_EQ(Book().MaterialLine(2).Caption, "");
  Book().SelectGender(1);
  EXPECT_EQ(Book().MaterialLine(0).Caption, K("천 2개"));
  EXPECT_EQ(Book().MaterialLine(2).Caption, K("꿀 1개"));
}

TEST_F(CraftTest, SelectFindsTheMaterialsInTheInventory) {
  Recipes(kBook);
  Open(1);
  Book().OpenManufacture(K("연금술사"), K("무명공"));
  const uint16_t yellow = graphics::Pack(24, 24, 0);
  Book().SelectMaterials();
  ASSERT_EQ(chat.size(), 1u);
  EXPECT_EQ(chat.back(), std::make_pair(K("제조물품을 선택해주세요"), yellow));
  Book().SelectGoods(0);
  // The recipe needs two ores. The book counts the inventory itself and refuses with a chat line,
  // so nothing reaches the server.
  Inventory(2, K("철광석"), 1);
  Book().SelectMaterials();
  EXPECT_EQ(chat.back().first, K("재료가 부족합니다")) << "one ore short";
  EXPECT_TRUE(sent.empty());
  Inventory(2, K("철광석"), 5);
  Inventory(4, K("나무"), 1);
  // Enough material is not sufficient: one occupied craft slot, even the last, blocks the request
  // until it has been emptied.
  SkillSlot(3, "stone", 1);
  Book().SelectMaterials();
  EXPECT_EQ(chat.back().first, K("기술제조칸을 비워주세요"));
  SkillSlot(3, "", 0);
  Book().SelectMaterials();
  ASSERT_EQ(Codes(), std::vector<int>{55});
  const auto m = net::ReadMessage<net::CManufacture>(sent.back());
  // The pairs are the inventory slot and the amount the recipe needs, not the amount held: 2 of
  // the 5 ores from slot 2 and 1 wood from slot 4. Unused pairs are zero in both arrays; as slot 0
  // is a real inventory slot, the quantity is what tells them apart.
  EXPECT_EQ(m.slots, (std::array<int16_t, 4>{2, 4, 0, 0}));
  EXPECT_EQ(m.quantities, (std::array<int16_t, 4>{2, 1, 0, 0}));
  EXPECT_TRUE(Book().RunButton().Visible);
  // The server moved them in; run presses make.
  SkillSlot(0, K("철광석"), 2);
  // Run goes through the same make as the skill window, which sends nothing while the slots are
  // empty. That is why the ore has to be put into slot 0 first.
  Book().Run();
  EXPECT_EQ(Codes().back(), 45);
  EXPECT_FALSE(Book().RunButton().Visible);
  // A recipe whose first material counts 0 checks nothing.
  sent.clear();
  SkillSlot(0, "", 0);
  // This row lists its first material with count 0 and then one ore. The zero ends the search, so
  // the ore in inventory slot 2 is not entered either and all four pairs go out as zeros.
  Book().SelectGoods(3);
  Book().SelectMaterials();
  ASSERT_EQ(Codes(), std::vector<int>{55});
  const auto none = net::ReadMessage<net::CManufacture>(sent.back());
  EXPECT_EQ(none.slots, (std::array<int16_t, 4>{}));
  EXPECT_EQ(none.quantities, (std::array<int16_t, 4>{}));
  // Closing the skill window closes the book.
  Skill().CloseButton().OnClick();
  EXPECT_FALSE(Book().Visible());
}

// ---- Character values ----

TEST_F(CraftTest, CharacterValuesFromTheStatusAndTheDetails) {
  windows::TfrmCharAttrib& w = c->Main().CharAttrib();
  net::SVitals v;
  c->Main().Dispatch(net::WriteMessage(v));
  // With all vitals at zero the window still adds base amounts, in hundredths: 2100 for life and
  // 600 for the default value, 2700 together. An age of 1000 later adds its full 1000 to life and
  // half of it, 500, to the default value.
  EXPECT_EQ(w.Value("lblLife"), "21.00");
  EXPECT_EQ(w.Value("lblDefaultValue"), "6.00");
  EXPECT_EQ(w.Value("lblAttribTotal"), "27.00");
  EXPECT_EQ(w.Value("lblShoutLevel"), K("1단계"));
  EXPECT_EQ(w.Value("lblEnergyName"), "");
  v.age = 1000;
  v.inner_power_max = 1050;
  v.outer_power_max = 2000;
  v.magic_max = 30000;
  v.energy_max = 12000;
  c->Main().Dispatch(net::WriteMessage(v));
  EXPECT_EQ(w.Value("lblInPower"), "10.50");
  EXPECT_EQ(w.Value("lblLife"), "31.00");
  EXPECT_EQ(w.Value("lblDefaultValue"), "11.00");
  // Energy is not part of the total. The sum is 37250, just over the 37000 at which the third
  // shout level begins.
  EXPECT_EQ(w.Value("lblAttribTotal"), "372.50");  // 1100 + 1050 + 2000 + 30000 + 1000 + 2100
  EXPECT_EQ(w.Value("lblShoutLevel"), K("3단계"));
  EXPECT_EQ(w.Value("lblEnergy"), "120.00");
  EXPECT_EQ(w.Value("lblEnergyName"), K("현묘경"));

  struct Title {
    uint32_t e;
    const char* title;
  };
  // Each pair brackets a limit: a title begins at its lower bound, so 3999 has none and 4000 has
  // the first. The last title includes 300000, and beyond it the text is empty again.
  for (const Title t : {Title{3999, ""}, Title{4000, "초입경"}, Title{7999, "초입경"},
                        Title{8000, "조화경"}, Title{61999, "신화경"}, Title{62000, "무념무상"},
                        Title{161999, "공전절후"}, Title{300000, "태산북두"}, Title{300001, ""}})
    EXPECT_EQ(c->Main().CharAttrib().EnergyTitle(t.e), K(t.title)) << t.e;
  struct Shout {
    int64_t total;
    const char* level;
  };
  // Levels two to six begin at 33000 and then every 4000 up to 49000. From 100000 on there is no
  // level text.
  for (const Shout s :
       {Shout{32999, "1단계"}, Shout{33000, "2단계"}, Shout{36999, "2단계"}, Shout{37000, "3단계"},
        Shout{40999, "3단계"}, Shout{41000, "4단계"}, Shout{44999, "4단계"}, Shout{45000, "5단계"},
        Shout{49000, "6단계"}, Shout{99999, "6단계"}, Shout{100000, ""}})
    EXPECT_EQ(c->Main().CharAttrib().ShoutLevel(s.total), K(s.level)) << s.total;

  net::SCharacterDetails d;
  d.attack_speed = 1;
  d.avoidance = 2;
  d.recovery = 3;
  d.accuracy = 4;
  d.keep_recovery = 5;
  d.body_damage = 6;
  // The largest 16-bit value must be shown as 65535, which would come out as -1 if the field were
  // read as signed.
  d.leg_armour = 65535;
  ASSERT_TRUE(c->Main().Dispatcher().Handles(96));
  c->Main().Dispatch(net::WriteMessage(d));
  EXPECT_EQ(w.Value("lblAttackSpeed"), "1");
  EXPECT_EQ(w.Value("lblAvoid"), "2");
  EXPECT_EQ(w.Value("lblRecovery"), "3");
  EXPECT_EQ(w.Value("lblAccuracy"), "4");
  EXPECT_EQ(w.Value("lblKeepRecovery"), "5");
  EXPECT_EQ(w.Value("lblDamageBody"), "6");
  EXPECT_EQ(w.Value("lblArmorLeg"), "65535");
  // A message cut short changes nothing.
  auto cut = net::WriteMessage(d);
  cut.resize(10);
  d.attack_speed = 9;
  c->Main().Dispatch(cut);
  EXPECT_EQ(w.Value("lblAttackSpeed"), "1");
}

// ---- Best and special magic ----

TEST_F(CraftTest, BestMagicShowsPointsAndRaisesWhatThePointsPay) {
  windows::TfrmBestMagic& w = c->Main().BestMagic();
  net::SBestMagicWindow m;
  m.code = 88;
  m.key = 7;
  m.name = K("일섬");
  m.training = 1234;
  // Despite the field's name these are the current values, from which the window works out the
  // price of the next point.
  m.costs = {19, 0, 9, 10, 20};
  m.values = "first,second,third";
  MagicPoints(1);
  c->Main().Dispatch(net::WriteMessage(m));
  ASSERT_TRUE(w.Visible());
  EXPECT_EQ(w.MagicName(), K("일섬"));
  EXPECT_EQ(w.Grade(), K("수련레벨 : 12.34"));
  EXPECT_EQ(w.PartName(0), K("몸통공격력"));
  EXPECT_EQ(w.PartName(2), K(" 팔공격력 "));
  EXPECT_EQ(w.Content(2), "third");
  EXPECT_EQ(w.Content(3), "");
  // The next point of a value costs value div 10 + 1.
  const bool with_one[] = {false, true, true, false, false};
  // Prices for 19, 0, 9, 10 and 20 are 2, 1, 1, 2 and 3 points. One point therefore pays for the
  // second and third value, and two points for all but the last.
  for (int i = 0; i < 5; ++i) EXPECT_EQ(w.RaiseButton(i).Visible, with_one[i]) << i;
  MagicPoints(2);
  m.code = 89;
  c->Main().Dispatch(net::WriteMessage(m));
  EXPECT_EQ(w.PartName(4), K("원기방어력"));
  const bool with_two[] = {true, true, true, true, false};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(w.RaiseButton(i).Visible, with_two[i]) << i;
  w.RaiseButton(3).OnClick();
  const auto up = net::ReadMessage<net::CPointUp>(sent.back());
  EXPECT_EQ(up.key, 7);
  EXPECT_EQ(up.button, 3);
  // The window moves by its background and stays above the bar.
  toolkit::TForm& f = w.Window().Form();
  f.OnMouseDown(platform::MouseButton::kLeft, 5, 5);
  f.OnMouseMove(900, 900);
  f.OnMouseUp(platform::MouseButton::kLeft, 900, 900);
  // The drag asks for a place far outside the screen. The window, 256 pixels each way, is held at
  // the right edge of the 640 and, downwards, at the top of the 117-pixel bar, which gives 384 and
  // 107.
  EXPECT_EQ(f.Left, 640 - 256);
  EXPECT_EQ(f.Top, 480 - 117 - 256);
}

TEST_F(CraftTest, SpecialMagicShowsItsCostAndRaisesWhenPaid) {
  windows::TfrmSpecialMagic& w = c->Main().SpecialMagic();
  // Shown first, so that the check below sees the special magic window close it.
  c->Main().BestMagic().Window().Form().Show();
  net::SSpecialMagicWindow m;
  m.key = 9;
  m.name = K("철벽");
  m.points_needed = 0;
  m.values = "a,b";
  MagicPoints(5);
  c->Main().Dispatch(net::WriteMessage(m));
  EXPECT_TRUE(w.Visible());
  EXPECT_FALSE(c->Main().BestMagic().Visible()) << "one magic window at a time";
  EXPECT_FALSE(w.RaiseButton().Visible);
  EXPECT_FALSE(w.NeedPoint().Visible);
  EXPECT_EQ(w.Line(1), "b");
  EXPECT_EQ(w.Line(9), "");
  struct Case {
    uint32_t cost;
    int32_t points;
    bool button;
  };
  // The button appears when the points reach the cost: 2 against 3 is too few and 3 against 3 is
  // enough. The needed points are shown either way, as long as the cost is not 0.
  for (const Case k : {Case{3, 2, false}, Case{3, 3, true}, Case{1, 0, false}}) {
    m.points_needed = k.cost;
    MagicPoints(k.points);
    c->Main().Dispatch(net::WriteMessage(m));
    EXPECT_TRUE(w.NeedPoint().Visible);
    EXPECT_EQ(w.RaiseButton().Visible, k.button) << k.cost << " " << k.points;
  }
  w.RaiseButton().OnClick();
  const auto up = net::ReadMessage<net::CPointUp>(sent.back());
  EXPECT_EQ(up.key, 9);
  EXPECT_EQ(up.button, 0);
}

// ---- Magic creation ----

struct CreationTest : CraftTest {
  windows::TFrmMuMagicOffer& W() { return c->Main().MagicCreation(); }
  // Window kind 14 in the open message stands for the creation window; the same number comes back
  // in its close message and in the answers it sends.
  void OpenIt() {
    net::SOpenWindow m;
    m.window = 14;
    c->Main().Dispatch(net::WriteMessage(m));
  }
};

TEST_F(CreationTest, OpensCentredWithTheDefaults) {
  c->Main().Attrib().Window().Form().Show();
  OpenIt();
  ASSERT_TRUE(W().Visible());
  EXPECT_EQ(W().Window().Form().Left, 30);
  // The window is centred in the view above the bar: 480 - 117 = 363, whose half is 181, less half
  // the window's height, 164, gives 17. With the attribute window open it stands 90 pixels further
  // left than without.
  EXPECT_EQ(W().Window().Form().Top, 181 - 329 / 2);
  c->Main().Attrib().Window().Form().Hide();
  OpenIt();
  EXPECT_EQ(W().Window().Form().Left, 120);
  EXPECT_TRUE(W().Field(0).Focused());
  EXPECT_EQ(W().Message1(), K("문파무공이름을 적으시기 바랍니다."));
  // The defaults meet the four sums: fields 1 and 2 make 100, 3 and 4 make 100, 5 to 11 make 60 +
  // 168 = 228, and 12 to 15 make 80. A player who changes only the name has a valid magic.
  const char* defaults[] = {"",   "50", "50", "50", "50", "20", "20", "20",
                            "48", "40", "40", "40", "20", "20", "20", "20"};
  for (int f = 0; f < 16; ++f) EXPECT_EQ(W().Field(f).Text(), defaults[f]) << f;
  // Another kind of window is not this one; a close of kind 14 hides it.
  net::SOpenWindow other;
  other.window = 7;
  W().Window().Form().Hide();
  c->Main().Dispatch(net::WriteMessage(other));
  EXPECT_FALSE(W().Visible());
  OpenIt();
  net::SCloseWindow close;
  close.window = 14;
  c->Main().Dispatch(net::WriteMessage(close));
  EXPECT_FALSE(W().Visible());
}

TEST_F(CreationTest, APressShowsTheGroupRuleWithItsSum) {
  OpenIt();
  W().ShowRule(9);  // head armour
  EXPECT_EQ(W().Message1(), K("머리공격 + 팔공격 + 다리공격 + 몸통방어 + 머리방어"));
  EXPECT_EQ(W().Message2(), K("+ 팔방어 + 다리방어의 합은 228 이어야 합니다.") + "(228)");
  // The number in brackets is the sum of what the fields hold now, worked out when the rule is
  // shown: one more in this field turns 228 into 229.
  W().Field(9).SetText("41");
  W().ShowRule(9);
  EXPECT_EQ(W().Message2(), K("+ 팔방어 + 다리방어의 합은 228 이어야 합니다.") + "(229)");
  W().Field(1).SetText("x");
  W().ShowRule(2);
  EXPECT_EQ(W().Message1(), K("공격속도 + 몸통공격의 합은 100 이어야 합니다.") + "(50)")
      << "a field that is not a number counts 0";
  EXPECT_EQ(W().Message2(), "");
  W().ShowRule(4);
  EXPECT_EQ(W().Message1(), K("자세보정 + 회피율의 합은 100 이어야 합니다.") + "(100)");
  W().ShowRule(13);  // inner power: the outer power field stands before it in the Enter order
  EXPECT_EQ(W().Message2(), K("활력소모의 합은 80 이어야 합니다.") + "(80)");
  W().ShowRule(0);
  EXPECT_EQ(W().Message1(), K("문파무공이름을 적으시기 바랍니다."));
  // A press with the mouse does the same.
  W().Field(5).OnMouseDown(platform::MouseButton::kLeft, 1, 1);
  EXPECT_EQ(W().Message1(), K("머리공격 + 팔공격 + 다리공격 + 몸통방어 + 머리방어"));
}

TEST_F(CreationTest, EnterWalksTheFieldsInOrderAndEndsAtTheChatLine) {
  OpenIt();
  W().Field(5).SetFocus();
  for (int f = 6; f <= 15; ++f) {
    int key = platform::vk::kReturn;
    W().Field(f - 1).OnKeyDown(key, 0);
    EXPECT_TRUE(W().Field(f).Focused()) << f;
  }
  int key = platform::vk::kReturn;
  W().Field(15).OnKeyDown(key, 0);
  EXPECT_EQ(c->Main().Desktop().ActiveForm(), &c->Main().Bottom().Window().Form());
  EXPECT_TRUE(c->Main().Bottom().ChatEdit().Focused() ||
              c->Main().Bottom().ChatStandIn().Focused());
}

TEST_F(CreationTest, OkSendsTheValuesAsTypedAndRefusesAUsedName) {
  OpenIt();
  // The name is looked up in the client's own data. A match clears the field and keeps the window
  // open for another try.
  W().Field(0).SetText(K("화염술"));
  W().Ok();
  EXPECT_TRUE(sent.empty()) << "a name the game already has is not sent";
  EXPECT_EQ(W().Message1(), K("Morvane에 적용될 무공명입니다."));
  EXPECT_EQ(W().Field(0).Text(), "");
  EXPECT_TRUE(W().Visible());
  W().Field(0).SetText(K("청풍검"));
  // This breaks the rule of 228, and Ok sends it all the same: the client shows the sums but
  // leaves judging them to the server.
  W().Field(9).SetText("41");
  W().Field(15).SetText("ab");
  W().Ok();
  EXPECT_FALSE(W().Visible());
  ASSERT_EQ(Codes(), std::vector<int>{35});
  ASSERT_EQ(sent.back().size(), 58u);
  const auto m = net::ReadMessage<net::CMartialArtCreation>(sent.back());
  EXPECT_EQ(m.window, 14);
  EXPECT_EQ(m.name, K("청풍검"));
  EXPECT_EQ(m.kind, 0) << "no kind chosen";
  EXPECT_EQ(m.speed, 50);
  EXPECT_EQ(m.body_armour, 48);
  EXPECT_EQ(m.head_armour, 41);
  EXPECT_EQ(m.outer_power, 20);
  EXPECT_EQ(m.life, 0) << "not a number";
  EXPECT_EQ(sent.back()[32], 0);  // the two unused values
  EXPECT_EQ(sent.back()[35], 0);
  // A kind chosen moves the marker; cancel answers window 14 with 0.
  OpenIt();
  W().ChooseKind(3);
  EXPECT_TRUE(W().KindMarker().Visible);
  EXPECT_EQ(W().KindMarker().Left, 231);
  W().Ok();
  EXPECT_EQ(net::ReadMessage<net::CMartialArtCreation>(sent.back()).kind, 3);
  OpenIt();
  // Cancel is not silent: the server opened the window and is told with answer 0 that nothing will
  // come of it.
  W().Cancel();
  const auto a = net::ReadMessage<net::CWindowAnswer>(sent.back());
  EXPECT_EQ(a.window, 14);
  EXPECT_EQ(a.answer, 0);
  EXPECT_FALSE(W().Visible());
}

}  // namespace
}  // namespace game::test
