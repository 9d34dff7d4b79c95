// The small windows of the devserver's world: the mini map's marks, the message box's questions,
// the storage password, the event entry, the search for a player, item details, the energy
// label, the duel lists that lead into duels, and help pages the server writes. The world alone
// on the sample maps, data and world list, nobody wandering, its clock moved by hand.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "assetgen/data_assets.h"
#include "assetgen/item_assets.h"
#include "assetgen/output.h"
#include "assetgen/world_assets.h"
#include "data/help.h"
#include "devserver/character_store.h"
#include "devserver/game_world.h"
#include "formats/world_list.h"
#include "helpers.h"
#include "net/client_messages.h"
#include "net/messages.h"
#include "net/server_messages.h"
#include "platform/files.h"
#include "platform/text.h"

namespace devserver::test {
namespace {

using platform::K;

// Window-open messages (50) since the mark, for the duel lists (windows 20..22) or others.
std::vector<net::SOpenDuelList> Lists(const Recorder& r) {
  std::vector<net::SOpenDuelList> out;
  // Duel lists and other windows arrive under the same message number 50, so the window number
  // alone separates them: 20 is the ranking, 21 the players on the map, 22 one player's record.
  // Messages before the last mark are not seen.
  for (const auto& m : r.Since<net::SOpenDuelList>(50))
    if (m.window >= 20 && m.window <= 22) out.push_back(m);
  return out;
}
// Reads the same messages 50 in the plain window form and keeps those of one window. The tests
// below use 7 for the storage and 9 for a question with OK and cancel.
std::vector<net::SOpenWindow> Windows(const Recorder& r, uint8_t window) {
  std::vector<net::SOpenWindow> out;
  for (const auto& m : r.Since<net::SOpenWindow>(50))
    if (m.window == window) out.push_back(m);
  return out;
}

// Shared setup for the tests here: a new store and a new world for each test. The store belongs to
// this fixture and the world is handed a plain pointer to it, so a test can look into the store
// directly to see what the world wrote.
struct DialogTest : WorldTest {
  std::unique_ptr<CharacterStore> store;
  // Copies taken once in SetUp, so a position in here is where the thing stood at the start. If
  // two things share a kind, emplace keeps the first.
  std::map<std::string, GameWorld::Thing> people;  // by kind

  void SetUp() override {
    store = std::make_unique<CharacterStore>((dir.path() / "accounts.db").string());
    // A fatal failure in SetUp makes gtest skip the test body, so no test runs on a store that did
    // not open.
    ASSERT_TRUE(store->Ok()) << store->Error();
    GameWorld::Options o;
    o.wanderers = false;
    o.store = store.get();
    MakeWorld(SampleWorldList(), o);
    for (const auto& t : world->Things()) people.emplace(t.kind, t);
  }

  // Puts a character straight into the world without touching the store, so the record has no
  // account. The closing Mark hides what arrival itself sends, and a test then counts only what
  // its own steps cause. A test about arrival messages has to call world->Enter itself. The world
  // goes on sending to r while the player is in, so r must live that long.
  uint32_t Enter(Recorder* r, const std::string& name, const char* map = ".\\South.map",
                 std::vector<CarriedItem> items = {}, std::map<std::string, int64_t> values = {}) {
    CharacterRecord c;
    c.name = name;
    c.village = K("남부마을");
    c.map = map;
    // Compared as std::string because == on two char pointers would compare addresses. Any map
    // other than South gets row 142, which these tests use for North.
    const bool south = std::string(map) == ".\\South.map";
    c.x = 100;
    c.y = south ? 104 : 142;
    c.items = std::move(items);
    c.values = std::move(values);
    const uint32_t id = world->Enter(r, c, now);
    r->Mark();
    return id;
  }
  // Clicks a person by kind. The id comes from people, and at() throws for a kind the sample world
  // does not have, which fails the test instead of clicking nothing.
  void DoubleClick(uint32_t id, const char* kind) {
    net::CPointer p;
    p.code = 21;
    p.window = 3;
    p.id = people.at(kind).id;
    world->Pointer(id, p, now);
  }
  // Returns what Send returns: empty when the server has nothing to log, otherwise the refusal. In
  // a question, answer 1 is OK and 0 is cancel. In a duel list, button 0 is OK and 1 is the list's
  // extra button, with line naming the chosen row.
  std::string Answer(uint32_t id, uint8_t window, uint8_t key, uint8_t answer, uint8_t button = 0,
                     const std::string& line = "") {
    net::CWindowAnswer a;
    a.window = window;
    a.key = key;
    a.answer = answer;
    a.button = button;
    a.line = line;
    return Send(id, a);
  }
  // The kind must match the one the server asked for: 1 sets a first password, 2 opens the
  // storage, 3 gives the current password before a change and 4 the new one.
  std::string Password(uint32_t id, const std::string& password, uint8_t kind) {
    net::CPasswordEntry e;
    e.password = password;
    e.kind = kind;
    return Send(id, e);
  }
};

// ---- people ----------------------------------------------------------------------------------

TEST_F(DialogTest, TheDialogPeopleStandByThePlaza) {
  for (const char* kind : {"guide", "herald", "arena master"}) {
    ASSERT_TRUE(people.count(kind)) << kind;
    const auto& t = people.at(kind);
    EXPECT_EQ(t.map, 0) << kind;
    // Both ends are inclusive. The box contains 100,104, the cell Enter asks for on the South map,
    // so the players of these tests start out near the people they click.
    EXPECT_TRUE(t.x >= 90 && t.x <= 110 && t.y >= 92 && t.y <= 108)
        << kind << " " << t.x << "," << t.y;
  }
}

// ---- the mini map ----------------------------------------------------------------------------

std::vector<std::string> Split(const std::string& s, char sep) {
  // Keeps empty pieces: an empty string gives one empty piece, and a separator at the end gives an
  // empty last one. "beta:100:104" split at ':' gives three pieces.
  std::vector<std::string> out;
  size_t at = 0;
  while (true) {
    const size_t end = s.find(sep, at);
    // For the last piece end is npos, so the count is huge, and substr cuts it down to what is
    // left of the string.
    out.push_back(s.substr(at, end - at));
    if (end == std::string::npos) return out;
    at = end + 1;
  }
}

TEST_F(DialogTest, MapMarksListTheOtherPlayersOnTheMapAndItsPlaces) {
  Recorder a, b, c;
  const uint32_t ida = Enter(&a, "alpha");
  Enter(&b, "beta");
  Enter(&c, "gamma", ".\\North.map");
  int map = 0, bx = 0, by = 0;
  // Relies on ids being handed out one after another: beta enters right after alpha, so ida + 1 is
  // beta. The cell is read back from the world because both players asked for the same one.
  ASSERT_TRUE(world->Where(ida + 1, &map, &bx, &by));
  a.Mark();
  EXPECT_EQ(Send(ida, net::CMapRequest{}), "");
  const auto marks = a.Since<net::SMapMarks>(57);
  ASSERT_EQ(marks.size(), 1u);
  std::map<std::string, std::pair<int, int>> by_name;
  for (const std::string& entry : Split(marks[0].marks, ',')) {
    const auto parts = Split(entry, ':');
    // Has to be fatal: the next line reads parts[1] and parts[2], which a malformed entry would
    // not have.
    ASSERT_EQ(parts.size(), 3u) << entry;
    by_name[parts[0]] = {std::stoi(parts[1]), std::stoi(parts[2])};
  }
  EXPECT_EQ(by_name.count("alpha"), 0u);  // the player's own marker is the client's
  EXPECT_EQ(by_name.count("gamma"), 0u);  // another map
  // Places have fixed cells from the sample maps, while beta and the arena master are compared
  // with where the world has them. Marks that are not in this table do not fail the test, apart
  // from the two names excluded above.
  const std::pair<const char*, std::pair<int, int>> expected[] = {
      {"beta", {bx, by}},
      {"마을 광장", {100, 104}},
      {"호숫가", {128, 138}},
      {"숲속 야영지", {56, 143}},
      {"모루", {92, 96}},
      {"창고지기", {105, 101}},
      {"상인 김씨", {95, 101}},
      {"결투사범", {people.at("arena master").x, people.at("arena master").y}},
      {"나무문", {146, 72}},
  };
  for (const auto& [name, cell] : expected) {
    const std::string key = std::string(name) == "beta" ? "beta" : K(name);
    ASSERT_TRUE(by_name.count(key)) << name;
    EXPECT_EQ(by_name[key], cell) << name;
  }
}

TEST_F(DialogTest, MapMarksStopAtAHundredWithThePlayersFirst) {
  // Held by pointer so that each Recorder keeps its address while the vector grows; the world
  // still sends to the earlier ones as later players enter.
  std::vector<std::unique_ptr<Recorder>> crowd;
  for (int i = 0; i < 110; ++i) {
    crowd.push_back(std::make_unique<Recorder>());
    Enter(crowd.back().get(), "p" + std::to_string(i));
  }
  Recorder a;
  const uint32_t ida = Enter(&a, "asker");
  Send(ida, net::CMapRequest{});
  const auto marks = a.Since<net::SMapMarks>(57);
  ASSERT_EQ(marks.size(), 1u);
  const auto entries = Split(marks[0].marks, ',');
  // With 110 other players, p0 to p109, the limit is reached before any place gets a turn. The
  // loop below checks this by the first letter: places and the asker itself do not start with 'p'.
  ASSERT_EQ(entries.size(), 100u);
  for (const auto& e : entries) EXPECT_EQ(e[0], 'p') << e;
}

// ---- questions -------------------------------------------------------------------------------

TEST_F(DialogTest, TheGuidesQuestionIsAnsweredOnceByItsKey) {
  struct Case {
    const char* what;
    bool ask;        // double-click the guide first
    int key_offset;  // added to the key asked
    uint8_t answer;
    const char* line;  // a part of the guide's answer; nullptr: no answer
    bool logged;       // the refusal is returned (for the log)
  };
  const Case cases[] = {
      {"OK heals", true, 0, 1, "씻어 드렸습니다", false},
      {"cancel tells the way", true, 0, 0, "길을 알려", false},
      {"a key that was not asked", true, 1, 1, nullptr, true},
      {"no question open", false, 0, 1, nullptr, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Recorder r;
    const uint32_t id = Enter(&r, "asked");
    // Gives OK something to heal, so that a life message (25) can be expected after it.
    world->Say(id, "/hurt 30", now);
    // Used only by the case that opens no question; the other cases replace it with the key the
    // server sent.
    uint8_t key = 7;
    if (c.ask) {
      DoubleClick(id, "guide");
      const auto asked = Windows(r, 9);
      ASSERT_EQ(asked.size(), 1u);
      EXPECT_EQ(asked[0].caption, K("샘터지기"));
      EXPECT_NE(asked[0].text.find(K("씻어 드릴까요")), std::string::npos);
      key = asked[0].key;
    }
    r.Mark();
    // The cast wraps the sum into one byte, so key 255 with offset 1 becomes 0, which still
    // differs from the key asked.
    const std::string refusal = Answer(id, 9, static_cast<uint8_t>(key + c.key_offset), c.answer);
    EXPECT_EQ(refusal.empty(), !c.logged) << refusal;
    if (c.line) {
      ASSERT_EQ(r.Lines().size(), 1u);
      EXPECT_NE(r.Lines()[0].find(K(c.line)), std::string::npos) << r.AllLines();
    } else {
      EXPECT_EQ(r.Count(), 0u);
    }
    if (c.answer == 1 && c.line) {
      EXPECT_EQ(r.Since<net::SLife>(25).size(), 1u);
    }
    // Answered (or refused): a second answer is not taken, and is logged no more.
    r.Mark();
    // Reads in two directions. After an accepted answer (logged false) the question is gone, so
    // the repeat is the first refusal and its text must come back. After a refused one (logged
    // true) that text was already returned once, so the repeat must give an empty string.
    EXPECT_EQ(Answer(id, 9, static_cast<uint8_t>(key + c.key_offset), 1).empty(), c.logged);
    EXPECT_EQ(r.Count(), 0u);
    // The next case enters under the same name with a new Recorder, and this one is about to go
    // out of scope while the world would still be sending to it.
    world->Leave(id);
  }
}

// ---- storage password ------------------------------------------------------------------------

TEST_F(DialogTest, StoragePasswordIsSetAskedAndLockedAfterThreeWrongOnes) {
  Recorder r;
  const uint32_t id = Enter(&r, "keeper");
  const std::string secret = "morning7";
  // Collects what each password entry returned, so that the end of the test can search these texts
  // for the passwords typed.
  std::vector<std::string> refusals;
  auto password = [&](const std::string& p, uint8_t kind) {
    refusals.push_back(Password(id, p, kind));
    return refusals.back();
  };
  // Without a password the keeper opens the storage at once.
  DoubleClick(id, "keeper");
  EXPECT_EQ(Windows(r, 7).size(), 1u);
  EXPECT_TRUE(r.Since<net::SPasswordWindow>(60).empty());
  // Set it: "/비밀번호" asks kind 1.
  r.Mark();
  world->Say(id, K("/비밀번호"), now);
  ASSERT_EQ(r.Since<net::SPasswordWindow>(60).size(), 1u);
  EXPECT_EQ(r.Since<net::SPasswordWindow>(60)[0].kind, 1);
  // The refusal leaves the request open: the next entry of kind 1 is accepted without the command
  // being said again.
  EXPECT_NE(password("abc", 1), "");  // too short: asked again
  EXPECT_EQ(password(secret, 1), "");
  const std::string hash = world->Snapshot(id).storage_password;
  EXPECT_FALSE(hash.empty());
  EXPECT_EQ(hash.find(secret), std::string::npos);

  // Now the keeper asks kind 2 before the storage opens.
  struct Step {
    const char* what;
    std::string typed;
    bool opens;
    const char* line;
  };
  // Order matters, since the steps share one player. Each entry needs a new double-click because
  // it uses up the request, so the count of wrong passwords has to carry over from one opening to
  // the next for the third to lock.
  const Step steps[] = {
      {"right", secret, true, nullptr},
      {"wrong once", "evening7", false, "틀렸습니다"},
      {"wrong twice", "evening7", false, "틀렸습니다"},
      {"wrong thrice locks", "evening7", false, "1분 동안"},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    r.Mark();
    DoubleClick(id, "keeper");
    ASSERT_EQ(r.Since<net::SPasswordWindow>(60).size(), 1u);
    EXPECT_EQ(r.Since<net::SPasswordWindow>(60)[0].kind, 2);
    EXPECT_TRUE(Windows(r, 7).empty());
    password(s.typed, 2);
    EXPECT_EQ(Windows(r, 7).size(), s.opens ? 1u : 0u);
    if (s.line) {
      EXPECT_NE(r.AllLines().find(K(s.line)), std::string::npos) << r.AllLines();
    }
  }
  // Locked: the keeper asks nothing for a minute, even the right password.
  r.Mark();
  DoubleClick(id, "keeper");
  EXPECT_TRUE(r.Since<net::SPasswordWindow>(60).empty());
  EXPECT_TRUE(Windows(r, 7).empty());
  EXPECT_FALSE(r.Lines().empty());
  // The clock counts milliseconds: 61000 is the minute of the lock and one second more.
  now += 61000;
  r.Mark();
  DoubleClick(id, "keeper");
  ASSERT_EQ(r.Since<net::SPasswordWindow>(60).size(), 1u);
  EXPECT_EQ(password(secret, 2), "");
  EXPECT_EQ(Windows(r, 7).size(), 1u);

  // Kinds outside 1..4, and a kind that was not asked, are ignored.
  for (uint8_t kind : {0, 5, 255, 2}) {
    r.Mark();
    EXPECT_NE(password(secret, kind), "") << int(kind);
    EXPECT_EQ(r.Count(), 0u) << int(kind);
  }
  // Change it: kind 3 takes the current one, kind 4 the new one.
  r.Mark();
  // The same command as before, but now that a password exists it asks for the current one (3)
  // instead of a first one (1).
  world->Say(id, K("/비밀번호"), now);
  ASSERT_EQ(r.Since<net::SPasswordWindow>(60).back().kind, 3);
  EXPECT_EQ(password(secret, 3), "");
  // There is no mark between the two requests, so both windows are in the record and back() picks
  // the newer.
  ASSERT_EQ(r.Since<net::SPasswordWindow>(60).back().kind, 4);
  EXPECT_EQ(password("second22", 4), "");
  EXPECT_NE(world->Snapshot(id).storage_password, hash);
  r.Mark();
  DoubleClick(id, "keeper");
  password("second22", 2);
  EXPECT_EQ(Windows(r, 7).size(), 1u);

  // The hash survives the store; no password was logged or returned for the log.
  const CharacterRecord left = world->Leave(id);
  for (const std::string& typed : {secret, std::string("evening7"), std::string("second22")}) {
    EXPECT_EQ(logs.All().find(typed), std::string::npos) << typed;
    for (const std::string& refusal : refusals) EXPECT_EQ(refusal.find(typed), std::string::npos);
  }
  ASSERT_EQ(store->Add("acc", "keeper", 0, K("남부마을")), CharacterStore::Create::kOk);
  // Enter gave the character no account, so the copy gets the one the row was created under before
  // it can be saved and loaded by account and name.
  CharacterRecord saved = left;
  saved.account = "acc";
  ASSERT_TRUE(store->Save(saved));
  const auto loaded = store->Load("acc", "keeper");
  ASSERT_TRUE(loaded);
  EXPECT_EQ(loaded->storage_password, left.storage_password);
}

// ---- event entry -----------------------------------------------------------------------------

TEST_F(DialogTest, EventEntriesAreStoredAndAnEmptyFirstLineIsRefused) {
  Recorder r;
  const uint32_t id = Enter(&r, "entrant");
  net::CEventEntry e;
  e.first = "kim";
  e.second = "hello";
  EXPECT_NE(Send(id, e), "");  // no window open
  EXPECT_TRUE(store->EventEntries().empty());

  DoubleClick(id, "herald");
  EXPECT_EQ(r.Since<net::SEventInputWindow>(94).size(), 1u);
  r.Mark();
  net::CEventEntry blank;
  // Spaces alone count as an empty line.
  blank.first = "   ";
  blank.second = "words";
  // Unlike an entry without a window, a blank one is the player's slip: nothing is returned for
  // the log, the player is told in a line, and the window opens again. The good entry further down
  // therefore needs no second double-click.
  EXPECT_EQ(Send(id, blank), "");
  EXPECT_NE(r.AllLines().find(K("첫 줄")), std::string::npos);
  EXPECT_EQ(r.Since<net::SEventInputWindow>(94).size(), 1u);  // asked again
  EXPECT_TRUE(store->EventEntries().empty());

  r.Mark();
  EXPECT_EQ(Send(id, e), "");
  EXPECT_NE(r.AllLines().find(K("접수")), std::string::npos);
  const auto stored = store->EventEntries();
  ASSERT_EQ(stored.size(), 1u);
  EXPECT_EQ(stored[0].character, "entrant");
  EXPECT_EQ(stored[0].first, "kim");
  EXPECT_EQ(stored[0].second, "hello");
  // The window is closed again: one entry per opening.
  EXPECT_NE(Send(id, e), "");
  // The command opens the same entry window as the herald. The entry sent is identical to the
  // first and is still stored as a second row, so repeats from one character are kept.
  world->Say(id, K("/응모"), now);
  EXPECT_EQ(Send(id, e), "");
  EXPECT_EQ(store->EventEntries().size(), 2u);
}

// ---- search ----------------------------------------------------------------------------------

TEST_F(DialogTest, SearchTellsWhereAPlayerIsOrThatNobodyPlays) {
  Recorder a, b;
  const uint32_t ida = Enter(&a, "seeker");
  const uint32_t idb = Enter(&b, "Hider", ".\\North.map");
  int map = 0, x = 0, y = 0;
  ASSERT_TRUE(world->Where(idb, &map, &x, &y));
  struct Case {
    const char* what;
    int kind_offset;
    std::string typed;
    std::string line;  // a part of the answer; "": none
  };
  const Case cases[] = {
      {"found, any letter case", 0, "hider",
       "North " + std::to_string(x) + ":" + std::to_string(y)},
      {"nobody of that name", 0, "nobody", K("없습니다")},
      {"a kind that was not asked", 1, "hider", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    a.Mark();
    // Asked anew for each case, since an answer is only taken for a window that was opened, and
    // its kind is needed to build the answer.
    world->Say(ida, K("/찾기"), now);
    const auto asked = a.Since<net::SSearchWindow>(42);
    ASSERT_EQ(asked.size(), 1u);
    // The names after the question are suggestions: the other player is offered although on
    // another map, and the seeker is not.
    EXPECT_EQ(asked[0].text, K("누구를 찾습니까?") + ",Hider");
    a.Mark();
    net::CSearchAnswer s;
    // The client has to send back the kind of the window it answers. An offset of 1 makes an
    // answer to a window never opened, which is refused without a word to the player.
    s.kind = asked[0].kind + static_cast<uint32_t>(c.kind_offset);
    s.text = c.typed;
    const std::string refusal = Send(ida, s);
    if (c.line.empty()) {
      EXPECT_NE(refusal, "");
      EXPECT_EQ(a.Count(), 0u);
    } else {
      EXPECT_EQ(refusal, "");
      ASSERT_EQ(a.Lines().size(), 1u);
      EXPECT_NE(a.Lines()[0].find(c.line), std::string::npos) << a.Lines()[0];
    }
  }
}

// ---- item details ----------------------------------------------------------------------------

TEST_F(DialogTest, ARightClickOnASlotAnswersTheItemsDetails) {
  Recorder r;
  // The first number of each item is its slot. Storage slots share the list with carried ones,
  // shifted by kStorageFirst, so the iron ore at kStorageFirst + 2 is slot 2 of window 7 below.
  const uint32_t id =
      Enter(&r, "looker", ".\\South.map",
            {{3, K("회복약"), 4, SamplePicture("회복약"), 0},
             {5, K("단검"), 1, SamplePicture("단검"), 0},
             {CharacterStore::kStorageFirst + 2, K("철광석"), 9, SamplePicture("철광석"), 0}});
  struct Case {
    uint8_t window;
    uint16_t slot;
    const char* name;  // nullptr: nothing is sent
    int price;
    int grade;
    const char* part;  // a part of the description
  };
  const Case cases[] = {
      {1, 3, "회복약", 30, 9, "<c4>"},
      {7, 2, "철광석", 0, 0, "<c3>"},
      {1, 5, "단검", 120, 9, "<br>"},
      {19, 0, nullptr, 0, 0, ""},   // the skill window's slots are empty on arrival
      {1, 4, nullptr, 0, 0, ""},    // an empty slot
      {1, 300, nullptr, 0, 0, ""},  // no such slot
      {7, 40, nullptr, 0, 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.window) + "/" + std::to_string(c.slot));
    r.Mark();
    net::CPointer p;
    p.code = 42;
    p.window = c.window;
    p.slot = c.slot;
    // Empty and impossible slots also return an empty string: such a click is ignored without a
    // log entry, and the check on Count shows that the player gets nothing either.
    EXPECT_EQ(Send(id, p), "");
    const auto details = r.Since<net::SItemDetails>(73);
    if (!c.name) {
      EXPECT_EQ(r.Count(), 0u);
      continue;
    }
    ASSERT_EQ(details.size(), 1u);
    EXPECT_EQ(details[0].name, K(c.name));
    EXPECT_EQ(details[0].image, SamplePicture(c.name));
    EXPECT_EQ(details[0].price, c.price);
    EXPECT_EQ(details[0].grade, c.grade);
    EXPECT_NE(details[0].description.find(c.part), std::string::npos) << details[0].description;
  }
}

// ---- energy ----------------------------------------------------------------------------------

TEST_F(DialogTest, TheEnergyLabelFollowsTheLevelOnArrival) {
  struct Case {
    int64_t level;
    const char* label;
    int index;
  };
  const Case cases[] = {{0, "초입경", 1},
                        {2, "초입경", 1},
                        {3, "조화경", 2},
                        {13, "생사경", 4},
                        {200, "태산북두", 13}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.level);
    Recorder r;
    r.Mark();
    CharacterRecord rec;
    rec.name = "grower";
    rec.map = ".\\South.map";
    rec.x = 100;
    rec.y = 104;
    rec.values["level"] = c.level;
    const uint32_t id = world->Enter(&r, rec, now);
    const auto energy = r.Since<net::SEnergyLabel>(62);
    ASSERT_EQ(energy.size(), 1u);
    EXPECT_EQ(energy[0].label, K(c.label));
    EXPECT_EQ(energy[0].level, c.index);
    world->Leave(id);
  }
}

// ---- duel lists ------------------------------------------------------------------------------

TEST_F(DialogTest, TheDuelListFollowsPlayersComingAndGoing) {
  Recorder a, b, c;
  const uint32_t ida = Enter(&a, "alpha");
  const uint32_t idb = Enter(&b, "beta");
  Enter(&c, "north", ".\\North.map");
  DoubleClick(ida, "arena master");
  auto lists = Lists(a);
  ASSERT_EQ(lists.size(), 1u);
  EXPECT_EQ(lists[0].window, 21);
  EXPECT_EQ(lists[0].command, 0);
  // Command 0 carries the whole list. Only beta is in it: alpha is the one asking, and the third
  // player is on the North map.
  EXPECT_EQ(lists[0].text, "beta:" + K("레벨 0"));

  struct Step {
    const char* what;
    std::function<void()> act;
    uint8_t command;
    std::string text;
  };
  Recorder d;
  uint32_t idd = 0;
  // The steps build on each other and must run in this order. The lambdas capture by reference, so
  // the second one reads the idd that the first one set. Command 1 adds a full row, name and
  // level, while command 2 deletes by name alone.
  const Step steps[] = {
      {"a newcomer is added", [&] { idd = Enter(&d, "delta"); }, 1, "delta:" + K("레벨 0")},
      {"one who leaves is deleted", [&] { world->Leave(idd); }, 2, "delta"},
      {"one who goes to another map is deleted", [&] { world->Say(idb, "/go North", now); }, 2,
       "beta"},
      {"one who comes back is added", [&] { world->Say(idb, "/go South", now); }, 1,
       "beta:" + K("레벨 0")},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    a.Mark();
    s.act();
    lists = Lists(a);
    // Exactly one message for each change: the open list is updated by single rows and not sent
    // again as a whole.
    ASSERT_EQ(lists.size(), 1u);
    EXPECT_EQ(lists[0].window, 21);
    EXPECT_EQ(lists[0].command, s.command);
    EXPECT_EQ(lists[0].text, s.text);
  }
  // Closed (OK): nothing more comes.
  EXPECT_EQ(Answer(ida, 21, 0, 1, 0), "");
  a.Mark();
  Recorder e;
  Enter(&e, "epsilon");
  EXPECT_TRUE(Lists(a).empty());
  // Button 1 would challenge the player named in the row, but the list is closed, so the answer is
  // refused and epsilon gets no question.
  EXPECT_NE(Answer(ida, 21, 0, 1, 1, "epsilon:x"), "");  // not open any more
  EXPECT_TRUE(Windows(e, 9).empty());
}

TEST_F(DialogTest, FightAsksTheOtherPlayerWhoseAnswerStartsTheDuelOrRefusesIt) {
  for (const bool accept : {true, false}) {
    SCOPED_TRACE(accept ? "accepted" : "refused");
    Recorder a, b;
    const uint32_t ida = Enter(&a, "alpha");
    const uint32_t idb = Enter(&b, "beta");
    world->Say(ida, K("/결투목록"), now);
    ASSERT_EQ(Lists(a).size(), 1u);
    a.Mark();
    // The client returns the whole row as it was shown, and the server has to take the name out of
    // it.
    EXPECT_EQ(Answer(ida, 21, 0, 1, 1, "beta:" + K("레벨 0")), "");
    const auto asked = Windows(b, 9);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].text, K("alpha님이 결투를 신청했습니다. 받으시겠습니까?"));
    b.Mark();
    a.Mark();
    // The duel question uses window 9 like the guide's, so beta must answer with the key that came
    // with it. The duel panel then goes to both players or to neither.
    EXPECT_EQ(Answer(idb, 9, asked[0].key, accept ? 1 : 0), "");
    EXPECT_EQ(a.Since<net::SDuelPanel>(53).size(), accept ? 1u : 0u);
    EXPECT_EQ(b.Since<net::SDuelPanel>(53).size(), accept ? 1u : 0u);
    if (!accept) {
      EXPECT_NE(a.AllLines().find(K("거절")), std::string::npos) << a.AllLines();
    }
    // Both leave so that the second round can enter the same names with new recorders.
    world->Leave(ida);
    world->Leave(idb);
  }
}

TEST_F(DialogTest, DuelsFoughtToTheEndMakeTheRankingAndEachPlayersRecord) {
  Recorder a, b;
  const uint32_t ida = Enter(&a, "alpha");
  const uint32_t idb = Enter(&b, "beta");
  // Plays one duel to its end. The winner lands one hit in each of two bouts, which is enough for
  // the 2-0 results checked below. The clock moves before the hit and again before the tick, and
  // it is shared, so later fights go on from where the earlier ones stopped.
  auto fight = [&](uint32_t winner, uint32_t loser, const char* loser_name) {
    world->Say(winner, std::string("/duel ") + loser_name, now);
    for (int bout = 0; bout < 2; ++bout) {
      now += 1000;
      net::CHit h;
      h.target = loser;
      world->Hit(winner, h, now);
      now += 1000;
      world->Tick(now);  // a bolt, when the two stand apart, lands
    }
  };
  fight(ida, idb, "beta");
  fight(ida, idb, "beta");
  fight(idb, ida, "alpha");
  a.Mark();
  // What button 1 does depends on the window: on list 22 it leads to the ranking, on list 21 it
  // challenges a player.
  EXPECT_EQ(Answer(ida, 22, 0, 1, 1, ""), "");  // Ranking from the record list
  auto lists = Lists(a);
  ASSERT_EQ(lists.size(), 1u);
  EXPECT_EQ(lists[0].window, 20);
  // Alpha won the first two fights and beta the third, so alpha has 2 wins and 1 loss and stands
  // above beta with 1 and 2.
  EXPECT_EQ(lists[0].text,
            "alpha:2" + K("승 ") + "1" + K("패") + ",beta:1" + K("승 ") + "2" + K("패"));
  // OK on a ranked row shows that player's duels, latest first.
  a.Mark();
  // The row is cut short on purpose: the name before the colon is enough to find the player.
  EXPECT_EQ(Answer(ida, 20, 0, 1, 0, "beta:1"), "");
  lists = Lists(a);
  ASSERT_EQ(lists.size(), 1u);
  EXPECT_EQ(lists[0].window, 22);
  // Scores are told from beta's side: the third fight, won 2-0, comes first, then the two lost
  // 0-2. The leading numbers count the rows, not the duels in the order they were fought.
  EXPECT_EQ(lists[0].text, "1:alpha " + K("승리") + " 2-0,2:alpha " + K("패배") + " 0-2,3:alpha " +
                               K("패배") + " 0-2");
  // The results are in the store: a new world ranks the same.
  const auto stored = store->DuelResults();
  ASSERT_EQ(stored.size(), 3u);
  // The last row is the last duel fought, so the store returns results oldest first, the reverse
  // of the record list.
  EXPECT_EQ(stored[2].winner, "beta");
}

// ---- help ------------------------------------------------------------------------------------

// The problems of a page's markup as the help window reads it: a closing tag inside the body,
// more than four buttons, no title.
std::string MarkupProblems(const std::string& markup) {
  // Problems are added up in one string, so a failed test shows them together; an empty string
  // means none. A closing title tag before the body is accepted because in_body is still false,
  // while a closing link tag inside the body is reported. Buttons and the title are counted
  // wherever they stand in the page.
  std::string problems;
  bool in_body = false, title = false;
  int commands = 0;
  for (const data::MarkupToken& t : data::TokenizeMarkup(markup)) {
    if (t.kind == data::MarkupToken::Kind::kOpen && data::TagIs(t.text, "body"))
      in_body = true;
    else if (t.kind == data::MarkupToken::Kind::kClose && in_body && !data::TagIs(t.text, "body"))
      problems += "closing tag </" + t.text + "> in the body; ";
    else if (t.kind == data::MarkupToken::Kind::kClose && data::TagIs(t.text, "body"))
      in_body = false;
    if (t.kind == data::MarkupToken::Kind::kOpen && data::TagIs(t.text, "command")) ++commands;
    if (t.kind == data::MarkupToken::Kind::kOpen && data::TagIs(t.text, "title")) title = true;
  }
  if (commands > 4) problems += "more than four buttons; ";
  if (!title) problems += "no title; ";
  return problems;
}

TEST_F(DialogTest, HelpCommandsLeadFromPageToPage) {
  Recorder r;
  const uint32_t id = Enter(&r, "reader");
  struct Case {
    const char* command;
    const char* file;                // a page of the index; "" for a page the server writes
    std::vector<std::string> parts;  // in the written page
  };
  const Case cases[] = {
      {"help village",
       "",
       {K("마을 안내"), K("창고지기") + " 105,101", "<a send=\"help tools\">",
        "<command send=\"where\">"}},
      {"help tools",
       "",
       {K("모루") + " 92,96", K("약탕관") + " 108,98", "<a send=\"help village\">"}},
      {"help duel", "duel", {}},
      {"help", "main", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    r.Mark();
    world->Command(id, c.command);
    const auto help = r.Since<net::SHelp>(63);
    ASSERT_EQ(help.size(), 1u);
    EXPECT_EQ(help[0].file, c.file);
    // For a page of the index the server sends only its name, so there is no markup to check. A
    // page it writes itself has an empty name and its text in page.
    if (*c.file) continue;
    EXPECT_EQ(MarkupProblems(help[0].page), "") << help[0].page;
    for (const std::string& part : c.parts)
      EXPECT_NE(help[0].page.find(part), std::string::npos) << part;
  }
  // Every send of the sample's pages and the written ones is a command the server answers
  // with something (a page, a window, a line), and "close" with nothing.
  r.Mark();
  world->Command(id, "close");
  EXPECT_EQ(r.Count(), 0u);
  // The same words as the chat commands but without the slash, since Command takes the text as a
  // link or button of a page sends it. The mark before each one makes the count its own.
  for (const char* command : {"찾기", "응모", "비밀번호", "결투목록", "where", "who"}) {
    r.Mark();
    world->Command(id, K(command));
    EXPECT_GT(r.Count(), 0u) << command;
  }
}

}  // namespace
}  // namespace devserver::test
