// Monsters that fight: a wolf bites a player who stands next to it at its rate until the
// player falls; the dead player can neither walk nor hit and wakes at the map's start; one who
// walks away is followed a few cells and let go; slimes bite only once hit; and with the
// wanderers or the fights switched off nobody bites. The world alone, on the sample maps with a
// world list of the test's own, its clock moved by hand.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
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

namespace devserver::test {
namespace {

struct FightsTest : WorldTest {
  // A straight run of 14 walkable cells eastwards, three rows wide, far from the start.
  int x0 = 0, y0 = 0;

  // Finds the run, then makes a world whose only inhabitant is `monster` (a world list line
  // without its map and cell), at home two cells into the run.
  void MakeMonsterWorld(const std::string& monster, GameWorld::Options options = {}) {
    ServerMap south;
    std::string error;
    ASSERT_TRUE(south.Load(platform::Files(SampleWorldFiles().string()), ".\\South.map", &error))
        << error;
    const auto start = assetgen::MapSets()[0];
    bool found = false;
    for (int y = 20; y < south.Height() - 20 && !found; ++y)
      for (int x = 20; x < south.Width() - 20 && !found; ++x) {
        if (Chebyshev(x, y, start.start_x, start.start_y) < 30) continue;
        bool open = true;
        for (int dx = 0; dx < 14 && open; ++dx)
          for (int dy = -1; dy <= 1; ++dy) open &= south.CanMove(x + dx, y + dy);
        if (open) {
          x0 = x;
          y0 = y;
          found = true;
        }
      }
    ASSERT_TRUE(found);
    options.seed = 5;
    MakeWorld(SampleWorldHead() + monster + " map=South.map x=" + std::to_string(x0 + 2) +
                  " y=" + std::to_string(y0) + "\n",
              options);
  }
  static int Chebyshev(int x1, int y1, int x2, int y2) {
    return std::max(std::abs(x1 - x2), std::abs(y1 - y2));
  }

  uint32_t Enter(Recorder* r, const std::string& name, int x, int y) {
    CharacterRecord c;
    c.name = name;
    c.map = ".\\South.map";
    c.x = x;
    c.y = y;
    const uint32_t id = world->Enter(r, c, now);
    int map = 0, px = 0, py = 0;
    EXPECT_TRUE(world->Where(id, &map, &px, &py));
    EXPECT_TRUE(px == x && py == y) << name << " placed at " << px << "," << py;
    return id;
  }
  uint32_t Monster() const {
    for (const auto& t : world->Things())
      if (t.kind == "monster") return t.id;
    return 0;
  }
  std::pair<int, int> Cell(uint32_t id) const {
    int map = 0, x = 0, y = 0;
    EXPECT_TRUE(world->Where(id, &map, &x, &y));
    return {x, y};
  }
  void Step() {
    now += 100;
    world->Tick(now);
  }
};

// The times (of the clock) at which `witness` saw `who` play its attack action since its mark.
std::vector<int64_t> Bites(Recorder& witness, uint32_t who, int64_t now) {
  std::vector<int64_t> out;
  for (const auto& a : witness.Since<net::SCharacterAction>(22))
    if (a.id == who && a.action == 30) out.push_back(now);
  return out;
}

TEST_F(FightsTest, AWolfBitesAtItsRateUntilThePlayerFallsWhoWakesAtTheStart) {
  MakeMonsterWorld("monster name=늑대 sprite=2 hp=60 damage=6-12 aggressive=yes");
  Recorder a, b;
  const uint32_t ida = Enter(&a, "a", x0 + 3, y0);
  const uint32_t idb = Enter(&b, "b", x0 + 5, y0 + 1);  // three cells off: watches, not bitten
  const uint32_t wolf = Monster();
  ASSERT_NE(wolf, 0u);
  a.Mark();
  b.Mark();

  std::vector<int64_t> bites;
  std::vector<int> bars;
  int64_t died = -1;
  while (died < 0 && now < 60000) {
    Step();
    for (int64_t t : Bites(b, wolf, now)) bites.push_back(t);
    for (const auto& bar : b.Since<net::SHealthBar>(27))
      if (bar.id == ida) bars.push_back(bar.percent);
    for (const auto& f : b.Since<net::SFeatureChange>(18))
      if (f.id == ida && f.feature.State() == 3) died = now;
    b.Mark();
  }
  // A bite half a second after it turned on the player, then one every 1.7 s, each showing
  // the player's falling health bar to those in view, until it reaches 0: 100 health at 6 to
  // 12 a bite.
  ASSERT_GT(died, 0) << "the player never fell";
  ASSERT_GE(bites.size(), 9u);
  ASSERT_LE(bites.size(), 17u);
  EXPECT_GE(bites[0] - 1000, 500);
  EXPECT_LE(bites[0] - 1000, 700);
  for (size_t i = 1; i < bites.size(); ++i) EXPECT_EQ(bites[i] - bites[i - 1], 1700) << i;
  EXPECT_EQ(died, bites.back());
  ASSERT_EQ(bars.size(), bites.size());
  for (size_t i = 1; i < bars.size(); ++i) EXPECT_LT(bars[i], bars[i - 1]);
  EXPECT_EQ(bars.back(), 0);
  // The player itself is told it fell (its client plays the fall), and hears it.
  bool self_dead = false, die_heard = false;
  for (const auto& f : a.From<net::SFeatureChange>(0, {18}))
    self_dead |= f.id == ida && f.feature.State() == 3;
  for (const auto& s : b.From<net::SSoundEffect>(0, {41})) die_heard |= s.wave == "die.wav";
  EXPECT_TRUE(self_dead);
  EXPECT_TRUE(die_heard);
  // Its life as the player's own vitals show it went down to 0 too.
  const auto lives = a.Since<net::SLife>(25);
  ASSERT_FALSE(lives.empty());
  EXPECT_EQ(lives.back().life, 0);

  // Dead: no walk, no turn, no swing; and the wolf bites no more. Stored now, it would be
  // kept alive at the start.
  EXPECT_EQ(world->Walk(ida, 2, x0 + 3, y0, now), GameWorld::Refusal::kCannotAct);
  EXPECT_EQ(world->Turn(ida, 6), GameWorld::Refusal::kCannotAct);
  net::CHit hit;
  hit.target = wolf;
  hit.direction = 6;
  world->Hit(ida, hit, now);
  const auto start = world->Map(0);
  const CharacterRecord stored = world->Snapshot(ida);
  EXPECT_EQ(stored.x, start.start_x);
  EXPECT_EQ(stored.y, start.start_y);
  a.Mark();
  const int64_t fell = now;
  while (now < fell + 7900) {
    Step();
    EXPECT_TRUE(Bites(b, wolf, now).empty()) << "a bite at " << now;
    for (const auto& s : b.Since<net::SCharacterAction>(22)) EXPECT_NE(s.id, ida) << "a swing";
    b.Mark();
  }
  EXPECT_EQ(Cell(ida), std::make_pair(x0 + 3, y0));

  // 8 s after it fell it wakes: those who saw it fall see it stand (state 0) and go; it is
  // shown the map again at the start, with its full life, and walks.
  Step();
  Step();
  bool stood = false, gone = false;
  for (const auto& f : b.Since<net::SFeatureChange>(18))
    stood |= f.id == ida && f.feature.State() == 0;
  for (const auto& l : b.Since<net::SCharacterLeaves>(11)) gone |= l.id == ida;
  EXPECT_TRUE(stood);
  EXPECT_TRUE(gone);
  EXPECT_EQ(Cell(ida), std::make_pair(start.start_x, start.start_y));
  const auto entered = a.Since<net::SEnterMap>(9);
  ASSERT_EQ(entered.size(), 1u);
  EXPECT_EQ(entered[0].x, start.start_x);
  EXPECT_EQ(a.Since<net::SVitals>(5).at(0).life, 2000);
  EXPECT_EQ(a.Since<net::SLife>(25).back().life, 2000);
  bool sparkles = false;  // whole again: the healing sparkles, once
  for (const auto& e : a.Since<net::SCharacterEffect>(91))
    sparkles |= e.id == ida && e.effect == 3 && e.param == 1;
  EXPECT_TRUE(sparkles);
  bool walked = false;
  for (int d = 0; d < 8 && !walked; ++d) {
    const auto [wx, wy] = Cell(ida);
    walked = world->Walk(ida, d, wx, wy, now) == GameWorld::Refusal::kNone;
  }
  EXPECT_TRUE(walked);
  EXPECT_NE(idb, 0u);
}

TEST_F(FightsTest, APlayerWhoWalksAwayIsFollowedAFewCellsThenLetGoAndHeals) {
  MakeMonsterWorld("monster name=늑대 sprite=2 hp=60 damage=6-12 aggressive=yes");
  Recorder a;
  const uint32_t ida = Enter(&a, "a", x0 + 3, y0);
  const uint32_t wolf = Monster();
  const auto home = Cell(wolf);
  ASSERT_EQ(home, std::make_pair(x0 + 2, y0));
  while (now < 1600) Step();  // the first bite
  ASSERT_EQ(Bites(a, wolf, now).size(), 1u);
  a.Mark();

  // Nine steps east, one every 300 ms; the wolf goes after the player.
  int x = x0 + 3, farthest = home.first;
  for (int step = 0; step < 9; ++step) {
    ASSERT_EQ(world->Walk(ida, 2, x, y0, now), GameWorld::Refusal::kNone) << "step " << step;
    ++x;
    for (int t = 0; t < 3; ++t) {
      Step();
      farthest = std::max(farthest, Cell(wolf).first);
    }
  }
  // Followed a few cells, never beyond its leash (five cells past its radius of 0).
  EXPECT_GE(farthest - home.first, 3);
  EXPECT_LE(farthest - home.first, 5);
  // Then it gives up and goes home, and the player, out of the fight, heals.
  for (int t = 0; t < 100; ++t) Step();
  EXPECT_EQ(Cell(wolf), home);
  EXPECT_LE(Bites(a, wolf, now).size(), 1u);
  const auto lives = a.Since<net::SLife>(25);
  ASSERT_GE(lives.size(), 2u);
  EXPECT_LT(lives.front().life, 2000);  // bitten
  for (size_t i = 1; i < lives.size(); ++i) EXPECT_GT(lives[i].life, lives[i - 1].life);
}

TEST_F(FightsTest, ASlimeBitesOnlyOnceHit) {
  MakeMonsterWorld("monster name=슬라임 sprite=1 hp=500 damage=2-5");
  Recorder a;
  const uint32_t ida = Enter(&a, "a", x0 + 3, y0);
  const uint32_t slime = Monster();
  for (int t = 0; t < 50; ++t) Step();
  EXPECT_TRUE(Bites(a, slime, now).empty());
  net::CHit hit;
  hit.target = slime;
  hit.direction = 6;
  world->Hit(ida, hit, now);
  a.Mark();
  for (int t = 0; t < 40; ++t) Step();  // 4 s: bites at 0.5, 2.2 and 3.9 s
  EXPECT_EQ(Bites(a, slime, now).size(), 3u);
}

TEST_F(FightsTest, WithoutWanderersOrFightsNoMonsterBites) {
  struct Case {
    bool wanderers, fights;
  } const cases[] = {{false, true}, {true, false}};
  for (const Case& c : cases) {
    now = 1000;
    GameWorld::Options options;
    options.wanderers = c.wanderers;
    options.fights = c.fights;
    MakeMonsterWorld("monster name=늑대 sprite=2 damage=6-12 aggressive=yes", options);
    Recorder a;
    const uint32_t ida = Enter(&a, "a", x0 + 3, y0);
    const uint32_t wolf = Monster();
    net::CHit hit;
    hit.target = wolf;
    hit.direction = 6;
    world->Hit(ida, hit, now);
    a.Mark();
    for (int t = 0; t < 100; ++t) Step();
    EXPECT_TRUE(Bites(a, wolf, now).empty()) << c.wanderers << c.fights;
    EXPECT_TRUE(a.Since<net::SLife>(25).empty()) << c.wanderers << c.fights;
    EXPECT_EQ(Cell(wolf), std::make_pair(x0 + 2, y0));
  }
}

TEST_F(FightsTest, BoltsStrikeMonstersOutOfReachWhenTheyLandAndEveryThirdKillShowsThePillar) {
  GameWorld::Options still;
  still.wanderers = false;  // nobody moves or bites: only the bolts count
  MakeMonsterWorld("monster name=슬라임 sprite=1 hp=30 count=3", still);
  Recorder a, b;
  const uint32_t ida = Enter(&a, "a", x0 + 10, y0);
  Enter(&b, "b", x0 + 12, y0 + 1);
  std::vector<uint32_t> slimes;
  for (const auto& t : world->Things())
    if (t.kind == "monster") slimes.push_back(t.id);
  ASSERT_EQ(slimes.size(), 3u);
  a.Mark();
  b.Mark();

  // The first bolt: both players see it fly from a to the slime with its burst on arrival; the
  // slime's health bar falls only when it lands, 8 cells (256 pixels) at 12 pixels per 30 ms
  // after it left the hand.
  net::CHit hit;
  hit.target = slimes[0];
  hit.direction = 6;
  world->Hit(ida, hit, now);
  const int64_t cast = now;
  for (Recorder* r : {&a, &b}) {
    const auto flights = r->Since<net::SFlyingEffect>(33);
    ASSERT_EQ(flights.size(), 1u);
    EXPECT_EQ(flights[0].source, ida);
    EXPECT_EQ(flights[0].target, slimes[0]);
    EXPECT_EQ(flights[0].hit_effect, 3001);
  }
  int64_t struck = -1;
  while (struck < 0 && now < cast + 3000) {
    Step();
    for (const auto& bar : b.Since<net::SHealthBar>(27))
      if (bar.id == slimes[0]) struck = now;
  }
  EXPECT_EQ(struck, cast + 800) << "lands 710 ms after the cast, seen at the next tick";

  // Bolts until all three fell: the third kill brings the pillar of light, for both to see.
  std::set<uint32_t> dead;
  int64_t last = now;
  bool pillar_a = false, pillar_b = false;
  a.Mark();
  b.Mark();
  while (dead.size() < 3 && now < 120000) {
    if (now - last >= 1000) {
      for (uint32_t id : slimes)
        if (!dead.count(id)) {
          hit.target = id;
          world->Hit(ida, hit, now);
          last = now;
          break;
        }
    }
    Step();
    for (const auto& f : b.Since<net::SFeatureChange>(18))
      if (f.feature.State() == 3) dead.insert(f.id);
    for (const auto& e : a.Since<net::SCharacterEffect>(91))
      pillar_a |= e.id == ida && e.effect == 4;
    for (const auto& e : b.Since<net::SCharacterEffect>(91))
      pillar_b |= e.id == ida && e.effect == 4;
    if (dead.size() < 3) {
      EXPECT_FALSE(pillar_a) << "before the third kill";
    }
    a.Mark();
    b.Mark();
  }
  EXPECT_EQ(dead.size(), 3u);
  EXPECT_TRUE(pillar_a);
  EXPECT_TRUE(pillar_b);

  // A fallen monster takes no bolt.
  hit.target = slimes[0];
  a.Mark();
  world->Hit(ida, hit, now + 1000);
  EXPECT_TRUE(a.Since<net::SFlyingEffect>(33).empty()) << "it lies dead";
}

// Not a fight, but this world is at hand: music by area, the old piece ended before the next.
TEST_F(FightsTest, AreaMusicEndsTheOldPieceBeforeTheNext) {
  MakeMonsterWorld("monster name=슬라임 sprite=1");
  Recorder a;
  const auto start = world->Map(0);
  const uint32_t ida = Enter(&a, "a", start.start_x, start.start_y);
  std::vector<std::string> pieces;
  for (const auto& m : a.Since<net::SMusic>(39)) pieces.push_back(m.file);
  EXPECT_EQ(pieces, std::vector<std::string>{"village.wav"}) << "the first piece alone";
  a.Mark();
  world->Say(ida, "/go North", now);
  pieces.clear();
  for (const auto& m : a.Since<net::SMusic>(39)) pieces.push_back(m.file);
  EXPECT_EQ(pieces, (std::vector<std::string>{"", "forest.wav"}));
}

}  // namespace
}  // namespace devserver::test
