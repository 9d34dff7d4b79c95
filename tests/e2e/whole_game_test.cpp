// One whole game, process against process: a player logs on with a new account, makes a
// character, enters the village, buys potions at the merchant, picks up the materials by the
// anvil and makes a dagger, says hello, fights a duel with a second player (another Client
// process) and wins it, gives that player the dagger through an exchange, reads the help and
// leaves by the quit question. Afterwards the server is stopped and what it stored is read.
#include <algorithm>

#include "devserver/character_store.h"
#include "platform/text.h"
#include "programs.h"

namespace {

using e2e::ClientProgram;
using e2e::ReadText;
using e2e::Rgb;
using e2e::Shell;
using platform::K;

// Log-on with a new account, a new character made and selected, the map entered.
std::string Enter(const std::string& account, const std::string& character) {
  return "click 400 250\ntype " + account +
         "\nclick 400 285\ntype morvane\nkey Enter\nawait 3\n"
         "wait 300\nclick 420 183\ntype " +
         character +
         "\nclick 420 322\nawait 3\nwait 300\n"
         "click 290 162\nawait 9\nwait 600\n"
         // The chat line starts in Korean input; commands are typed in Latin letters.
         "key hangul\n";
}

// The first player: from the start cell (100,104) to the merchant, then up and left by the anvil.
std::string FirstPlayer(const std::string& shots) {
  return "wait 400\n" + Enter("alpha01", "첫번째") + "shot " + shots +
         "/map.png\n"
         // The merchant, five cells left and three up: two potions from his list into slot 1.
         "dblclick 64 92\nwait 800\ndrag 194 215 519 163\nwait 500\ntype 2\nkey enter\nwait 500\n"
         "shot " +
         shots +
         "/bought.png\n"
         "click 355 280\nwait 300\n"
         // Seven cells up and left, to 93,97 (held until the server has put the figure there):
         // the ore and the wood lie by the anvil.
         "down 40 40 right\nawaitcell 93 97 15000\nup 40 40 right\nwait 800\n"
         "dblclick 160 228\nwait 500\ndblclick 128 228\nwait 500\ndblclick 160 252\nwait 600\n"
         // The anvil's skill window; the recipe book picks the dagger; six seconds of making.
         "dblclick 192 178\nwait 800\ndblclick 408 44\nwait 600\nclick 76 174\nwait 400\n"
         "click 60 322\nwait 800\nclick 128 322\nwait 7000\n"
         "shot " +
         shots +
         "/made.png\n"
         // The second player starts now, comes up beside (94,98) and says so.
         "await 12 90000\nwait 300\n"
         // The dagger into the inventory (slot 2), the skill window closed.
         "dblclick 335 153\nwait 600\nclick 336 123\nwait 2000\n"
         // A word, then a duel of two strikes.
         "type 안녕하세요 두번째님\nkey enter\nwait 300\n"
         "type /duel 두번째\nkey enter\nawait 53 5000\nwait 500\n"
         "click 256 210 ctrl\nwait 2200\nclick 256 210 ctrl\nwait 1500\n"
         "shot " +
         shots +
         "/duel.png\n"
         // The dagger dragged onto the other player opens the exchange; both confirm.
         "drag 551 163 256 210\nawait 44 5000\nwait 1500\n"
         "shot " +
         shots +
         "/exchange.png\n"
         "click 35 120\nawait 43 10000\nwait 500\n"
         // The help (F1), closed with its button; then the quit question, answered OK.
         "key f1\nwait 800\nshot " +
         shots +
         "/help.png\nclick 283 281\nwait 400\n"
         "key x alt\nwait 400\nshot " +
         shots +
         "/quit.png\nclick 330 225\n"
         // Quitting ends the program; were it still running, this line would fail it.
         "wait 5000\nawait 255 100\n";
}

// The second player comes once the first has made the dagger by the anvil, walks up and left
// until it stands beside the first player (94,98), says so, and confirms the exchange it is
// offered.
std::string SecondPlayer(const std::string& shots) {
  return "wait 400\n" + Enter("bravo01", "두번째") +
         "down 40 40 right\nawaitcell 94 98 15000\nup 40 40 right\nwait 300\n"
         "type 여기 있습니다\nkey enter\n"
         "await 44 60000\nwait 800\nclick 35 120\nawait 43 10000\nwait 800\n"
         "shot " +
         shots + "/second.png\nquit\n";
}

std::vector<std::string> Items(const devserver::CharacterRecord& c) {
  std::vector<std::string> out;
  for (const auto& i : c.items)
    out.push_back(std::to_string(i.slot) + ":" + i.name + ":" + std::to_string(i.count));
  return out;
}

const devserver::CarriedItem* Find(const devserver::CharacterRecord& c, const std::string& name) {
  for (const auto& i : c.items)
    if (i.name == name) return &i;
  return nullptr;
}

TEST_F(ClientProgram, AWholeGameWithASecondPlayerIsStoredByTheServer) {
  // The villagers stand still at home (none on the players' way), so that no step of the two
  // players is blocked by chance.
  const auto world = dir / "install" / "World.txt";
  std::string list = ReadText(world);
  list = std::regex_replace(list, std::regex("(\nvillager [^\n]*?)radius=\\d+"), "$1radius=0");
  std::ofstream(world, std::ios::binary) << list;
  ASSERT_EQ(list.find("radius=8 outfit=4"), std::string::npos);
  StartServer();
  // The screenshots of the steps and the recordings of both connections go to the test's
  // folder, or to WHOLE_GAME_SHOTS to be looked at.
  const char* keep = std::getenv("WHOLE_GAME_SHOTS");
  const std::string shots = keep ? keep : dir.path().string();
  const pid_t first = Start("first", FirstPlayer(shots),
                            "MORVANE_RECORD=" + (e2e::fs::path(shots) / "first.rec").string());
  ASSERT_GT(first, 0);
  // The second player starts once the first has made the dagger (its picture of it is written
  // whole, under another name first), or when the first has ended without it.
  const e2e::fs::path made_shot = e2e::fs::path(shots) / "made.png";
  for (int i = 0; i < 1800 && !e2e::fs::exists(made_shot); ++i) {
    if (waitpid(first, nullptr, WNOHANG) == first) {
      clients.clear();
      FAIL() << "the first player ended before making the dagger:\n" << ReadText(dir / "first.out");
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  ASSERT_TRUE(e2e::fs::exists(made_shot)) << ReadText(dir / "first.out");
  const pid_t second = Start("second", SecondPlayer(shots),
                             "MORVANE_RECORD=" + (e2e::fs::path(shots) / "second.rec").string());
  ASSERT_GT(second, 0);
  const int first_status = Finish(first);
  const int second_status = Finish(second);
  EXPECT_EQ(first_status, 0) << ReadText(dir / "first.out");
  EXPECT_EQ(second_status, 0) << ReadText(dir / "second.out");
  ASSERT_EQ(StopServer(), 0) << ReadText(dir / "devserver.log");

  // The help window and the quit question were on the screen: parchment in the middle.
  for (const char* shot : {"help.png", "quit.png"}) {
    auto frame = platform::ReadPng(e2e::fs::path(shots) / shot);
    ASSERT_TRUE(frame) << shot;
    EXPECT_NE(Rgb(*frame, 320, 240), 0u) << shot;
  }

  // The second player heard the first's greeting (its connection, read back).
  std::string trace;
  ASSERT_EQ(Shell((bin / "datatool").string() + " trace " +
                      (e2e::fs::path(shots) / "second.rec").string(),
                  &trace),
            0)
      << trace;
  EXPECT_NE(trace.find("안녕하세요 두번째님"), std::string::npos) << trace.substr(0, 4000);

  devserver::CharacterStore store((dir / "data" / "accounts.db").string());
  ASSERT_TRUE(store.Ok()) << store.Error();
  auto a = store.Load("alpha01", K("첫번째"));
  auto b = store.Load("bravo01", K("두번째"));
  ASSERT_TRUE(a && b);
  // Where the first player left the world: by the anvil.
  EXPECT_EQ(a->x, 93);
  EXPECT_EQ(a->y, 97);
  // Bought: two potions, paid from the purse; the materials went into the dagger, and the
  // dagger went to the second player.
  const auto* potions = Find(*a, K("회복약"));
  ASSERT_NE(potions, nullptr) << testing::PrintToString(Items(*a));
  EXPECT_EQ(potions->count, 2u);
  EXPECT_EQ(Find(*a, K("단검")), nullptr) << testing::PrintToString(Items(*a));
  EXPECT_EQ(Find(*a, K("철광석")), nullptr);
  EXPECT_EQ(Find(*a, K("나무")), nullptr);
  EXPECT_NE(Find(*b, K("단검")), nullptr) << testing::PrintToString(Items(*b));
  const auto* a_money = Find(*a, K("전"));
  const auto* b_money = Find(*b, K("전"));
  ASSERT_TRUE(a_money && b_money) << testing::PrintToString(Items(*a));
  EXPECT_EQ(a_money->count + 60, b_money->count) << "two potions at 30 each";
  // The making counted towards the first player's smithing.
  bool made = false;
  for (const auto& [name, value] : a->values)
    made |= name.find("made") != std::string::npos && value > 0;
  EXPECT_TRUE(made) << testing::PrintToString(a->values);
  // The duel: won two bouts to none by the first player.
  const auto duels = store.DuelResults();
  std::string first_trace;
  Shell((bin / "datatool").string() + " trace " + (e2e::fs::path(shots) / "first.rec").string() +
            " | grep -i -A3 hit",
        &first_trace);
  ASSERT_EQ(duels.size(), 1u) << "the first player's hits:\n" << first_trace;
  EXPECT_EQ(duels[0].winner, K("첫번째"));
  EXPECT_EQ(duels[0].loser, K("두번째"));
  EXPECT_EQ(duels[0].winner_bouts, 2);
  EXPECT_EQ(duels[0].loser_bouts, 0);
}

}  // namespace
