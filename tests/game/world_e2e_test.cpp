// The living world end to end: two clients on one devserver see each other enter, turn, walk,
// speak, hit and leave; a refused step puts the figure back; an item goes from the ground into
// the inventory; a bolt of magic at a monster flies and strikes in both views; two players duel;
// a recorded session replays frame for frame.
#include <map>

#include "client_fixture.h"
#include "common/closed_port.h"
#include "game/player_input.h"
#include "logon/logon_window.h"
#include "logon/selchar_window.h"
#include "net/client_messages.h"
#include "net/connection.h"
#include "net/layout.h"
#include "net/wire_record.h"
#include "scene/char_list.h"
#include "scene/person_bat.h"
#include "ui/a2_edit.h"
#include "ui/a2_listbox.h"
#include "windows/attrib_window.h"
#include "windows/chat_manager.h"
#include "world/geometry.h"
#include "world/map.h"

namespace game::test {
namespace {

TEST_F(WorldTest, TwoPlayersSeeEachOtherEnterWalkSpeakAndLeave) {
  StartServers();
  auto a = Player("alpha", "alpha");
  auto b = Player("bravo", "bravo");
  const int32_t id_a = a->Session().PlayerId, id_b = b->Session().PlayerId;
  ASSERT_TRUE(RunUntil([&] { return a->Main().Scene().FindCharacter(id_b) != nullptr; }))
      << "A sees B enter";
  ASSERT_NE(b->Main().Scene().FindCharacter(id_a), nullptr) << "B sees A, who was there";

  // A turns, then walks one step (the same messages the right button sends).
  scene::TCharClass* a_in_b = b->Main().Scene().FindCharacter(id_a);
  const int from_x = a_in_b->CellX, from_y = a_in_b->CellY;
  scene::TCharClass* me = a->Main().Scene().FindCharacter(id_a);
  int dir = -1;
  for (int d = 0; d < 8 && dir < 0; ++d) {
    int x = me->CellX, y = me->CellY;
    world::StepCell(d, x, y);
    if (d != me->Direction && a->Main().WorldMap().CanMove(x, y) &&
        a->Main().Scene().IsCellFree(x, y))
      dir = d;
  }
  ASSERT_GE(dir, 0);
  net::CTurn turn;
  turn.direction = static_cast<uint16_t>(dir);
  a->Session().SendData(net::WriteMessage(turn));
  ASSERT_TRUE(RunUntil([&] { return a_in_b->Direction == dir; })) << "B sees A turn";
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
  RunFor(600);

  // A hits B with Ctrl and the left button on B's figure: B sees A swing, and A sees B (a
  // person, not to be fought) answer with a bubble.
  scene::TCharClass* b_in_a = a->Main().Scene().FindCharacter(id_b);
  ASSERT_NE(b_in_a, nullptr);
  const auto [bx, by] = a->ScreenOf(b_in_a->CellX, b_in_a->CellY);
  a->input.FeedMouseMove(bx, by - 20);
  ASSERT_TRUE(RunUntil([&] { return a->Main().Scene().HoverChar == id_b; }))
      << "the pointer finds B's figure";
  a->input.FeedKey(true, platform::vk::kControl);
  a->Click(bx, by - 20);
  a->input.FeedKey(false, platform::vk::kControl);
  ASSERT_TRUE(RunUntil([&] { return a_in_b->MotionKind == scene::TMotion::kAction; }))
      << "B sees A swing";
  ASSERT_TRUE(RunUntil([&] { return !b_in_a->SpeechLines.empty(); })) << "B's answer";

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

TEST_F(WorldTest, AStepIntoTheWaterIsRefusedAndTheFigurePutBack) {
  StartServers();
  // A cell of the village's shore, with the water one step away.
  const devserver::ServerMap& cells = servers->world->Cells(0);
  int sx = -1, sy = -1, into = -1;
  for (int y = 1; y < cells.Height() - 1 && into < 0; ++y)
    for (int x = 1; x < cells.Width() - 1 && into < 0; ++x) {
      if (!cells.CanMove(x, y)) continue;
      for (int d = 0; d < 8 && into < 0; d += 2) {
        int wx = x, wy = y;
        world::StepCell(d, wx, wy);
        if (cells.Flags(wx, wy) & 1) {
          sx = x;
          sy = y;
          into = d;
        }
      }
    }
  ASSERT_GE(into, 0) << "the village has water";
  auto a = Player("charlie", "charlie", {}, StoredAt("charlie", sx, sy));
  const int32_t id = a->Session().PlayerId;
  scene::TCharClass* me = a->Main().Scene().FindCharacter(id);
  ASSERT_EQ(me->CellX, sx);
  ASSERT_EQ(me->CellY, sy);
  int wx = sx, wy = sy;
  world::StepCell(into, wx, wy);
  EXPECT_FALSE(a->Main().WorldMap().CanMove(wx, wy)) << "the client's own map knows the water too";
  // The figure starts the step on its own (as the player input does once the message went
  // out); the server refuses it and puts the figure back.
  net::CWalk walk;
  walk.direction = static_cast<uint16_t>(into);
  walk.x = static_cast<uint16_t>(sx);
  walk.y = static_cast<uint16_t>(sy);
  ASSERT_TRUE(a->Session().SendData(net::WriteMessage(walk)));
  me->MoveTo(into, wx, wy, a->Main().Tick());
  ASSERT_EQ(me->CellX, wx);
  ASSERT_TRUE(RunUntil([&] { return me->CellX == sx && me->CellY == sy; })) << "put back";
  EXPECT_TRUE(
      servers->Logged(devserver::GameWorld::RefusalText(devserver::GameWorld::Refusal::kBlocked)))
      << servers->All();
}

TEST_F(WorldTest, AnItemDraggedFromTheGroundGoesIntoTheInventory) {
  StartServers();
  auto a = Player("foxtrot", "foxtrot");
  const int32_t id = a->Session().PlayerId;
  const scene::TCharClass* me = a->Main().Scene().FindCharacter(id);
  const scene::TItemClass* item = nullptr;
  for (const auto& it : a->Main().Scene().Items())
    if (it->Active && it->Kind != 6 &&
        std::max(std::abs(it->CellX - me->CellX), std::abs(it->CellY - me->CellY)) <= 3)
      item = it.get();
  ASSERT_NE(item, nullptr) << "the village has something lying within reach of the start";
  const int32_t item_id = item->Id;
  const std::string name = item->Name;

  // Pressed on the item and moved past the drag distance: the game view starts the drag.
  const auto [x, y] = a->ScreenOf(item->CellX, item->CellY);
  a->input.FeedMouseMove(x, y);
  ASSERT_TRUE(RunUntil([&] { return a->Main().Scene().HoverItem == item_id; }));
  a->input.FeedMouseButton(true, platform::MouseButton::kLeft, x, y, 1);
  for (int i = 1; i <= 12; ++i) a->input.FeedMouseMove(x + i, y);
  ASSERT_TRUE(a->Main().Desktop().Dragging());
  const ui::TDragItem drag = a->Main().DragItem();
  EXPECT_EQ(drag.SourceId, item_id);
  EXPECT_EQ(drag.SourceKind, ui::drag::kGameView);
  // Dropped on inventory slot 7 of the attribute window.
  const int sx = 460 + 11 + 32 * 2 + 16, sy = 144 + 3 + 32 * 1 + 16;
  a->input.FeedMouseMove(sx, sy);
  a->input.FeedMouseMove(sx + 1, sy);
  a->input.FeedMouseButton(false, platform::MouseButton::kLeft, sx + 1, sy, 1);

  ASSERT_TRUE(RunUntil([&] { return a->Main().Scene().FindItem(item_id) == nullptr; }))
      << "gone from the ground";
  bool carried = false;
  for (const auto& c : servers->world->Snapshot(static_cast<uint32_t>(id)).items)
    carried |= c.name == name;
  EXPECT_TRUE(carried) << "in the inventory the server keeps";
  ASSERT_TRUE(RunUntil([&] { return a->Main().Attrib().ItemSlot(7).Hint.rfind(name, 0) == 0; }))
      << "and in the slot it was dropped on";
}

TEST_F(WorldTest, ABoltAtAMonsterFliesAndStrikesInBothPlayersViews) {
  StartServers();
  // Two players a few cells from a monster of the village (they stand still in this world).
  const devserver::ServerMap& cells = servers->world->Cells(0);
  const auto things = servers->world->Things();
  auto free = [&](int x, int y) {
    if (!cells.CanMove(x, y)) return false;
    for (const auto& t : things)
      if (t.map == 0 && t.x == x && t.y == y) return false;
    return true;
  };
  uint32_t monster = 0;
  int px = -1, py = -1;
  for (const auto& t : things) {
    if (t.kind != "monster" || t.map != 0 || px >= 0) continue;
    for (int dy = -2; dy <= 2 && px < 0; ++dy)
      for (int dx : {6, -6, 5, -5}) {
        const int x = t.x + dx, y = t.y + dy;
        if (free(x, y) && free(x, y + 1)) {
          monster = t.id;
          px = x;
          py = y;
          break;
        }
      }
  }
  ASSERT_NE(monster, 0u) << "a monster with open ground beside it";
  auto a = Player("india", "india", {}, StoredAt("india", px, py));
  auto b = Player("juliet", "juliet", {}, StoredAt("juliet", px, py + 1));
  const int32_t id_m = static_cast<int32_t>(monster);
  ASSERT_TRUE(RunUntil([&] {
    return a->Main().Scene().FindCharacter(id_m) && b->Main().Scene().FindCharacter(id_m);
  }));
  // Shift and the left button on the monster's figure (a pixel of its picture).
  const scene::TCharClass* m_in_a = a->Main().Scene().FindCharacter(id_m);
  ASSERT_TRUE(RunUntil([&] { return m_in_a->CurrentImage() != nullptr; }));
  const graphics::TA2Image* img = m_in_a->CurrentImage();
  int sx = -1, sy = -1;
  for (int y = img->Height() / 2; y < img->Height() - 1 && sx < 0; ++y)
    for (int x = img->Width() / 2; x < img->Width() - 1 && sx < 0; ++x)
      if (img->Pixel(x, y) != 0) {
        sx = a->Main().BackScreen().ScreenX(m_in_a->ImageLeft() + x);
        sy = a->Main().BackScreen().ScreenY(m_in_a->ImageTop() + y);
      }
  ASSERT_GE(sx, 0);
  // (A figure that came into view and is not drawn yet counts as under every pixel: the
  // pointer is moved again until the monster is what it finds.)
  ASSERT_TRUE(RunUntil([&] {
    a->input.FeedMouseMove(sx, sy);
    return a->Main().Scene().HoverChar == id_m;
  })) << "picked";
  a->input.FeedKey(true, platform::vk::kShift);
  a->Click(sx, sy);
  a->input.FeedKey(false, platform::vk::kShift);

  // Both see the bolt fly, then the burst on the monster and its health bar.
  for (Client* c : {a.get(), b.get()}) {
    scene::TCharList& scene = c->Main().Scene();
    ASSERT_TRUE(RunUntil([&] { return scene.FlyingMagicCount() > 0; })) << "the bolt";
    const scene::TCharClass* m = scene.FindCharacter(id_m);
    bool burst = false;
    ASSERT_TRUE(RunUntil([&] {
      for (const auto& e : m->Effects.Effects()) burst |= e.Number == 3000;
      return burst && m->HealthShown != 0;
    })) << "the burst and the health bar";
  }
}

TEST_F(WorldTest, TwoPlayersDuelAndBothSeeTheBarAndTheAnnouncements) {
  StartServers();
  auto a = Player("kilo", "kilo");
  auto b = Player("lima", "lima");
  const int32_t id_b = b->Session().PlayerId;
  std::vector<std::string> said_a, said_b;
  // What the overlay announces, on its way to the chat.
  for (auto [c, said] : {std::pair{a.get(), &said_a}, std::pair{b.get(), &said_b}}) {
    auto to_chat = c->Main().PersonBat().OnChatLine;
    c->Main().PersonBat().OnChatLine = [said, to_chat](const std::string& t, uint16_t colour) {
      said->push_back(t);
      to_chat(t, colour);
    };
  }
  net::CSay duel;
  duel.text = "/duel lima";
  a->Session().SendData(net::WriteMessage(duel));
  for (Client* c : {a.get(), b.get()}) {
    const scene::TPersonBat& bat = c->Main().PersonBat();
    ASSERT_TRUE(RunUntil([&] { return bat.DuelShown; })) << "the bar";
    EXPECT_EQ(bat.LeftName, "kilo");
    EXPECT_EQ(bat.RightName, "lima");
    EXPECT_EQ(bat.LeftWins + bat.RightWins, 0);
  }
  ASSERT_TRUE(RunUntil([&] { return !said_a.empty() && !said_b.empty(); })) << "an announcement";

  // A's blade reaches B: the bout is A's, in both bars, and announced to both.
  ASSERT_TRUE(RunUntil([&] { return a->Main().Scene().FindCharacter(id_b) != nullptr; }));
  RunFor(2100);
  const scene::TCharClass* target = a->Main().Scene().FindCharacter(id_b);
  net::CHit hit;
  hit.target = static_cast<uint32_t>(id_b);
  hit.x = static_cast<uint16_t>(target->CellX);
  hit.y = static_cast<uint16_t>(target->CellY);
  const size_t before_a = said_a.size(), before_b = said_b.size();
  a->Session().SendData(net::WriteMessage(hit));
  for (Client* c : {a.get(), b.get()})
    ASSERT_TRUE(RunUntil([&] { return c->Main().PersonBat().LeftWins == 1; })) << "the bout";
  ASSERT_TRUE(RunUntil([&] { return said_a.size() > before_a && said_b.size() > before_b; }))
      << "the result, announced";
  // Each announcement is in the chat too.
  EXPECT_EQ(a->Main().Chat().Lines().back().text, said_a.back());
  EXPECT_EQ(b->Main().Chat().Lines().back().text, said_b.back());
}

// FNV-1a over a frame's pixels.
uint64_t FrameSum(const graphics::TA2Image& f) {
  uint64_t h = 1469598103934665603ull;
  const auto* p = reinterpret_cast<const uint8_t*>(f.Bits());
  for (size_t i = 0, n = static_cast<size_t>(f.Width()) * f.Height() * 2; i < n; ++i) {
    h ^= p[i];
    h *= 1099511628211ull;
  }
  return h;
}

TEST_F(WorldTest, ARecordedSessionReplaysTheSameFramesAtTheSameTicks) {
  StartServers();
  const std::string recording = (tmp / "session.rec").string();
  int64_t start = 0;
  std::map<int64_t, uint64_t> live;  // frame time from the client's start -> sum, once on the map
  std::unique_ptr<net::TWireRecorder> recorder;
  auto watch = [](Client& c, const platform::Clock& clk, int64_t from,
                  std::map<int64_t, uint64_t>& into) {
    auto present = c.Main().OnPresent;
    c.Main().OnPresent = [&c, &clk, from, &into, present](const graphics::TA2Image& f) {
      present(f);
      if (c.Main().MapEntered()) into[clk.NowMs() - from] = FrameSum(f);
    };
  };
  {
    auto a = Player("golf", "golf", [&](Client& c) {
      start = clock.NowMs();
      recorder = std::make_unique<net::TWireRecorder>(clock, recording);
      recorder->Attach(c.Main().LogOn().Connection());
      watch(c, clock, start, live);
    });
    // Someone else comes, walks and speaks: all of it reaches A as server messages only.
    auto b = Player("hotel", "hotel");
    const int32_t id_b = b->Session().PlayerId;
    ASSERT_TRUE(RunUntil([&] { return a->Main().Scene().FindCharacter(id_b) != nullptr; }));
    scene::TCharClass* me = b->Main().Scene().FindCharacter(id_b);
    for (int step = 0; step < 3; ++step) {
      for (int d = 0; d < 8; ++d) {
        int x = me->CellX, y = me->CellY;
        world::StepCell(d, x, y);
        if (!b->Main().WorldMap().CanMove(x, y) || !b->Main().Scene().IsCellFree(x, y)) continue;
        net::CWalk walk;
        walk.direction = static_cast<uint16_t>(d);
        walk.x = static_cast<uint16_t>(me->CellX);
        walk.y = static_cast<uint16_t>(me->CellY);
        b->Session().SendData(net::WriteMessage(walk));
        me->MoveTo(d, x, y, b->Main().Tick());
        break;
      }
      RunFor(400);
    }
    net::CSay say;
    say.text = "hello golf";
    b->Session().SendData(net::WriteMessage(say));
    RunFor(1500);
    b.reset();
    RunFor(500);
    a->Main().OnPresent = [](const graphics::TA2Image&) {};
  }
  recorder.reset();
  servers->Stop();
  ASSERT_GT(live.size(), 50u);

  // The replay runs on a clock of its own that starts where the live client's did.
  platform::ManualClock replay_clock(start);
  platform::EventLoop replay_loop{replay_clock};
  std::map<int64_t, uint64_t> replayed;
  {
    LinkInstallation(tmp / "replay", ::test::ClosedPort());
    Client r(replay_clock, replay_loop, tmp / "replay");
    watch(r, replay_clock, start, replayed);
    std::ifstream in(recording, std::ios::binary);
    net::TWireReplayer replayer(replay_loop, r.Main().LogOn().Connection(),
                                {std::istreambuf_iterator<char>(in), {}});
    ASSERT_TRUE(replayer.Ok()) << replayer.Error();
    while (replay_clock.NowMs() - start <= live.rbegin()->first) replay_loop.Advance(10);
    r.Main().OnPresent = [](const graphics::TA2Image&) {};
  }

  size_t compared = 0;
  std::string differ;
  for (const auto& [t, sum] : live) {
    auto it = replayed.find(t);
    if (it == replayed.end()) continue;
    ++compared;
    if (it->second != sum && differ.size() < 200) differ += std::to_string(t) + " ";
  }
  EXPECT_GE(compared, live.size() - 2) << "frames at the same times";
  EXPECT_TRUE(differ.empty()) << "frames that differ (ms from the start): " << differ;
}

}  // namespace
}  // namespace game::test
