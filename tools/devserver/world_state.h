// What the game world is made of, shared by its feature files (world_view, world_areas,
// world_people, world_combat, world_items, world_shops, world_speech, world_chat,
// world_equipment, world_trade) and
// game_world, where they meet. Private to the world: nothing outside
// tools/devserver/game_world*.cpp and world_*.cpp includes it.
//
// Each feature is a set of free functions taking the WorldState first; they call each other
// through their headers. Everything runs on the server's one thread.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <deque>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "devserver/character_store.h"
#include "devserver/game_world.h"
#include "devserver/log.h"
#include "devserver/server_map.h"
#include "net/feature.h"
#include "net/messages.h"
#include "platform/files.h"

namespace devserver {

constexpr int kReachCells = 3;  // items are picked up and dropped, gates used, this close
constexpr int kInventory = CharacterStore::kInventorySlots;
constexpr int kStorageFirst = CharacterStore::kStorageFirst;
constexpr int kStorageSlots = CharacterStore::kStorageSlots;
constexpr int kWornFirst = CharacterStore::kWornFirst;  // paper-doll slot k is kWornFirst + k
constexpr uint16_t kSystemColour = 0x7FE0;              // 15-bit: yellow

enum class Role {
  kPlayer,
  kVillager,
  kMonster,
  kMerchant,
  kKeeper,
  kElder,
  kGuide,        // asks a yes/no question (world_dialogs)
  kHerald,       // opens the event entry
  kArenaMaster,  // opens the duel lists
};

// A yes/no question in the message box (50, window 9) waiting for its answer (30, window 9).
struct ServerQuestion {
  enum class Kind { kNone, kGuide, kDuel };
  Kind kind = Kind::kNone;
  uint8_t key = 0;
  uint32_t other = 0;  // a duel: the challenger
};

constexpr int kSkillFirst = CharacterStore::kSkillFirst;  // skill-window slot k is kSkillFirst + k
constexpr int kSkillSlots = CharacterStore::kSkillSlots;  // 0..3 materials, 4 the made item
constexpr int kMadeSlot = kSkillFirst + 4;

// A recipe of "ect\manufacture.qld" (CP949 texts).
struct Recipe {
  std::string key;    // the row's key: the goods, "남자"/"여자" first for gendered goods
  std::string craft;  // "Job"
  std::string order;  // category
  std::string sex;    // "", "남" or "여"
  std::string goods;  // "ViewName": what is made
  int grade = 0;      // the worst grade rank that may make it
  std::vector<std::pair<std::string, uint32_t>> materials;
};

// One line of a shop's goods: what it sells, for how much (in 전).
struct Ware {
  std::string name;  // CP949
  uint32_t price = 0;
};

// A move that waits for the player to say how many (message 45, answered by 27).
struct Question {
  enum class Kind { kNone, kToStorage, kFromStorage, kToTable, kSell, kBuy };
  uint32_t id = 0;  // 0: nothing asked
  Kind kind = Kind::kNone;
  int16_t first = 0, second = 0;  // sent with the question: source and destination slot
  uint32_t maximum = 0;
  std::string name;  // the item asked about, to see that it is still the same
};

struct Being {
  uint32_t id = 0;
  Role role = Role::kPlayer;
  std::string name;
  int map = 0, x = 0, y = 0, dir = 4;
  net::FeatureRecord feature;
  int hp = 100, hp_max = 100;
  // Wanderers: they keep within `radius` cells of home.
  int home_x = 0, home_y = 0, radius = 0;
  int64_t next_move = 0;
  int64_t dead_since = -1;  // died at; removed from view after a while, then brought back
  bool hidden = false;      // dead and gone from view, waiting to come back
  // From the world list (CP949 texts).
  std::string says, news;   // a person's words when double-clicked; the "news" page
  std::string goods;        // a shop's goods as the price list (67) carries them; "": none
  std::vector<Ware> wares;  // the same, one entry a row of the list
  std::string portrait;     // a shop in the trade window: portrait library and image
  uint32_t portrait_image = 0;
  int damage_min = 0, damage_max = 0;  // a monster's bite
  bool aggressive = false;             // attacks players next to it unprovoked
  std::string drop;                    // sometimes left behind at its death
  int64_t respawn_ms = 0;              // back this long after its death; 0 never
  // Fighting.
  uint32_t target = 0;           // the player a monster is after
  int64_t next_bite = 0;         // a monster bites again at this time
  bool going_home = false;       // a monster that gave up a chase, on its way back
  int64_t last_fight = -100000;  // a player was last bitten or hit something at this time
  int64_t next_heal = 0;         // a player heals a little at this time
  int kills = 0;                 // monsters a player defeated (every third one, it grows)
  // Crafts: the tool the player last opened (a ground item) and the craft of its skill window
  // (1..4, 0 none open).
  uint32_t craft_tool = 0;
  int craft = 0;
  bool creating_magic = false;  // the group magic creation window is open
  // Players.
  Viewer* viewer = nullptr;
  CharacterRecord record;
  std::deque<int64_t> steps;  // times of the last accepted steps
  int64_t last_hit = -100000;
  std::set<uint32_t> known;  // what this player's client has been told is in view
  int area = -1;
  std::string music;
  bool storage_open = false;
  // The shop whose trade window the player has open, and the window's kind (0 none; 5 and 3
  // sell to the player, 1 and 4 buy from it).
  uint32_t shop = 0;
  uint8_t shop_kind = 0;
  uint32_t exchange_with = 0;  // the other player of an exchange under way
  Question question;
  // Dialogs (world_dialogs): the open question, the password window's kind that was asked
  // (0 none), the event entry, the search window's identifier (0 none), the duel list 21 and
  // the players listed in it.
  ServerQuestion ask;
  bool ask_refusal_logged = false;
  uint8_t password_kind = 0;
  uint32_t password_keeper = 0;  // the keeper whose storage opens once the password is right
  bool event_open = false;
  uint32_t search_kind = 0;
  bool duel_list_open = false;
  std::set<uint32_t> duel_rows;
  int64_t last_capture = -100000;     // a screen capture was last answered at this time
  bool capture_flood_logged = false;  // captures asked for too often were logged once
};

struct GroundItem {
  uint32_t id = 0;
  int map = 0, x = 0, y = 0;
  std::string name;
  uint16_t picture = 0;
  uint8_t colour = 0;
  uint8_t kind = 0;  // 6 stands upright and blocks its cell
  uint32_t count = 1;
  bool present = true;
  bool sign = false;       // the help sign: never picked up
  std::string help;        // the sign's page ("": the first)
  int64_t respawn_ms = 0;  // spawned items come back this long after being taken; 0 never
  int64_t taken_at = 0;
  int64_t expires_at = 0;  // dropped items vanish at this time; 0 never
  int tool = 0;            // a craft tool (1..4): never picked up, opens the skill window
};

struct Scenery {
  uint32_t id = 0;
  int map = 0, x = 0, y = 0;
  std::string name;
  uint16_t sprite = 0;
  bool gate = false;  // opens and closes when used
  bool open = false;
  int16_t frames = 6;  // a fire loops them, a gate plays them once as it opens
  uint8_t mode = 0;
  int16_t first = 0, last = 0;
};

struct Area {
  int map = 0;
  int cx = 0, cy = 0, radius = 0;  // cells within this Chebyshev distance; radius 0: the map
  std::string music;
  std::string sound;  // a wave heard now and then inside
  int sound_every_ms = 0;
  int64_t next_sound = 0;
};

// A named place of a map, marked on the mini map.
struct Place {
  std::string name;  // CP949
  int x = 0, y = 0;
};

struct MapState {
  GameWorld::MapInfo info;
  std::vector<Place> places;
  ServerMap cells;
  bool snow = false;
  bool rain = false;
};

// A duel between two players on one map (world_duels.h): bouts fought, bouts won.
struct Duel {
  uint32_t left = 0, right = 0;  // the challenger, the challenged
  int bouts = 3;
  int bout = 1;  // the bout being fought
  int left_wins = 0, right_wins = 0;
};

// An exchange between two players: what each has put on its side of the table (inventory
// slots and counts; the items stay in the inventories until both confirm) and who confirmed.
struct Exchange {
  struct Side {
    uint32_t player = 0;
    std::array<int, 4> slot{-1, -1, -1, -1};  // inventory slot, -1 empty
    std::array<uint32_t, 4> count{};
    std::array<std::string, 4> name;  // what the slot held when it was put on the table
    bool confirmed = false;
  };
  Side side[2];
};

struct WorldState {
  WorldState(const Log& l, const platform::Files& f, GameWorld::Options o)
      : log(l), files(f), options(o), rng(o.seed) {}

  const Log& log;
  const platform::Files& files;
  GameWorld::Options options;
  std::mt19937 rng;
  std::vector<MapState> maps;
  std::map<uint32_t, Being> beings;  // players and everyone else, by identifier
  std::map<uint32_t, GroundItem> items;
  std::map<uint32_t, Scenery> scenery;
  std::vector<Area> areas;
  // Magic bolts in the air: they strike when they land.
  struct Bolt {
    uint32_t caster = 0, target = 0;
    int64_t lands_at = 0;
    int damage = 0;
  };
  std::vector<Bolt> bolts;
  std::vector<Duel> duels;
  std::vector<Exchange> exchanges;
  uint32_t next_question = 1;
  uint32_t next_player = GameWorld::kFirstPlayerId;
  uint32_t next_npc = GameWorld::kFirstNpcId;
  uint32_t next_item = GameWorld::kFirstItemId;
  uint32_t next_scenery = GameWorld::kFirstSceneryId;
  std::vector<std::string> item_names;   // CP949, by picture number
  std::vector<std::string> magic_names;  // CP949, by icon number
  // The animation sets of composed figures (people, players) and of single-sprite ones
  // (monsters).
  int person_set = 0, monster_set = 1;
  std::vector<Recipe> recipes;
  std::vector<std::string> reserved_names;  // "ect\Cdata.sdb": names a new magic may not take
  // Group leaders (village -> character) and the groups' own magics, kept in the store when
  // the world has one.
  std::map<std::string, std::string> leaders;
  std::vector<GroupMagic> group_magics;
  std::vector<std::string> help_pages;
  // Storage passwords typed wrong, by character name: wrong ones in a row, locked until.
  struct Lock {
    int wrong = 0;
    int64_t until = 0;
  };
  std::map<std::string, Lock> storage_locks;
  // Duels fought to the end (kept in the store when the world has one), and event entries.
  std::vector<DuelResult> duel_results;
  std::vector<EventEntry> event_entries;
  uint8_t next_ask_key = 1;
  int64_t now = 0;

  int Rand(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); }

  // No one (alive), no upright item and no scenery stands on the cell.
  bool CellFree(int map, int x, int y, uint32_t except) const;
  bool Walkable(int map, int x, int y, uint32_t except) const;
  // Moves (x, y) to a free walkable cell near it (left alone when there is none within 12).
  void PlaceNear(int map, int* x, int* y) const;
  // A playing character, or null.
  Being* Player(uint32_t id);
  // The picture of an item by its name (CP949), 0 when the item library has no such name.
  uint16_t Picture(const std::string& name) const;
  // The icon of a magic by its name (CP949), 0 when there is none.
  uint16_t MagicIcon(const std::string& name) const;
};

// A player's progress value by name, or its starting value.
inline int64_t ValueOf(const Being& p, const std::string& name, int64_t start) {
  auto it = p.record.values.find(name);
  return it == p.record.values.end() ? start : it->second;
}

inline int Chebyshev(int x1, int y1, int x2, int y2) {
  return std::max(std::abs(x1 - x2), std::abs(y1 - y2));
}

inline bool InView(int x1, int y1, int x2, int y2) {
  return std::abs(x1 - x2) <= GameWorld::kViewX && std::abs(y1 - y2) <= GameWorld::kViewY;
}

inline std::string Lower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

std::vector<uint8_t> Bytes(const auto& message) { return net::WriteMessage(message); }

}  // namespace devserver
