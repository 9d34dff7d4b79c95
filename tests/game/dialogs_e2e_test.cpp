// The mini map, the server's questions, the storage password, the battle lists into a duel and
// the help pages end to end against the real servers, with the player's keys and pointer.
#include "play_helpers.h"
#include "scene/person_bat.h"
#include "ui/a2_controls.h"
#include "ui/a2_edit.h"
#include "ui/a2_listbox.h"
#include "windows/battle_list.h"
#include "windows/bottom_bar.h"
#include "windows/chat_manager.h"
#include "windows/help_window.h"
#include "windows/mini_map.h"
#include "windows/password_window.h"
#include "windows/question_window.h"
#include "windows/storage_window.h"

namespace game::test {
namespace {

using platform::K;
namespace vk = platform::vk;

// Adds two waiting input helpers to the play fixture. The tests start the servers, log players in,
// act through keys and pointer, and then poll with RunUntil, since an answer takes a round trip.
// Checks made without polling follow a reply that has already arrived or concern what the client
// does by itself.
struct DialogsE2E : PlayTest {
  // Waits out the quarter second during which a second command of the same kind would be refused,
  // then gives the chat line the focus and holds left Alt down around the key. Releasing Alt at
  // the end keeps later keys plain.
  void AltKey(Client& c, int key) {
    RunFor(260);
    c.Main().Bottom().FocusChat();
    c.input.FeedKey(true, vk::kLMenu);
    c.Key(key);
    c.input.FeedKey(false, vk::kLMenu);
  }
  // Typed as a player types: well after the last message of the kind.
  void TypePassword(Client& c, const std::string& password) {
    // 300 ms is longer than the quarter second between two messages of a kind, so the OK below is
    // not refused.
    RunFor(300);
    windows::TFrmPassEtc& p = c.Main().PasswordWindow();
    p.Password().SetText(password);
    // Both fields must hold the same text, or OK reports a mismatch and sends nothing.
    p.Confirm().SetText(password);
    Press(c, At(p.Window(), p.Window().Get<ui::TA2Button>("A2ButtonOK")));
  }
};

TEST_F(DialogsE2E, TheMiniMapShowsThePlayerAndTheServersMarks) {
  StartServers();
  auto a = Player("mapper", "mapper");
  auto b = Player("walker", "walker");
  AltKey(*a, 'M');
  windows::TFrmMiniMap& mm = a->Main().MiniMap();
  ASSERT_TRUE(RunUntil([&] { return mm.Visible(); }));
  EXPECT_TRUE(mm.PicturePresent()) << "the village has its chart";
  bool other = false, place = false;
  // Marks are filled from index 0 without gaps, so the first hidden one ends the list.
  for (int i = 0; i < windows::TFrmMiniMap::kMarks && mm.Mark(i).Visible; ++i) {
    other |= mm.Mark(i).Hint == K("walker");
    place |= mm.Mark(i).Hint == K("모루");
  }
  EXPECT_TRUE(other) << "the other player";
  EXPECT_TRUE(place) << "a place of the village";
  // Gives the client a few frames to move the player's own marker, which is separate from the
  // marks in the list.
  RunFor(100);
  EXPECT_EQ(mm.Player().Hint, K("mapper"));
  // The marker's centre, not its left edge, lies on the player's cell once that cell is scaled to
  // the picture.
  EXPECT_EQ(mm.Player().Left + mm.Player().Width / 2, mm.PictureX(a->Session().PlayerX));
  // Alt+M again closes it.
  AltKey(*a, 'M');
  // Closing needs no answer from the server, so it is checked at once without RunUntil.
  EXPECT_FALSE(mm.Visible());
}

TEST_F(DialogsE2E, AServerQuestionAnsweredOkAndCancel) {
  StartServers();
  auto a = Player("asker", "asker");
  const int32_t guide = IdOf("샘터지기");
  // An id of 0 means no such figure was found; the double click would then have no target.
  ASSERT_NE(guide, 0);
  windows::TFrmcMessageBox& q = a->Main().Question();
  DoubleClick(*a, FigurePoint(*a, guide), guide);
  ASSERT_TRUE(RunUntil([&] { return q.Visible(); }));
  // The question carries the name of the figure that asks it.
  EXPECT_EQ(q.Caption(), K("샘터지기"));
  Press(*a, At(q.Window(), q.Window().Get<ui::TA2Button>("A2ButtonCanCel")));
  ASSERT_TRUE(RunUntil([&] { return HasLine(*a, K("그럼 길을 알려 드리지요")); }))
      << "cancel: the way";
  EXPECT_FALSE(q.Visible());
  // The same figure is double-clicked again, so the wait keeps this click outside the quarter
  // second of the previous one.
  RunFor(300);
  DoubleClick(*a, FigurePoint(*a, guide), guide);
  ASSERT_TRUE(RunUntil([&] { return q.Visible(); }));
  Press(*a, At(q.Window(), q.Window().Get<ui::TA2Button>("A2ButtonOK")));
  ASSERT_TRUE(RunUntil([&] { return HasLine(*a, K("벌써 기운이 넘치시는군요")); }))
      << "OK: the offer taken";
}

TEST_F(DialogsE2E, TheStorageAsksItsPassword) {
  StartServers();
  auto a = Player("keeper", "keeper");
  windows::TFrmPassEtc& p = a->Main().PasswordWindow();
  Say(*a, "/비밀번호");
  ASSERT_TRUE(RunUntil([&] { return p.Visible(); }));
  // Kind 1 sets a new password; kind 2, further down, asks for the one already set.
  EXPECT_EQ(p.Kind(), 1);
  TypePassword(*a, "gold1234");
  ASSERT_TRUE(RunUntil([&] { return HasLine(*a, K("창고 비밀번호를 정했습니다.")); }));
  const int32_t keeper = IdOf("창고지기");
  ASSERT_NE(keeper, 0);
  // A wrong password keeps the storage shut; the right one opens it.
  DoubleClick(*a, FigurePoint(*a, keeper), keeper);
  ASSERT_TRUE(RunUntil([&] { return p.Visible(); }));
  EXPECT_EQ(p.Kind(), 2);
  TypePassword(*a, "wrong999");
  ASSERT_TRUE(RunUntil([&] { return HasLine(*a, K("비밀번호가 틀렸습니다.")); }));
  // Checked after the refusal line has arrived, so the server has already decided and the storage
  // is not merely late.
  EXPECT_FALSE(a->Main().Storage().Visible());
  RunFor(300);
  DoubleClick(*a, FigurePoint(*a, keeper), keeper);
  ASSERT_TRUE(RunUntil([&] { return p.Visible(); }));
  TypePassword(*a, "gold1234");
  ASSERT_TRUE(RunUntil([&] { return a->Main().Storage().Visible(); }));
  // Both the accepted and the refused password are looked for, since a log line could be written
  // on either path.
  EXPECT_FALSE(servers->Logged("gold1234")) << "a password is never logged";
  EXPECT_FALSE(servers->Logged("wrong999"));
}

TEST_F(DialogsE2E, ADuelOfferedAndAcceptedThroughTheBattleList) {
  StartServers();
  auto a = Player("hana", "hana");
  auto b = Player("dul", "dul");
  Say(*a, "/결투목록");
  windows::TFrmbatList& list = a->Main().BattleList();
  // All three conditions are needed: a new list already holds placeholder rows, so a row count
  // above 0 does not show that the server has filled it.
  ASSERT_TRUE(RunUntil(
      [&] { return list.Visible() && list.ListType() == 1 && list.List().ItemCount() > 0; }));
  int row = -1;
  // Rows read "name:...". Matching the name together with its colon at position 0 keeps a longer
  // name such as "dul2" from being taken for "dul".
  for (int i = 0; i < list.List().ItemCount(); ++i)
    if (list.List().GetItem(i).rfind(K("dul") + ":", 0) == 0) row = i;
  ASSERT_GE(row, 0) << "the other player is a row of the list";
  // The fight button sends the selected row, so the selection must be set before the press.
  list.List().ItemIndex = row;
  Press(*a, At(list.Window(), list.Button("A2ButtonFight")));
  EXPECT_TRUE(RunUntil([&] { return !list.Visible(); }));
  windows::TFrmcMessageBox& q = b->Main().Question();
  ASSERT_TRUE(RunUntil([&] { return q.Visible(); })) << "the challenged player is asked";
  Press(*b, At(q.Window(), q.Window().Get<ui::TA2Button>("A2ButtonOK")));
  // Both clients must show the duel, as each learns of it through its own connection.
  ASSERT_TRUE(RunUntil([&] {
    return a->Main().PersonBat().DuelShown && b->Main().PersonBat().DuelShown;
  })) << "the duel began for both";
}

TEST_F(DialogsE2E, HelpLinksAndCommandsLeadFromPageToPage) {
  StartServers();
  auto a = Player("reader", "reader");
  windows::TfrmHelp& h = a->Main().Help();
  RunFor(300);
  a->Main().Bottom().FocusChat();
  a->Key(vk::kF1);
  ASSERT_TRUE(RunUntil([&] { return h.Visible(); })) << "F1 opens the help";
  // Kept as the yardstick: a later page counts as opened when its markup differs from this.
  const std::string first = h.Markup();
  // A body line with a link opens its page here.
  int link = -1, send = -1;
  // Finds the first row of each kind. Both indexes belong to this page and are valid again only
  // after it is reopened below.
  for (int i = 0; i < h.List().ItemCount(); ++i) {
    const windows::THelpLineAction act = windows::HelpLineAction(h.List().GetItem(i));
    if (act.kind == windows::THelpCommand::kLink && link < 0) link = i;
    if (act.kind == windows::THelpCommand::kSend && send < 0) send = i;
  }
  ASSERT_GE(link, 0);
  ASSERT_GE(send, 0);
  h.List().ItemIndex = link;
  // ClickLine acts on the selected row, so ItemIndex is set first. A link is followed inside the
  // client and the window stays open.
  h.ClickLine();
  EXPECT_TRUE(h.Visible());
  EXPECT_NE(h.Markup(), first);
  // Back to the first page, then a line that asks the server, which answers with its own page.
  a->Main().Help().OpenHelp("main");
  RunFor(300);  // F1 went out as a command a moment ago: one of a kind per quarter second
  h.List().ItemIndex = send;
  h.ClickLine();
  // Sending hides the window, so visible again with other markup means the server's page has come.
  ASSERT_TRUE(RunUntil([&] {
    return h.Visible() && h.Markup() != first && h.Page().title.has_value();
  })) << servers->All();
  // Its buttons send further commands: the server answers with the next page.
  int button = -1;
  // Looks for a button whose command starts with "help". There is no break, so the last match is
  // the one pressed.
  for (int i = 0; i < windows::THelpPage::kCommands; ++i)
    if (h.Page().commands[static_cast<size_t>(i)].shown &&
        h.Page().commands[static_cast<size_t>(i)].kind == windows::THelpCommand::kSend &&
        h.Page().commands[static_cast<size_t>(i)].text.rfind("help", 0) == 0)
      button = i;
  ASSERT_GE(button, 0);
  // The next page is compared with this one, not with the first, because both differ from the
  // first.
  const std::string second = h.Markup();
  RunFor(300);
  Press(*a, At(h.Window(), h.Button(button)));
  ASSERT_TRUE(RunUntil([&] { return h.Visible() && h.Markup() != second; })) << "the next page";
}

}  // namespace
}  // namespace game::test
