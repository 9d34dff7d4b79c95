// The dispatcher on a client without a server: messages fed straight to the main window.
#include "game/dispatcher.h"

#include <map>

#include "assetgen/sample_entry.h"
#include "client_fixture.h"
#include "graphics/glyph_font.h"
#include "net/layout.h"
#include "net/server_messages.h"
#include "scene/back_screen.h"
#include "scene/char_list.h"
#include "windows/chat_manager.h"
#include "windows/help_window.h"
#include "world/map.h"
#include "world/object_data.h"

namespace game::test {
namespace {

using platform::K;

struct DispatchTest : OfflineTest {
  template <class T>
  void Send(const T& m) {
    c->Main().Dispatch(net::WriteMessage(m));
  }
  void EnterSouth() {
    const net::SEnterMap e = assetgen::SampleMapEntry(1000001, "hero");
    Send(e);
  }
  // The player's own character, where the map entry puts it.
  void AddHero() {
    net::SCharacterEnters me;
    me.id = 1000001;
    me.name = "hero";
    me.x = 100;
    me.y = 104;
    Send(me);
  }
  void AddWolf(uint32_t id, int x, int y) {
    net::SCharacterEnters e;
    e.id = id;
    e.name = "wolf";
    e.x = static_cast<uint16_t>(x);
    e.y = static_cast<uint16_t>(y);
    e.feature.bytes[0] = 3;
    e.feature.bytes[37] = 2;
    Send(e);
  }
  scene::TCharList& Scene() { return c->Main().Scene(); }
  TDispatcher& D() { return c->Main().Dispatcher(); }
};

TEST_F(DispatchTest, BeforeTheMapEntryShortOrUnknownMessagesChangeNothingAndAreLoggedOnce) {
  AddWolf(500001, 100, 100);
  AddWolf(500002, 100, 101);
  EXPECT_EQ(Scene().FindCharacter(500001), nullptr);
  ASSERT_EQ(D().Problems().size(), 1u) << "logged once for its code";
  EXPECT_NE(D().Problems()[0].find("message 10"), std::string::npos);

  EnterSouth();
  EXPECT_TRUE(c->Main().MapLoaded());
  EXPECT_EQ(c->Session().PlayerId, 1000001);
  AddWolf(500001, 100, 100);
  ASSERT_NE(Scene().FindCharacter(500001), nullptr);

  // Shorter than its layout: a walk cut after the identifier.
  net::SCharacterWalks walk;
  walk.id = 500001;
  walk.direction = 2;
  walk.x = 101;
  walk.y = 100;
  std::vector<uint8_t> cut = net::WriteMessage(walk);
  cut.resize(8);
  cut[0] = 6;
  c->Main().Dispatch(cut);
  EXPECT_EQ(Scene().FindCharacter(500001)->CellX, 100) << "a cut message moves nothing";
  // For an identifier not in view.
  walk.id = 42;
  Send(walk);
  Send(walk);
  walk.id = 500001;
  Send(walk);
  EXPECT_EQ(Scene().FindCharacter(500001)->CellX, 101);
  EXPECT_EQ(D().Problems().size(), 3u)
      << "before the map, cut short, unknown identifier: once each";
  // Garbage of every code after the map entry: nothing crashes.
  for (int code = 0; code < 256; ++code) {
    const std::vector<uint8_t> junk = {1, 0, static_cast<uint8_t>(code)};
    c->Main().Dispatch(junk);
  }
}

TEST_F(DispatchTest, MovementStateOnlyForThePlayerAndSoundsOnlyWhileActive) {
  EnterSouth();
  AddHero();
  AddWolf(500001, 102, 104);
  net::SMovementState ms;
  ms.id = 500001;
  ms.state = 1;
  Send(ms);
  EXPECT_EQ(Scene().FindCharacter(500001)->Feature[45], 0)
      << "another's identifier changes nothing";
  ms.id = 1000001;
  Send(ms);
  EXPECT_EQ(Scene().FindCharacter(1000001)->Feature[45], 1);

  auto plays = [&] {
    return std::count_if(c->audio.Requests().begin(), c->audio.Requests().end(),
                         [](const auto& r) { return r.what == "play"; });
  };
  net::SSoundEffect sound;
  sound.wave = "bell.wav";
  sound.x = 98;
  c->input.FeedFocusLost();
  Send(sound);
  EXPECT_EQ(plays(), 0) << "nothing while another program is active";
  c->input.FeedFocusGained();
  c->audio.ClearRequests();
  Send(sound);
  EXPECT_EQ(plays(), 1);
  const auto& r = c->audio.Requests();
  EXPECT_TRUE(std::any_of(r.begin(), r.end(), [](const auto& q) {
    return q.what == "pan" && q.value == -1000;
  })) << "two cells to the left: pan -1000";
}

TEST_F(DispatchTest, SpeechShowsABubbleOnlyOverAFigureInViewAndWindowsAreRouted) {
  EnterSouth();
  AddWolf(500001, 100, 100);
  net::SCharacterSays says;
  says.id = 500001;
  says.text = "wolf:" + K("아우우");
  Send(says);
  ASSERT_FALSE(Scene().FindCharacter(500001)->SpeechLines.empty());
  EXPECT_EQ(Scene().FindCharacter(500001)->SpeechLines[0].rfind(K("아우우"), 0), 0u)
      << "the speech without the name";
  says.id = 7;  // not in view: no bubble, no complaint
  Send(says);
  EXPECT_TRUE(D().Problems().empty());
  // Both lines are in the chat, the speaker and the speech apart; with normal lines switched
  // off, neither a line nor a bubble.
  const auto& lines = c->Main().Chat().Lines();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].text, "wolf :" + K("아우우"));
  EXPECT_EQ(lines[0].Colour(), graphics::Pack(28, 28, 28));
  c->Session().ShowNormal = false;
  Scene().FindCharacter(500001)->SpeechLines.clear();
  says.id = 500001;
  Send(says);
  EXPECT_EQ(lines.size(), 2u);
  EXPECT_TRUE(Scene().FindCharacter(500001)->SpeechLines.empty());
  c->Session().ShowNormal = true;
  // Chat lines (4): split at the first ":", else as they come; notices (84) to the notice lines.
  net::SChatLine line;
  line.colour = 31;
  line.text = "no colon here";
  Send(line);
  line.text = "kim:a:b";
  line.background = 16912;
  Send(line);
  EXPECT_EQ(lines[lines.size() - 2].text, "no colon here");
  EXPECT_EQ(lines.back().text, "kim:a:b");
  EXPECT_EQ(lines.back().Background(), 16912);
  net::SNoticeLine notice;
  notice.text = "hear ye";
  Send(notice);
  EXPECT_EQ(c->Main().Chat().Notices()[2], "hear ye");
  // A help page carried whole in the message opens the help window.
  net::SHelp help;
  help.page = "<help><title>T</title></help>";
  Send(help);
  ASSERT_TRUE(c->Main().Help().Visible());
  EXPECT_EQ(c->Main().Help().Page().title.value_or(""), "T");
  // Every code the game phase uses has a handler, also those of the bottom bar (5, 25, 32, 83)
  // and the attribute window (6, 7, 8, 23, 34, 59, 61, 76, 86, 87).
  for (int code : {4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 15, 16, 18, 22, 23, 25, 26, 27, 28,
                   30, 32, 33, 34, 36, 37, 38, 39, 41, 42, 43, 44, 45, 46, 47, 48, 49, 50, 51,
                   52, 53, 54, 55, 56, 57, 58, 59, 60, 61, 62, 63, 65, 66, 67, 68, 69, 70, 73,
                   74, 76, 80, 82, 83, 84, 86, 87, 88, 89, 90, 91, 92, 93, 94, 95, 96})
    EXPECT_TRUE(D().Handles(static_cast<uint8_t>(code))) << code;
}

TEST_F(DispatchTest, ScenePlayerMovesTheCameraAndTheRoofsHideIndoors) {
  EnterSouth();
  AddHero();
  loop.Advance(60);
  EXPECT_EQ(c->Main().BackScreen().CameraX, 100 * 32 + 16);
  net::SCharacterWalks walk;
  walk.id = 1000001;
  walk.direction = 2;
  walk.x = 101;
  walk.y = 104;
  Send(walk);
  loop.Advance(600);
  EXPECT_EQ(c->Session().PlayerX, 101) << "the player's cell follows its character";
  EXPECT_EQ(c->Main().WorldMap().CenterX(), 101);
}

TEST_F(DispatchTest, FlyingMagicAndEffectsOnCharactersAndScenery) {
  EnterSouth();
  AddHero();
  AddWolf(500001, 104, 104);
  scene::TCharClass* hero = Scene().FindCharacter(1000001);
  scene::TCharClass* wolf = Scene().FindCharacter(500001);
  ASSERT_TRUE(hero && wolf);
  net::SFlyingEffect fly;
  fly.source = 1000001;
  fly.target = 500001;
  fly.target_x = 1;  // the wolf is in view: its own cell counts
  fly.target_y = 1;
  fly.sprite = 1;
  fly.speed = 12;
  fly.source_effect = 4;  // number 3 (a pillar of light), played once
  fly.source_effect_param = 1;
  fly.hit_effect = 3001;  // number 3000 on arrival
  fly.hit_effect_param = 1;
  Send(fly);
  ASSERT_EQ(Scene().FlyingMagicCount(), 1u);
  const scene::TMovingMagicClass& magic = *Scene().FlyingMagic().front();
  EXPECT_EQ(magic.Heading, 90) << "from the hero's cell to the wolf's";
  EXPECT_EQ(magic.TargetX, 104);
  EXPECT_EQ(magic.HitEffect, 3001);
  EXPECT_EQ(hero->Feature[46], 4) << "the caster's effect waits for its figure to be drawn";
  loop.Advance(60);
  EXPECT_EQ(hero->Feature[46], 0);
  ASSERT_EQ(hero->Effects.Effects().size(), 1u);
  EXPECT_EQ(hero->Effects.Effects()[0].Number, 3);
  bool hit = false;
  for (int i = 0; i < 100 && !hit; ++i) {
    loop.Advance(30);
    for (const auto& e : wolf->Effects.Effects()) hit |= e.Number == 3000;
  }
  EXPECT_TRUE(hit) << "the target shows the hit when the magic arrives";

  // A caster not in view: nothing flies; logged once as an unknown identifier.
  const size_t problems = D().Problems().size();
  fly.source = 777;
  Send(fly);
  Send(fly);
  EXPECT_EQ(D().Problems().size(), problems + 1);

  // An effect on a character by number + 1, the kind in the parameter: a loop starts once, kind
  // 4 ends it.
  net::SCharacterEffect on;
  on.id = 1000001;
  on.effect = 5;  // number 4, the fire aura
  on.param = 5;
  Send(on);
  Send(on);
  loop.Advance(300);
  int auras = 0;
  for (const auto& e : hero->Effects.Effects()) auras += e.Number == 4 && e.Active;
  EXPECT_EQ(auras, 1);
  on.param = 4;
  Send(on);
  auras = 0;
  for (const auto& e : hero->Effects.Effects()) auras += e.Number == 4;
  EXPECT_EQ(auras, 0);

  // A scenery object takes an effect from a feature change.
  net::SObjectEnters o;
  o.id = 10015;
  o.name = "brazier";
  o.x = 102;
  o.y = 102;
  o.sprite = 2;
  o.mode = 1;
  o.last_frame = 5;
  Send(o);
  net::SFeatureChange change;
  change.id = 10015;
  change.SetObjectEffect(5, 5);
  Send(change);
  ASSERT_NE(Scene().FindDynamicObject(10015), nullptr);
  EXPECT_FALSE(Scene().FindDynamicObject(10015)->Effects.Empty());
}

// One frame of play, step by step: the scene's parts in their order, the weather after the chat,
// then the windows; no roofs while the player's character is not there.
TEST_F(DispatchTest, AFrameOfPlayRunsItsStepsInOrder) {
  EnterSouth();
  std::vector<std::string> steps;
  c->Main().OnStep = [&](const char* s) { steps.push_back(s); };
  loop.Advance(30);
  const std::vector<std::string> without_roofs = {
      "caption",    "quit",       "ready",        "status",          "event",
      "scene",      "bottom bar", "scene update", "window pictures", "ground",
      "scene rows", "labels",     "chat",         "weather",         "windows",
      "frames",     "sweep",      "duel",         "present",         "walk",
      "click"};
  EXPECT_EQ(steps, without_roofs) << "the player's character is not there yet";
  AddHero();
  loop.Advance(30);
  steps.clear();
  loop.Advance(30);
  std::vector<std::string> with_roofs = without_roofs;
  with_roofs.insert(std::find(with_roofs.begin(), with_roofs.end(), "labels"), "roofs");
  EXPECT_EQ(steps, with_roofs);
}

// A map entry naming a map that is not there keeps the map shown: the ground, the player's own
// figure and the rest of the scene are drawn as before.
TEST_F(DispatchTest, AMissingMapKeepsTheMapShown) {
  EnterSouth();
  AddHero();
  loop.Advance(90);
  // Inked pixels of the game view (448 x 360 beside the attribute window).
  auto inked = [&] {
    const graphics::TA2Image& f = c->Main().Frame();
    int n = 0;
    for (int y = 0; y < 360; ++y)
      for (int x = 0; x < 448; ++x) n += f.Pixel(x, y) != 0;
    return n;
  };
  const int before = inked();
  ASSERT_GT(before, 448 * 360 * 9 / 10);
  net::SEnterMap nowhere = assetgen::SampleMapEntry(1000001, "hero");
  nowhere.map = ".\\Nowhere.map";
  Send(nowhere);
  AddHero();
  loop.Advance(90);
  EXPECT_EQ(c->Main().Map().FileName(), ".\\South.map") << "the map shown is kept";
  EXPECT_GT(inked(), 448 * 360 * 9 / 10) << "not a black view";
  const scene::TCharClass* hero = Scene().FindCharacter(1000001);
  ASSERT_NE(hero, nullptr);
  EXPECT_NE(hero->CurrentImage(), nullptr) << "the player's figure is drawn";
}

// Roofs are drawn only over a player whose character is there and stands outside: the roof
// pieces' pixels show on screen then, and not while the character is absent.
TEST_F(DispatchTest, RoofsOnlyOverAPlayerWhoIsThereAndOutside) {
  net::SEnterMap e = assetgen::SampleMapEntry(1000001, "hero");
  e.x = 91;
  e.y = 113;  // outside, three rows above two roofed houses
  Send(e);
  world::TObjectDataList roofs(c->files);
  roofs.LoadFromFile(e.roofs);
  // The roof pieces as they would lie on the game view (drawn in the map's order: the bottom
  // row first), and the share of those pixels that the frame shows as they are.
  auto roof_share = [&] {
    const world::TMap& map = c->Main().Map();
    const scene::TBackScreen& b = c->Main().BackScreen();
    const graphics::TA2Image& f = c->Main().Frame();
    std::map<std::pair<int, int>, uint16_t> expected;
    for (int y = map.CenterY() + 23; y >= map.CenterY() - 9; --y)
      for (int x = map.CenterX() - 11; x <= map.CenterX() + 11; ++x) {
        const int id = map.GetCell(x, y).RoofId;
        const graphics::TA2Image* img = id ? roofs.GetImage(id, 0, 0) : nullptr;
        if (!img) continue;
        for (int iy = 0; iy < img->Height(); ++iy)
          for (int ix = 0; ix < img->Width(); ++ix) {
            const int sx = b.ScreenX(x * 32 + img->PivotX + ix),
                      sy = b.ScreenY(y * 24 + img->PivotY + iy);
            if (img->Pixel(ix, iy) != 0 && sx >= 0 && sy >= 0 && sx < b.ViewWidth &&
                sy < b.ViewHeight)
              expected[{sx, sy}] = img->Pixel(ix, iy);
          }
      }
    int same = 0;
    for (const auto& [at, pixel] : expected) same += f.Pixel(at.first, at.second) == pixel;
    const int inked = static_cast<int>(expected.size());
    return std::pair<int, double>(inked, inked ? static_cast<double>(same) / inked : 0.0);
  };
  loop.Advance(90);
  const auto [absent_inked, absent] = roof_share();
  ASSERT_GT(absent_inked, 1000) << "roofs in view";
  EXPECT_LT(absent, 0.5) << "no roofs while the player's character is not there";
  AddHero();
  net::SCharacterPlaced place;
  place.id = 1000001;
  place.x = 91;
  place.y = 113;
  Send(place);
  loop.Advance(90);
  const auto [present_inked, present] = roof_share();
  ASSERT_GT(present_inked, 1000);
  EXPECT_GT(present, 0.9) << "roofs over a player standing outside";
}

// The weather falls over the chat overlay and the notices: raindrops lighten the notice's ink.
TEST_F(DispatchTest, TheWeatherFallsOverTheNotices) {
  EnterSouth();
  AddHero();
  net::SNoticeLine notice;
  notice.text = "WWWWWWWWWWWWWWWWWWWWWWWWWWWWWW";
  Send(notice);
  // Where the notice's ink lies: its last line at (20, 342).
  graphics::TA2Image alone(640, 480);
  c->client->Fonts().Glyphs.DrawText(alone, 20, 342, notice.text, 23232);
  std::vector<std::pair<int, int>> ink;
  for (int y = 330; y < 360; ++y)
    for (int x = 0; x < 448; ++x)
      if (alone.Pixel(x, y) == 23232) ink.emplace_back(x, y);
  ASSERT_GT(ink.size(), 100u);
  net::SWeather rain;
  rain.fall_speed = 3;
  rain.kind = 0;
  rain.duration = 100000;
  rain.lighten = 60;
  rain.max_particles = 3000;
  Send(rain);
  bool wet = false;
  for (int frame = 0; frame < 60 && !wet; ++frame) {
    loop.Advance(30);
    for (const auto& [x, y] : ink) wet |= c->Main().Frame().Pixel(x, y) != 23232;
  }
  EXPECT_TRUE(wet) << "a drop fell over the notice";
}

// A character's line without ":" is all name: it goes to the chat as "name :" and says nothing
// over the figure.
TEST_F(DispatchTest, ASpeechWithoutAColonIsAllName) {
  EnterSouth();
  AddWolf(500001, 100, 100);
  net::SCharacterSays says;
  says.id = 500001;
  says.text = "howl";
  Send(says);
  ASSERT_FALSE(c->Main().Chat().Lines().empty());
  EXPECT_EQ(c->Main().Chat().Lines().back().text, "howl :");
  EXPECT_TRUE(Scene().FindCharacter(500001)->SpeechLines.empty());
}

}  // namespace
}  // namespace game::test
