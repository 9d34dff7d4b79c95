// Duels in the devserver's world: "/duel NAME" between two players on one map sends both the
// bar and the announcements, each landed hit wins a bout, two bouts end the duel; a challenge
// that cannot be is refused with a line, and a fighter who leaves calls the duel off. The world
// alone, on the sample maps, its clock moved by hand.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "assetgen/world_assets.h"
#include "devserver/game_world.h"
#include "devserver/server_map.h"
#include "formats/world_writers.h"
#include "helpers.h"
#include "net/messages.h"
#include "net/server_messages.h"
#include "platform/files.h"
#include "platform/text.h"

namespace devserver::test {
namespace {

using platform::K;

struct DuelsTest : WorldTest {
  int x0 = 0, y0 = 0;  // five walkable cells eastwards from here

  void SetUp() override {
    GameWorld::Options o;
    o.wanderers = false;
    MakeWorld(SampleWorldHead(), o);
    const ServerMap& south = world->Cells(world->MapIndex(".\\South.map"));
    bool found = false;
    for (int y = 20; y < south.Height() - 20 && !found; ++y)
      for (int x = 20; x < south.Width() - 20 && !found; ++x)
        if (south.CanMove(x, y) && south.CanMove(x + 1, y) && south.CanMove(x + 2, y) &&
            south.CanMove(x + 3, y) && south.CanMove(x + 4, y)) {
          x0 = x, y0 = y, found = true;
        }
    ASSERT_TRUE(found);
  }
  uint32_t Enter(Recorder* r, const std::string& name, int x) {
    CharacterRecord c;
    c.name = name;
    c.map = ".\\South.map";
    c.x = x;
    c.y = y0;
    return world->Enter(r, c, now);
  }
  void Hit(uint32_t from, uint32_t to) {
    now += 1000;  // past the swing's pause
    net::CHit h;
    h.target = to;
    world->Hit(from, h, now);
  }
};

TEST_F(DuelsTest, TwoBoutsWonOfThreeEndTheDuelAndBothSeeEveryStep) {
  Recorder a, b;
  const uint32_t ida = Enter(&a, "alpha", x0);
  const uint32_t idb = Enter(&b, "beta", x0 + 1);
  const size_t a0 = a.records.size(), b0 = b.records.size();
  world->Say(ida, "/duel BETA", now);

  for (Recorder* r : {&a, &b}) {
    const size_t from = r == &a ? a0 : b0;
    const auto panels = r->From<net::SDuelPanel>(from, {53});
    ASSERT_EQ(panels.size(), 1u);
    EXPECT_EQ(panels[0].bouts, 3);
    EXPECT_EQ(panels[0].left_name, "alpha");
    EXPECT_EQ(panels[0].right_name, "beta");
    EXPECT_EQ(panels[0].left_health, 100);
    EXPECT_EQ(panels[0].right_health, 100);
    const auto says = r->From<net::SDuelMessage>(from, {54, 58});
    ASSERT_EQ(says.size(), 2u);
    EXPECT_EQ(says[0].code, 54);
    EXPECT_EQ(says[0].text, K("결투 시작,") + "alpha" + K(" 대 ") + "beta");
    EXPECT_EQ(says[1].code, 58);
    EXPECT_EQ(says[1].text, K("제 1 회전"));
  }

  // alpha wins bout 1, beta bout 2, alpha bout 3 and the duel.
  struct Bout {
    uint32_t by, at;
    int left_wins, right_wins, left_health, right_health;
    const char* winner;
  };
  const Bout bouts[] = {{ida, idb, 1, 0, 100, 50, "alpha"},
                        {idb, ida, 1, 1, 50, 50, "beta"},
                        {ida, idb, 2, 1, 50, 0, "alpha"}};
  for (int i = 0; i < 3; ++i) {
    const Bout& k = bouts[i];
    const size_t from = b.records.size();
    Hit(k.by, k.at);
    const auto panels = b.From<net::SDuelPanel>(from, {53});
    ASSERT_EQ(panels.size(), 1u) << i;
    EXPECT_EQ(panels[0].left_wins, k.left_wins) << i;
    EXPECT_EQ(panels[0].right_wins, k.right_wins) << i;
    EXPECT_EQ(panels[0].left_health, k.left_health) << i;
    EXPECT_EQ(panels[0].right_health, k.right_health) << i;
    const auto results = b.From<net::SDuelResult>(from, {95});
    ASSERT_EQ(results.size(), 1u) << i;
    EXPECT_EQ(results[0].first, k.winner);
    EXPECT_EQ(results[0].second, K("제 ") + std::to_string(i + 1) + K(" 회전"));
    const auto says = b.From<net::SDuelMessage>(from, {54, 58});
    ASSERT_EQ(says.size(), 1u) << i;
    if (i < 2) {
      EXPECT_EQ(says[0].code, 58);
      EXPECT_EQ(says[0].text, K("제 ") + std::to_string(i + 2) + K(" 회전"));
    } else {
      EXPECT_EQ(says[0].code, 54);
      EXPECT_EQ(says[0].text, K("결투 끝,") + "alpha" + K("님의 승리"));
    }
  }
  // Over: another hit is an ordinary one (people only flinch), a new duel may start.
  const size_t from = b.records.size();
  Hit(ida, idb);
  EXPECT_TRUE(b.From<net::SDuelPanel>(from, {53}).empty());
  EXPECT_TRUE(b.From<net::SDuelResult>(from, {95}).empty());
  world->Say(idb, "/duel alpha", now);
  EXPECT_EQ(a.From<net::SDuelPanel>(from, {53}).size(), 1u);
}

TEST_F(DuelsTest, ImpossibleChallengesAreRefusedAndALeavingFighterCallsItOff) {
  Recorder a, b, c, d;
  const uint32_t ida = Enter(&a, "alpha", x0);
  const uint32_t idb = Enter(&b, "beta", x0 + 1);
  const uint32_t idc = Enter(&c, "gamma", x0 + 2);
  world->Enter(
      &d,
      [] {
        CharacterRecord r;
        r.name = "delta";
        r.map = ".\\North.map";
        return r;
      }(),
      now);
  world->Say(ida, "/duel beta", now);
  ASSERT_EQ(b.From<net::SDuelPanel>(0, {53}).size(), 1u);

  struct Case {
    uint32_t who;
    Recorder* r;
    const char* command;
  };
  for (const Case& k :
       {Case{idc, &c, "/duel"}, Case{idc, &c, "/duel nobody"},
        Case{idc, &c, "/duel delta"},  // on another map
        Case{idc, &c, "/duel gamma"}, Case{idc, &c, "/duel alpha"}, Case{ida, &a, "/duel gamma"}}) {
    const size_t from = k.r->records.size();
    world->Say(k.who, k.command, now);
    EXPECT_TRUE(k.r->From<net::SDuelPanel>(from, {53}).empty()) << k.command;
    EXPECT_EQ(k.r->From<net::SChatLine>(from, {4}).size(), 1u) << k.command << ": a line says why";
  }
  EXPECT_TRUE(c.From<net::SDuelPanel>(0, {53}).empty());
  EXPECT_TRUE(d.From<net::SDuelPanel>(0, {53}).empty());

  // gamma's hit on a fighter is no bout.
  size_t from = b.records.size();
  Hit(idc, idb);
  EXPECT_TRUE(b.From<net::SDuelResult>(from, {95}).empty());

  // alpha leaves: beta is told, and is free to fight gamma.
  from = b.records.size();
  world->Leave(ida);
  const auto says = b.From<net::SDuelMessage>(from, {54});
  ASSERT_EQ(says.size(), 1u);
  EXPECT_EQ(says[0].text, K("결투 취소,") + "alpha" + K("님이 떠났습니다"));
  world->Say(idc, "/duel beta", now);
  EXPECT_EQ(b.From<net::SDuelPanel>(from, {53}).size(), 1u);
}

TEST_F(DuelsTest, ABoltAtAPlayerOutOfReachFliesAndWinsABoutOnlyInADuel) {
  Recorder a, b;
  const uint32_t ida = Enter(&a, "alpha", x0);
  const uint32_t idb = Enter(&b, "beta", x0 + 4);
  size_t from = b.records.size();
  Hit(ida, idb);  // four cells: out of a blade's reach
  const auto flights = b.From<net::SFlyingEffect>(from, {33});
  ASSERT_EQ(flights.size(), 1u);
  EXPECT_EQ(flights[0].target, idb);
  now += 2000;
  world->Tick(now);
  EXPECT_TRUE(b.From<net::SDuelPanel>(from, {53}).empty()) << "no duel: nothing but the burst";
  EXPECT_TRUE(b.From<net::SHealthBar>(from, {27}).empty()) << "and nobody hurt";

  world->Say(ida, "/duel beta", now);
  from = b.records.size();
  Hit(ida, idb);
  EXPECT_TRUE(b.From<net::SDuelPanel>(from, {53}).empty()) << "not before it lands";
  now += 2000;
  world->Tick(now);
  const auto panels = b.From<net::SDuelPanel>(from, {53});
  ASSERT_EQ(panels.size(), 1u);
  EXPECT_EQ(panels[0].left_wins, 1);
}

}  // namespace
}  // namespace devserver::test
