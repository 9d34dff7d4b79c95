// The living world end to end: two clients on one devserver see each other; a walk into the
// water is refused and the figure put back.
#include "client_fixture.h"

#include "game/player_input.h"
#include "logon/logon_window.h"
#include "logon/selchar_window.h"
#include "net/client_messages.h"
#include "net/connection.h"
#include "net/layout.h"
#include "scene/char_list.h"
#include "world/geometry.h"
#include "world/map.h"
#include "ui/a2_edit.h"
#include "ui/a2_listbox.h"

namespace game::test {
namespace {

struct WorldTest : ClientTest {
  // Logs on, makes a character and enters the map.
  std::unique_ptr<Client> Player(const std::string& account, const std::string& name) {
    auto c = MakeClient(account);
    EXPECT_TRUE(RunUntil([&] { return c->Session().ConnectPhase == 1; }));
    c->Main().LogOn().Account().SetText(account);
    c->Main().LogOn().Password().SetText("secret");
    c->Main().LogOn().LogOnRequest();
    EXPECT_TRUE(RunUntil([&] { return c->Main().SelChar().Window().Form().Visible; }));
    c->Main().SelChar().NameEdit().SetText(name);
    c->Main().SelChar().Create();
    EXPECT_TRUE(RunUntil([&] { return c->Main().SelChar().List().ItemCount() == 1; }));
    RunFor(300);
    c->Main().SelChar().Select();
    EXPECT_TRUE(RunUntil([&] { return c->Main().MapEntered(); }));
    EXPECT_TRUE(RunUntil([&] { return c->Main().Scene().FindCharacter(c->Session().PlayerId) != nullptr; }));
    return c;
  }
};

TEST_F(WorldTest, TwoPlayersSeeEachOtherEnterWalkSpeakAndLeave) {
  StartServers();
  auto a = Player("alpha", "alpha");
  auto b = Player("bravo", "bravo");
  const int32_t id_a = a->Session().PlayerId, id_b = b->Session().PlayerId;
  ASSERT_TRUE(RunUntil([&] { return a->Main().Scene().FindCharacter(id_b) != nullptr; }))
      << "A sees B enter";
  ASSERT_NE(b->Main().Scene().FindCharacter(id_a), nullptr) << "B sees A, who was there";

  // A walks one step (the same message the right button sends).
  scene::TCharClass* a_in_b = b->Main().Scene().FindCharacter(id_a);
  const int from_x = a_in_b->CellX, from_y = a_in_b->CellY;
  scene::TCharClass* me = a->Main().Scene().FindCharacter(id_a);
  int dir = -1;
  for (int d = 0; d < 8 && dir < 0; ++d) {
    int x = me->CellX, y = me->CellY;
    world::StepCell(d, x, y);
    if (a->Main().WorldMap().CanMove(x, y) && a->Main().Scene().IsCellFree(x, y)) dir = d;
  }
  ASSERT_GE(dir, 0);
  net::CTurn turn;
  turn.direction = static_cast<uint16_t>(dir);
  a->Session().SendData(net::WriteMessage(turn));
  RunFor(300);
  net::CWalk walk;
  walk.direction = static_cast<uint16_t>(dir);
  walk.x = static_cast<uint16_t>(me->CellX);
  walk.y = static_cast<uint16_t>(me->CellY);
  ASSERT_TRUE(a->Session().SendData(net::WriteMessage(walk)));
  ASSERT_TRUE(RunUntil([&] {
    const scene::TCharClass* seen = b->Main().Scene().FindCharacter(id_a);
    return seen && (seen->CellX != from_x || seen->CellY != from_y);
  })) << "B sees A walk";

  // A speaks: B shows the bubble over A.
  net::CSay say;
  say.text = "hello bravo";
  a->Session().SendData(net::WriteMessage(say));
  ASSERT_TRUE(RunUntil([&] {
    const scene::TCharClass* seen = b->Main().Scene().FindCharacter(id_a);
    return seen && !seen->SpeechLines.empty();
  })) << "B sees A's bubble";

  // A leaves: B sees the figure go.
  a.reset();
  ASSERT_TRUE(RunUntil([&] { return b->Main().Scene().FindCharacter(id_a) == nullptr; }));
}

TEST_F(WorldTest, AStepTheServerRefusesPutsTheFigureBack) {
  StartServers();
  auto a = Player("charlie", "charlie");
  const int32_t id = a->Session().PlayerId;
  scene::TCharClass* me = a->Main().Scene().FindCharacter(id);
  const int x = me->CellX, y = me->CellY;
  // The figure starts a step on its own (as the player input does once the message went out)
  // from a cell the server does not have it on.
  net::CWalk walk;
  walk.direction = 2;
  walk.x = static_cast<uint16_t>(x + 5);
  walk.y = static_cast<uint16_t>(y);
  ASSERT_TRUE(a->Session().SendData(net::WriteMessage(walk)));
  me->MoveTo(2, x + 1, y, a->Main().Tick());
  ASSERT_TRUE(RunUntil([&] { return me->CellX == x && me->CellY == y; })) << "put back";
  EXPECT_TRUE(servers->Logged("refused") || servers->Logged("Refused")) << servers->All();
}

}  // namespace
}  // namespace game::test
