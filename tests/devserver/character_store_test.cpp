/*
 * Checks that characters and their belongings are stored per account and outlive the store object,
 * and which names are accepted. The character store opens the file that AccountStore has set up,
 * so the accounts object comes first. One store writes and is destroyed, then a second one on the
 * same path must read everything back.
 */
#include "devserver/character_store.h"

#include <gtest/gtest.h>

#include "devserver/account_store.h"
#include "helpers.h"
#include "platform/text.h"

namespace devserver::test {
namespace {

using platform::K;

TEST(CharacterStore, KeepsCharactersPerAccountWithPlaceInventoryAndStorage) {
  TempDir tmp;
  AccountStore accounts((tmp / "data").string());
  ASSERT_TRUE(accounts.Ok());
  {
    // The inner scope destroys this store before the next one opens, so later results come from
    // the file and not from memory.
    CharacterStore store(accounts.Path());
    ASSERT_TRUE(store.Ok()) << store.Error();
    // Names are unique across accounts, so bob cannot reuse ann's. Her two characters plus four
    // extras make six, the most an account may hold, and the seventh gets kFull.
    EXPECT_EQ(store.Add("ann", K("용사"), 0, K("남부마을")), CharacterStore::Create::kOk);
    EXPECT_EQ(store.Add("ann", "second", 1, K("남부마을")), CharacterStore::Create::kOk);
    EXPECT_EQ(store.Add("bob", K("용사"), 0, K("남부마을")), CharacterStore::Create::kTaken);
    for (int i = 0; i < 4; ++i)
      EXPECT_EQ(store.Add("ann", "extra" + std::to_string(i), 0, "v"), CharacterStore::Create::kOk);
    EXPECT_EQ(store.Add("ann", "seventh", 0, "v"), CharacterStore::Create::kFull);

    auto c = store.Load("ann", K("용사"));
    ASSERT_TRUE(c);
    EXPECT_TRUE(c->map.empty());  // not yet in the world
    c->map = ".\\South.map";
    c->x = 12;
    c->y = 34;
    c->direction = 6;
    c->items = {{3, K("사과"), 2, 28, 0}, {104, K("금화"), 50, 25, 0}, {77, "nowhere", 1, 1, 0}};
    EXPECT_TRUE(store.Save(*c));
    EXPECT_FALSE(store.Load("bob", K("용사")));  // not bob's
    EXPECT_FALSE(store.Remove("bob", K("용사")));
  }
  // A new connection to the same file finds it all; the slot that is neither inventory nor
  // storage is not kept.
  CharacterStore again(accounts.Path());
  const auto list = again.List("ann");
  ASSERT_EQ(list.size(), 6u);
  EXPECT_EQ(list[0].name, K("용사"));
  EXPECT_EQ(list[1].name, "second");
  EXPECT_EQ(list[1].sex, 1);
  const auto c = again.Load("ann", K("용사"));
  ASSERT_TRUE(c);
  EXPECT_EQ(c->x, 12);
  EXPECT_EQ(c->y, 34);
  EXPECT_EQ(c->direction, 6);
  ASSERT_EQ(c->items.size(), 2u);
  EXPECT_EQ(c->items[0].slot, 3);
  EXPECT_EQ(c->items[0].count, 2u);
  EXPECT_EQ(c->items[1].slot, 104);
  EXPECT_EQ(c->items[1].name, K("금화"));
  EXPECT_TRUE(again.Remove("ann", K("용사")));
  EXPECT_FALSE(again.Load("ann", K("용사")));
  EXPECT_EQ(again.List("ann").size(), 5u);
}

TEST(CharacterStore, NamesTheListsCanCarry) {
  // The last literal is split in two because a hex escape takes in as many hex digits as follow:
  // "\x80ab" would be read as one escape.
  const struct {
    std::string name;
    bool ok;
  } cases[] = {
      {"ab", true},
      {K("용사"), true},
      {"a", false},
      {"abcdefghijklm", false},  // 13 bytes
      {"a,b", false},
      {"a:b", false},
      {"a b", false},
      {"a\tb", false},
      {"\xb0", false},  // a lead byte without its trail
      {"ab\xb0\x0a", false},
      {"\x80"
       "ab",
       false},
  };
  for (const auto& c : cases) EXPECT_EQ(CharacterStore::ValidName(c.name), c.ok) << c.name;
}

}  // namespace
}  // namespace devserver::test
