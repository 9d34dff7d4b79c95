// The servers' SQLite helpers: opening a database with its tables, running SQL that returns no
// rows, and a prepared statement that finalises itself (values are always bound, never pasted
// into the SQL).
#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

namespace devserver {

// Runs SQL that returns no rows; on failure `*error` says why.
inline bool ExecSql(sqlite3* db, const char* sql, std::string* error) {
  char* message = nullptr;
  if (sqlite3_exec(db, sql, nullptr, nullptr, &message) == SQLITE_OK) return true;
  *error = std::string("database error: ") + (message ? message : "unknown");
  sqlite3_free(message);
  return false;
}

// Opens the database at `path` (made when missing), waiting up to 2 s for another writer, with
// write-ahead logging, and runs `schema` on it. nullptr, with `*error` saying why, when any step
// fails.
inline sqlite3* OpenDatabase(const std::string& path, std::initializer_list<const char*> schema,
                             std::string* error) {
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
      SQLITE_OK) {
    *error = "cannot open " + path + ": " + (db ? sqlite3_errmsg(db) : "out of memory");
    sqlite3_close(db);
    return nullptr;
  }
  sqlite3_busy_timeout(db, 2000);
  bool ok = ExecSql(db, "PRAGMA journal_mode=WAL", error);
  for (const char* sql : schema) ok = ok && ExecSql(db, sql, error);
  if (!ok) {
    sqlite3_close(db);
    return nullptr;
  }
  return db;
}

class Statement {
 public:
  Statement(sqlite3* db, const char* sql) {
    if (sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr) != SQLITE_OK) stmt_ = nullptr;
  }
  ~Statement() { sqlite3_finalize(stmt_); }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;
  bool Ok() const { return stmt_ != nullptr; }
  bool Bind(int index, std::string_view bytes) {
    return stmt_ && sqlite3_bind_blob(stmt_, index, bytes.data(), static_cast<int>(bytes.size()),
                                      SQLITE_TRANSIENT) == SQLITE_OK;
  }
  bool BindInt(int index, int64_t v) {
    return stmt_ && sqlite3_bind_int64(stmt_, index, v) == SQLITE_OK;
  }
  int Step() { return stmt_ ? sqlite3_step(stmt_) : SQLITE_ERROR; }
  std::string Text(int column) {
    const void* p = sqlite3_column_blob(stmt_, column);
    const int n = sqlite3_column_bytes(stmt_, column);
    return p ? std::string(static_cast<const char*>(p), static_cast<size_t>(n)) : std::string();
  }
  int64_t Int(int column) { return sqlite3_column_int64(stmt_, column); }

 private:
  sqlite3_stmt* stmt_ = nullptr;
};

}  // namespace devserver
