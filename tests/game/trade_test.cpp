// The trade, storage, exchange and quantity windows on a client without a server: fed with the
// server's messages, answering through the session's send (recorded here).
#include "assetgen/sample_entry.h"
#include "client_fixture.h"
#include "net/client_messages.h"
#include "net/layout.h"
#include "net/server_messages.h"
#include "ui/a2_controls.h"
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

// Drives the client's trade windows with no server behind them. A test builds a server message,
// serialises it with Record and hands it to Dispatch, then acts on the window through mouse input
// or the window's own methods. The hook set in SetUp keeps what the client sends in sent, and Sent
// decodes the messages of one code from it. That log grows through a test, so a test either clears
// it before counting afresh or counts on from the earlier total.
struct TradeTest : OfflineTest {
  std::vector<std::vector<uint8_t>> sent;
  graphics::TA2Image square{20, 20};

  void SetUp() override {
    OfflineTest::SetUp();
    c->Session().SendHook = [this](const std::vector<uint8_t>& m) {
      sent.push_back(m);
      // Reports the message as sent although it goes nowhere but into the list.
      return true;
    };
    c->Main().WindowOf("TFrmBottom")->Show();
    c->Main().Bottom().FocusChat();
    square.Clear(31);
    // Any image number yields the same square, so the slots have a picture without item images
    // being loaded. The pointer is to a fixture member and stays valid for the whole test.
    auto picture = [this](int) { return &square; };
    c->Main().Attrib().ItemImage = picture;
    c->Main().Storage().ItemImage = picture;
    c->Main().Exchange().ItemImage = picture;
  }
  windows::TfrmNPCTrade& T() { return c->Main().Trade(); }
  windows::TFrmDepository& S() { return c->Main().Storage(); }
  windows::TFrmExchange& E() { return c->Main().Exchange(); }
  windows::TFrmQuantity& Q() { return c->Main().Quantity(); }
  // Turns a message into the bytes Dispatch takes; nothing is added to sent.
  template <class M>
  std::vector<uint8_t> Record(const M& m) {
    return net::WriteMessage(m);
  }
  // Byte 0 of a message is its code, so code and M must belong together: 22 goes with
  // net::CDragDrop. The results come in the order of sending, and an empty message is skipped
  // before its first byte is read.
  template <class M>
  std::vector<M> Sent(uint8_t code) {
    std::vector<M> out;
    for (const auto& m : sent)
      if (!m.empty() && m[0] == code) out.push_back(net::ReadMessage<M>(m));
    return out;
  }
  // Screen point over a control of a window.
  std::pair<int, int> At(ui::TWindow& w, toolkit::TControl& l) {
    // OriginInForm is relative to the form, so the form's own position is added, then half the
    // size to reach the centre. The point is good only while the window stays put, so take it
    // after the window has opened.
    const auto [x, y] = l.OriginInForm();
    return {w.Form().Left + x + l.Width / 2, w.Form().Top + y + l.Height / 2};
  }
  void Drag(std::pair<int, int> from, std::pair<int, int> to) {
    c->input.FeedMouseMove(from.first, from.second);
    c->input.FeedMouseButton(true, platform::MouseButton::kLeft, from.first, from.second, 1);
    // A first move of 8 pixels with the button down gets past the drag distance, so the drag has
    // begun at the source before the pointer jumps to the target.
    c->input.FeedMouseMove(from.first + 8, from.second);
    c->input.FeedMouseMove(to.first, to.second);
    c->input.FeedMouseButton(false, platform::MouseButton::kLeft, to.first, to.second, 1);
  }
  // The dispatcher takes messages only after a map entry.
  void EnterForDispatch() {
    c->Main().Dispatch(net::WriteMessage(assetgen::SampleMapEntry(1000001, "hero")));
  }
  void Item(int slot, const std::string& name) {
    net::SInventorySlot m;
    m.slot = static_cast<uint8_t>(slot);
    m.name = name;
    m.count = 1;
    m.image = 1;
    c->Main().Dispatch(Record(m));
  }
};

TEST_F(TradeTest, AConversationShowsItsMarkupAndACommandGoesBack) {
  net::SMerchantTalk talk;
  talk.text = "<talk><title>Hi</title><text>a\r\nb</text><command send=x>Go</command></talk>";
  c->Main().Dispatch(Record(talk));
  ASSERT_TRUE(T().Visible());
  EXPECT_EQ(T().TradeKind(), 2);
  EXPECT_EQ(T().Title(), "Hi");
  // The \r\n inside the text comes out as one space.
  EXPECT_EQ(T().Line(0), "a b");
  EXPECT_EQ(T().Commands()[0].kind, 2);
  EXPECT_TRUE(T().Button(0).Visible);
  EXPECT_FALSE(T().Button(1).Visible);
  EXPECT_FALSE(T().List().Visible) << "no goods in a conversation";
  // While the quantity window is open a command does nothing.
  net::SQuantityQuestion q;
  q.maximum = 3;
  c->Main().Dispatch(Record(q));
  c->Click(At(T().Window(), T().Button(0)).first, At(T().Window(), T().Button(0)).second);
  EXPECT_TRUE(Sent<net::CMerchantCommand>(43).empty());
  Q().Cancel();
  sent.clear();
  c->Click(At(T().Window(), T().Button(0)).first, At(T().Window(), T().Button(0)).second);
  ASSERT_EQ(Sent<net::CMerchantCommand>(43).size(), 1u);
  EXPECT_EQ(Sent<net::CMerchantCommand>(43)[0].text, "x");
  EXPECT_FALSE(T().Visible());
}

TEST_F(TradeTest, ShopsAnswerForTheirKindAndFillTheirGoods) {
  struct Case {
    uint8_t kind, window;
  };
  // Kind 2 is left out because it is the conversation, which lists no goods. Kinds 0 and 1 answer
  // as window 18, kinds 3 and 4 as window 23.
  for (const Case& k : {Case{0, 18}, Case{1, 18}, Case{3, 23}, Case{4, 23}}) {
    net::SMerchantWindow w;
    w.mode = k.kind;
    w.title = "shop";
    w.text = "what will it be";
    c->Main().Dispatch(Record(w));
    ASSERT_TRUE(T().Visible());
    EXPECT_EQ(T().ListWindow(), k.window);
    EXPECT_EQ(T().Commands()[1].text, "TRUE");
    sent.clear();
    T().ClickCommand(1);  // "확인"
    const auto answers = Sent<net::CWindowAnswer>(30);
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0].window, k.window) << int{k.kind};
    EXPECT_EQ(answers[0].answer, 1);
    EXPECT_FALSE(T().Visible());
  }
  net::SMerchantWindow w;
  w.mode = 0;
  c->Main().Dispatch(Record(w));
  net::SMerchantPrices p;
  p.price = 120;
  // Commas part the goods and colons the fields of one, the name first, so this gives two rows:
  // sword at 0 and potion at 1.
  p.goods = "sword:1:0:120:1,potion:5:0:15:0";
  c->Main().Dispatch(Record(p));
  ASSERT_EQ(T().Goods().size(), 2u);
  EXPECT_EQ(T().List().ItemCount(), 2);
  EXPECT_EQ(T().Window().Get<ui::TA2Label>("lblPrice").Caption, K("판매금액") + " : 120" + K("전"));
  // A row dragged to inventory slot 4 buys it: message 22 from the list to the inventory.
  c->Main().Attrib().ShowPage(1, "items");
  sent.clear();
  ui::TA2ListBox& list = T().List();
  const toolkit::TForm& f = T().Window().Form();
  // Aims at the middle of the second row: 3 for the list's edge, 33 for the row above and 16 for
  // half a row, 52 below the list's top. Hence source_slot is 1 further down.
  const auto row = std::make_pair(f.Left + list.Left + 60, f.Top + list.Top + 3 + 33 + 16);
  Drag(row, At(c->Main().Attrib().Window(), c->Main().Attrib().ItemSlot(4)));
  const auto drops = Sent<net::CDragDrop>(22);
  ASSERT_EQ(drops.size(), 1u);
  EXPECT_EQ(drops[0].source_window, 18);
  EXPECT_EQ(drops[0].source_slot, 1);
  EXPECT_EQ(drops[0].destination_window, 1);
  EXPECT_EQ(drops[0].destination_slot, 4);
}

TEST_F(TradeTest, ABuyingShopTakesItemsFromTheInventoryAndAConversationDoesNot) {
  c->Main().Attrib().ShowPage(1, "items");
  Item(2, "fur");
  net::SMerchantWindow w;
  w.mode = 1;
  c->Main().Dispatch(Record(w));
  ui::TA2ListBox& list = T().List();
  const toolkit::TForm& f = T().Window().Form();
  Drag(At(c->Main().Attrib().Window(), c->Main().Attrib().ItemSlot(2)),
       {f.Left + list.Left + 60, f.Top + list.Top + 40});
  auto drops = Sent<net::CDragDrop>(22);
  ASSERT_EQ(drops.size(), 1u);
  EXPECT_EQ(drops[0].source_window, 1);
  EXPECT_EQ(drops[0].source_slot, 2);
  EXPECT_EQ(drops[0].destination_window, 18);
  // A double click on the item offers it the same way.
  c->Main().Attrib().ItemSlot(2).DblClick();
  // Counts on from the drag above, as sent was not cleared: one drop from the drag and one from
  // the double click.
  EXPECT_EQ(Sent<net::CDragDrop>(22).size(), 2u);
  // In a conversation (kind 2) the double click does nothing at all.
  net::SMerchantTalk talk;
  talk.text = "<t><title>x</title></t>";
  c->Main().Dispatch(Record(talk));
  sent.clear();
  c->Main().Attrib().ItemSlot(2).DblClick();
  // Gives a delayed send time to show up before the list is checked for being empty.
  loop.Advance(200);
  EXPECT_TRUE(sent.empty());
}

TEST_F(TradeTest, QuantityAnswersTakeOnlyACountWithinTheMaximum) {
  struct Case {
    const char* typed;
    uint8_t confirm;
    uint32_t quantity;
  };
  // With a maximum of 10, 11 is one too many and 10 just fits. Zero, a negative number and a word
  // are refused too.
  for (const Case& k : {Case{"0", 0, 0}, Case{"-3", 0, 0}, Case{"abc", 0, 0}, Case{"11", 0, 0},
                        Case{"10", 1, 10}, Case{"4", 1, 4}}) {
    net::SQuantityQuestion q;
    q.id = 77;
    q.first = 5;
    q.second = -2;
    q.maximum = 10;
    q.caption = "arrows";
    c->Main().Dispatch(Record(q));
    ASSERT_TRUE(Q().Visible());
    EXPECT_TRUE(E().Locked) << "the exchange waits for the answer";
    sent.clear();
    const size_t lines = c->Main().Chat().Lines().size();
    Q().Count().SetText(k.typed);
    Q().Ok();
    const auto a = Sent<net::CQuantityAnswer>(27);
    // A refused count is answered as well, with confirm 0 and quantity 0, so one message goes out
    // per question either way.
    ASSERT_EQ(a.size(), 1u) << k.typed;
    EXPECT_EQ(a[0].confirm, k.confirm) << k.typed;
    EXPECT_EQ(a[0].quantity, k.quantity) << k.typed;
    EXPECT_EQ(a[0].id, 77u);
    EXPECT_EQ(a[0].first, 5);
    EXPECT_EQ(a[0].second, -2);
    EXPECT_EQ(c->Main().Chat().Lines().size(), lines + (k.confirm ? 0 : 1)) << k.typed;
    EXPECT_FALSE(Q().Visible());
    EXPECT_FALSE(E().Locked);
  }
  // The two accepted counts came last and wrote nothing to the chat, so its last line is still the
  // one from 11.
  EXPECT_EQ(c->Main().Chat().Lines().back().text, K("수량이 초과되었거나 없습니다"));
}

TEST_F(TradeTest, StorageSlotsAndTextLinesAndTheirAnswers) {
  // Centred in the game view, narrower while the attribute window shows.
  net::SOpenWindow open;
  open.window = 7;
  open.key = 9;
  open.caption = "storage";
  open.text = "drop things here";
  c->Main().Attrib().Window().Form().Hide();
  c->Main().Dispatch(Record(open));  // a window opens also before the first map entry
  ASSERT_TRUE(S().Visible());
  EXPECT_TRUE(c->Main().Attrib().Visible()) << "the storage shows the inventory beside it";
  // Integer division makes 371 / 2 equal 185, so Left is 45; the line below gives 130 / 2 = 65.
  EXPECT_EQ(S().Window().Form().Left, 230 - 371 / 2);
  EXPECT_EQ(S().Window().Form().Top, (363 - 233) / 2);
  net::SStorageSlot slot;
  slot.slot = 3;
  slot.name = "ore";
  slot.count = 4;
  slot.image = 2;
  c->Main().Dispatch(Record(slot));
  // A count above one follows the name after a colon.
  EXPECT_EQ(S().Slot(3).Hint, "ore:4");
  // Storage slot 3 to inventory slot 6, and inventory slot 1 to storage slot 0.
  c->Main().Attrib().ShowPage(1, "items");
  Item(1, "gem");
  Drag(At(S().Window(), S().Slot(3)),
       At(c->Main().Attrib().Window(), c->Main().Attrib().ItemSlot(6)));
  Drag(At(c->Main().Attrib().Window(), c->Main().Attrib().ItemSlot(1)),
       At(S().Window(), S().Slot(0)));
  const auto drops = Sent<net::CDragDrop>(22);
  ASSERT_EQ(drops.size(), 2u);
  EXPECT_EQ(std::make_tuple(drops[0].source_window, drops[0].source_slot,
                            drops[0].destination_window, drops[0].destination_slot),
            std::make_tuple(uint8_t{7}, int16_t{3}, uint8_t{1}, int16_t{6}));
  EXPECT_EQ(std::make_tuple(drops[1].source_window, drops[1].source_slot,
                            drops[1].destination_window, drops[1].destination_slot),
            std::make_tuple(uint8_t{1}, int16_t{1}, uint8_t{7}, int16_t{0}));
  // The answer carries back window 7 and key 9 from the message that opened the storage; true goes
  // out as 1.
  S().Answer(true);
  const auto answers = Sent<net::CWindowAnswer>(30);
  ASSERT_EQ(answers.size(), 1u);
  EXPECT_EQ(std::make_tuple(answers[0].window, answers[0].key, answers[0].answer),
            std::make_tuple(uint8_t{7}, uint8_t{9}, uint8_t{1}));
  EXPECT_FALSE(S().Visible());
  // The text form: lines at carriage returns; closed by message 55.
  open.window = 8;
  // Gives three lines indexed from 0, so Line(1) is two, while Line(3) lies past the end and reads
  // as an empty string.
  open.text = "one\rtwo\rthree";
  c->Main().Dispatch(Record(open));
  EXPECT_EQ(S().Line(1), "two");
  EXPECT_EQ(S().Line(3), "");
  EXPECT_FALSE(S().Slot(0).Visible);
  net::SCloseWindow close;
  close.window = 8;
  c->Main().Dispatch(Record(close));
  EXPECT_FALSE(S().Visible());
  // Without the attribute window the storage sits in the middle of the whole view.
  c->Main().Attrib().Window().Form().Hide();
  // Centre goes by this hook, so it is replaced to say hidden. The middle moves from 230 to 320,
  // and Left becomes 320 - 185 = 135.
  S().AttribVisible = [] { return false; };
  S().Centre();
  EXPECT_EQ(S().Window().Form().Left, 320 - 371 / 2);
}

TEST_F(TradeTest, AnExchangeShowsBothSidesAndAnswersWithClickAndCancel) {
  net::SExchangeContents x;
  x.images = {1, 0, 0, 0, 1, 1, 0, 0};
  x.source_confirmed = 1;
  // The first two fields are the names, the next eight the slots: sword in 0, fur in 4 and hide in
  // 5, the rest empty. Slots 0 to 3 are the own side and 4 to 7 the other's; images follows the
  // same order.
  x.text = "me,you,sword,,,,fur,hide,,";
  c->Main().Dispatch(Record(x));
  ASSERT_TRUE(E().Visible());
  EXPECT_EQ(E().Name(true), "me");
  EXPECT_EQ(E().Name(false), "you");
  EXPECT_NE(E().NameColour(true), ui::TA2Form::kWhite) << "a side that confirmed is grey";
  EXPECT_EQ(E().NameColour(false), ui::TA2Form::kWhite);
  EXPECT_EQ(E().Slot(0).Hint, "sword");
  EXPECT_EQ(E().Slot(5).Hint, "hide");
  EXPECT_EQ(E().Slot(4).OnStartDrag, nullptr) << "nothing is dragged out of an exchange";
  // An inventory item onto own slot 2.
  c->Main().Attrib().ShowPage(1, "items");
  Item(7, "gem");
  Drag(At(c->Main().Attrib().Window(), c->Main().Attrib().ItemSlot(7)),
       At(E().Window(), E().Slot(2)));
  const auto drops = Sent<net::CDragDrop>(22);
  ASSERT_EQ(drops.size(), 1u);
  EXPECT_EQ(std::make_tuple(drops[0].source_window, drops[0].source_slot,
                            drops[0].destination_window, drops[0].destination_slot),
            std::make_tuple(uint8_t{1}, int16_t{7}, uint8_t{6}, int16_t{2}));
  // The other side does not take drops.
  Drag(At(c->Main().Attrib().Window(), c->Main().Attrib().ItemSlot(7)),
       At(E().Window(), E().Slot(6)));
  // Still the one drop onto slot 2, since sent was not cleared in between.
  EXPECT_EQ(Sent<net::CDragDrop>(22).size(), 1u);
  E().Confirm();
  E().Cancel();
  const auto clicks = Sent<net::CPointer>(20);
  // Confirm goes out as a pointer message for window 6 and Cancel as message 28, so each code is
  // found once.
  ASSERT_EQ(clicks.size(), 1u);
  EXPECT_EQ(clicks[0].window, 6);
  EXPECT_EQ(Sent<net::CExchangeCancel>(28).size(), 1u);
  // The server closes it (43), the quantity window with it.
  EnterForDispatch();
  net::SQuantityQuestion q;
  q.maximum = 2;
  // The question opens the quantity window and locks the exchange, so the close message that
  // follows has both to undo besides hiding the exchange itself.
  c->Main().Dispatch(Record(q));
  c->Main().Dispatch(Record(net::SCloseExchange{}));
  EXPECT_FALSE(E().Visible());
  EXPECT_FALSE(Q().Visible());
  EXPECT_FALSE(E().Locked);
}

}  // namespace
}  // namespace game::test
