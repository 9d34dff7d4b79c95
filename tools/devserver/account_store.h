// The log-on server's accounts, in an SQLite database file ("accounts.db") in the data folder,
// made on first use.
//
// A password is kept only as an Argon2id hash (libsodium's crypto_pwhash_str: a random salt and
// the cost settings are part of the stored text); it is never stored, returned or logged in the
// clear. Names and passwords are the client's CP949 bytes, stored as blobs and compared exactly.
// Every statement binds its values: no name or password ever becomes part of the SQL.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

struct sqlite3;

namespace devserver {

class AccountStore {
 public:
  enum class LogOn {
    kOk,       // name and password match
    kCreated,  // no such account: made with this password (when creation is on)
    kWrongPassword,
    kNoAccount,    // no such account and creation is off
    kBadName,      // 2..12 bytes, no control character and no ','
    kBadPassword,  // 4..12 bytes, no control character and no ','
    kFailed,       // the database could not be read or written
  };

  // Opens (making the folder and the file when missing) the database in `data_dir`. On failure
  // Ok() is false and Error() says why.
  explicit AccountStore(const std::string& data_dir);
  ~AccountStore();
  AccountStore(const AccountStore&) = delete;
  AccountStore& operator=(const AccountStore&) = delete;

  bool Ok() const { return db_ != nullptr; }
  const std::string& Error() const { return error_; }
  const std::string& Path() const { return path_; }

  LogOn CheckLogOn(std::string_view name, std::string_view password, bool create_missing);
  bool Exists(std::string_view name);
  int64_t Count();

  // What the client also checks before sending: lengths and the characters allowed.
  static bool ValidName(std::string_view name);
  static bool ValidPassword(std::string_view password);

 private:
  std::string path_;
  std::string error_;
  sqlite3* db_ = nullptr;
};

const char* LogOnText(AccountStore::LogOn result);

}  // namespace devserver
