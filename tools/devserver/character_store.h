// The game server's characters, in the same SQLite database file as the accounts (a connection
// of its own): who owns each character, its sex and home village, where it stood when it left
// the world, what it carried and wore, and its function-key bindings. Every statement binds
// its values.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct sqlite3;

namespace devserver {

struct CarriedItem {
  // Inventory slot 0..29, storage slot 0..39 kept as 100..139, worn in paper-doll slot 1..9
  // kept as 201..209, or in skill-window slot 0..4 kept as 300..304 (only when the inventory had
  // no room for it as the character left).
  int slot = 0;
  std::string name;
  uint32_t count = 0;
  uint16_t picture = 0;
  uint8_t colour = 0;
};

struct CharacterRecord {
  std::string name;
  std::string account;
  uint8_t sex = 0;  // 0 male, 1 female
  std::string village;
  std::string map;  // empty until it first enters the world
  int x = 0, y = 0, direction = 4;
  std::vector<CarriedItem> items;
  // F5..F12: the use number each key is bound to (0 none; 1..30 items, 31..175 magics).
  std::array<uint8_t, 8> keys{};
  // Progress kept by name (craft grades and makings, talent, level, magic points and values); a
  // name that is missing has its starting value.
  std::map<std::string, int64_t> values;
  // The storage's password as a salted Argon2id hash (libsodium's crypto_pwhash_str text), ""
  // when the storage has none. The password itself is never kept.
  std::string storage_password;
};

// A duel fought to its end.
struct DuelResult {
  std::string winner, loser;  // CP949 character names
  int winner_bouts = 0, loser_bouts = 0;
};

// What a player wrote in the event entry window.
struct EventEntry {
  std::string character;
  std::string first, second;  // CP949
};

// A magic a group's leader made (the sample world's groups are the home villages).
struct GroupMagic {
  std::string name;  // CP949
  std::string village;
  std::string leader;
  uint8_t kind = 0;  // 0..4
  // speed, body damage, recovery, avoid, head damage, arm damage, leg damage, body armour,
  // head armour, arm armour, leg armour, outer power, inner power, magic power, life.
  std::array<uint16_t, 15> values{};
};

class CharacterStore {
 public:
  static constexpr int kPerAccount = 6;  // the selection window lists six
  static constexpr int kInventorySlots = 30;
  static constexpr int kStorageFirst = 100;  // storage slot k is kept as slot 100 + k
  static constexpr int kStorageSlots = 40;
  static constexpr int kWornFirst = 200;   // paper-doll slot k is kept as slot 200 + k
  static constexpr int kWornSlots = 10;    // 1..9 are used; 0 is no slot
  static constexpr int kSkillFirst = 300;  // skill-window slot k is kept as slot 300 + k
  static constexpr int kSkillSlots = 5;

  enum class Create { kOk, kBadName, kBadVillage, kTaken, kFull, kFailed };

  explicit CharacterStore(const std::string& database_path);
  ~CharacterStore();
  CharacterStore(const CharacterStore&) = delete;
  CharacterStore& operator=(const CharacterStore&) = delete;

  bool Ok() const { return db_ != nullptr; }
  const std::string& Error() const { return error_; }

  // The account's characters in the order they were made.
  std::vector<CharacterRecord> List(std::string_view account);
  Create Add(std::string_view account, std::string_view name, uint8_t sex,
             std::string_view village);
  // False when the account has no character of that name.
  bool Remove(std::string_view account, std::string_view name);
  // The character with its items and key bindings, when the account owns it.
  std::optional<CharacterRecord> Load(std::string_view account, std::string_view name);
  // Stores position, items, key bindings and progress values (one transaction).
  bool Save(const CharacterRecord& c);

  // Group leaders: village -> character. SetLeader makes `name` the village's leader when it
  // has none yet; true when `name` is its leader afterwards.
  std::map<std::string, std::string> Leaders();
  bool SetLeader(std::string_view village, std::string_view name);
  // Group magics, in the order they were made. AddGroupMagic is false when the name is taken.
  std::vector<GroupMagic> GroupMagics();
  bool AddGroupMagic(const GroupMagic& magic);

  // Duels in the order they ended; AddDuelResult keeps one more.
  std::vector<DuelResult> DuelResults();
  bool AddDuelResult(const DuelResult& result);
  bool AddEventEntry(const EventEntry& entry);
  std::vector<EventEntry> EventEntries();

  // 2..12 bytes; no control character, blank, ',' or ':' (the lists the client splits use
  // them), and whole two-byte characters.
  static bool ValidName(std::string_view name);

 private:
  bool Exec(const char* sql);
  sqlite3* db_ = nullptr;
  std::string error_;
};

const char* CreateText(CharacterStore::Create result);

}  // namespace devserver
