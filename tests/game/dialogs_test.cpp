// The mini map, the small dialogs, the item help, the energy orb, the battle lists and the help
// window on a client without a server: what they show and what the server would receive.
#include "client_fixture.h"
#include "data/word_filter.h"
#include "formats/image_writers.h"
#include "game/player_input.h"
#include "net/client_messages.h"
#include "net/layout.h"
#include "net/server_messages.h"
#include "scene/person_bat.h"
#include "ui/a2_controls.h"
#include "ui/a2_listbox.h"
#include "windows/attrib_window.h"
#include "windows/battle_list.h"
#include "windows/best_magic_window.h"
#include "windows/bottom_bar.h"
#include "windows/energy_window.h"
#include "windows/event_input_window.h"
#include "windows/help_window.h"
#include "windows/item_help_window.h"
#include "windows/mini_map.h"
#include "windows/password_window.h"
#include "windows/question_window.h"
#include "windows/search_window.h"

namespace game::test {
namespace {

using platform::K;
namespace vk = platform::vk;

// Drives the dialogs of one client without a server. Tests feed server messages through Dispatch,
// call the windows' own methods or feed keys, and read back what the client would send from
// `sent`, what it wrote to the chat from `chat`, and the message codes from Codes().
struct DialogsTest : RecordingTest {
  TFrmM& M() { return c->Main(); }
  // Shows or hides the attribute window, because dialogs centre on x 320 without it and on x 230
  // with it.
  void ShowAttrib(bool on) {
    if (on)
      M().Attrib().Window().Form().Show();
    else
      M().Attrib().Window().Form().Hide();
  }
  // An 8-bit picture of the installation (the test's own folder).
  void Picture(const std::string& name, int w, int h) {
    const auto bytes = formats::WriteBmp8(w, h, std::vector<uint8_t>(static_cast<size_t>(w * h), 1),
                                          {{0, 0, 0}, {90, 140, 60}});
    std::ofstream(tmp / "install" / name, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
  }
};

// ---- Mini map ----

TEST_F(DialogsTest, MiniMapMarksScaleToThePictureAndTheWindowCentres) {
  windows::TFrmMiniMap& mm = M().MiniMap();
  std::string map = ".\\Test.map";
  // Captures `map` by reference, so assigning to it later changes the map without setting the hook
  // again.
  mm.MapFile = [&] { return map; };
  mm.MapSize = [] { return std::pair<int, int>(400, 300); };
  mm.PlayerCell = [] { return std::pair<int, int>(200, 150); };
  Picture("Test.bmp", 200, 150);
  ShowAttrib(false);
  net::SMapMarks m;
  // Entries are name:x:y in map cells. The last two test the edges: "far" lies outside the map,
  // and "bad" has no readable numbers.
  m.marks = "plaza:100:30,gate:400:300,far:800:-5,bad:x:";
  c->Main().Dispatch(net::WriteMessage(m));
  ASSERT_TRUE(mm.Visible());
  EXPECT_TRUE(mm.PicturePresent());
  struct Mark {
    const char* name;
    int left, top;
  };
  // Position is cell * picture / map - 2. Plaza: 100 * 200 / 400 = 50, less 2 is 48, and 30 * 150
  // / 300 = 15, less 2 is 13. "far" is not clamped: 800 gives 398, and -5 gives -2.5, taken as -2,
  // so -4. Unreadable numbers count as 0, hence -2.
  const Mark marks[] = {{"plaza", 48, 13}, {"gate", 198, 148}, {"far", 398, -4}, {"bad", -2, -2}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(mm.Mark(i).Hint, marks[i].name);
    EXPECT_EQ(mm.Mark(i).Left, marks[i].left) << marks[i].name;
    EXPECT_EQ(mm.Mark(i).Top, marks[i].top) << marks[i].name;
    EXPECT_TRUE(mm.Mark(i).Visible);
  }
  EXPECT_FALSE(mm.Mark(4).Visible);
  toolkit::TForm& f = mm.Window().Form();
  // The window takes the size of the picture, and its place follows from half that size: 100 and
  // 75 off the centre point.
  EXPECT_EQ(f.Width, 200);
  EXPECT_EQ(f.Height, 150);
  EXPECT_EQ(f.Left, 320 - 100);
  EXPECT_EQ(f.Top, 181 - 75);
  // The player's marker follows the player, centred on the cell.
  mm.FollowPlayer();
  // Cell 200,150 is 100,75 on the picture; this marker is set back by 4, where the marks are set
  // back by 2.
  EXPECT_EQ(mm.Player().Left, 100 - 4);
  EXPECT_EQ(mm.Player().Top, 75 - 4);
  ShowAttrib(true);
  // Showing the attribute window does not by itself move the map in this test; PlaceMiniMap works
  // out the centre again.
  mm.PlaceMiniMap();
  EXPECT_EQ(f.Left, 230 - 100);

  // A map without a picture: the window keeps its size and place, its area darkens the scene.
  map = ".\\Nowhere.map";
  m.marks = "";
  c->Main().Dispatch(net::WriteMessage(m));
  EXPECT_FALSE(mm.PicturePresent());
  EXPECT_EQ(f.Width, 200);
  EXPECT_EQ(f.Left, 230 - 100);
  EXPECT_TRUE(mm.Mark(0).Visible) << "an empty list still reads one entry";
  EXPECT_EQ(mm.Mark(0).Hint, "");
  // The one entry has neither a name nor numbers, so it lies at cell 0,0, less the offset of 2.
  EXPECT_EQ(mm.Mark(0).Left, -2);
  EXPECT_FALSE(mm.Mark(1).Visible);

  // 120 entries show the first 100; a tall picture scales rows by 345.
  Picture("Tall.bmp", 100, 400);
  map = ".\\Tall.map";
  std::string many;
  // Builds "0:0:300,1:0:300,...". Each entry is on the map's last row, so the height scale shows
  // undiluted in Top.
  for (int i = 0; i < 120; ++i) many += (i ? "," : "") + std::to_string(i) + ":0:300";
  m.marks = many;
  c->Main().Dispatch(net::WriteMessage(m));
  EXPECT_TRUE(mm.Mark(99).Visible);
  EXPECT_EQ(mm.Mark(99).Hint, "99");
  // Row 300 of 300 gives the full scale, 345, although the picture is 400 high; less the offset of
  // 2 that is 343.
  EXPECT_EQ(mm.Mark(99).Top, 345 - 2);
  // Alt+M with the mini map open closes it and drops the marks.
  M().Bottom().FocusChat();
  c->input.FeedKey(true, vk::kLMenu);
  // M goes down and up while Alt is still held; otherwise it would be an ordinary letter for the
  // chat line.
  c->input.FeedKey(true, 'M');
  c->input.FeedKey(false, 'M');
  c->input.FeedKey(false, vk::kLMenu);
  EXPECT_FALSE(mm.Visible());
  EXPECT_FALSE(mm.Mark(0).Visible);
  EXPECT_EQ(mm.Mark(0).Hint, "");
}

// ---- The message box ----

TEST_F(DialogsTest, QuestionsAreAnsweredWithTheirKeyAndTheQuitQuestionEndsTheGame) {
  windows::TFrmcMessageBox& q = M().Question();
  // Cancelling the quit question before any server question answers kind 0, key 0.
  q.AskQuit();
  ASSERT_TRUE(q.Visible());
  EXPECT_EQ(q.Caption(), K("Morvane 종료"));
  EXPECT_EQ(q.Line(0), K("종료하시겠습니까?"));
  q.Cancel();
  EXPECT_FALSE(q.Visible());
  EXPECT_FALSE(q.QuitMode());
  ASSERT_EQ(Codes(), std::vector<int>{30});
  auto a = net::ReadMessage<net::CWindowAnswer>(sent.back());
  EXPECT_EQ(a.window, 0);
  EXPECT_EQ(a.key, 0);
  EXPECT_EQ(a.answer, 0);

  net::SOpenWindow m;
  m.window = 9;
  m.key = 42;
  m.caption = "Well";
  // Four words of 60 letters: they wrap at the spaces and fill the three lines before the last
  // word has its turn.
  m.text = std::string(60, 'a') + " " + std::string(60, 'b') + " " + std::string(60, 'c') + " " +
           std::string(60, 'd');
  ShowAttrib(true);
  c->Main().Dispatch(net::WriteMessage(m));
  ASSERT_TRUE(q.Visible());
  // The window is centred on 230,181 with the attribute window shown: half its width is 200, half
  // its height 97.
  EXPECT_EQ(q.Window().Form().Left, 230 - 200);
  EXPECT_EQ(q.Window().Form().Top, 181 - 97);
  EXPECT_FALSE(q.Line(2).empty());
  EXPECT_EQ(q.Line(0).find('d'), std::string::npos)
      << "what does not fit in three lines is not shown";
  q.Ok();
  a = net::ReadMessage<net::CWindowAnswer>(sent.back());
  // OK answers 1 and cancel 0; the window and key are returned as received, so that the server can
  // tell which question is meant.
  EXPECT_EQ(a.window, 9);
  EXPECT_EQ(a.key, 42);
  EXPECT_EQ(a.answer, 1);
  EXPECT_FALSE(q.Visible());
  // The key stays for a later quit question's cancel; 55 of kind 9 closes a question.
  c->Main().Dispatch(net::WriteMessage(m));
  net::SCloseWindow close;
  close.window = 9;
  c->Main().Dispatch(net::WriteMessage(close));
  EXPECT_FALSE(q.Visible());
  // OK on the quit question marks the client quitting and sends no answer.
  sent.clear();
  q.AskQuit();
  q.Ok();
  EXPECT_TRUE(c->Session().QuittingFlag);
  EXPECT_TRUE(c->Session().QuitFlag);
  EXPECT_TRUE(sent.empty());
}

// ---- Password, event entry, search ----

TEST_F(DialogsTest, ThePasswordIsTypedTwiceAndSentAsAtMostEightCharacters) {
  windows::TFrmPassEtc& p = M().PasswordWindow();
  // Kinds outside the ones the window serves: 0, 5 and the largest byte. The window stays hidden,
  // yet Kind() changes.
  for (int kind : {0, 5, 255}) {
    net::SPasswordWindow m;
    m.kind = static_cast<uint8_t>(kind);
    c->Main().Dispatch(net::WriteMessage(m));
    EXPECT_FALSE(p.Visible()) << kind;
    EXPECT_EQ(p.Kind(), kind) << "the kind is kept";
  }
  net::SPasswordWindow m;
  m.kind = 3;
  c->Main().Dispatch(net::WriteMessage(m));
  ASSERT_TRUE(p.Visible());
  EXPECT_TRUE(p.Password().Focused());
  // The fields keep eight characters, so "abcdefgh" meets "abcdefgx": the two differ at the last
  // character that still counts.
  p.Password().SetText("abcdefghijkl");
  p.Confirm().SetText("abcdefgx");
  p.Ok();
  EXPECT_EQ(p.Message(), K("비밀번호가 일치하지 않습니다."));
  // A mismatch empties the field, so the player starts again and does not edit hidden text.
  EXPECT_EQ(p.Password().Text(), "");
  EXPECT_TRUE(sent.empty());
  p.Password().SetText("abcdefghijkl");
  p.Confirm().SetText("abcdefghijkl");
  p.Ok();
  ASSERT_EQ(Codes(), std::vector<int>{40});
  // One byte of code, nine of text (eight characters and the ending zero) and one of kind make 11.
  ASSERT_EQ(sent.back().size(), 11u);
  // The message holds a zero-ended text of at most 8 characters: the fields take no more.
  EXPECT_EQ(std::string(sent.back().begin() + 1, sent.back().begin() + 10),
            std::string("abcdefgh\0", 9));
  // The kind from the server's message goes back in the last byte, after the text.
  EXPECT_EQ(sent.back()[10], 3);
  EXPECT_FALSE(p.Visible());
  EXPECT_EQ(p.Password().Text(), "") << "nothing of it stays in the window";
  // The fields show stars only.
  c->Main().Dispatch(net::WriteMessage(m));
  p.Password().SetText("secret");
  EXPECT_EQ(p.Password().PassChar, '*');
  p.Cancel();
  EXPECT_EQ(Codes().size(), 1u) << "cancel sends nothing";
}

TEST_F(DialogsTest, EventTextsPassTheWordFilterBeforeTheyAreSent) {
  // The filter belongs to the client, not to the window, so the test sets its words there and
  // clears them again after use.
  c->client->Words().SetWords({"bad"});
  windows::TfrmEventInput& e = M().EventInput();
  e.ShowEventInput();
  ASSERT_TRUE(e.Visible());
  EXPECT_TRUE(e.First().Focused());
  // The word is found in the middle of the text too, not just at its start.
  e.First().SetText("a bad word");
  e.Ok();
  ASSERT_EQ(chat.size(), 1u);
  EXPECT_EQ(chat[0], std::make_pair(K("불량단어는 사용할수 없습니다."), graphics::Pack(31, 31, 0)));
  e.First().SetText("fine");
  e.Second().SetText("bad too");
  e.Ok();
  // A bad second field is reported in another colour than a bad first one; by then the first has
  // passed.
  EXPECT_EQ(chat.back().second, graphics::Pack(31, 12, 12));
  EXPECT_TRUE(sent.empty());
  // A refused text leaves the window open, so the player can correct the one field and press OK
  // again.
  EXPECT_TRUE(e.Visible());
  e.Second().SetText("also fine");
  e.Ok();
  c->client->Words().SetWords({});
  ASSERT_EQ(Codes(), std::vector<int>{54});
  ASSERT_EQ(sent.back().size(), 124u);
  const auto m = net::ReadMessage<net::CEventEntry>(sent.back());
  EXPECT_EQ(m.first, "fine");
  EXPECT_EQ(m.second, "also fine");
  EXPECT_FALSE(e.Visible());
  // A second entry within a quarter second is refused by the connection: the window stays.
  c->Session().SendHook = [](const std::vector<uint8_t>&) { return false; };
  e.ShowEventInput();
  e.First().SetText("again");
  e.Ok();
  EXPECT_TRUE(e.Visible());
}

TEST_F(DialogsTest, SearchShowsThePromptAndChoicesAndAnswersTheText) {
  windows::TFrmSearch& s = M().Search();
  struct Case {
    const char* list;
    const char* prompt;
    std::vector<std::string> items;
  };
  // The text is split at commas: the first part is the prompt, the rest are the choices. With no
  // choices, the list still gets one empty item, so there is a first item to preselect.
  const Case cases[] = {
      {"Who?,name,village", "Who?", {"name", "village"}}, {"Only", "Only", {""}}, {"", "", {""}}};
  for (const Case& k : cases) {
    net::SSearchWindow m;
    m.kind = 77;
    m.text = k.list;
    c->Main().Dispatch(net::WriteMessage(m));
    ASSERT_TRUE(s.Visible());
    EXPECT_EQ(s.Prompt(), k.prompt);
    EXPECT_EQ(s.Choice().Items, k.items) << k.list;
    EXPECT_EQ(s.Choice().Text, k.items.front());
    EXPECT_TRUE(s.Text().Focused());
  }
  s.Text().SetText("kim");
  // Enter in the text field sends the answer. The three windows above came without an answer in
  // between, and the last one is the one answered.
  int key = vk::kReturn;
  s.Text().OnKeyDown(key, 0);
  ASSERT_EQ(Codes(), std::vector<int>{26});
  const auto a = net::ReadMessage<net::CSearchAnswer>(sent.back());
  EXPECT_EQ(a.kind, 77u);
  EXPECT_EQ(a.text, "kim");
  // The last 3 are the letters of "kim": this message grows with its text, unlike the password
  // message with its fixed 11 bytes.
  EXPECT_EQ(sent.back().size(), 24u + 2 + 3);
  EXPECT_FALSE(s.Visible());
}

// ---- Item help and the energy orb ----

TEST_F(DialogsTest, ItemHelpRowsCarryTheirColourTagsAndThePrice) {
  // A leading <cN> tag sets the colour and is cut off, in either letter case. An unknown digit is
  // cut off as well but gives the default, 32767; a tag without its closing bracket stays in the
  // text.
  EXPECT_EQ(windows::RowColour("<c1>red"),
            std::make_pair(std::string("red"), graphics::Pack(30, 0, 0)));
  EXPECT_EQ(windows::RowColour("<C7>x").second, graphics::Pack(30, 0, 30));
  EXPECT_EQ(windows::RowColour("<c9>x"), std::make_pair(std::string("x"), uint16_t{32767}));
  EXPECT_EQ(windows::RowColour("<c1 no end"),
            std::make_pair(std::string("<c1 no end"), uint16_t{32767}));
  EXPECT_EQ(windows::RowColour("plain").second, 32767);

  net::SItemDetails m;
  m.name = "ore";
  m.grade = 3;
  // <br> starts a new row, and the colour does not carry over: "first" is coloured, "second" has
  // the default.
  m.description = "<c1>first<br>second";
  // Opened beforehand so that the test can see the item help put it away.
  M().BestMagic().Window().Form().Show();
  c->Main().Dispatch(net::WriteMessage(m));
  windows::TfrmItemHelp& h = M().ItemHelp();
  ASSERT_TRUE(h.Visible());
  EXPECT_FALSE(M().BestMagic().Visible());
  EXPECT_EQ(h.Name(), "ore");
  EXPECT_EQ(h.Grade(), K("[3품]"));
  ASSERT_EQ(h.List().ItemCount(), 2) << "a price of 0 adds no row";
  EXPECT_EQ(windows::RowColour(h.List().GetItem(0)).second, graphics::Pack(30, 0, 0));
  EXPECT_EQ(windows::RowColour(h.List().GetItem(1)).second, 32767);
  m.grade = 0;
  m.price = 1500;
  // 200 wide letters without a space must wrap by width, giving a paragraph of several rows.
  m.description = "<c4>" + std::string(200, 'w');
  c->Main().Dispatch(net::WriteMessage(m));
  EXPECT_EQ(h.Grade(), "");
  // How many rows the text takes depends on the font, so the price is looked for from the end: an
  // empty row, then the price. Two text rows and these two make the minimum of 4.
  const int n = h.List().ItemCount();
  ASSERT_GE(n, 4);
  EXPECT_EQ(h.List().GetItem(0).rfind("<c4>", 0), 0u);
  EXPECT_NE(h.List().GetItem(1).rfind("<", 0), 0u) << "the tag only on the paragraph's first row";
  EXPECT_EQ(h.List().GetItem(n - 2), "");
  EXPECT_EQ(h.List().GetItem(n - 1), K("가격 : 1500 전"));
}

TEST_F(DialogsTest, EnergyOrbLoopsItsLevelsFramesAtMostEverySixteenTicks) {
  windows::TFrmEnergy& e = M().Energy();
  net::SEnergyLabel m;
  m.label = "orb";
  m.level = 12;
  const int32_t t0 = 1000;
  // The tick is passed in, so the animation runs on the test's own clock.
  e.SetEnergy(m, t0);
  EXPECT_EQ(e.Frame(), 55);
  std::vector<int> shown;
  // Draws at each tick from 1000 to 1192 and notes only changes. The first draw is too early and
  // leaves -1; frame 55 appears at 1016, and 192 ticks hold twelve steps in all.
  for (int32_t t = t0; t <= t0 + 16 * 12; ++t) {
    e.DrawEnergy(t);
    if (shown.empty() || shown.back() != e.ShownFrame()) shown.push_back(e.ShownFrame());
  }
  // Level 12 has the ten frames 55 to 64; after 64 it starts over at 55, which the last two
  // entries show.
  const std::vector<int> expected = {-1, 55, 56, 57, 58, 59, 60, 61, 62, 63, 64, 55, 56};
  EXPECT_EQ(shown, expected);
  m.level = 0;
  e.SetEnergy(m, t0);
  // One tick is enough here: the picture for level 0 does not wait for the sixteen ticks.
  e.DrawEnergy(t0 + 1);
  EXPECT_EQ(e.ShownFrame(), 75) << "level 0 shows the library's last picture";
  EXPECT_EQ(c->Session().StatusText, "orb");
  // A press on the orb asks the server: event 20 of window 16, slot 1 for the right button.
  e.OnPress(1);
  EXPECT_EQ(M().PlayerInput().PendingClick.window, 16);
  EXPECT_EQ(M().PlayerInput().PendingClick.slot, 1);
}

// ---- Battle lists ----

struct BattleListTest : DialogsTest {
  windows::TFrmbatList& L() { return M().BattleList(); }
  void List(uint8_t window, uint8_t command, const std::string& text) {
    net::SOpenDuelList m;
    m.window = window;
    m.command = command;
    m.text = text;
    c->Main().Dispatch(net::WriteMessage(m));
  }
  std::vector<std::string> Rows() {
    std::vector<std::string> rows;
    for (int i = 0; i < L().List().ItemCount(); ++i) rows.push_back(L().List().GetItem(i));
    return rows;
  }
  net::CWindowAnswer Last() { return net::ReadMessage<net::CWindowAnswer>(sent.back()); }
};

TEST_F(BattleListTest, RowsAreFilledAddedDeletedAndReplacedByTheirKeys) {
  // The list starts with 1000 rows of its own; they go at the first fill, not at the first added
  // row.
  EXPECT_EQ(L().List().ItemCount(), 1000);
  List(20, 1, "early:1");
  EXPECT_EQ(L().List().ItemCount(), 1001)
      << "a row before any fill follows the rows made at the start";
  EXPECT_TRUE(L().Visible());
  M().PersonBat().DuelShown = true;
  // An empty entry ends the fill, so "c:3" after the double comma is not read.
  List(21, 0, "a:1,b:2,,c:3");
  EXPECT_EQ(Rows(), (std::vector<std::string>{"a:1", "b:2"}));
  EXPECT_FALSE(M().PersonBat().DuelShown) << "a fill of list 21 puts the duel bar away";
  EXPECT_TRUE(L().Button("A2ButtonFight").Visible);
  EXPECT_FALSE(L().Button("A2ButtonRanking").Visible);
  // After the addition the rows are a:1, b:2, b:9. Rows are matched by the part before the colon,
  // so "b:0" removes b:2, the first with key b, whatever its value.
  List(21, 1, "b:9");
  List(21, 2, "b:0");
  EXPECT_EQ(Rows(), (std::vector<std::string>{"a:1", "b:9"}))
      << "only the first row of the key goes";
  // A replacement also goes by the key: b:9 becomes b:10 in its place.
  List(21, 3, "b:10");
  EXPECT_EQ(Rows(), (std::vector<std::string>{"a:1", "b:10"}));
  L().Window().Form().Hide();
  List(21, 2, "zz");
  EXPECT_EQ(Rows().size(), 2u);
  EXPECT_TRUE(L().Visible()) << "no row matched, the window shows anyway";
  // An empty fill clears the rows but still opens the window, and the list type decides which
  // buttons show.
  List(22, 0, "");
  EXPECT_TRUE(Rows().empty());
  EXPECT_TRUE(L().Visible());
  EXPECT_TRUE(L().Button("A2ButtonRanking").Visible);
  EXPECT_FALSE(L().Button("A2ButtonFight").Visible);
  // Any other window kind or sub-command changes nothing.
  List(23, 0, "x");
  List(20, 4, "x");
  EXPECT_TRUE(Rows().empty());
}

TEST_F(BattleListTest, ButtonsAnswerByListType) {
  struct Case {
    uint8_t window;
    void (windows::TFrmbatList::*press)();
    int code;  // -1: nothing sent
    bool row;
    bool stays;
  };
  using B = windows::TFrmbatList;
  // What a button sends depends on the list. In 21 each sending button closes the window, and OK
  // goes without a row; in 22 the window stays open. A double click counts as fight in 21 and does
  // nothing in 22.
  const Case cases[] = {
      {20, &B::Ok, 0, true, false},          {20, &B::Cancel, 2, true, false},
      {20, &B::Ranking, 1, true, true},      {20, &B::Fight, -1, false, true},
      {21, &B::Ok, 0, false, false},         {21, &B::Fight, 1, true, false},
      {21, &B::Show, 2, true, false},        {21, &B::Cancel, 3, true, false},
      {21, &B::Ranking, -1, false, true},    {22, &B::Ok, 0, true, true},
      {22, &B::Cancel, 2, true, true},       {22, &B::Ranking, 1, true, true},
      {21, &B::DoubleClick, 1, true, false}, {22, &B::DoubleClick, -1, false, true},
  };
  for (const Case& k : cases) {
    // Filling again brings back a window that the case before has closed, and resets the rows.
    List(k.window, 0, "kim:3,lee:5");
    L().List().ItemIndex = 1;
    sent.clear();
    (L().*k.press)();
    if (k.code < 0) {
      EXPECT_TRUE(sent.empty()) << int(k.window);
    } else {
      ASSERT_EQ(Codes(), std::vector<int>{30}) << int(k.window) << " " << k.code;
      const auto a = Last();
      EXPECT_EQ(a.window, k.window);
      // The answer is 1 even for cancel; which button was pressed is told by `button`.
      EXPECT_EQ(a.answer, 1);
      EXPECT_EQ(a.button, k.code) << int(k.window);
      EXPECT_EQ(a.line, k.row ? "lee:5" : "") << int(k.window) << " " << k.code;
    }
    EXPECT_EQ(L().Visible(), k.stays) << int(k.window) << " " << k.code;
  }
  // Enter in list 20 is OK; the selection outside the list sends an empty row.
  List(20, 0, "kim:3");
  // Index 5 is past the single row. The answer must go out with an empty line and not read beyond
  // the list.
  L().List().ItemIndex = 5;
  sent.clear();
  int key = vk::kReturn;
  L().List().OnKeyDown(key, 0);
  ASSERT_EQ(Codes(), std::vector<int>{30});
  EXPECT_EQ(Last().line, "");
  EXPECT_FALSE(L().Visible());
}

// A list with the keyboard focus gets its keys: a click on the second row, End, Enter answers
// with the last row and closes list 20 (every key also acts as in the chat line first).
TEST_F(BattleListTest, KeysReachTheFocusedList) {
  List(20, 0, "a:1,b:2,c:3,d:4,e:5");
  ASSERT_TRUE(L().Visible());
  ui::TA2ListBox& list = L().List();
  const auto [lx, ly] = list.OriginInForm();
  const int x = L().Window().Form().Left + lx + 40;
  // One row height below the top margin is the second row, and half a row more puts the pointer in
  // its middle, away from the borders.
  const int y =
      L().Window().Form().Top + ly + list.ItemMerginY + list.ItemHeight + list.ItemHeight / 2;
  c->Click(x, y);
  ASSERT_EQ(list.ItemIndex, 1) << "the second row";
  // The focus comes from the click; without it End and Enter would not reach the list.
  ASSERT_TRUE(list.Focused());
  sent.clear();
  c->Key(vk::kEnd);
  EXPECT_EQ(list.ItemIndex, 4);
  c->Key(vk::kReturn);
  ASSERT_EQ(Codes(), std::vector<int>{30});
  EXPECT_EQ(Last().line, "e:5");
  EXPECT_FALSE(L().Visible());
}

// ---- Help ----

struct HelpTest : DialogsTest {
  windows::TfrmHelp& H() { return M().Help(); }
  void Show(const std::string& markup) {
    net::SHelp m;
    m.page = markup;
    c->Main().Dispatch(net::WriteMessage(m));
  }
};

TEST_F(HelpTest, PagesFromTheFilesAndFromTheServer) {
  H().OpenHelp("MAIN");
  ASSERT_TRUE(H().Visible()) << "names are found in any letter case";
  EXPECT_TRUE(H().Page().title.has_value());
  EXPECT_TRUE(H().Narrow()) << "the first page has a picture";
  // A picture takes the left side, so text starts at 108 instead of the 12 of a page without one.
  EXPECT_EQ(H().TextLine(0).Left, 108);
  EXPECT_EQ(H().List().Left, 104);
  // Hidden first, so that the unknown name can be seen not to open the window.
  H().Window().Form().Hide();
  H().OpenHelp("no such page");
  EXPECT_FALSE(H().Visible());

  // Covers the line breaks: inside <text> one becomes a space, inside <body> each row ends at one,
  // and the break right after <body> makes no empty row.
  Show(
      "<page><title>T</title><text>one\r\ntwo</text><body>\r\nplain\r\n<a send=\"next "
      "page\">go</a>\r\n</body>"
      "<command link=\"move\">Move</command></page>");
  ASSERT_TRUE(H().Visible());
  EXPECT_FALSE(H().Narrow());
  EXPECT_EQ(H().TextLine(0).Left, 12);
  EXPECT_EQ(H().TextLine(0).Caption, "one two");
  EXPECT_EQ(H().List().ItemCount(), 2);
  // The row keeps its opening tag, from which the click later reads the command; the closing tag
  // is gone.
  EXPECT_EQ(H().List().GetItem(1), "<a send=\"next page\">go");
  EXPECT_TRUE(H().Button(0).Visible);
  EXPECT_EQ(H().Button(0).Caption, "Move");
  EXPECT_FALSE(H().Button(1).Visible) << "a page's first command replaces the close button";
  EXPECT_TRUE(H().List().Focused());
  // A body line that sends: the command goes out and the window hides.
  H().List().ItemIndex = 1;
  H().ClickLine();
  ASSERT_EQ(Codes(), std::vector<int>{41});
  EXPECT_EQ(net::ReadMessage<net::CCommand>(sent.back()).text, "next page");
  EXPECT_FALSE(H().Visible());
  // The link button opens the page it names.
  Show("<page><command link=\"move\">Move</command></page>");
  H().ClickButton(0);
  EXPECT_TRUE(H().Visible());
  // Still the one message from before: a link is resolved in the client and sends nothing.
  EXPECT_EQ(Codes().size(), 1u);
  EXPECT_TRUE(H().Page().title.has_value()) << "the page from the files";
  EXPECT_EQ(H().Markup().find("<command link=\"move\">"), std::string::npos);
  // Five commands: four buttons, each right of the next.
  Show(
      "<p><command send=a>A</command><command send=b>B</command><command send=c>C</command>"
      "<command send=d>D</command><command send=e>E</command></p>");
  for (int i = 0; i < 4; ++i) EXPECT_TRUE(H().Button(i).Visible) << i;
  EXPECT_EQ(H().Button(3).Caption, "D");
  // Button 0 is the rightmost and the others follow to its left with gaps of 8.
  EXPECT_EQ(H().Button(3).Left + H().Button(3).Width, H().Button(2).Left - 8);
  H().ClickButton(3);
  EXPECT_EQ(net::ReadMessage<net::CCommand>(sent.back()).text, "d");
  EXPECT_FALSE(H().Visible());
}

// The help list and the item details list take the keyboard when they have the focus.
TEST_F(HelpTest, FocusedListsScrollByKeys) {
  std::string body;
  for (int i = 0; i < 40; ++i) body += "line " + std::to_string(i) + "\r\n";
  Show("<page><title>T</title><body>\r\n" + body + "</body></page>");
  ASSERT_TRUE(H().List().Focused());
  // The page must be longer than the visible rows, or Page Down would have nothing to scroll.
  ASSERT_GT(H().List().ItemCount(), H().List().RowCount());
  c->Key(vk::kNext);
  EXPECT_GT(H().List().TopIndex, 0) << "Page Down scrolls the page";
  c->Key(vk::kHome);
  EXPECT_EQ(H().List().TopIndex, 0);
  // Puts the help away before the item details open and take the keys.
  H().Window().Form().Hide();

  net::SItemDetails m;
  m.name = "ore";
  // 2000 letters wrap into far more than seven rows, the limit above which the details list takes
  // the focus.
  m.description = std::string(2000, 'w');
  c->Main().Dispatch(net::WriteMessage(m));
  ui::TA2ListBox& rows = M().ItemHelp().List();
  ASSERT_GT(rows.ItemCount(), 7);
  ASSERT_TRUE(rows.Focused()) << "more than seven rows take the focus";
  c->Key(vk::kEnd);
  // End moves the selection to the last row, and the view scrolls along to keep it visible.
  EXPECT_EQ(rows.ItemIndex, rows.ItemCount() - 1);
  EXPECT_GT(rows.TopIndex, 0);
}

}  // namespace
}  // namespace game::test
