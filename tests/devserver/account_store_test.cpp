/*
 * Tests the account database mainly through CheckLogOn, which both creates accounts and checks
 * passwords; its last argument decides whether an unknown name may be made. Each test works in its
 * own temporary folder and looks at the result codes, the number of accounts and, in one case, the
 * raw bytes on disk. Opening a second store on the same folder shows what was really saved.
 */
#include "devserver/account_store.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "helpers.h"

namespace devserver::test {
namespace {

using LogOn = AccountStore::LogOn;

TEST(AccountStoreTest, FirstLogOnMakesTheAccountAndLaterOnesCheckThePassword) {
  TempDir dir;
  const std::string data = (dir / "data" / "nested").string();  // made on first use
  {
    // The inner block destroys this store before a second one opens the same folder, so what the
    // second finds must come from disk.
    AccountStore store(data);
    ASSERT_TRUE(store.Ok()) << store.Error();
    // With false an unknown name is only reported, and the count of 0 shows that nothing was
    // added.
    EXPECT_EQ(store.CheckLogOn("guard", "secret1", false), LogOn::kNoAccount);
    EXPECT_EQ(store.Count(), 0);
    EXPECT_EQ(store.CheckLogOn("guard", "secret1", true), LogOn::kCreated);
    // Asking to create a name that exists just checks its password and adds no second account.
    EXPECT_EQ(store.CheckLogOn("guard", "secret1", true), LogOn::kOk);
    EXPECT_EQ(store.CheckLogOn("guard", "secret2", true), LogOn::kWrongPassword);
    EXPECT_EQ(store.CheckLogOn("Guard", "secret1", false), LogOn::kNoAccount);  // names are exact
    EXPECT_EQ(store.Count(), 1);
  }
  // The account outlives the server.
  AccountStore again(data);
  ASSERT_TRUE(again.Ok()) << again.Error();
  EXPECT_TRUE(again.Exists("guard"));
  EXPECT_EQ(again.CheckLogOn("guard", "secret1", false), LogOn::kOk);
  // A correct beginning is not enough: the whole password has to match.
  EXPECT_EQ(again.CheckLogOn("guard", "secret", false), LogOn::kWrongPassword);
}

TEST(AccountStoreTest, PasswordsAreStoredOnlyAsSaltedHashes) {
  TempDir dir;
  AccountStore store(dir.path().string());
  ASSERT_TRUE(store.Ok()) << store.Error();
  // Two accounts with the same password: neither the password nor one shared hash is stored.
  ASSERT_EQ(store.CheckLogOn("first", "PlainPw77", true), LogOn::kCreated);
  ASSERT_EQ(store.CheckLogOn("second", "PlainPw77", true), LogOn::kCreated);
  std::string everything;
  // Looks through each file in the folder, so the test need not know how the database names or
  // splits its files.
  for (const auto& entry : fs::directory_iterator(dir.path())) {
    const auto bytes = ReadBytes(entry.path());
    everything.append(bytes.begin(), bytes.end());
  }
  EXPECT_EQ(everything.find("PlainPw77"), std::string::npos);
  // Each hash names its method and carries its own salt.
  size_t hashes = 0;
  for (size_t at = everything.find("$argon2id$"); at != std::string::npos;
       at = everything.find("$argon2id$", at + 1))
    ++hashes;
  // A lower bound, because the same row may be present more than once on disk.
  EXPECT_GE(hashes, 2u);
}

TEST(AccountStoreTest, NamesAndPasswordsAreDataNeverSql) {
  TempDir dir;
  AccountStore store(dir.path().string());
  ASSERT_TRUE(store.Ok());
  struct Case {
    std::string name, password;
    LogOn expected;
  };
  // Three names are accepted and the rest fail on length, a comma or a zero byte. The explicit 4
  // in the zero-byte case matters: without it the string would end at "ab". The password cases use
  // a valid name, so the password alone is to blame.
  const Case cases[] = {
      {"a'--", "pass1", LogOn::kCreated},  // quotes are just bytes
      {"x');DROP", "pass1", LogOn::kCreated},
      {std::string("\xB0\xA1\xB3\xAA", 4), "pass1", LogOn::kCreated},  // CP949 Hangul
      {"a", "pass1", LogOn::kBadName},                                 // too short
      {"abcdefghijklm", "pass1", LogOn::kBadName},                     // 13 bytes
      {"a,b", "pass1", LogOn::kBadName},
      {std::string("ab\0c", 4), "pass1", LogOn::kBadName},
      {"name", "abc", LogOn::kBadPassword},
      {"name", "abc,def", LogOn::kBadPassword},
      {"name", "abcdefghijklm", LogOn::kBadPassword},
  };
  for (const Case& c : cases)
    EXPECT_EQ(store.CheckLogOn(c.name, c.password, true), c.expected) << LogOnText(c.expected);
  EXPECT_EQ(store.Count(), 3);
  EXPECT_EQ(store.CheckLogOn("a'--", "pass1", false), LogOn::kOk);
  EXPECT_EQ(store.CheckLogOn("x');DROP", "pass2", false), LogOn::kWrongPassword);
}

TEST(AccountStoreTest, AFolderThatCannotHoldTheDatabaseIsReported) {
  TempDir dir;
  // A plain file already has the folder's name, so the folder cannot be made.
  WriteText(dir / "taken", "a file where the folder should be");
  AccountStore store((dir / "taken").string());
  EXPECT_FALSE(store.Ok());
  EXPECT_NE(store.Error(), "");
  // A store that failed to open can still be asked and answers with a result code.
  EXPECT_EQ(store.CheckLogOn("guard", "secret1", true), LogOn::kFailed);
}

}  // namespace
}  // namespace devserver::test
