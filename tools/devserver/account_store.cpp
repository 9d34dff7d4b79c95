/*
 * Checks log-ons against an SQLite table of names and password hashes, and can add an account on
 * its first log-on. The constructor starts libsodium before opening the database. If either step
 * fails, db_ stays null and the queries answer with false, 0 or kFailed.
 */
#include "account_store.h"

#include <sodium.h>
#include <sqlite3.h>

#include <filesystem>

#include "sqlite_statement.h"

namespace devserver {

namespace {

// Argon2id with 2 passes over 19 MiB: the usual recommendation for an interactive log-on, cheap
// enough for a local server that logs on hundreds of test clients.
constexpr unsigned long long kOpsLimit = 2;
constexpr size_t kMemLimit = size_t{19} << 20;

// Lengths count bytes, so 12 bytes hold six two-byte characters. The loop variable is unsigned
// because bytes from 0x80 up could otherwise turn negative and be refused as control characters.
bool ValidText(std::string_view text, size_t min, size_t max) {
  if (text.size() < min || text.size() > max) return false;
  for (unsigned char c : text)
    if (c < 0x20 || c == 0x7F || c == ',') return false;
  return true;
}

}  // namespace

AccountStore::AccountStore(const std::string& data_dir) {
  // sodium_init returns 1 when the library is already running, so only a negative result is a
  // failure and a second store can be made.
  if (sodium_init() < 0) {
    error_ = "the password hashing library could not start";
    return;
  }
  std::error_code ec;
  std::filesystem::create_directories(data_dir, ec);
  path_ = (std::filesystem::path(data_dir) / "accounts.db").string();
  db_ = OpenDatabase(path_,
                     {"CREATE TABLE IF NOT EXISTS accounts ("
                      " name BLOB PRIMARY KEY NOT NULL,"
                      " password_hash TEXT NOT NULL,"
                      " created INTEGER NOT NULL)"},
                     &error_);
}

AccountStore::~AccountStore() { sqlite3_close(db_); }

bool AccountStore::ValidName(std::string_view name) { return ValidText(name, 2, 12); }
bool AccountStore::ValidPassword(std::string_view password) { return ValidText(password, 4, 12); }

bool AccountStore::Exists(std::string_view name) {
  if (!db_) return false;
  Statement s(db_, "SELECT 1 FROM accounts WHERE name = ?1");
  return s.Bind(1, name) && s.Step() == SQLITE_ROW;
}

// 0 also stands for a closed database or a failed query, so it does not prove that the table is
// empty.
int64_t AccountStore::Count() {
  if (!db_) return 0;
  Statement s(db_, "SELECT COUNT(*) FROM accounts");
  return s.Step() == SQLITE_ROW ? s.Int(0) : 0;
}

AccountStore::LogOn AccountStore::CheckLogOn(std::string_view name, std::string_view password,
                                             bool create_missing) {
  if (!db_) return LogOn::kFailed;
  if (!ValidName(name)) return LogOn::kBadName;
  if (!ValidPassword(password)) return LogOn::kBadPassword;
  Statement find(db_, "SELECT password_hash FROM accounts WHERE name = ?1");
  if (!find.Bind(1, name)) return LogOn::kFailed;
  const int step = find.Step();
  if (step == SQLITE_ROW) {
    const std::string stored = find.Text(0);
    // The cost settings are read from the stored text, so changing kOpsLimit or kMemLimit affects
    // new accounts only and old hashes still verify.
    return crypto_pwhash_str_verify(stored.c_str(), password.data(), password.size()) == 0
               ? LogOn::kOk
               : LogOn::kWrongPassword;
  }
  // Only SQLITE_DONE proves that the name is absent; a busy or failing database must not lead to
  // creating an account.
  if (step != SQLITE_DONE) return LogOn::kFailed;
  if (!create_missing) return LogOn::kNoAccount;
  char hash[crypto_pwhash_STRBYTES];
  if (crypto_pwhash_str(hash, password.data(), password.size(), kOpsLimit, kMemLimit) != 0)
    return LogOn::kFailed;
  // strftime yields text, which the column's INTEGER affinity stores as a number of seconds. If
  // another connection adds the same name first, the primary key makes this insert fail and the
  // result is kFailed.
  Statement add(
      db_,
      "INSERT INTO accounts (name, password_hash, created) VALUES (?1, ?2, strftime('%s','now'))");
  const bool ok = add.Bind(1, name) && add.Bind(2, hash) && add.Step() == SQLITE_DONE;
  sodium_memzero(hash, sizeof hash);
  return ok ? LogOn::kCreated : LogOn::kFailed;
}

const char* LogOnText(AccountStore::LogOn result) {
  switch (result) {
    case AccountStore::LogOn::kOk:
      return "ok";
    case AccountStore::LogOn::kCreated:
      return "account created";
    case AccountStore::LogOn::kWrongPassword:
      return "wrong password";
    case AccountStore::LogOn::kNoAccount:
      return "no such account";
    case AccountStore::LogOn::kBadName:
      return "name refused";
    case AccountStore::LogOn::kBadPassword:
      return "password refused";
    case AccountStore::LogOn::kFailed:
      return "database failure";
  }
  return "?";
}

}  // namespace devserver
