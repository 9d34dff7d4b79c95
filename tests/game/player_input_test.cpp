// The player's mouse on the game view: walking, clicks and double clicks, hits and drags, with
// the client connected to a listening socket of the test's own (what it sends is what the
// connection records).
#include "game/player_input.h"

#include "assetgen/sample_entry.h"
#include "client_fixture.h"
#include "common/closed_port.h"
#include "game/dispatcher.h"
#include "net/connection.h"
#include "net/layout.h"
#include "net/server_messages.h"
#include "scene/back_screen.h"
#include "scene/char_list.h"
#include "toolkit/desktop.h"

namespace game::test {
namespace {

struct InputTest : ::testing::Test {
  ::test::TempDir tmp;
  platform::ManualClock clock;
  platform::EventLoop loop{clock};
  std::unique_ptr<Client> c;
  std::unique_ptr<platform::ListenSocket> listener;
  std::unique_ptr<platform::ClientSocket> peer;

  void SetUp() override {
    LinkInstallation(tmp / "install", ::test::ClosedPort());
    c = std::make_unique<Client>(clock, loop, tmp / "install");
    listener = std::make_unique<platform::ListenSocket>(loop);
    ASSERT_TRUE(listener->Listen("127.0.0.1", 0));
    listener->OnAccept = [&](std::unique_ptr<platform::ClientSocket> s) { peer = std::move(s); };
    Conn().Connect("127.0.0.1", listener->Port());
    for (int i = 0; i < 500 && !Conn().Connected(); ++i) {
      loop.Advance(10);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_TRUE(Conn().Connected());
    loop.Advance(300);
    const net::SEnterMap e = assetgen::SampleMapEntry(1000001, "hero");
    c->Main().Dispatch(net::WriteMessage(e));
    net::SCharacterEnters me;
    me.id = 1000001;
    me.name = "hero";
    me.x = 100;
    me.y = 104;
    me.direction = 4;
    me.feature.bytes[4] = 30;  // attacks with HIT
    c->Main().Dispatch(net::WriteMessage(me));
    loop.Advance(300);
  }
  void TearDown() override { c.reset(); }
  net::TConnection& Conn() { return c->Main().LogOn().Connection(); }
  // Frames pass until the peer has read a message of that code (false after 5 s of real time).
  bool RunUntilGot(ClientMessages& got, uint8_t code) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (got.OfCode(code).empty()) {
      if (!peer || std::chrono::steady_clock::now() > until) return false;
      loop.Advance(10);
      std::this_thread::sleep_for(std::chrono::microseconds(300));
      got.Read(*peer);
    }
    return true;
  }
  TPlayerInput& In() { return c->Main().PlayerInput(); }
  scene::TCharList& Scene() { return c->Main().Scene(); }
  std::pair<int, int> ScreenOf(int cx, int cy) { return c->ScreenOf(cx, cy); }
  void AddFigure(int32_t id, int kind, int x, int y) {
    net::SCharacterEnters e;
    e.id = static_cast<uint32_t>(id);
    e.name = "figure";
    e.x = static_cast<uint16_t>(x);
    e.y = static_cast<uint16_t>(y);
    e.feature.bytes[0] = static_cast<uint8_t>(kind);
    c->Main().Dispatch(net::WriteMessage(e));
  }
};

TEST_F(InputTest, TheCellUnderThePointerAndTheAim) {
  const auto [x, y] = ScreenOf(103, 101);
  int cx = 0, cy = 0;
  In().CellAt(x, y, &cx, &cy);
  EXPECT_EQ(cx, 103);
  EXPECT_EQ(cy, 101);
  const auto [px, py] = ScreenOf(100, 104);
  In().MouseMove(px, py, 0);
  EXPECT_EQ(In().AimDirection(), 8) << "the player's own cell";
}

TEST_F(InputTest, WalkingTurnsFirstThenStepsAndNeverFromTheOwnCell) {
  // The right button held over the player's own cell: nothing goes out.
  const auto [ox, oy] = ScreenOf(100, 104);
  c->input.FeedMouseMove(ox, oy);
  c->input.FeedMouseButton(true, platform::MouseButton::kRight, ox, oy, 1);
  ASSERT_TRUE(In().WalkHeld);
  loop.Advance(300);
  EXPECT_EQ(Conn().LastSendTick(10), 0);
  EXPECT_EQ(Conn().LastSendTick(11), 0);
  // Pointing to the right (the player faces down): one turn, no step yet.
  const auto [rx, ry] = ScreenOf(103, 104);
  c->input.FeedMouseMove(rx, ry);
  loop.Advance(30);
  EXPECT_NE(Conn().LastSendTick(10), 0) << "a turn";
  EXPECT_EQ(Conn().LastSendTick(11), 0) << "the walk waits for a later frame";
  loop.Advance(600);
  EXPECT_NE(Conn().LastSendTick(11), 0) << "then the steps";
  EXPECT_GT(Scene().FindCharacter(1000001)->CellX, 100);
  c->input.FeedMouseButton(false, platform::MouseButton::kRight, rx, ry, 1);
  EXPECT_FALSE(In().WalkHeld);
}

TEST_F(InputTest, ADoubleClickWithin100MsReplacesItsClick) {
  const auto [x, y] = ScreenOf(102, 102);
  c->input.FeedMouseMove(x, y);
  c->input.FeedMouseButton(true, platform::MouseButton::kLeft, x, y, 1);
  c->input.FeedMouseButton(false, platform::MouseButton::kLeft, x, y, 1);
  ASSERT_EQ(In().PendingClick.code, 20);
  c->input.FeedMouseButton(true, platform::MouseButton::kLeft, x, y, 2);
  c->input.FeedMouseButton(false, platform::MouseButton::kLeft, x, y, 2);
  EXPECT_EQ(In().PendingClick.code, 21);
  loop.Advance(150);
  EXPECT_NE(Conn().LastSendTick(21), 0);
  EXPECT_EQ(Conn().LastSendTick(20), 0) << "the click never went";
  // A lone click goes after its 100 ms.
  c->input.FeedMouseButton(true, platform::MouseButton::kLeft, x, y, 1);
  c->input.FeedMouseButton(false, platform::MouseButton::kLeft, x, y, 1);
  loop.Advance(60);
  EXPECT_EQ(Conn().LastSendTick(20), 0);
  loop.Advance(60);
  EXPECT_NE(Conn().LastSendTick(20), 0);
}

TEST_F(InputTest, HitsByModifierAndTargetKindAtMostOnceInTwoSeconds) {
  AddFigure(500001, 1, 101, 104);
  Scene().HoverChar = 500001;
  In().Click(platform::kShift);
  EXPECT_EQ(Conn().LastSendTick(13), 0) << "Shift alone never hits a figure of kind 1";
  loop.Advance(2100);
  Scene().HoverChar = 500001;
  In().Click(platform::kCtrl);
  const int32_t first = Conn().LastSendTick(13);
  EXPECT_NE(first, 0) << "Ctrl does";
  EXPECT_EQ(Scene().FindCharacter(1000001)->Direction, 2) << "the player turned to it";
  loop.Advance(1000);
  Scene().HoverChar = 500001;
  In().Click(platform::kCtrl);
  EXPECT_EQ(Conn().LastSendTick(13), first) << "one second later: no second hit";
  c->Main().Dispatcher().HitsAllowed = false;
  loop.Advance(2100);
  Scene().HoverChar = 500001;
  In().Click(platform::kCtrl);
  EXPECT_EQ(Conn().LastSendTick(13), first) << "the server forbade hits";
}

// What the server reads of a hit, a turn, a walk and a click, field by field: a Ctrl-click on a
// figure east of the player, the right button held west of it, a plain click up and right.
TEST_F(InputTest, HitTurnWalkAndClickRecordsFieldByField) {
  ClientMessages got;
  AddFigure(500001, 0, 101, 104);
  loop.Advance(2100);  // hits go at most every 2 s from the start
  const auto [fx, fy] = ScreenOf(101, 104);
  c->input.FeedMouseMove(fx, fy);
  Scene().HoverChar = 500001;
  Scene().HoverItem = Scene().HoverObject = 0;
  c->input.FeedKey(true, platform::vk::kLControl);
  c->input.FeedMouseButton(true, platform::MouseButton::kLeft, fx, fy, 1);
  c->input.FeedMouseButton(false, platform::MouseButton::kLeft, fx, fy, 1);
  c->input.FeedKey(false, platform::vk::kLControl);
  loop.Advance(60);
  ASSERT_TRUE(RunUntilGot(got, 13));
  const auto hit = got.OfCode(13).front();
  ASSERT_EQ(hit.size(), 11u);
  EXPECT_EQ(U16At(hit, 1), 2) << "direction: east";
  EXPECT_EQ(U32At(hit, 3), 500001u) << "target";
  EXPECT_EQ(U16At(hit, 7), 101) << "the target's cell";
  EXPECT_EQ(U16At(hit, 9), 104);
  c->Main().Scene().RemoveCharacter(500001);

  // The right button held west of the player, who faces down: a turn, then a step.
  loop.Advance(300);
  const auto [wx, wy] = ScreenOf(98, 104);
  c->input.FeedMouseMove(wx, wy);
  c->input.FeedMouseButton(true, platform::MouseButton::kRight, wx, wy, 1);
  ASSERT_TRUE(RunUntilGot(got, 11));
  c->input.FeedMouseButton(false, platform::MouseButton::kRight, wx, wy, 1);
  const auto turn = got.OfCode(10).front();
  ASSERT_EQ(turn.size(), 3u);
  EXPECT_EQ(U16At(turn, 1), 6) << "west";
  const auto walk = got.OfCode(11).front();
  ASSERT_EQ(walk.size(), 11u);
  EXPECT_EQ(U16At(walk, 1), 6);
  EXPECT_EQ(U16At(walk, 3), 100) << "the cell before the step";
  EXPECT_EQ(U16At(walk, 5), 104);

  // A plain click over an item two cells right and two up of the player's cell (after the step,
  // 99,104): the pointer record for the game view.
  loop.Advance(600);
  const scene::TCharClass* me = Scene().FindCharacter(1000001);
  ASSERT_NE(me, nullptr);
  const int px = me->CellX, py = me->CellY;
  const auto [cx, cy] = ScreenOf(px + 2, py - 2);
  c->input.FeedMouseMove(cx, cy);
  Scene().HoverItem = 300001;
  Scene().HoverChar = Scene().HoverObject = 0;
  c->input.FeedMouseButton(true, platform::MouseButton::kLeft, cx, cy, 1);
  c->input.FeedMouseButton(false, platform::MouseButton::kLeft, cx, cy, 1);
  ASSERT_TRUE(RunUntilGot(got, 20));
  const auto click = got.OfCode(20).front();
  ASSERT_EQ(click.size(), 13u);
  EXPECT_EQ(click[1], 3) << "window: the game view";
  EXPECT_EQ(click[2], 0) << "no modifier keys";
  EXPECT_EQ(U32At(click, 3), 300001u) << "the item under the pointer";
  EXPECT_EQ(U16At(click, 7), 1) << "aim: up and right";
  EXPECT_EQ(U16At(click, 9), px + 2) << "the cell under the pointer";
  EXPECT_EQ(U16At(click, 11), py - 2);
}

TEST_F(InputTest, DraggingFromTheGameViewStartsPastTenPixels) {
  Scene().AddItem(300001, "sword", 102, 104, 0, 0, 0);
  toolkit::TDesktop& desktop = c->Main().Desktop();
  auto press_on_item = [&](int dx) -> bool {
    const auto [x, y] = ScreenOf(102, 104);
    c->input.FeedMouseMove(x, y);
    Scene().HoverItem = 300001;  // what the picking would find over the sword
    c->input.FeedMouseButton(true, platform::MouseButton::kLeft, x, y, 1);
    EXPECT_EQ(In().DragCandidate, 300001u);
    for (int i = 1; i <= dx; ++i) {
      c->input.FeedMouseMove(x + i, y);
      Scene().HoverItem = 300001;
    }
    const bool dragging = desktop.Dragging();
    c->input.FeedMouseButton(false, platform::MouseButton::kLeft, x + dx, y, 1);
    return dragging;
  };
  EXPECT_FALSE(press_on_item(8));
  EXPECT_TRUE(press_on_item(11));
  EXPECT_NE(Conn().LastSendTick(22), 0) << "dropped on the game view: the drag message";
}

}  // namespace
}  // namespace game::test
