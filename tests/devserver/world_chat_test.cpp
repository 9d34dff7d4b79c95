// What the client's bottom bar talks to in the devserver's world: shouts that cross maps,
// village lines, the group mark, notices, the welcome on entering, the magic names and the
// flash of the first on each accepted hit, screen captures at most once a second and the
// function keys. The world alone, on the sample maps with nobody else in it, its clock moved
// by hand; what each player received is decoded with the client's own readers.
#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <string>
#include <vector>

#include "assetgen/world_assets.h"
#include "devserver/game_world.h"
#include "formats/world_writers.h"
#include "helpers.h"
#include "net/client_messages.h"
#include "net/messages.h"
#include "net/server_messages.h"
#include "platform/files.h"
#include "platform/text.h"

namespace devserver::test {
namespace {

using platform::K;

// 15-bit colours the world uses for its lines (the client shows them; these are ours).
constexpr uint16_t kSystem = kSystemColour;
constexpr uint16_t kNoticeBackground = 16912;  // what makes a chat line a notice for the client

struct ChatTest : WorldTest {
  void SetUp() override {
    GameWorld::Options o;
    o.wanderers = false;
    MakeWorld(SampleWorldHead(), o);
  }
  // A player at (or next to) the map's start, from the village given ("" none stored).
  uint32_t Enter(Recorder* r, const std::string& name, const char* map,
                 const std::string& village) {
    CharacterRecord c;
    c.name = name;
    c.map = map;
    const int index = world->MapIndex(map);
    c.x = world->Map(index).start_x;
    c.y = world->Map(index).start_y;
    c.village = village;
    return world->Enter(r, c, now);
  }
};

TEST_F(ChatTest, ChannelMarksReachTheirListenersAndEmptyWordsNobody) {
  const std::string south_village = K("남부마을"), north_village = K("북부마을");
  Recorder r[4];
  const uint32_t id[4] = {Enter(&r[0], "a", ".\\South.map", south_village),
                          Enter(&r[1], "b", ".\\North.map", south_village),
                          Enter(&r[2], "c", ".\\South.map", north_village),
                          Enter(&r[3], "d", ".\\North.map", "")};
  struct Case {
    int speaker;
    std::string line;
    uint16_t colour;
    std::string text;  // the chat line the listeners get; nothing at all when empty
    std::vector<int> listeners;
  };
  const Case cases[] = {
      // A shout goes to every player on every map, the speaker too.
      {0, K("!안녕 모두"), 0, "[a] " + K("안녕 모두"), {0, 1, 2, 3}},
      // Control characters cannot start a line of another kind on the clients.
      {2, "!x\ry", 0, "[c] x y", {0, 1, 2, 3}},
      // A village line goes to the players of the speaker's home village, whatever their map.
      {0, K("#  모여라 "), 0, "<a> " + K("모여라"), {0, 1}},
      {2, "#hi", 0, "<c> hi", {2}},
      // Without a stored village: those on the speaker's map.
      {3, "#hi", 0, "<d> hi", {1, 3}},
      // No groups: the speaker alone is told so.
      {1, K("%같이 가요"), kSystem, K("이 서버에는 그룹이 없습니다."), {1}},
      // Nothing after the mark: nothing for anyone.
      {0, "!", 0, "", {}},
      {0, "!   ", 0, "", {}},
      {0, "#", 0, "", {}},
      {3, "# \r ", 0, "", {}},
      {1, "%", 0, "", {}},
  };
  uint16_t shout_colour = 0, village_colour = 0;
  for (const Case& k : cases) {
    for (Recorder& x : r) x.Mark();
    world->Say(id[k.speaker], k.line, now);
    for (int i = 0; i < 4; ++i) {
      const bool hears = std::find(k.listeners.begin(), k.listeners.end(), i) != k.listeners.end();
      if (!hears) {
        EXPECT_TRUE(r[i].Codes().empty()) << k.line << ": player " << i << " got something";
        continue;
      }
      ASSERT_EQ(r[i].Codes(), std::vector<int>{4}) << k.line << ": player " << i;
      const auto line = r[i].Since<net::SChatLine>(4).at(0);
      EXPECT_EQ(line.text, k.text) << k.line << ": player " << i;
      EXPECT_EQ(line.background, 0) << k.line;
      if (k.colour) {
        EXPECT_EQ(line.colour, k.colour) << k.line;
      }
      if (k.line[0] == '!') shout_colour = line.colour;
      if (k.line[0] == '#') village_colour = line.colour;
    }
  }
  // Each channel has its own colour, neither black nor the plain system yellow.
  EXPECT_NE(shout_colour, 0);
  EXPECT_NE(village_colour, 0);
  EXPECT_NE(shout_colour, village_colour);
  EXPECT_NE(shout_colour, kSystem);
  EXPECT_NE(village_colour, kSystem);
}

TEST_F(ChatTest, ANoticeReachesEveryoneAsNoticeAndAsChatLine) {
  Recorder a, b;
  const uint32_t ida = Enter(&a, "a", ".\\South.map", "");
  Enter(&b, "b", ".\\North.map", "");
  a.Mark();
  b.Mark();
  world->Say(ida, K("/notice 곧 점검합니다"), now);
  for (Recorder* r : {&a, &b}) {
    ASSERT_EQ(r->Codes(), (std::vector<int>{84, 4}));
    EXPECT_EQ(r->Since<net::SNoticeLine>(84).at(0).text, K("곧 점검합니다"));
    const auto line = r->Since<net::SChatLine>(4).at(0);
    EXPECT_EQ(line.text, K("곧 점검합니다"));
    EXPECT_EQ(line.background, kNoticeBackground);
    EXPECT_NE(line.colour, kNoticeBackground) << "readable on its background";
  }
  // Without words: only the sender is told how; through message 41 as through the chat.
  for (const std::string command : {"/notice", "/notice   "}) {
    a.Mark();
    b.Mark();
    world->Say(ida, command, now);
    ASSERT_EQ(a.Codes(), std::vector<int>{4}) << command;
    EXPECT_NE(a.Since<net::SChatLine>(4).at(0).text.find("/notice"), std::string::npos);
    EXPECT_TRUE(b.Codes().empty()) << command;
  }
  b.Mark();
  world->Command(ida, "notice hello");
  EXPECT_EQ(b.Codes(), (std::vector<int>{84, 4}));
  // The list of commands names it.
  a.Mark();
  world->Say(ida, "/nonsense", now);
  ASSERT_EQ(a.Codes(), std::vector<int>{4});
  EXPECT_NE(a.Since<net::SChatLine>(4).at(0).text.find("/notice"), std::string::npos);
}

TEST_F(ChatTest, EnteringGivesOneWelcomeNoticeAndTheMagicsWhoseFirstFlashesOnEachAcceptedHit) {
  Recorder a, b;
  const uint32_t ida = Enter(&a, "a", ".\\South.map", "");
  EXPECT_EQ(a.Since<net::SNoticeLine>(84).size(), 1u);
  EXPECT_FALSE(a.Since<net::SNoticeLine>(84).at(0).text.empty());
  const auto magics = a.Since<net::SShortcutNames>(32);
  ASSERT_EQ(magics.size(), 1u);
  std::vector<std::string> names;
  std::string rest = magics[0].names;
  for (size_t comma; (comma = rest.find(',')) != std::string::npos; rest = rest.substr(comma + 1))
    names.push_back(rest.substr(0, comma));
  names.push_back(rest);
  ASSERT_EQ(names.size(), 4u) << magics[0].names;
  for (const std::string& n : names) {
    EXPECT_FALSE(n.empty());
    EXPECT_NE(n, K("재능")) << "the client ignores that event text";
  }
  // Another map is no new welcome; a second player's entry is nothing to the first.
  a.Mark();
  world->Say(ida, "/go North", now);
  world->Say(ida, "/go South", now);
  Enter(&b, "b", ".\\South.map", "");  // next to a: sees its swings
  EXPECT_TRUE(a.Since<net::SNoticeLine>(84).empty());
  EXPECT_TRUE(a.Since<net::SShortcutNames>(32).empty());

  // Hits: taken at most one in 900 ms, towards a cell as at someone; each one taken, and only
  // those, flashes the first magic on the hitter's bar alone.
  struct Hit {
    int64_t after_ms;  // after the one before
    bool taken;
  };
  for (const Hit& h :
       {Hit{0, true}, Hit{300, false}, Hit{599, false}, Hit{1, true}, Hit{2000, true}}) {
    now += h.after_ms;
    a.Mark();
    b.Mark();
    net::CHit hit;
    hit.direction = 4;
    world->Hit(ida, hit, now);
    const auto events = a.Since<net::SEventText>(26);
    ASSERT_EQ(events.size(), h.taken ? 1u : 0u) << "after " << h.after_ms;
    if (h.taken) {
      EXPECT_EQ(events[0].text, names[0]);
    }
    EXPECT_TRUE(b.Since<net::SEventText>(26).empty());
  }
}

TEST_F(ChatTest, PrintScreenIsAnsweredToThePlayerAtMostOnceASecondAndLoggedOnce) {
  Recorder a, b;
  const uint32_t ida = Enter(&a, "a", ".\\South.map", "");
  Enter(&b, "b", ".\\South.map", "");
  b.Mark();
  struct Press {
    int64_t after_ms;
    bool answered;
    bool logged;  // why it was ignored comes back for the log
  };
  const Press presses[] = {{0, true, false},    {400, false, true}, {300, false, false},
                           {299, false, false}, {1, true, false},   {999, false, false},
                           {1, true, false}};
  net::CScreenCaptureKey key;
  for (size_t i = 0; i < std::size(presses); ++i) {
    const Press& p = presses[i];
    now += p.after_ms;
    a.Mark();
    const std::string why = Send(ida, key);
    EXPECT_EQ(!why.empty(), p.logged) << i << ": " << why;
    const auto answers = a.Since<net::SScreenCapture>(82);
    ASSERT_EQ(answers.size(), p.answered ? 1u : 0u) << i;
    if (p.answered) {
      EXPECT_TRUE(std::regex_match(
          answers[0].text, std::regex("devserver \\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d")))
          << answers[0].text;
    }
  }
  EXPECT_TRUE(b.Codes().empty()) << "captures are the asker's alone";
}

TEST_F(ChatTest, FunctionKeysBowForThoseInViewAnswerOrAreRefused) {
  Recorder a, b, c;
  const uint32_t ida = Enter(&a, "a", ".\\South.map", "");
  const uint32_t idb = Enter(&b, "b", ".\\South.map", "");  // next to a: in view
  Enter(&c, "c", ".\\North.map", "");
  net::CFunctionKey key;

  // F4: a bows for b; a's own client bowed already; c sees nothing.
  a.Mark(), b.Mark(), c.Mark();
  key.key = 115;
  EXPECT_EQ(Send(ida, key), "");
  ASSERT_EQ(b.Codes(), std::vector<int>{22});
  const auto bow = b.Since<net::SCharacterAction>(22).at(0);
  EXPECT_EQ(bow.id, ida);
  EXPECT_EQ(bow.action, 5);
  EXPECT_TRUE(a.Codes().empty());
  EXPECT_TRUE(c.Codes().empty());

  // F2 tells where, F3 who plays: one line to the presser alone.
  struct Answer {
    uint16_t key;
    std::string part;
  };
  for (const Answer& k : {Answer{113, "South.map"}, Answer{114, K("접속자: ")}}) {
    a.Mark(), b.Mark();
    key.key = k.key;
    EXPECT_EQ(Send(idb, key), "") << k.key;
    ASSERT_EQ(b.Codes(), std::vector<int>{4}) << k.key;
    EXPECT_NE(b.Since<net::SChatLine>(4).at(0).text.find(k.part), std::string::npos) << k.key;
    EXPECT_TRUE(a.Codes().empty()) << k.key;
  }

  // Any other key, and a message too short to hold one, is refused and does nothing.
  const std::vector<std::vector<uint8_t>> bad = {
      {19, 112, 0}, {19, 116, 0}, {19, 0, 0}, {19, 115, 1}, {19}};
  for (const auto& m : bad) {
    a.Mark(), b.Mark();
    EXPECT_NE(world->Handle(ida, m, now), "")
        << m.size() << " bytes, key byte " << (m.size() > 1 ? m[1] : -1);
    EXPECT_TRUE(a.Codes().empty());
    EXPECT_TRUE(b.Codes().empty());
  }
}

}  // namespace
}  // namespace devserver::test
