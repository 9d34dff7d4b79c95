// The log-on and game servers together, driven by protocol-level clients over loopback, on a
// world read from a generated sample installation.
#include "devserver/game_server.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "assetgen/generate.h"
#include "assetgen/item_assets.h"
#include "devserver/account_store.h"
#include "devserver/character_store.h"
#include "devserver/game_world.h"
#include "devserver/logon_server.h"
#include "devserver/protocol_client.h"
#include "devserver/transfer_desk.h"
#include "helpers.h"
#include "net/client_messages.h"
#include "net/layout.h"
#include "net/server_messages.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/text.h"

namespace devserver::test {
namespace {

using platform::K;

// The sample installation, generated once for this program into a folder of its own (removed
// when the program ends), so no other test program ever sees it half written.
fs::path Installation() {
  static const ::test::TempDir dir("devserver-game-install");
  static const bool generated = [] {
    assetgen::Output out(dir.path().string());
    assetgen::GenerateInstallation(out);
    return out.Ok();
  }();
  EXPECT_TRUE(generated) << "assetgen could not write " << dir.path();
  return dir.path();
}

struct GameServerTest : ::testing::Test {
  TempDir tmp;
  platform::SteadyClock clock;
  platform::EventLoop loop{clock};
  LogLines logs;
  platform::Files files{Installation().string()};
  TransferDesk desk;
  std::unique_ptr<AccountStore> accounts;
  std::unique_ptr<CharacterStore> characters;
  std::unique_ptr<GameWorld> world;
  std::unique_ptr<GameServer> game;
  std::unique_ptr<LogOnServer> logon;
  GameServer::Options game_options;

  void SetUp() override {
    // Challenges and status questions only where a test asks for them.
    game_options.challenge_every_ms = 0;
    game_options.status_every_ms = 0;
    StartServers();
  }
  void TearDown() override { StopServers(); }

  void StartServers() {
    accounts = std::make_unique<AccountStore>((tmp / "data").string());
    ASSERT_TRUE(accounts->Ok()) << accounts->Error();
    characters = std::make_unique<CharacterStore>(accounts->Path());
    ASSERT_TRUE(characters->Ok()) << characters->Error();
    GameWorld::Options wo;
    wo.wanderers = false;  // nobody moves but the test's own clients
    world = std::make_unique<GameWorld>(logs.log, files, wo);
    std::string error;
    ASSERT_TRUE(world->Load(&error)) << error;
    game = std::make_unique<GameServer>(loop, logs.log, desk, *characters, *world, game_options);
    ASSERT_TRUE(game->Start("127.0.0.1", 0, &error)) << error;
    LogOnServer::Options lo;
    lo.game_port = game->Port();
    logon = std::make_unique<LogOnServer>(loop, logs.log, *accounts, desk, lo);
    ASSERT_TRUE(logon->Start("127.0.0.1", 0, &error)) << error;
  }

  void StopServers() {
    if (game) game->SaveAll();
    logon.reset();
    game.reset();
    world.reset();
    characters.reset();
    accounts.reset();
  }

  bool Wait(const std::function<bool()>& done, int ms = 5000) { return loop.RunUntil(done, ms); }
  void Settle(int ms = 150) {
    loop.RunUntil([] { return false; }, ms);
  }

  // Waits for a record of that code at or after `from`; its index or -1.
  int WaitFor(ProtocolClient& c, uint8_t code, size_t from = 0, int ms = 5000) {
    int at = -1;
    Wait([&] { return (at = c.Find(code, from)) >= 0; }, ms);
    return at;
  }

  // Logs on, follows the transfer to the game server and says hello, as the game does; returns
  // the client once the character list has come.
  std::unique_ptr<ProtocolClient> LogOn(const std::string& account, const std::string& password) {
    auto c = std::make_unique<ProtocolClient>(loop);
    c->Connect("127.0.0.1", logon->Port());
    EXPECT_TRUE(Wait([&] { return c->connected() || c->closed(); }));
    net::CLogOn request;
    request.account = account;
    request.password = password;
    c->Send(request);
    const int at = WaitFor(*c, 254);
    EXPECT_GE(at, 0) << "no transfer for " << account;
    if (at < 0) return c;
    const auto accepted =
        net::ReadMessage<net::SLogOnAccepted>(c->records[static_cast<size_t>(at)]);
    c->Close();
    c->records.clear();
    c->Connect(accepted.address, static_cast<int>(accepted.port));
    EXPECT_TRUE(Wait([&] { return c->connected() || c->closed(); }));
    c->Send(net::CGameHello{});
    EXPECT_GE(WaitFor(*c, 3), 0) << "no character list for " << account;
    return c;
  }

  std::string Village() { return world->Villages().front(); }

  void Create(ProtocolClient& c, const std::string& name, uint8_t sex = 0) {
    net::CCreateCharacter m;
    m.name = name;
    m.sex = sex;
    m.village = Village();
    const size_t from = c.records.size();
    c.Send(m);
    EXPECT_GE(WaitFor(c, 2, from), 0);
  }

  // Puts a stored character somewhere before it is selected.
  void Place(const std::string& account, const std::string& name, int x, int y) {
    auto r = characters->Load(account, name);
    ASSERT_TRUE(r);
    r->map = ".\\South.map";
    r->x = x;
    r->y = y;
    ASSERT_TRUE(characters->Save(*r));
  }

  net::SEnterMap Select(ProtocolClient& c, const std::string& entry) {
    net::CSelectCharacter m;
    m.name = entry;
    const size_t from = c.records.size();
    c.Send(m);
    const int at = WaitFor(c, 9, from);
    EXPECT_GE(at, 0) << "no map entry";
    return at < 0 ? net::SEnterMap{}
                  : net::ReadMessage<net::SEnterMap>(c.records[static_cast<size_t>(at)]);
  }

  std::unique_ptr<ProtocolClient> Player(const std::string& account, const std::string& name,
                                         int x = -1, int y = -1,
                                         net::SEnterMap* entered = nullptr) {
    auto c = LogOn(account, "pass" + account);
    Create(*c, name);
    if (x >= 0) Place(account, name, x, y);
    const auto e = Select(*c, name + ":" + K("창조"));
    if (entered) *entered = e;
    return c;
  }

  // A walkable cell that is free of things, next to (x, y) in some direction; the direction.
  int FreeDirection(int x, int y) {
    for (int d = 0; d < 8; ++d) {
      const int nx = x + kStepX[d], ny = y + kStepY[d];
      if (!world->Cells(0).CanMove(nx, ny)) continue;
      bool taken = false;
      for (const auto& t : world->Things())
        if (t.map == 0 && t.x == nx && t.y == ny) taken = true;
      if (!taken) return d;
    }
    return -1;
  }

  // A walkable cell of the South map with water (flag bit 0) next to it, and the direction.
  bool ShoreCell(int* x, int* y, int* dir) {
    const ServerMap& m = world->Cells(0);
    for (int cy = 0; cy < m.Height(); ++cy)
      for (int cx = 0; cx < m.Width(); ++cx) {
        if (!m.CanMove(cx, cy)) continue;
        for (int d = 0; d < 8; d += 2)
          if (m.Flags(cx + kStepX[d], cy + kStepY[d]) & 1) {
            *x = cx;
            *y = cy;
            *dir = d;
            return FreeDirection(cx, cy) >= 0;
          }
      }
    return false;
  }

  static net::CWalk WalkFrom(int x, int y, int dir) {
    net::CWalk w;
    w.direction = static_cast<uint16_t>(dir);
    w.x = static_cast<uint16_t>(x);
    w.y = static_cast<uint16_t>(y);
    return w;
  }
};

template <class T>
T Read(const ProtocolClient& c, int at) {
  return net::ReadMessage<T>(c.records[static_cast<size_t>(at)]);
}

TEST_F(GameServerTest, LogOnCreateSelectWalkAndMeetAnotherPlayer) {
  auto a = LogOn("alice", "passalice");
  // The selection window is shown over the hidden log-on window, with an empty list.
  const int show = a->Find(1);
  ASSERT_GE(show, 0);
  EXPECT_EQ(Read<net::SShowWindow>(*a, show).window, 1);
  EXPECT_EQ(Read<net::SShowWindow>(*a, show).show, 0);
  EXPECT_EQ(Read<net::SShowWindow>(*a, a->Find(1, static_cast<size_t>(show) + 1)).window, 3);
  EXPECT_EQ(Read<net::SCharacterList>(*a, a->Find(3)).entries, "");

  // The client's checks are made again here, and the village must be one of the list.
  struct Bad {
    std::string name, village, text;
  } const bad[] = {
      {"x", Village(), K("케릭터 이름은 2자 이상입니다.")},
      {"a,b", Village(), K("특수문자는 사용안됩니다.")},
      {"ab", Village() + ",", K("특수문자는 사용안됩니다.")},
      {"ab", K("없는마을"), K("그런 마을은 없습니다.")},
      {"a b", Village(), K("이름은 12자까지, 빈칸과 특수문자 없이 써 주세요.")},
  };
  for (const Bad& b : bad) {
    net::CCreateCharacter m;
    m.name = b.name;
    m.village = b.village;
    const size_t from = a->records.size();
    a->Send(m);
    const int at = WaitFor(*a, 2, from);
    ASSERT_GE(at, 0);
    EXPECT_EQ(Read<net::SStatusText>(*a, at).where, 3);
    EXPECT_EQ(Read<net::SStatusText>(*a, at).text, b.text) << b.name;
  }
  EXPECT_TRUE(characters->List("alice").empty());

  // A good one: the list comes again with "name:server".
  const size_t before = a->records.size();
  Create(*a, K("용사"));
  const int list = a->Find(3, before);
  ASSERT_GE(list, 0);
  EXPECT_EQ(Read<net::SCharacterList>(*a, list).entries, K("용사") + ":" + K("창조"));

  // Selected next to water: the map entry, then itself among the characters in view.
  int sx = 0, sy = 0, water = 0;
  ASSERT_TRUE(ShoreCell(&sx, &sy, &water));
  Place("alice", K("용사"), sx, sy);
  const auto entered = Select(*a, K("용사") + ":" + K("창조"));
  EXPECT_EQ(entered.map, ".\\South.map");
  EXPECT_EQ(entered.character, K("용사"));
  EXPECT_EQ(entered.x, sx);
  EXPECT_EQ(entered.y, sy);
  const int self = WaitFor(*a, 10);
  ASSERT_GE(self, 0);
  EXPECT_EQ(Read<net::SCharacterEnters>(*a, self).id, entered.id);

  // A walk into the water is refused: the player is put back where it stands.
  size_t from = a->records.size();
  a->Send(WalkFrom(sx, sy, water));
  int placed = WaitFor(*a, 15, from);
  ASSERT_GE(placed, 0);
  EXPECT_EQ(Read<net::SCharacterPlaced>(*a, placed).x, sx);
  EXPECT_EQ(Read<net::SCharacterPlaced>(*a, placed).y, sy);
  EXPECT_TRUE(logs.Has("the cell cannot be walked on"));

  // A step onto land is taken.
  const int dir = FreeDirection(sx, sy);
  from = a->records.size();
  a->Send(WalkFrom(sx, sy, dir));
  Settle(300);
  EXPECT_EQ(a->Find(15, from), -1);
  int map = 0, x = 0, y = 0;
  ASSERT_TRUE(world->Where(entered.id, &map, &x, &y));
  EXPECT_EQ(x, sx + kStepX[dir]);
  EXPECT_EQ(y, sy + kStepY[dir]);

  // A second player arrives two cells away: each sees the other come into view.
  const size_t a_before = a->records.size();
  net::SEnterMap b_entered;
  auto b = Player("bob", K("궁수"), x + 2, y, &b_entered);
  ASSERT_NE(b_entered.id, 0u);
  const int seen = WaitFor(*a, 10, a_before);
  ASSERT_GE(seen, 0);
  EXPECT_EQ(Read<net::SCharacterEnters>(*a, seen).id, b_entered.id);
  EXPECT_EQ(Read<net::SCharacterEnters>(*a, seen).name, K("궁수"));
  bool b_sees_a = false;
  for (size_t i = 0; i < b->records.size(); ++i)
    if (b->records[i][2] == 10 &&
        Read<net::SCharacterEnters>(*b, static_cast<int>(i)).id == entered.id)
      b_sees_a = true;
  EXPECT_TRUE(b_sees_a);

  // Bob walks: Alice sees the step.
  const int bdir = FreeDirection(b_entered.x, b_entered.y);
  ASSERT_GE(bdir, 0);
  from = a->records.size();
  b->Send(WalkFrom(b_entered.x, b_entered.y, bdir));
  const int walked = WaitFor(*a, 13, from);
  ASSERT_GE(walked, 0);
  EXPECT_EQ(Read<net::SCharacterWalks>(*a, walked).id, b_entered.id);
  EXPECT_EQ(Read<net::SCharacterWalks>(*a, walked).x, b_entered.x + kStepX[bdir]);

  // Alice speaks: both get the speech with the speaker's name.
  net::CSay say;
  say.text = K("안녕하세요");
  const size_t b_from = b->records.size();
  a->Send(say);
  const int heard = WaitFor(*b, 12, b_from);
  ASSERT_GE(heard, 0);
  EXPECT_EQ(Read<net::SCharacterSays>(*b, heard).id, entered.id);
  EXPECT_EQ(Read<net::SCharacterSays>(*b, heard).text, K("용사") + ":" + K("안녕하세요"));

  // Bob whispers: Alice gets the addressed line marked as received, Bob as sent.
  net::CSay whisper;
  whisper.text = K("@쪽지") + " " + K("용사") + " hi there";
  const size_t a_from = a->records.size(), b_from2 = b->records.size();
  b->Send(whisper);
  const int in = WaitFor(*a, 83, a_from);
  ASSERT_GE(in, 0);
  EXPECT_EQ(Read<net::SAddressedChat>(*a, in).text, K("궁수") + "\" hi there");
  const int out = WaitFor(*b, 83, b_from2);
  ASSERT_GE(out, 0);
  EXPECT_EQ(Read<net::SAddressedChat>(*b, out).text, K("용사") + "> hi there");

  // Bob leaves: Alice sees him go.
  from = a->records.size();
  b->Close();
  const int left = WaitFor(*a, 11, from);
  ASSERT_GE(left, 0);
  EXPECT_EQ(Read<net::SCharacterLeaves>(*a, left).id, b_entered.id);
}

TEST_F(GameServerTest, AccountsCharactersPlacesAndItemsSurviveARestart) {
  // Next to an item on the ground, which is picked up by dragging it to the inventory.
  const auto things = world->Things();
  const GameWorld::Thing* apple = nullptr;
  for (const auto& t : things)
    if (t.kind == "item" && t.map == 0 && t.name == K("사과")) apple = &t;
  ASSERT_NE(apple, nullptr);
  const int ax = apple->x, ay = apple->y;
  const uint32_t apple_id = apple->id;
  int px = ax, py = ay;
  for (int d = 0; d < 8 && px == ax && py == ay; ++d)
    if (world->Cells(0).CanMove(ax + kStepX[d], ay + kStepY[d])) {
      px = ax + kStepX[d];
      py = ay + kStepY[d];
    }
  net::SEnterMap entered;
  auto c = Player("carol", K("상인의딸"), px, py, &entered);
  // The item is in view.
  bool seen = false;
  for (size_t i = 0; i < c->records.size(); ++i)
    if (c->records[i][2] == 28 && Read<net::SItemEnters>(*c, static_cast<int>(i)).id == apple_id)
      seen = true;
  EXPECT_TRUE(seen);
  net::CDragDrop drag;
  drag.source_window = 3;
  drag.destination_window = 1;
  drag.source_id = apple_id;
  drag.source_x = static_cast<int16_t>(ax);
  drag.source_y = static_cast<int16_t>(ay);
  drag.destination_slot = 4;
  size_t from = c->records.size();
  c->Send(drag);
  const int slot = WaitFor(*c, 6, from);
  ASSERT_GE(slot, 0);
  EXPECT_EQ(Read<net::SInventorySlot>(*c, slot).slot, 4);
  EXPECT_EQ(Read<net::SInventorySlot>(*c, slot).name, K("사과"));
  const int gone = WaitFor(*c, 30, from);
  ASSERT_GE(gone, 0);
  EXPECT_EQ(Read<net::SItemLeaves>(*c, gone).id, apple_id);

  // One step, then the server stops (the character is stored as it stands).
  const int dir = FreeDirection(entered.x, entered.y);
  c->Send(WalkFrom(entered.x, entered.y, dir));
  Settle(300);
  c.reset();
  Settle();
  StopServers();
  StartServers();

  // The account still needs its password; the character is listed, stands where it stopped and
  // still carries the apple.
  auto wrong = std::make_unique<ProtocolClient>(loop);
  wrong->Connect("127.0.0.1", logon->Port());
  ASSERT_TRUE(Wait([&] { return wrong->connected(); }));
  net::CLogOn bad;
  bad.account = "carol";
  bad.password = "nottheone";
  wrong->Send(bad);
  ASSERT_GE(WaitFor(*wrong, 2), 0);
  wrong.reset();

  auto again = LogOn("carol", "passcarol");
  EXPECT_EQ(Read<net::SCharacterList>(*again, again->Find(3)).entries,
            K("상인의딸") + ":" + K("창조"));
  const auto back = Select(*again, K("상인의딸") + ":" + K("창조"));
  EXPECT_EQ(back.x, entered.x + kStepX[dir]);
  EXPECT_EQ(back.y, entered.y + kStepY[dir]);
  const int kept = WaitFor(*again, 6);
  ASSERT_GE(kept, 0);
  EXPECT_EQ(Read<net::SInventorySlot>(*again, kept).slot, 4);
  EXPECT_EQ(Read<net::SInventorySlot>(*again, kept).name, K("사과"));
}

TEST_F(GameServerTest, ADoubleClickedItemWithinReachIsPickedUpAndAFarOneIsNot) {
  const auto things = world->Things();
  const GameWorld::Thing* bread = nullptr;
  for (const auto& t : things)
    if (t.kind == "item" && t.map == 0 && t.name == K("빵")) bread = &t;
  ASSERT_NE(bread, nullptr);
  const uint32_t bread_id = bread->id;
  int px = bread->x, py = bread->y;
  for (int d = 0; d < 8 && px == bread->x && py == bread->y; ++d)
    if (world->Cells(0).CanMove(bread->x + 2 * kStepX[d], bread->y + 2 * kStepY[d])) {
      px = bread->x + 2 * kStepX[d];
      py = bread->y + 2 * kStepY[d];
    }
  auto c = Player("dave", K("빵집"), px, py, nullptr);
  net::CPointer dbl;
  dbl.code = 21;
  dbl.window = 3;
  dbl.id = bread_id;
  size_t from = c->records.size();
  c->Send(dbl);
  const int slot = WaitFor(*c, 6, from);
  ASSERT_GE(slot, 0);
  EXPECT_EQ(Read<net::SInventorySlot>(*c, slot).slot, 0) << "the first free slot";
  EXPECT_EQ(Read<net::SInventorySlot>(*c, slot).name, K("빵"));
  // Drawn with the bread's own picture of the installation's item library.
  const auto names = assetgen::ItemNames();
  const auto bread_picture = std::find(names.begin(), names.end(), "빵") - names.begin();
  ASSERT_LT(bread_picture, static_cast<long>(names.size()));
  EXPECT_EQ(Read<net::SInventorySlot>(*c, slot).image, bread_picture);
  ASSERT_GE(WaitFor(*c, 30, from), 0) << "gone from the ground";

  // Something lying far away stays where it is.
  const GameWorld::Thing* far = nullptr;
  for (const auto& t : world->Things())
    if (t.kind == "item" && t.map == 0 && (std::abs(t.x - px) > 3 || std::abs(t.y - py) > 3))
      far = &t;
  ASSERT_NE(far, nullptr);
  dbl.id = far->id;
  from = c->records.size();
  c->Send(dbl);
  Settle(300);
  EXPECT_LT(c->Find(6, from), 0);
  EXPECT_LT(c->Find(30, from), 0);
}

TEST_F(GameServerTest, WalkCheckValuesAndChallengeAnswersAreVerified) {
  StopServers();
  game_options.challenge_every_ms = 400;
  game_options.challenge_answer_ms = 1500;
  game_options.status_every_ms = 300;
  StartServers();

  net::SEnterMap e;
  auto a = Player("dave", K("검객"), -1, -1, &e);
  // A walk whose check value is wrong is refused and logged; the next, right one is taken (the
  // counter moved on as the game's does).
  int x = e.x, y = e.y;
  int d = FreeDirection(x, y);
  size_t from = a->records.size();
  a->SendWalkWithWrongCheck(WalkFrom(x, y, d));
  ASSERT_GE(WaitFor(*a, 15, from), 0);
  EXPECT_TRUE(logs.Has("walk with a wrong check value"));
  // Steps go on across challenges: the counter starts again at each answer on both sides, and
  // every third step carries its value twice.
  for (int step = 0; step < 7; ++step) {
    d = FreeDirection(x, y);
    ASSERT_GE(d, 0);
    from = a->records.size();
    a->Send(WalkFrom(x, y, d));
    Settle(260);
    ASSERT_EQ(a->Find(15, from), -1) << "step " << step << " refused";
    x += kStepX[d];
    y += kStepY[d];
  }
  EXPECT_GE(a->Find(56), 0);  // challenges came and were answered
  EXPECT_GE(a->Find(52), 0);  // and status questions
  EXPECT_FALSE(a->closed());

  // A client that answers a challenge wrongly is let go; one that does not answer too.
  auto b = Player("erin", K("도적"));
  b->answer_challenges = false;
  const int ch = WaitFor(*b, 56, 0, 3000);
  ASSERT_GE(ch, 0);
  net::CChallengeAnswer wrong;
  wrong.first = Read<net::SChallenge>(*b, ch).first;
  wrong.second = Read<net::SChallenge>(*b, ch).second;
  wrong.block_check = 12345;
  b->Send(wrong);
  EXPECT_TRUE(Wait([&] { return b->closed(); }));
  EXPECT_TRUE(logs.Has("failed the challenge"));

  auto silent = Player("fred", K("침묵"));
  silent->answer_challenges = false;
  EXPECT_TRUE(Wait([&] { return silent->closed(); }, 5000));
  EXPECT_TRUE(logs.Has("no answer to the challenge"));
  EXPECT_FALSE(a->closed());
}

TEST_F(GameServerTest, BadInputFromOneClientDoesNotDisturbAnother) {
  net::SEnterMap e;
  auto a = Player("gina", K("기사"), -1, -1, &e);

  // A game connection without a log-on before it gets nothing to play with.
  auto stranger = std::make_unique<ProtocolClient>(loop);
  stranger->Connect("127.0.0.1", game->Port());
  ASSERT_TRUE(Wait([&] { return stranger->connected(); }));
  stranger->Send(net::CGameHello{});
  ASSERT_GE(WaitFor(*stranger, 252), 0);
  net::CSelectCharacter steal;
  steal.name = K("기사");
  stranger->Send(steal);
  Settle();
  EXPECT_EQ(stranger->Find(9), -1);
  EXPECT_TRUE(logs.Has("without a log-on"));

  // Garbage, broken frames, unknown codes, oversized fields, half a frame then gone.
  std::vector<std::unique_ptr<ProtocolClient>> bad;
  for (int i = 0; i < 4; ++i) {
    bad.push_back(std::make_unique<ProtocolClient>(loop));
    bad.back()->Connect("127.0.0.1", game->Port());
  }
  ASSERT_TRUE(Wait([&] {
    for (auto& c : bad)
      if (!c->connected()) return false;
    return true;
  }));
  const std::string garbage = Pseudorandom(20000, 7);
  bad[0]->SendRaw(Bytes(garbage));
  bad[1]->SendRaw(Bytes("(" + std::string(3000, 'A') + ")(((()))()"));
  bad[2]->SendMessage({200, 1, 2, 3});  // before the hello
  bad[3]->SendRaw(Bytes("(ABCDEFGH"));
  bad[3]->Close();
  // A flood: far more messages in a second than anyone types.
  auto flood = std::make_unique<ProtocolClient>(loop);
  flood->Connect("127.0.0.1", game->Port());
  ASSERT_TRUE(Wait([&] { return flood->connected(); }));
  for (int i = 0; i < 2000; ++i) flood->SendMessage({net::CTurn::kCodes[0], 2, 0});
  // A player that sends unknown codes, oversized texts, a walk from somewhere else, garbage.
  auto m = Player("mona", K("말썽"));
  m->SendMessage({200, 1, 2, 3});
  net::CSay huge;
  huge.text = std::string(4000, 'z');
  m->Send(huge);
  m->SendMessage({net::CHit::kCodes[0]});  // far too short: read as zeros
  m->Send(WalkFrom(0, 0, 9));
  m->SendRaw(Bytes(garbage));
  // A client that stops reading.
  auto slow = Player("hank", K("게으름"), e.x + 1, e.y);
  slow->SetReading(false);

  EXPECT_TRUE(Wait([&] { return flood->closed(); }));
  EXPECT_TRUE(logs.Has("flooding"));
  EXPECT_TRUE(logs.Has("unknown message code"));
  EXPECT_TRUE(logs.Has("the game hello must come first"));
  EXPECT_TRUE(logs.Has("a chat line of more than 400 bytes"));
  EXPECT_TRUE(logs.Has("broken frame"));

  // The good client still walks and talks.
  const int d = FreeDirection(e.x, e.y);
  size_t from = a->records.size();
  a->Send(WalkFrom(e.x, e.y, d));
  net::CSay say;
  say.text = "still here";
  a->Send(say);
  const int heard = WaitFor(*a, 12, from);
  ASSERT_GE(heard, 0);
  EXPECT_EQ(Read<net::SCharacterSays>(*a, heard).text, K("기사") + ":still here");
  EXPECT_EQ(a->Find(15, from), -1);
  EXPECT_FALSE(a->closed());
  // And a newcomer still gets in.
  auto late = Player("iris", K("늦게온"));
  EXPECT_GE(late->Find(9), 0);
}

TEST_F(GameServerTest, TheWorldAnswersUseHitsAndCommands) {
  const auto things = world->Things();
  auto find = [&](const std::string& kind) {
    for (const auto& t : things)
      if (t.kind == kind && t.map == 0) return t;
    return GameWorld::Thing{0, 0, 0, 0, "", ""};
  };
  const auto merchant = find("merchant"), keeper = find("keeper"), sign = find("sign"),
             gate = find("gate"), monster = find("monster");
  ASSERT_NE(merchant.id, 0u);
  ASSERT_NE(keeper.id, 0u);
  ASSERT_NE(sign.id, 0u);
  ASSERT_NE(gate.id, 0u);
  ASSERT_NE(monster.id, 0u);
  EXPECT_EQ((gate.id - 10000) % 10, 5u);  // drawn and picked by the client

  auto use = [&](ProtocolClient& c, uint32_t id, uint8_t code) {
    net::CPointer p;
    p.code = 21;
    p.window = 3;
    p.id = id;
    const size_t from = c.records.size();
    c.Send(p);
    return WaitFor(c, code, from);
  };

  net::SEnterMap e;
  auto a = Player("jack", K("나그네"), merchant.x + 1, merchant.y + 1, &e);
  const int shop = use(*a, merchant.id, 80);
  ASSERT_GE(shop, 0);
  EXPECT_EQ(Read<net::SMerchantOnScreen>(*a, shop).id, merchant.id);
  EXPECT_GE(WaitFor(*a, 67), 0);
  const int storage = use(*a, keeper.id, 50);
  ASSERT_GE(storage, 0);
  EXPECT_EQ(Read<net::SOpenWindow>(*a, storage).window, 7);
  EXPECT_GE(WaitFor(*a, 51), 0);
  const int help = use(*a, sign.id, 63);
  ASSERT_GE(help, 0);
  EXPECT_FALSE(Read<net::SHelp>(*a, help).file.empty());
  // F1's command opens the same help.
  net::CCommand open;
  open.text = "open";
  size_t from = a->records.size();
  a->Send(open);
  EXPECT_GE(WaitFor(*a, 63, from), 0);

  // A villager talks in the trade window; its "news" button (message 43) brings the next page.
  const auto villager = find("villager");
  ASSERT_NE(villager.id, 0u);
  auto v = Player("mike", K("손님"), villager.x + 1, villager.y);
  const int talk = use(*v, villager.id, 65);
  ASSERT_GE(talk, 0);
  const std::string markup = Read<net::SMerchantTalk>(*v, talk).text;
  EXPECT_NE(markup.find("<title>" + villager.name + "</title>"), std::string::npos);
  EXPECT_NE(markup.find("send=\"news\""), std::string::npos);
  net::CMerchantCommand news;
  news.text = "news";
  from = v->records.size();
  v->Send(news);
  const int next = WaitFor(*v, 65, from);
  ASSERT_GE(next, 0);
  EXPECT_NE(Read<net::SMerchantTalk>(*v, next).text, markup);
  // "/go North" takes the player to the other map, where the hunter keeps a shop.
  net::CSay go;
  go.text = "/go North";
  from = v->records.size();
  v->Send(go);
  const int north = WaitFor(*v, 9, from);
  ASSERT_GE(north, 0);
  EXPECT_EQ(Read<net::SEnterMap>(*v, north).map, ".\\North.map");
  EXPECT_EQ(Read<net::SEnterMap>(*v, north).x, world->Map(1).start_x) << "on the start cell itself";
  EXPECT_EQ(Read<net::SEnterMap>(*v, north).y, world->Map(1).start_y);
  uint32_t hunter = 0;
  for (const auto& t : world->Things())
    if (t.map == 1 && t.kind == "villager") hunter = t.id;
  ASSERT_NE(hunter, 0u);
  Settle(300);
  const int shop66 = use(*v, hunter, 66);
  ASSERT_GE(shop66, 0);
  EXPECT_EQ(Read<net::SMerchantWindow>(*v, shop66).portrait_library, "z2");
  EXPECT_GE(WaitFor(*v, 67, static_cast<size_t>(shop66)), 0);

  // A gate next to the player opens and shuts.
  auto g = Player("kate", K("문지기"), gate.x + 1, gate.y);
  const int opened = use(*g, gate.id, 49);
  ASSERT_GE(opened, 0);
  EXPECT_EQ(Read<net::SObjectFrames>(*g, opened).last_frame, 5);
  Settle(300);
  const int shut = use(*g, gate.id, 49);
  ASSERT_GE(shut, 0);
  EXPECT_EQ(Read<net::SObjectFrames>(*g, shut).last_frame, 0);

  // Hitting a monster: its health bar drops, and a few hits bring it down.
  auto h = Player("liam", K("사냥꾼"), monster.x + 1, monster.y);
  net::CHit hit;
  hit.target = monster.id;
  hit.direction = 6;
  hit.x = static_cast<uint16_t>(monster.x);
  hit.y = static_cast<uint16_t>(monster.y);
  from = h->records.size();
  h->Send(hit);
  const int bar = WaitFor(*h, 27, from);
  ASSERT_GE(bar, 0);
  EXPECT_EQ(Read<net::SHealthBar>(*h, bar).id, monster.id);
  EXPECT_LT(Read<net::SHealthBar>(*h, bar).percent, 100);
  int dead = -1;
  for (int i = 0; i < 10 && dead < 0; ++i) {
    Settle(950);
    h->Send(hit);
    dead = WaitFor(*h, 18, from, 300);
  }
  ASSERT_GE(dead, 0);
  EXPECT_EQ(Read<net::SFeatureChange>(*h, dead).feature.State(), 3);
}

TEST_F(GameServerTest, AScenarioIsPlayedAfterTheMapEntryInOrderWithItsDelays) {
  StopServers();
  game_options.scenario_text =
      "# shown to every player after the map entry\n"
      "0 4 colour=32767 text=\"첫째 $name\"\n"
      "300 38 fall_speed=3 max_particles=50 lighten=10 duration=500 kind=1\n"
      "200 raw c8 01 02\n"
      "0 12 id=$id text=\"$name:끝\"\n";
  StartServers();

  auto c = LogOn("nora", "passnora");
  Create(*c, K("노라"));
  std::vector<std::pair<std::string, int64_t>> seen;  // what came, and when
  c->OnRecord = [&](const std::vector<uint8_t>& r) {
    const int64_t now = clock.NowMs();
    if (r[2] == 9) seen.emplace_back("enter", now);
    if (r[2] == 4 && net::ReadMessage<net::SChatLine>(r).text == K("첫째 ") + K("노라"))
      seen.emplace_back("line", now);
    if (r[2] == 38 && net::ReadMessage<net::SWeather>(r).max_particles == 50)
      seen.emplace_back("snow", now);
    if (r[2] == 200 && r.size() == 5 && r[3] == 1 && r[4] == 2) seen.emplace_back("raw", now);
    if (r[2] == 12) {
      const auto says = net::ReadMessage<net::SCharacterSays>(r);
      if (says.text == K("노라") + ":" + K("끝")) seen.emplace_back("says", now);
    }
  };
  const auto e = Select(*c, K("노라") + ":" + K("창조"));
  ASSERT_TRUE(Wait([&] { return seen.size() >= 5; }, 5000));
  ASSERT_EQ(seen.size(), 5u);
  const char* order[] = {"enter", "line", "snow", "raw", "says"};
  for (size_t i = 0; i < 5; ++i) EXPECT_EQ(seen[i].first, order[i]);
  EXPECT_GE(seen[2].second - seen[1].second, 290);
  EXPECT_LT(seen[2].second - seen[1].second, 1300);
  EXPECT_GE(seen[3].second - seen[2].second, 190);
  EXPECT_LT(seen[3].second - seen[2].second, 1200);
  EXPECT_LT(seen[4].second - seen[3].second, 500);
  // $id is the player's own identifier.
  const int says = c->Find(12);
  ASSERT_GE(says, 0);
  EXPECT_EQ(Read<net::SCharacterSays>(*c, says).id, e.id);
}

}  // namespace
}  // namespace devserver::test
