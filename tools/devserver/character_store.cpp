/*
 * Keeps characters and what belongs to them in SQLite: each method prepares its own statements,
 * binds its values and steps them on the one connection that the constructor opens and the
 * destructor closes. The tables are joined by character name alone; only the characters table
 * knows the account, so Load, Remove and Save settle ownership there before they touch the rest.
 * Save replaces a character's whole stored state inside one transaction, and Load reads the same
 * tables back. Leaders, group magics, duels and event entries stand apart from that cycle and are
 * written one row at a time. With no open database the methods return an empty or failing result.
 */
#include "character_store.h"

#include <sqlite3.h>

#include <algorithm>

#include "sqlite_statement.h"

namespace devserver {

CharacterStore::CharacterStore(const std::string& database_path) {
  // IF NOT EXISTS leaves a table that is already in the file exactly as it is, so a column added
  // to this list does not reach an existing database. The name columns are BLOB because CP949
  // bytes are not UTF-8, and a BLOB column converts nothing.
  db_ = OpenDatabase(database_path,
                     {"CREATE TABLE IF NOT EXISTS characters ("
                      " name BLOB PRIMARY KEY NOT NULL,"
                      " account BLOB NOT NULL,"
                      " sex INTEGER NOT NULL,"
                      " village BLOB NOT NULL,"
                      " map TEXT NOT NULL DEFAULT '',"
                      " x INTEGER NOT NULL DEFAULT 0,"
                      " y INTEGER NOT NULL DEFAULT 0,"
                      " direction INTEGER NOT NULL DEFAULT 4,"
                      " created INTEGER NOT NULL)",
                      "CREATE INDEX IF NOT EXISTS characters_account ON characters (account)",
                      "CREATE TABLE IF NOT EXISTS items ("
                      " character BLOB NOT NULL,"
                      " slot INTEGER NOT NULL,"
                      " name BLOB NOT NULL,"
                      " count INTEGER NOT NULL,"
                      " picture INTEGER NOT NULL,"
                      " colour INTEGER NOT NULL,"
                      " PRIMARY KEY (character, slot))",
                      "CREATE TABLE IF NOT EXISTS bindings ("
                      " character BLOB NOT NULL,"
                      " key INTEGER NOT NULL,"
                      " use INTEGER NOT NULL,"
                      " PRIMARY KEY (character, key))",
                      "CREATE TABLE IF NOT EXISTS character_values ("
                      " character BLOB NOT NULL,"
                      " name TEXT NOT NULL,"
                      " value INTEGER NOT NULL,"
                      " PRIMARY KEY (character, name))",
                      "CREATE TABLE IF NOT EXISTS village_leaders ("
                      " village BLOB PRIMARY KEY NOT NULL,"
                      " character BLOB NOT NULL)",
                      "CREATE TABLE IF NOT EXISTS group_magics ("
                      " name BLOB PRIMARY KEY NOT NULL,"
                      " village BLOB NOT NULL,"
                      " leader BLOB NOT NULL,"
                      " kind INTEGER NOT NULL,"
                      " vals TEXT NOT NULL,"
                      " created INTEGER NOT NULL)",
                      "CREATE TABLE IF NOT EXISTS storage_passwords ("
                      " character BLOB PRIMARY KEY NOT NULL,"
                      " hash TEXT NOT NULL)",
                      "CREATE TABLE IF NOT EXISTS duel_results ("
                      " winner BLOB NOT NULL,"
                      " loser BLOB NOT NULL,"
                      " winner_bouts INTEGER NOT NULL,"
                      " loser_bouts INTEGER NOT NULL,"
                      " ended INTEGER NOT NULL)",
                      "CREATE TABLE IF NOT EXISTS event_entries ("
                      " character BLOB NOT NULL,"
                      " first BLOB NOT NULL,"
                      " second BLOB NOT NULL,"
                      " entered INTEGER NOT NULL)"},
                     &error_);
}

// sqlite3_close does nothing for a null handle, so a failed open needs no test. It refuses to
// close while a prepared statement is still unfinalised; the Statements here are locals of the
// methods, so none should outlive a call.
CharacterStore::~CharacterStore() { sqlite3_close(db_); }

bool CharacterStore::Exec(const char* sql) { return ExecSql(db_, sql, &error_); }

// Counts bytes, not letters, so a name of two-byte characters holds at most six of them. The bytes
// B0 A1 make one whole character and pass, while 41 B0 is refused because the lead byte B0 has
// nothing after it.
bool CharacterStore::ValidName(std::string_view name) {
  if (name.size() < 2 || name.size() > 12) return false;
  for (size_t i = 0; i < name.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(name[i]);
    // Everything up to the blank (0x20) goes, zero bytes included. This test sees single and lead
    // bytes only; a trail byte starts at 0x41 and so can never be ',' (0x2C) or ':' (0x3A).
    if (c <= 0x20 || c == 0x7F || c == ',' || c == ':') return false;
    if (c >= 0x81) {  // lead byte: needs its trail byte
      if (c == 0xFF || i + 1 >= name.size()) return false;
      // The increment steps over the trail byte, so the loop goes on with the next character and
      // does not judge the trail byte as one of its own.
      const unsigned char t = static_cast<unsigned char>(name[++i]);
      if (t < 0x41 || t == 0xFF) return false;
    } else if (c >= 0x80) {
      return false;
    }
  }
  return true;
}

// Fills in only what the characters table holds: items, keys, values and the storage password stay
// empty. Such a record must not go to Save, which would take the empty parts as the new state and
// delete the stored ones. An empty list can also mean that the query could not be run.
std::vector<CharacterRecord> CharacterStore::List(std::string_view account) {
  std::vector<CharacterRecord> out;
  if (!db_) return out;
  // The created column counts whole seconds, so rowid decides between characters made within the
  // same second.
  Statement s(db_,
              "SELECT name, sex, village, map, x, y, direction FROM characters "
              "WHERE account = ?1 ORDER BY created, rowid");
  if (!s.Bind(1, account)) return out;
  while (s.Step() == SQLITE_ROW) {
    CharacterRecord c;
    c.name = s.Text(0);
    c.account = std::string(account);
    c.sex = static_cast<uint8_t>(s.Int(1));
    c.village = s.Text(2);
    c.map = s.Text(3);
    c.x = static_cast<int>(s.Int(4));
    c.y = static_cast<int>(s.Int(5));
    c.direction = static_cast<int>(s.Int(6));
    out.push_back(std::move(c));
  }
  return out;
}

// The checks run from the cheapest to those that need a query, and the first that fails names the
// result: a full account asking for a taken name hears kFull, not kTaken. Map, position and
// direction are left to the column defaults, so a new character has an empty map and direction 4.
CharacterStore::Create CharacterStore::Add(std::string_view account, std::string_view name,
                                           uint8_t sex, std::string_view village) {
  if (!db_) return Create::kFailed;
  if (!ValidName(name)) return Create::kBadName;
  // The length is in bytes. Whether such a village exists is for the caller to check.
  if (village.empty() || village.size() > 18) return Create::kBadVillage;
  if (List(account).size() >= static_cast<size_t>(kPerAccount)) return Create::kFull;
  // Names are unique over all accounts, so this query leaves the account out. The primary key
  // would stop a duplicate as well, but the failed insert would come back as kFailed and could not
  // be told from a real database failure.
  Statement find(db_, "SELECT 1 FROM characters WHERE name = ?1");
  if (!find.Bind(1, name)) return Create::kFailed;
  const int step = find.Step();
  if (step == SQLITE_ROW) return Create::kTaken;
  if (step != SQLITE_DONE) return Create::kFailed;
  // strftime gives text; the column's INTEGER affinity turns it into a number as it is stored, so
  // sorting by created compares numbers.
  Statement add(db_,
                "INSERT INTO characters (name, account, sex, village, created) "
                "VALUES (?1, ?2, ?3, ?4, strftime('%s','now'))");
  return add.Bind(1, name) && add.Bind(2, account) && add.BindInt(3, sex ? 1 : 0) &&
                 add.Bind(4, village) && add.Step() == SQLITE_DONE
             ? Create::kOk
             : Create::kFailed;
}

// The characters row goes first, because only that statement can test the account. The other
// tables know just the name, so clearing them before the test would let one account empty
// another's character.
bool CharacterStore::Remove(std::string_view account, std::string_view name) {
  if (!db_) return false;
  Statement del(db_, "DELETE FROM characters WHERE name = ?1 AND account = ?2");
  if (!del.Bind(1, name) || !del.Bind(2, account) || del.Step() != SQLITE_DONE) return false;
  // A DELETE that matches nothing still ends in SQLITE_DONE, so the row count tells the two cases
  // apart. It has to be read before the next DELETE replaces it.
  if (sqlite3_changes(db_) == 0) return false;
  Statement items(db_, "DELETE FROM items WHERE character = ?1");
  Statement keys(db_, "DELETE FROM bindings WHERE character = ?1");
  Statement values(db_, "DELETE FROM character_values WHERE character = ?1");
  Statement lock(db_, "DELETE FROM storage_passwords WHERE character = ?1");
  return items.Bind(1, name) && items.Step() == SQLITE_DONE && keys.Bind(1, name) &&
         keys.Step() == SQLITE_DONE && values.Bind(1, name) && values.Step() == SQLITE_DONE &&
         lock.Bind(1, name) && lock.Step() == SQLITE_DONE;
}

// Builds the record in steps, one query per table, with the ownership test in the first. When a
// later query cannot be bound the whole load fails, because a record lacking its items or keys
// would erase them at the next Save.
std::optional<CharacterRecord> CharacterStore::Load(std::string_view account,
                                                    std::string_view name) {
  if (!db_) return std::nullopt;
  Statement s(db_,
              "SELECT sex, village, map, x, y, direction FROM characters "
              "WHERE name = ?1 AND account = ?2");
  if (!s.Bind(1, name) || !s.Bind(2, account) || s.Step() != SQLITE_ROW) return std::nullopt;
  CharacterRecord c;
  c.name = std::string(name);
  c.account = std::string(account);
  c.sex = static_cast<uint8_t>(s.Int(0));
  c.village = s.Text(1);
  c.map = s.Text(2);
  c.x = static_cast<int>(s.Int(3));
  c.y = static_cast<int>(s.Int(4));
  c.direction = static_cast<int>(s.Int(5));
  Statement items(db_,
                  "SELECT slot, name, count, picture, colour FROM items "
                  "WHERE character = ?1 ORDER BY slot");
  if (!items.Bind(1, name)) return std::nullopt;
  // A row whose slot lies outside the known ranges is passed over, and since Save rewrites the
  // full set, it is gone from the database once this record is stored again. Slot 200 is such a
  // case: it would be paper-doll slot 0, so the worn range starts at 201.
  while (items.Step() == SQLITE_ROW) {
    CarriedItem it;
    it.slot = static_cast<int>(items.Int(0));
    it.name = items.Text(1);
    it.count = static_cast<uint32_t>(items.Int(2));
    it.picture = static_cast<uint16_t>(items.Int(3));
    it.colour = static_cast<uint8_t>(items.Int(4));
    // Inventory, storage, paper-doll and skill-window slots; anything else is not shown
    // anywhere, so not kept.
    if ((it.slot >= 0 && it.slot < kInventorySlots) ||
        (it.slot >= kStorageFirst && it.slot < kStorageFirst + kStorageSlots) ||
        (it.slot > kWornFirst && it.slot < kWornFirst + kWornSlots) ||
        (it.slot >= kSkillFirst && it.slot < kSkillFirst + kSkillSlots))
      c.items.push_back(std::move(it));
  }
  Statement keys(db_, "SELECT key, use FROM bindings WHERE character = ?1");
  if (!keys.Bind(1, name)) return std::nullopt;
  while (keys.Step() == SQLITE_ROW) {
    // Both numbers are tested at their full 64 bits before the cast, so a use of 256 is dropped
    // and does not wrap to 0. A key without a valid row keeps 0, which means unbound.
    const int64_t key = keys.Int(0), use = keys.Int(1);
    if (key >= 0 && key < static_cast<int64_t>(c.keys.size()) && use > 0 && use <= 255)
      c.keys[static_cast<size_t>(key)] = static_cast<uint8_t>(use);
  }
  Statement values(db_, "SELECT name, value FROM character_values WHERE character = ?1");
  if (!values.Bind(1, name)) return std::nullopt;
  while (values.Step() == SQLITE_ROW) c.values[values.Text(0)] = values.Int(1);
  Statement lock(db_, "SELECT hash FROM storage_passwords WHERE character = ?1");
  if (!lock.Bind(1, name)) return std::nullopt;
  // No row is the normal case for a storage without a password and leaves the field empty.
  if (lock.Step() == SQLITE_ROW) c.storage_password = lock.Text(0);
  return c;
}

// Deletes and rewrites every dependent row, so the record must be complete. The flag ok carries
// the first failure through the rest: later steps are skipped and the transaction is rolled back,
// which leaves the previous state whole. SQLite does not nest BEGIN, so this cannot run inside
// another transaction on the same connection.
bool CharacterStore::Save(const CharacterRecord& c) {
  if (!db_ || !Exec("BEGIN")) return false;
  bool ok = true;
  {
    // The braces around these steps end the statements' lifetimes before COMMIT or ROLLBACK runs.
    // SQLite counts a matched row as changed even when its values stay the same, so a character
    // that never moved still gives 1. A count of 0 means the account has no such character, and
    // the save stops before it writes rows without an owner. Sex and village are not updated.
    Statement pos(db_,
                  "UPDATE characters SET map = ?1, x = ?2, y = ?3, direction = ?4 "
                  "WHERE name = ?5 AND account = ?6");
    ok = pos.Bind(1, c.map) && pos.BindInt(2, c.x) && pos.BindInt(3, c.y) &&
         pos.BindInt(4, c.direction) && pos.Bind(5, c.name) && pos.Bind(6, c.account) &&
         pos.Step() == SQLITE_DONE && sqlite3_changes(db_) == 1;
    // Clearing first is what makes dropped or used-up items disappear. It also frees the slots:
    // the key is (character, slot), so two items with the same slot in one record fail the insert
    // and with it the whole save.
    Statement clear(db_, "DELETE FROM items WHERE character = ?1");
    ok = ok && clear.Bind(1, c.name) && clear.Step() == SQLITE_DONE;
    for (const CarriedItem& it : c.items) {
      if (!ok) break;
      Statement add(db_,
                    "INSERT INTO items (character, slot, name, count, picture, colour) "
                    "VALUES (?1, ?2, ?3, ?4, ?5, ?6)");
      ok = add.Bind(1, c.name) && add.BindInt(2, it.slot) && add.Bind(3, it.name) &&
           add.BindInt(4, it.count) && add.BindInt(5, it.picture) && add.BindInt(6, it.colour) &&
           add.Step() == SQLITE_DONE;
    }
    Statement unbind(db_, "DELETE FROM bindings WHERE character = ?1");
    ok = ok && unbind.Bind(1, c.name) && unbind.Step() == SQLITE_DONE;
    for (size_t k = 0; k < c.keys.size() && ok; ++k) {
      // An unbound key gets no row; Load gives it 0 again because the row is missing.
      if (c.keys[k] == 0) continue;
      Statement bind(db_, "INSERT INTO bindings (character, key, use) VALUES (?1, ?2, ?3)");
      ok = bind.Bind(1, c.name) && bind.BindInt(2, static_cast<int64_t>(k)) &&
           bind.BindInt(3, c.keys[k]) && bind.Step() == SQLITE_DONE;
    }
    // Names that are no longer in the map lose their row here and so fall back to their starting
    // value.
    Statement forget(db_, "DELETE FROM character_values WHERE character = ?1");
    ok = ok && forget.Bind(1, c.name) && forget.Step() == SQLITE_DONE;
    for (const auto& [key, value] : c.values) {
      if (!ok) break;
      Statement keep(db_,
                     "INSERT INTO character_values (character, name, value) "
                     "VALUES (?1, ?2, ?3)");
      ok = keep.Bind(1, c.name) && keep.Bind(2, key) && keep.BindInt(3, value) &&
           keep.Step() == SQLITE_DONE;
    }
    // An empty password removes the stored hash, which is how a storage becomes unlocked.
    Statement unlock(db_, "DELETE FROM storage_passwords WHERE character = ?1");
    ok = ok && unlock.Bind(1, c.name) && unlock.Step() == SQLITE_DONE;
    if (ok && !c.storage_password.empty()) {
      Statement lock(db_, "INSERT INTO storage_passwords (character, hash) VALUES (?1, ?2)");
      ok = lock.Bind(1, c.name) && lock.Bind(2, c.storage_password) && lock.Step() == SQLITE_DONE;
    }
  }
  if (!ok) {
    Exec("ROLLBACK");
    return false;
  }
  return Exec("COMMIT");
}

std::map<std::string, std::string> CharacterStore::Leaders() {
  std::map<std::string, std::string> out;
  if (!db_) return out;
  Statement s(db_, "SELECT village, character FROM village_leaders");
  while (s.Step() == SQLITE_ROW) out[s.Text(0)] = s.Text(1);
  return out;
}

// OR IGNORE keeps an existing leader, and the read afterwards tells who holds the place. If A
// leads already, a call for B changes nothing, reads A and returns false, while a call for A
// returns true again.
bool CharacterStore::SetLeader(std::string_view village, std::string_view name) {
  if (!db_) return false;
  Statement add(db_, "INSERT OR IGNORE INTO village_leaders (village, character) VALUES (?1, ?2)");
  if (!add.Bind(1, village) || !add.Bind(2, name) || add.Step() != SQLITE_DONE) return false;
  Statement find(db_, "SELECT character FROM village_leaders WHERE village = ?1");
  return find.Bind(1, village) && find.Step() == SQLITE_ROW && find.Text(0) == name;
}

std::vector<GroupMagic> CharacterStore::GroupMagics() {
  std::vector<GroupMagic> out;
  if (!db_) return out;
  Statement s(db_,
              "SELECT name, village, leader, kind, vals FROM group_magics "
              "ORDER BY created, rowid");
  while (s.Step() == SQLITE_ROW) {
    GroupMagic m;
    m.name = s.Text(0);
    m.village = s.Text(1);
    m.leader = s.Text(2);
    m.kind = static_cast<uint8_t>(s.Int(3));
    // The values as "v,v,...": a damaged entry keeps what it has and zeros after it.
    const std::string vals = s.Text(4);
    size_t at = 0;
    // Each round reads up to the next comma or the end of the text. Once the text is used up, at
    // stays at its size and the remaining values become 0, so "12,,7" gives 12, 0, 7 and then
    // zeros.
    for (uint16_t& v : m.values) {
      const size_t end = std::min(vals.find(',', at), vals.size());
      int n = 0;
      // Looks at five characters at most, so n cannot pass 99999 and overflow; "70000" is then cut
      // to 65535. Characters other than digits are skipped but use up one of the five places.
      for (size_t i = at; i < end && i < at + 5; ++i)
        if (vals[i] >= '0' && vals[i] <= '9') n = n * 10 + (vals[i] - '0');
      v = static_cast<uint16_t>(std::min(n, 65535));
      at = std::min(end + 1, vals.size());
    }
    out.push_back(std::move(m));
  }
  return out;
}

bool CharacterStore::AddGroupMagic(const GroupMagic& m) {
  if (!db_) return false;
  std::string vals;
  // Writes the form that GroupMagics reads: the comma comes before each value but the first, and
  // zeros are written too, so every value keeps its place.
  for (uint16_t v : m.values) vals += (vals.empty() ? "" : ",") + std::to_string(v);
  Statement add(db_,
                "INSERT OR IGNORE INTO group_magics (name, village, leader, kind, vals, created) "
                "VALUES (?1, ?2, ?3, ?4, ?5, strftime('%s','now'))");
  // An ignored duplicate also ends in SQLITE_DONE; only the change count of 0 shows that the name
  // was taken.
  return add.Bind(1, m.name) && add.Bind(2, m.village) && add.Bind(3, m.leader) &&
         add.BindInt(4, m.kind) && add.Bind(5, vals) && add.Step() == SQLITE_DONE &&
         sqlite3_changes(db_) == 1;
}

std::vector<DuelResult> CharacterStore::DuelResults() {
  std::vector<DuelResult> out;
  if (!db_) return out;
  Statement s(db_,
              "SELECT winner, loser, winner_bouts, loser_bouts FROM duel_results "
              "ORDER BY ended, rowid");
  // Bout counts are held to 0..99 as they are read, whatever the row contains; AddDuelResult
  // stores them as given.
  while (s.Step() == SQLITE_ROW)
    out.push_back({s.Text(0), s.Text(1), static_cast<int>(std::clamp<int64_t>(s.Int(2), 0, 99)),
                   static_cast<int>(std::clamp<int64_t>(s.Int(3), 0, 99))});
  return out;
}

bool CharacterStore::AddDuelResult(const DuelResult& r) {
  if (!db_) return false;
  Statement add(db_,
                "INSERT INTO duel_results (winner, loser, winner_bouts, loser_bouts, ended) "
                "VALUES (?1, ?2, ?3, ?4, strftime('%s','now'))");
  return add.Bind(1, r.winner) && add.Bind(2, r.loser) && add.BindInt(3, r.winner_bouts) &&
         add.BindInt(4, r.loser_bouts) && add.Step() == SQLITE_DONE;
}

// The table has no key, so a character that enters twice has two rows and EventEntries returns
// both.
bool CharacterStore::AddEventEntry(const EventEntry& e) {
  if (!db_) return false;
  Statement add(db_,
                "INSERT INTO event_entries (character, first, second, entered) "
                "VALUES (?1, ?2, ?3, strftime('%s','now'))");
  return add.Bind(1, e.character) && add.Bind(2, e.first) && add.Bind(3, e.second) &&
         add.Step() == SQLITE_DONE;
}

std::vector<EventEntry> CharacterStore::EventEntries() {
  std::vector<EventEntry> out;
  if (!db_) return out;
  Statement s(db_, "SELECT character, first, second FROM event_entries ORDER BY entered, rowid");
  while (s.Step() == SQLITE_ROW) out.push_back({s.Text(0), s.Text(1), s.Text(2)});
  return out;
}

// Short texts for the log. The switch has no default, so a compiler can warn when a new Create
// value lacks its text. The limit is spelled out as a word and has to follow kPerAccount by hand.
const char* CreateText(CharacterStore::Create result) {
  switch (result) {
    case CharacterStore::Create::kOk:
      return "made";
    case CharacterStore::Create::kBadName:
      return "name refused";
    case CharacterStore::Create::kBadVillage:
      return "village refused";
    case CharacterStore::Create::kTaken:
      return "name taken";
    case CharacterStore::Create::kFull:
      return "account has six characters";
    case CharacterStore::Create::kFailed:
      return "database failure";
  }
  return "?";
}

}  // namespace devserver
