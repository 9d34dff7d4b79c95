#include "game_world.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <deque>

#include "assetgen/data_assets.h"
#include "assetgen/figure_assets.h"
#include "assetgen/item_assets.h"
#include "assetgen/sound_assets.h"
#include "assetgen/world_assets.h"
#include "net/layout.h"
#include "net/messages.h"
#include "net/server_messages.h"
#include "platform/text.h"

namespace devserver {

namespace {

using net::FeatureRecord;

constexpr int kStepWindowMs = 900;   // a fifth step within this much time of four is refused
constexpr int kHitIntervalMs = 900;  // the client allows one hit attempt in two seconds
constexpr int kReachCells = 3;       // items are picked up and dropped this close
constexpr int kInventory = CharacterStore::kInventorySlots;
constexpr int kStorageFirst = CharacterStore::kStorageFirst;
constexpr int kStorageSlots = CharacterStore::kStorageSlots;
constexpr uint16_t kSystemColour = 0x7FE0;  // 15-bit: yellow
constexpr uint16_t kTownColour = 0x5AD6;    // grey: speech heard from afar
constexpr size_t kLongestLine = 400;        // bytes of a chat line or command

enum class Role { kPlayer, kVillager, kMonster, kMerchant, kKeeper };

struct Being {
  uint32_t id = 0;
  Role role = Role::kPlayer;
  std::string name;
  int map = 0, x = 0, y = 0, dir = 4;
  FeatureRecord feature;
  int hp = 100, hp_max = 100;
  // Wanderers.
  int home_x = 0, home_y = 0, radius = 0;
  int64_t next_move = 0;
  int64_t dead_since = -1;  // died at; removed from view after a while, then brought back
  bool hidden = false;      // dead and gone from view, waiting to come back
  // Players.
  Viewer* viewer = nullptr;
  CharacterRecord record;
  std::deque<int64_t> steps;  // times of the last accepted steps
  int64_t last_hit = -100000;
  std::set<uint32_t> known;   // what this player's client has been told is in view
  int area = -1;
  std::string music;
  bool storage_open = false;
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
  bool sign = false;           // the help sign: never picked up
  int64_t respawn_ms = 0;      // spawned items come back this long after being taken; 0 never
  int64_t taken_at = 0;
  int64_t expires_at = 0;      // dropped items vanish at this time; 0 never
};

struct Scenery {
  uint32_t id = 0;
  int map = 0, x = 0, y = 0;
  std::string name;
  uint16_t sprite = 0;
  bool gate = false;  // opens and closes when used
  bool open = false;
  uint8_t mode = 0;
  int16_t first = 0, last = 0;
};

struct Area {
  int map = 0;
  int cx = 0, cy = 0, radius = 0;  // cells within this Chebyshev distance; radius 0: the map
  std::string music;
  std::string sound;       // a wave heard now and then inside
  int sound_every_ms = 0;
  int64_t next_sound = 0;
};

struct MapState {
  GameWorld::MapInfo info;
  ServerMap cells;
  bool snow = false;
  bool rain = false;
};

int Chebyshev(int x1, int y1, int x2, int y2) { return std::max(std::abs(x1 - x2), std::abs(y1 - y2)); }

bool InView(int x1, int y1, int x2, int y2) {
  return std::abs(x1 - x2) <= GameWorld::kViewX && std::abs(y1 - y2) <= GameWorld::kViewY;
}

FeatureRecord PersonFeature(int family, int variant) {
  const auto& figures = assetgen::Figures();
  FeatureRecord f;
  f.SetKind(1);
  f.SetAnimationSet(static_cast<uint8_t>(figures.person_set));
  f.SetPartFamily(static_cast<uint8_t>(family));
  f.SetAttackAction(30);  // HIT
  // Body, legs (dyed), torso (dyed), hair, and a weapon; a cape and headwear on the second look.
  f.SetPart(0, 1, 0);
  // Dye codes from 48 on, leaving out every fourth (pale greens that look undyed).
  auto dye = [](int n) { return static_cast<uint8_t>(48 + (n % 30) / 3 * 4 + n % 3); };
  f.SetPart(1, static_cast<uint8_t>(1 + variant % 2), dye(variant * 11 + 5));
  f.SetPart(2, static_cast<uint8_t>(1 + variant % 2), dye(variant * 7));
  f.SetPart(4, static_cast<uint8_t>(1 + (variant / 2) % 2), 0);
  if (variant % 3 == 1) f.SetPart(5, 1, static_cast<uint8_t>(60 + variant));
  if (variant % 4 == 2) f.SetPart(7, 1, 0);
  f.SetPart(9, static_cast<uint8_t>(1 + variant % 2), 0);
  return f;
}

FeatureRecord MonsterFeature(int sprite) {
  FeatureRecord f;
  f.SetKind(3);
  f.SetAnimationSet(static_cast<uint8_t>(assetgen::Figures().monster_set));
  f.SetAttackAction(30);
  f.SetSingleSprite(static_cast<uint16_t>(sprite));
  f.SetNameColour(103);  // red names for what may be fought
  return f;
}

std::vector<uint8_t> Bytes(const auto& message) { return net::WriteMessage(message); }

// A walk (13) or a placing (15) of a character where it now stands.
template <class M>
std::vector<uint8_t> Position(const Being& b) {
  M m;
  m.id = b.id;
  m.direction = static_cast<uint16_t>(b.dir);
  m.x = static_cast<uint16_t>(b.x);
  m.y = static_cast<uint16_t>(b.y);
  return Bytes(m);
}

std::string Lower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

// What the sample installation is made of, worked out once: assetgen draws maps and pictures to
// answer these.
const std::vector<assetgen::MapSet>& SampleMaps() {
  static const std::vector<assetgen::MapSet> sets = assetgen::MapSets();
  return sets;
}
const std::vector<std::string>& SampleItemNames() {
  static const std::vector<std::string> names = assetgen::ItemNames();
  return names;
}
const std::vector<std::string>& SampleHelpPages() {
  static const std::vector<std::string> names = assetgen::HelpPageNames();
  return names;
}

}  // namespace

struct GameWorld::Impl {
  Impl(const Log& l, const platform::Files& f, Options o) : log(l), files(f), options(o), rng(o.seed) {}

  const Log& log;
  const platform::Files& files;
  Options options;
  std::mt19937 rng;
  std::vector<MapState> maps;
  std::map<uint32_t, Being> beings;  // players and everyone else, by identifier
  std::map<uint32_t, GroundItem> items;
  std::map<uint32_t, Scenery> scenery;
  std::vector<Area> areas;
  uint32_t next_player = kFirstPlayerId;
  uint32_t next_npc = kFirstNpcId;
  uint32_t next_item = kFirstItemId;
  uint32_t next_scenery = kFirstSceneryId;
  std::vector<std::string> item_names;
  std::vector<std::string> help_pages;
  int64_t now = 0;

  int Rand(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); }

  // ---- what is where ----

  bool CellFree(int map, int x, int y, uint32_t except) const {
    for (const auto& [id, b] : beings)
      if (id != except && !b.hidden && b.map == map && b.x == x && b.y == y && b.dead_since < 0)
        return false;
    for (const auto& [id, it] : items)
      if (it.present && it.kind == 6 && it.map == map && it.x == x && it.y == y) return false;
    for (const auto& [id, s] : scenery)
      if (s.map == map && s.x == x && s.y == y) return false;
    return true;
  }

  bool Walkable(int map, int x, int y, uint32_t except) const {
    return maps[static_cast<size_t>(map)].cells.CanMove(x, y) && CellFree(map, x, y, except);
  }

  // A free walkable cell near (x, y).
  void PlaceNear(int map, int* x, int* y) const {
    for (int r = 0; r <= 12; ++r)
      for (int dy = -r; dy <= r; ++dy)
        for (int dx = -r; dx <= r; ++dx) {
          if (std::abs(dx) != r && std::abs(dy) != r) continue;
          if (Walkable(map, *x + dx, *y + dy, 0)) {
            *x += dx;
            *y += dy;
            return;
          }
        }
  }

  // ---- telling players ----

  void Send(Being& p, std::vector<uint8_t> record) {
    if (p.viewer) p.viewer->Deliver(std::move(record));
  }

  template <class F>
  void ForPlayersSeeing(int map, int x, int y, F&& f) {
    for (auto& [id, b] : beings)
      if (b.role == Role::kPlayer && b.map == map && InView(b.x, b.y, x, y)) f(b);
  }

  std::vector<uint8_t> EntersRecord(const Being& b) const {
    net::SCharacterEnters m;
    m.id = b.id;
    m.direction = static_cast<uint16_t>(b.dir);
    m.x = static_cast<uint16_t>(b.x);
    m.y = static_cast<uint16_t>(b.y);
    m.feature = b.feature;
    m.name = b.name;
    return Bytes(m);
  }
  std::vector<uint8_t> ItemRecord(const GroundItem& it) const {
    net::SItemEnters m;
    m.id = it.id;
    m.name = it.name;
    m.x = static_cast<uint16_t>(it.x);
    m.y = static_cast<uint16_t>(it.y);
    m.picture = it.picture;
    m.dye = it.colour;
    m.kind = it.kind;
    return Bytes(m);
  }
  std::vector<uint8_t> SceneryRecord(const Scenery& s) const {
    net::SObjectEnters m;
    m.id = s.id;
    m.name = s.name;
    m.x = static_cast<uint16_t>(s.x);
    m.y = static_cast<uint16_t>(s.y);
    m.sprite = s.sprite;
    m.mode = s.mode;
    m.first_frame = s.first;
    m.last_frame = s.last;
    return Bytes(m);
  }

  // Brings a player's picture of its surroundings up to date: enters for what came into view,
  // leaves for what went out of it.
  void RefreshView(Being& p) {
    std::set<uint32_t> now_seen;
    for (auto& [id, b] : beings) {
      if (id == p.id || b.hidden || b.map != p.map || !InView(p.x, p.y, b.x, b.y)) continue;
      now_seen.insert(id);
      if (!p.known.count(id)) Send(p, EntersRecord(b));
    }
    for (auto& [id, it] : items) {
      if (!it.present || it.map != p.map || !InView(p.x, p.y, it.x, it.y)) continue;
      now_seen.insert(id);
      if (!p.known.count(id)) Send(p, ItemRecord(it));
    }
    for (auto& [id, s] : scenery) {
      if (s.map != p.map || !InView(p.x, p.y, s.x, s.y)) continue;
      now_seen.insert(id);
      if (!p.known.count(id)) Send(p, SceneryRecord(s));
    }
    for (uint32_t id : p.known) {
      if (now_seen.count(id)) continue;
      if (items.count(id)) {
        net::SItemLeaves m;
        m.id = id;
        Send(p, Bytes(m));
      } else if (scenery.count(id)) {
        net::SObjectLeaves m;
        m.id = id;
        Send(p, Bytes(m));
      } else {
        net::SCharacterLeaves m;
        m.id = id;
        Send(p, Bytes(m));
      }
    }
    p.known = std::move(now_seen);
  }

  // A character moved (or turned, or appeared, or vanished): every player sees the step, a
  // newcomer, or a departure; a moving player also refreshes its own view.
  void Moved(Being& b, bool walked) {
    for (auto& [id, p] : beings) {
      if (p.role != Role::kPlayer || id == b.id || p.map != b.map) continue;
      const bool before = p.known.count(b.id) != 0;
      const bool after = !b.hidden && InView(p.x, p.y, b.x, b.y);
      if (before && after) {
        if (walked) {
          Send(p, Position<net::SCharacterWalks>(b));
        } else {
          Send(p, Position<net::SCharacterPlaced>(b));
        }
      } else if (!before && after) {
        Send(p, EntersRecord(b));
        p.known.insert(b.id);
      } else if (before && !after) {
        net::SCharacterLeaves m;
        m.id = b.id;
        Send(p, Bytes(m));
        p.known.erase(b.id);
      }
    }
    if (b.role == Role::kPlayer) {
      RefreshView(b);
      UpdateArea(b);
    }
  }

  void TellAll(Being& b, const std::vector<uint8_t>& record, bool self) {
    for (auto& [id, p] : beings)
      if (p.role == Role::kPlayer && p.map == b.map && (id == b.id ? self : p.known.count(b.id)))
        Send(p, record);
  }

  void System(Being& p, const std::string& utf8) {
    net::SChatLine m;
    m.colour = kSystemColour;
    m.text = platform::K(utf8.c_str());
    Send(p, Bytes(m));
  }

  void SoundAt(int map, int x, int y, const std::string& wave) {
    net::SSoundEffect m;
    m.wave = wave;
    m.x = static_cast<uint16_t>(x);
    m.y = static_cast<uint16_t>(y);
    const auto record = Bytes(m);
    ForPlayersSeeing(map, x, y, [&](Being& p) { Send(p, record); });
  }

  // ---- areas: music, weather, ambient sounds ----

  int AreaOf(const Being& p) const {
    // The smallest area that holds the cell.
    int best = -1, best_radius = 1 << 30;
    for (size_t i = 0; i < areas.size(); ++i) {
      const Area& a = areas[i];
      if (a.map != p.map) continue;
      const int r = a.radius ? a.radius : (1 << 29);
      if (a.radius && Chebyshev(a.cx, a.cy, p.x, p.y) > a.radius) continue;
      if (r < best_radius) {
        best = static_cast<int>(i);
        best_radius = r;
      }
    }
    return best;
  }

  void UpdateArea(Being& p) {
    const int area = AreaOf(p);
    if (area == p.area) return;
    p.area = area;
    const std::string music = area >= 0 ? areas[static_cast<size_t>(area)].music : std::string();
    if (music != p.music) {
      p.music = music;
      net::SMusic m;
      m.file = music;
      Send(p, Bytes(m));
    }
  }

  void SendWeather(Being& p) {
    const MapState& m = maps[static_cast<size_t>(p.map)];
    net::SWeather w;
    if (m.snow || m.rain) {
      w.fall_speed = m.snow ? 2 : 4;
      w.max_particles = m.snow ? 80 : 100;
      w.lighten = m.snow ? 10 : 20;
      w.duration = 1080000;
      w.kind = m.snow ? 1 : 0;
    }  // all zero: the weather ends
    Send(p, Bytes(w));
  }

  // ---- content ----

  uint16_t Picture(const std::string& utf8_name) const {
    const std::string& k = platform::K(utf8_name.c_str());
    for (size_t i = 0; i < item_names.size(); ++i)
      if (item_names[i] == k) return static_cast<uint16_t>(i);
    return 0;
  }

  Being& AddNpc(Role role, int map, int x, int y, const char* utf8_name, FeatureRecord f,
                int radius) {
    PlaceNear(map, &x, &y);
    Being b;
    b.id = next_npc++;
    b.role = role;
    b.name = platform::K(utf8_name);
    b.map = map;
    b.x = b.home_x = x;
    b.y = b.home_y = y;
    b.dir = Rand(0, 7);
    b.feature = f;
    b.radius = radius;
    b.hp = b.hp_max = role == Role::kMonster ? 60 : 100;
    b.next_move = Rand(500, 4000);
    return beings[b.id] = b;
  }

  GroundItem& AddItem(int map, int x, int y, const char* utf8_name, uint8_t kind, int64_t respawn) {
    PlaceNear(map, &x, &y);
    GroundItem it;
    it.id = next_item++;
    it.map = map;
    it.x = x;
    it.y = y;
    it.name = platform::K(utf8_name);
    it.picture = Picture(utf8_name);
    it.kind = kind;
    it.respawn_ms = respawn;
    return items[it.id] = it;
  }

  Scenery& AddScenery(int map, int x, int y, const char* utf8_name, uint16_t sprite, bool gate) {
    PlaceNear(map, &x, &y);
    Scenery s;
    s.id = next_scenery;
    next_scenery += 10;
    s.map = map;
    s.x = x;
    s.y = y;
    s.name = platform::K(utf8_name);
    s.sprite = sprite;
    s.gate = gate;
    if (gate) {
      s.mode = 0;  // shut: frame 0 held
    } else {
      s.mode = 1;  // a fire that flickers
      s.last = 5;
    }
    return scenery[s.id] = s;
  }

  void Populate() {
    const int south = 0, north = 1;
    // South: the village square and its people.
    AddNpc(Role::kMerchant, south, 95, 101, "상인 김씨", PersonFeature(0, 3), 0);
    AddNpc(Role::kKeeper, south, 105, 101, "창고지기", PersonFeature(1, 2), 0);
    const char* villagers[] = {"마을사람", "농부", "아이", "대장장이", "할머니", "나무꾼"};
    for (int i = 0; i < 6; ++i)
      AddNpc(Role::kVillager, south, 100 + Rand(-10, 10), 104 + Rand(-8, 8), villagers[i],
             PersonFeature(i % 2, i + 4), 12);
    // Slimes by the forest camp, wolves deeper in.
    for (int i = 0; i < 4; ++i)
      AddNpc(Role::kMonster, south, 56 + Rand(-8, 8), 143 + Rand(-8, 8), "슬라임",
             MonsterFeature(1), 8);
    for (int i = 0; i < 3; ++i)
      AddNpc(Role::kMonster, south, 40 + Rand(-6, 6), 165 + Rand(-6, 6), "늑대", MonsterFeature(2),
             10);
    if (maps.size() > 1) {
      for (int i = 0; i < 4; ++i)
        AddNpc(Role::kMonster, north, 100 + Rand(-20, 20), 150 + Rand(-10, 10), "늑대",
               MonsterFeature(2), 14);
      for (int i = 0; i < 3; ++i)
        AddNpc(Role::kMonster, north, 80 + Rand(-8, 8), 130 + Rand(-8, 8), "슬라임",
               MonsterFeature(1), 8);
      AddNpc(Role::kVillager, north, 102, 140, "사냥꾼", PersonFeature(0, 9), 6);
    }
    // Things to pick up, coming back a while after they were taken.
    AddItem(south, 100, 99, "안내판", 6, 0).sign = true;
    AddItem(south, 99, 107, "사과", 0, 30000);
    AddItem(south, 102, 108, "빵", 0, 30000);
    AddItem(south, 104, 106, "금화", 0, 60000);
    AddItem(south, 140, 80, "사과", 0, 30000);
    AddItem(south, 60, 140, "약초", 0, 45000);
    AddItem(south, 52, 147, "독초", 0, 45000);
    AddItem(south, 58, 150, "나무", 0, 45000);
    AddItem(south, 126, 136, "물", 0, 45000);
    if (maps.size() > 1) {
      AddItem(north, 100, 138, "인삼", 0, 60000);
      AddItem(north, 98, 145, "가죽", 0, 45000);
      AddItem(north, 104, 144, "꿀", 0, 45000);
    }
    // Scenery: a brazier on the square, one at the camp, and gates that open.
    AddScenery(south, 97, 108, "화로", 2, false);
    AddScenery(south, 59, 141, "모닥불", 2, false);
    AddScenery(south, 146, 72, "나무문", 1, true);
    if (maps.size() > 1) {
      AddScenery(north, 97, 143, "화로", 2, false);
      AddScenery(north, 106, 146, "나무문", 1, true);
    }
    // Areas: music and sounds.
    areas.push_back({south, 0, 0, 0, "forest.wav", "bird.wav", 9000, 0});
    areas.push_back({south, 100, 104, 34, "village.wav", "bell.wav", 30000, 0});
    areas.push_back({south, 128, 138, 10, "village.wav", "water.wav", 7000, 0});
    areas.push_back({south, 58, 142, 6, "forest.wav", "fire.wav", 5000, 0});
    if (maps.size() > 1) {
      areas.push_back({north, 0, 0, 0, "forest.wav", "bird.wav", 11000, 0});
      areas.push_back({north, 100, 142, 8, "forest.wav", "fire.wav", 5000, 0});
      maps[north].snow = true;
    }
  }

  // ---- the running world ----

  void Wander(Being& b) {
    if (b.role == Role::kMerchant || b.role == Role::kKeeper) {
      // They stay put and look about.
      b.dir = Rand(2, 6);
      Moved(b, false);
      b.next_move = now + Rand(4000, 9000);
      return;
    }
    const int dir = Rand(0, 7);
    const int nx = b.x + kStepX[dir], ny = b.y + kStepY[dir];
    b.next_move = now + (b.role == Role::kMonster ? Rand(700, 2500) : Rand(1000, 3500));
    if (Chebyshev(nx, ny, b.home_x, b.home_y) > b.radius || !Walkable(b.map, nx, ny, b.id))
      return;
    b.x = nx;
    b.y = ny;
    b.dir = dir;
    Moved(b, true);
  }

  void Revive(Being& b) {
    b.hidden = false;
    b.dead_since = -1;
    b.hp = b.hp_max;
    b.feature.SetState(0);
    b.x = b.home_x;
    b.y = b.home_y;
    PlaceNear(b.map, &b.x, &b.y);
    Moved(b, false);
  }

  void Die(Being& b) {
    b.dead_since = now;
    b.feature.SetState(3);
    net::SFeatureChange m;
    m.id = b.id;
    m.feature = b.feature;
    TellAll(b, Bytes(m), false);
    SoundAt(b.map, b.x, b.y, "die.wav");
    // Now and then it leaves something behind.
    if (Rand(0, 2) == 0) {
      GroundItem& it = AddItem(b.map, b.x, b.y, b.feature.SingleSprite() == 2 ? "가죽" : "약초", 0, 0);
      it.expires_at = now + 120000;
      const auto record = ItemRecord(it);
      ForPlayersSeeing(it.map, it.x, it.y, [&](Being& p) {
        Send(p, record);
        p.known.insert(it.id);
      });
    }
  }

  Being* Player(uint32_t id) {
    auto it = beings.find(id);
    return it != beings.end() && it->second.role == Role::kPlayer ? &it->second : nullptr;
  }

  int FreeSlot(const Being& p, int first, int count, int wanted) const {
    auto used = [&](int slot) {
      for (const auto& it : p.record.items)
        if (it.slot == slot) return true;
      return false;
    };
    if (wanted >= first && wanted < first + count && !used(wanted)) return wanted;
    for (int s = first; s < first + count; ++s)
      if (!used(s)) return s;
    return -1;
  }

  CarriedItem* Slot(Being& p, int slot) {
    for (auto& it : p.record.items)
      if (it.slot == slot) return &it;
    return nullptr;
  }

  void SendSlot(Being& p, int slot) {
    const CarriedItem* it = Slot(p, slot);
    if (slot >= kStorageFirst) {
      net::SStorageSlot m;
      m.slot = static_cast<uint8_t>(slot - kStorageFirst);
      if (it) {
        m.name = it->name;
        m.count = static_cast<uint16_t>(std::min<uint32_t>(it->count, 65535));
        m.colour = it->colour;
        m.image = static_cast<int16_t>(it->picture);
      }
      Send(p, Bytes(m));
      return;
    }
    net::SInventorySlot m;
    m.slot = static_cast<uint8_t>(slot);
    if (it) {
      m.name = it->name;
      m.count = it->count;
      m.colour = it->colour;
      m.image = static_cast<int16_t>(it->picture);
      m.text_colour = 0x7FFF;
    }
    Send(p, Bytes(m));
  }

  // Puts an item into the first slot of a range that holds the same thing, else into the wanted
  // or the first free one. -1 when the range is full.
  int Store(Being& p, const CarriedItem& item, int first, int count, int wanted) {
    for (auto& it : p.record.items)
      if (it.slot >= first && it.slot < first + count && it.name == item.name &&
          it.picture == item.picture && it.colour == item.colour) {
        it.count += item.count;
        return it.slot;
      }
    const int slot = FreeSlot(p, first, count, wanted);
    if (slot < 0) return -1;
    CarriedItem copy = item;
    copy.slot = slot;
    p.record.items.push_back(copy);
    return slot;
  }

  void RemoveSlot(Being& p, int slot) {
    auto& v = p.record.items;
    v.erase(std::remove_if(v.begin(), v.end(), [&](const CarriedItem& it) { return it.slot == slot; }),
            v.end());
  }

  void PickUp(Being& p, GroundItem& it, int wanted_slot) {
    if (!it.present || it.sign || it.map != p.map) return;
    if (Chebyshev(p.x, p.y, it.x, it.y) > kReachCells) {
      System(p, "너무 멀어서 주울 수 없습니다.");
      return;
    }
    CarriedItem c;
    c.name = it.name;
    c.count = it.count;
    c.picture = it.picture;
    c.colour = it.colour;
    const int slot = Store(p, c, 0, kInventory, wanted_slot);
    if (slot < 0) {
      System(p, "소지품이 가득 찼습니다.");
      return;
    }
    SendSlot(p, slot);
    Gone(it);
    SoundAt(p.map, p.x, p.y, "pickup.wav");
  }

  // An item leaves the ground: everyone who saw it is told.
  void Gone(GroundItem& it) {
    it.present = false;
    it.taken_at = now;
    net::SItemLeaves m;
    m.id = it.id;
    const auto record = Bytes(m);
    for (auto& [id, p] : beings)
      if (p.role == Role::kPlayer && p.known.erase(it.id)) Send(p, record);
  }

  void Appear(GroundItem& it) {
    it.present = true;
    const auto record = ItemRecord(it);
    ForPlayersSeeing(it.map, it.x, it.y, [&](Being& p) {
      Send(p, record);
      p.known.insert(it.id);
    });
  }

  void OpenStorage(Being& p, const Being& keeper) {
    p.storage_open = true;
    net::SOpenWindow w;
    w.window = 7;
    w.key = 1;
    w.caption = keeper.name;
    w.text = platform::K("맡길 물건을 끌어다 놓으세요.");
    Send(p, Bytes(w));
    for (int s = 0; s < kStorageSlots; ++s) SendSlot(p, kStorageFirst + s);
  }

  void OpenShop(Being& p, const Being& merchant) {
    net::SMerchantOnScreen m;
    m.id = merchant.id;
    m.text = platform::K("어서 오세요. 무엇을 찾으십니까?");
    Send(p, Bytes(m));
    net::SMerchantPrices prices;
    prices.price = 0;
    std::string goods;
    const char* wares[][2] = {{"사과", "5"}, {"빵", "8"}, {"회복약", "30"}, {"단검", "120"}};
    for (const auto& w : wares) {
      if (!goods.empty()) goods += ',';
      goods += platform::K(w[0]) + ":" + std::to_string(Picture(w[0])) + ":0:" + w[1] +
               platform::K("전") + ":" + "99" + ":" + "0";
    }
    prices.goods = goods;
    Send(p, Bytes(prices));
  }

  // A conversation in the trade window: a title, a text and buttons that send their command
  // back (message 43).
  void Talk(Being& p, const Being& who, bool news) {
    net::SMerchantTalk m;
    m.text = "<talk><title>" + who.name + "</title><text>" +
             (news ? platform::K("북쪽 숲에 늑대가 늘었답니다.\r\n사냥꾼의 오두막에 가 보세요.")
                   : platform::K("좋은 하루 되세요.\r\n마을에 새로 오셨군요.")) +
             "</text>" + "<command send=\"news\">" + platform::K("소식") + "</command>" +
             "<command send=\"bye\">" + platform::K("안녕") + "</command></talk>";
    Send(p, Bytes(m));
  }

  // The hunter's shop: the trade window with a portrait from a sprite library, and its goods.
  void OpenHunterShop(Being& p, const Being& hunter) {
    net::SMerchantWindow w;
    w.mode = 3;
    w.title = hunter.name;
    w.portrait_library = "z2";
    w.portrait = 0;
    w.text = platform::K("가죽과 인삼을 팝니다. 늑대를 조심하세요.");
    Send(p, Bytes(w));
    net::SMerchantPrices prices;
    std::string goods;
    const char* wares[][2] = {{"가죽", "40"}, {"인삼", "90"}, {"꿀", "25"}};
    for (const auto& ware : wares) {
      if (!goods.empty()) goods += ',';
      goods += platform::K(ware[0]) + ":" + std::to_string(Picture(ware[0])) + ":0:" + ware[1] +
               platform::K("전") + ":5:5";
    }
    prices.goods = goods;
    Send(p, Bytes(prices));
  }

  void OpenHelp(Being& p, const std::string& page) {
    net::SHelp h;
    h.file = page;
    Send(p, Bytes(h));
  }

  // The player is shown its map (message 9), itself, its state and inventory and what is
  // around; others in view see it arrive.
  void Arrive(Being& b) {
    const MapState& m = maps[static_cast<size_t>(b.map)];
    net::SEnterMap enter;
    enter.map = m.info.file;
    enter.character = b.name;
    enter.id = b.id;
    enter.x = static_cast<uint16_t>(b.x);
    enter.y = static_cast<uint16_t>(b.y);
    enter.objects = m.info.objects;
    enter.tiles = m.info.tiles;
    enter.roofs = m.info.roofs;
    Send(b, Bytes(enter));
    Send(b, EntersRecord(b));
    net::SVitals v;
    v.age = 1700;
    v.energy = v.energy_max = 10000;
    v.inner_power = v.inner_power_max = 1000;
    v.outer_power = v.outer_power_max = 1000;
    v.magic = v.magic_max = 1000;
    v.life = v.life_max = 2000;
    Send(b, Bytes(v));
    for (const CarriedItem& it : b.record.items)
      if (it.slot < kInventory) SendSlot(b, it.slot);
    b.known.clear();
    b.area = -1;
    b.music.clear();
    Moved(b, false);
    SendWeather(b);
  }

  // Takes a player out of everyone's view (leaving the world or the map).
  void Vanish(Being& b) {
    net::SCharacterLeaves m;
    m.id = b.id;
    const auto record = Bytes(m);
    for (auto& [oid, other] : beings)
      if (other.role == Role::kPlayer && oid != b.id && other.known.erase(b.id)) Send(other, record);
  }

  void Use(Being& p, uint32_t id) {
    if (auto b = beings.find(id); b != beings.end() && b->second.map == p.map &&
                                  InView(p.x, p.y, b->second.x, b->second.y)) {
      Being& other = b->second;
      if (other.role == Role::kMerchant) OpenShop(p, other);
      if (other.role == Role::kKeeper) OpenStorage(p, other);
      if (other.role == Role::kVillager && other.map == 1) OpenHunterShop(p, other);
      else if (other.role == Role::kVillager) Talk(p, other, false);
      return;
    }
    if (auto it = items.find(id); it != items.end() && it->second.present && it->second.sign &&
                                   it->second.map == p.map) {
      if (!help_pages.empty()) OpenHelp(p, help_pages.front());
      return;
    }
    if (auto s = scenery.find(id); s != scenery.end() && s->second.gate && s->second.map == p.map &&
                                    Chebyshev(p.x, p.y, s->second.x, s->second.y) <= kReachCells) {
      Scenery& g = s->second;
      g.open = !g.open;
      g.mode = 0;
      g.first = 0;
      g.last = g.open ? 5 : 0;
      net::SObjectFrames m;
      m.id = g.id;
      m.mode = g.mode;
      m.first_frame = g.first;
      m.last_frame = g.last;
      const auto record = Bytes(m);
      for (auto& [pid, viewer] : beings)
        if (viewer.role == Role::kPlayer && viewer.known.count(g.id)) Send(viewer, record);
      SoundAt(g.map, g.x, g.y, "door.wav");
    }
  }
};

GameWorld::GameWorld(const Log& log, const platform::Files& files, Options options)
    : impl_(std::make_unique<Impl>(log, files, options)) {}
GameWorld::~GameWorld() = default;

bool GameWorld::Load(std::string* error) {
  Impl& w = *impl_;
  for (const assetgen::MapSet& set : SampleMaps()) {
    MapState m;
    m.info = {set.map, set.tiles, set.objects, set.roofs, set.start_x, set.start_y};
    if (!m.cells.Load(w.files, set.map, error)) {
      // The first map is needed; a later one is only left out.
      if (w.maps.empty()) return false;
      w.log.Line("world: " + *error + ", the map is left out");
      break;
    }
    w.maps.push_back(std::move(m));
  }
  w.item_names = SampleItemNames();
  w.help_pages = SampleHelpPages();
  villages_.clear();
  if (auto text = w.files.ReadAll("ect\\Village.txt")) {
    std::string line;
    for (size_t i = 0; i <= text->size(); ++i) {
      const char c = i < text->size() ? static_cast<char>((*text)[i]) : '\n';
      if (c == '\r' || c == '\n') {
        if (!line.empty() && line.size() <= 18) villages_.push_back(line);
        line.clear();
      } else {
        line += c;
      }
    }
  }
  if (villages_.empty()) villages_.push_back(platform::K("남부마을"));
  w.Populate();
  return true;
}

uint32_t GameWorld::Enter(Viewer* viewer, const CharacterRecord& record, int64_t now_ms) {
  Impl& w = *impl_;
  w.now = now_ms;
  Being p;
  p.id = w.next_player++;
  p.role = Role::kPlayer;
  p.name = record.name;
  p.viewer = viewer;
  p.record = record;
  p.feature = PersonFeature(record.sex ? 1 : 0, static_cast<int>(record.name.size()));
  p.map = std::max(0, MapIndex(record.map));
  const MapState& m = w.maps[static_cast<size_t>(p.map)];
  p.x = record.map.empty() ? m.info.start_x : record.x;
  p.y = record.map.empty() ? m.info.start_y : record.y;
  p.dir = record.direction >= 0 && record.direction < 8 ? record.direction : 4;
  if (!w.Walkable(p.map, p.x, p.y, 0)) {
    p.x = m.info.start_x;
    p.y = m.info.start_y;
  }
  w.PlaceNear(p.map, &p.x, &p.y);
  Being& b = w.beings[p.id] = std::move(p);
  w.Arrive(b);
  w.System(b, "모르반에 오신 것을 환영합니다. F1을 누르면 도움말이 열립니다.");
  return b.id;
}

CharacterRecord GameWorld::Leave(uint32_t id) {
  Impl& w = *impl_;
  Being* p = w.Player(id);
  if (!p) return {};
  CharacterRecord out = Snapshot(id);
  w.Vanish(*p);
  w.beings.erase(id);
  return out;
}

CharacterRecord GameWorld::Snapshot(uint32_t id) const {
  auto it = impl_->beings.find(id);
  if (it == impl_->beings.end() || it->second.role != Role::kPlayer) return {};
  const Being& p = it->second;
  CharacterRecord r = p.record;
  r.map = impl_->maps[static_cast<size_t>(p.map)].info.file;
  r.x = p.x;
  r.y = p.y;
  r.direction = p.dir;
  return r;
}

const char* GameWorld::RefusalText(Refusal r) {
  switch (r) {
    case Refusal::kNone: return "accepted";
    case Refusal::kNotPlaying: return "not in the world";
    case Refusal::kBadDirection: return "no such direction";
    case Refusal::kWrongCell: return "does not start where the character stands";
    case Refusal::kBlocked: return "the cell cannot be walked on";
    case Refusal::kOccupied: return "the cell is taken";
    case Refusal::kTooFast: return "more than four steps a second";
    case Refusal::kCannotAct: return "the character cannot act";
  }
  return "?";
}

std::string GameWorld::Handle(uint32_t id, std::span<const uint8_t> m, int64_t now_ms) {
  if (m.empty()) return "an empty message";
  const uint8_t code = m[0];
  switch (code) {
    case 11: {
      const auto walk = net::ReadMessage<net::CWalk>(m);
      const Refusal r = Walk(id, walk.direction, walk.x, walk.y, now_ms);
      if (r == Refusal::kNone) return {};
      return "walk " + std::to_string(walk.direction) + " from " + std::to_string(walk.x) + "," +
             std::to_string(walk.y) + ": " + RefusalText(r);
    }
    case 10:
      return Turn(id, net::ReadMessage<net::CTurn>(m).direction) == Refusal::kNone
                 ? std::string()
                 : "no such direction";
    case 13:
      Hit(id, net::ReadMessage<net::CHit>(m), now_ms);
      return {};
    case 12: {
      const auto say = net::ReadMessage<net::CSay>(m);
      if (say.text.size() > kLongestLine) return "a chat line of more than 400 bytes";
      Say(id, say.text, now_ms);
      return {};
    }
    case 41: {
      const auto command = net::ReadMessage<net::CCommand>(m);
      if (command.text.size() > kLongestLine) return "a command of more than 400 bytes";
      Command(id, command.text);
      return {};
    }
    case 43: {
      const auto command = net::ReadMessage<net::CMerchantCommand>(m);
      if (command.text.size() > kLongestLine) return "a command of more than 400 bytes";
      TalkCommand(id, command.text);
      return {};
    }
    case 20:
    case 21:
    case 42:
      Pointer(id, net::ReadMessage<net::CPointer>(m), now_ms);
      return {};
    case 22:
      Drag(id, net::ReadMessage<net::CDragDrop>(m), now_ms);
      return {};
    case 30:
      WindowAnswer(id, net::ReadMessage<net::CWindowAnswer>(m));
      return {};
    default:
      return net::FindClientMessage(code) ? "not served by this local server"
                                          : "unknown message code";
  }
}

GameWorld::Refusal GameWorld::Walk(uint32_t id, int direction, int x, int y, int64_t now_ms) {
  Impl& w = *impl_;
  w.now = now_ms;
  Being* p = w.Player(id);
  if (!p) return Refusal::kNotPlaying;
  Refusal r = Refusal::kNone;
  const int nx = p->x + (direction >= 0 && direction < 8 ? kStepX[direction] : 0);
  const int ny = p->y + (direction >= 0 && direction < 8 ? kStepY[direction] : 0);
  while (!p->steps.empty() && now_ms - p->steps.front() >= kStepWindowMs) p->steps.pop_front();
  if (direction < 0 || direction > 7) r = Refusal::kBadDirection;
  else if (p->dead_since >= 0) r = Refusal::kCannotAct;
  else if (x != p->x || y != p->y) r = Refusal::kWrongCell;
  else if (p->steps.size() >= 4) r = Refusal::kTooFast;
  else if (!w.maps[static_cast<size_t>(p->map)].cells.CanMove(nx, ny)) r = Refusal::kBlocked;
  else if (!w.CellFree(p->map, nx, ny, p->id)) r = Refusal::kOccupied;
  if (r != Refusal::kNone) {
    // The client has already started the step: put it back where it stands here.
    w.Send(*p, Position<net::SCharacterPlaced>(*p));
    return r;
  }
  p->steps.push_back(now_ms);
  p->x = nx;
  p->y = ny;
  p->dir = direction;
  w.Moved(*p, true);
  return r;
}

GameWorld::Refusal GameWorld::Turn(uint32_t id, int direction) {
  Impl& w = *impl_;
  Being* p = w.Player(id);
  if (!p) return Refusal::kNotPlaying;
  if (direction < 0 || direction > 7) return Refusal::kBadDirection;
  p->dir = direction;
  w.Moved(*p, false);
  return Refusal::kNone;
}

void GameWorld::Hit(uint32_t id, const net::CHit& hit, int64_t now_ms) {
  Impl& w = *impl_;
  w.now = now_ms;
  Being* p = w.Player(id);
  if (!p || p->dead_since >= 0 || now_ms - p->last_hit < kHitIntervalMs) return;
  p->last_hit = now_ms;
  if (hit.direction < 8) p->dir = hit.direction;
  // Others see the swing; the player's own client has played it already.
  net::SCharacterAction swing;
  swing.id = p->id;
  swing.action = p->feature.AttackAction();
  w.TellAll(*p, Bytes(swing), false);
  w.SoundAt(p->map, p->x, p->y, "swing.wav");
  auto t = w.beings.find(hit.target);
  if (t == w.beings.end()) return;
  Being& target = t->second;
  if (target.map != p->map || target.hidden || target.dead_since >= 0 ||
      Chebyshev(p->x, p->y, target.x, target.y) > 2)
    return;
  if (target.role != Role::kMonster) {
    // People are not to be fought: they only flinch and say so.
    net::SSpeechBubble m;
    m.id = target.id;
    m.text = platform::K("왜 이러세요!");
    w.TellAll(target, Bytes(m), false);
    return;
  }
  target.hp = std::max(0, target.hp - w.Rand(12, 24));
  net::SCharacterAction struck;
  struck.id = target.id;
  struck.action = 2;  // STRUCTED
  w.TellAll(target, Bytes(struck), false);
  net::SHealthBar bar;
  bar.id = target.id;
  bar.kind = 1;
  bar.percent = static_cast<uint8_t>(target.hp * 100 / target.hp_max);
  w.TellAll(target, Bytes(bar), false);
  w.SoundAt(target.map, target.x, target.y, "hit.wav");
  if (target.hp == 0) {
    w.Die(target);
    return;
  }
  // It turns on its attacker and bites back (for show).
  const int d = DirectionBetween(target.x, target.y, p->x, p->y);
  if (d < 8) target.dir = d;
  w.Moved(target, false);
  net::SCharacterAction bite;
  bite.id = target.id;
  bite.action = 30;
  w.TellAll(target, Bytes(bite), false);
  target.next_move = now_ms + 1500;
}

void GameWorld::Say(uint32_t id, const std::string& text, int64_t now_ms) {
  Impl& w = *impl_;
  w.now = now_ms;
  Being* p = w.Player(id);
  if (!p || text.empty()) return;
  const std::string& whisper = platform::K("@쪽지");
  if (text.compare(0, whisper.size(), whisper) == 0) {
    // "@쪽지 name text"
    std::string rest = text.substr(whisper.size());
    const size_t a = rest.find_first_not_of(' ');
    rest = a == std::string::npos ? std::string() : rest.substr(a);
    const size_t space = rest.find(' ');
    const std::string to = rest.substr(0, space);
    const std::string words = space == std::string::npos ? std::string() : rest.substr(space + 1);
    if (to.empty() || words.empty()) {
      w.System(*p, "쪽지는 \"@쪽지 이름 할말\"로 보냅니다.");
      return;
    }
    Being* target = nullptr;
    for (auto& [oid, b] : w.beings)
      if (b.role == Role::kPlayer && Lower(b.name) == Lower(to)) target = &b;
    if (!target) {
      net::SChatLine m;
      m.colour = kSystemColour;
      m.text = to + platform::K("님은 접속해 있지 않습니다.");
      w.Send(*p, Bytes(m));
      return;
    }
    net::SAddressedChat in;
    in.name = p->name;
    in.text = p->name + "\" " + words;
    w.Send(*target, Bytes(in));
    net::SAddressedChat out;
    out.name = target->name;
    out.text = target->name + "> " + words;
    w.Send(*p, Bytes(out));
    return;
  }
  if (text[0] == '/') {
    Command(id, text.substr(1));
    return;
  }
  net::SCharacterSays near;
  near.id = p->id;
  near.text = p->name + ":" + text;
  const auto near_record = Bytes(near);
  net::SChatLine far;
  far.colour = kTownColour;
  far.text = p->name + " :" + text;
  const auto far_record = Bytes(far);
  for (auto& [oid, b] : w.beings) {
    if (b.role != Role::kPlayer || b.map != p->map) continue;
    w.Send(b, oid == id || b.known.count(id) ? near_record : far_record);
  }
}

void GameWorld::Command(uint32_t id, const std::string& text) {
  Impl& w = *impl_;
  Being* p = w.Player(id);
  if (!p) return;
  const size_t space = text.find(' ');
  const std::string verb = Lower(text.substr(0, space));
  const std::string arg = space == std::string::npos ? std::string() : text.substr(space + 1);
  if (verb == "open" || verb == "help") {
    if (w.help_pages.empty()) return;
    std::string page = w.help_pages.front();
    for (const auto& name : w.help_pages)
      if (!arg.empty() && Lower(name) == Lower(arg)) page = name;
    w.OpenHelp(*p, page);
  } else if (verb == "who") {
    std::string names;
    for (const auto& [oid, b] : w.beings)
      if (b.role == Role::kPlayer) names += (names.empty() ? "" : ", ") + b.name;
    net::SChatLine m;
    m.colour = kSystemColour;
    m.text = platform::K("접속자: ") + names;
    w.Send(*p, Bytes(m));
  } else if (verb == "where") {
    net::SChatLine m;
    m.colour = kSystemColour;
    m.text = w.maps[static_cast<size_t>(p->map)].info.file + " " + std::to_string(p->x) + ":" +
             std::to_string(p->y);
    w.Send(*p, Bytes(m));
  } else if (verb == "weather") {
    MapState& m = w.maps[static_cast<size_t>(p->map)];
    m.rain = arg == "rain";
    m.snow = arg == "snow";
    for (auto& [oid, b] : w.beings)
      if (b.role == Role::kPlayer && b.map == p->map) w.SendWeather(b);
  } else if (verb == "go") {
    // "go North" / "go South": to the other map's start.
    for (size_t i = 0; i < w.maps.size(); ++i) {
      if (Lower(w.maps[i].info.file).find(Lower(arg)) == std::string::npos || arg.empty()) continue;
      w.Vanish(*p);
      p->map = static_cast<int>(i);
      p->x = w.maps[i].info.start_x;
      p->y = w.maps[i].info.start_y;
      w.PlaceNear(p->map, &p->x, &p->y);
      p->storage_open = false;
      w.Arrive(*p);
      return;
    }
    w.System(*p, "그런 곳은 없습니다.");
  } else {
    w.System(*p, "명령: /who, /where, /weather rain|snow|clear, /go South|North, /help");
  }
}

void GameWorld::Pointer(uint32_t id, const net::CPointer& click, int64_t now_ms) {
  Impl& w = *impl_;
  w.now = now_ms;
  Being* p = w.Player(id);
  if (!p || click.window != 3 || click.id == 0) return;
  if (click.code == 21) w.Use(*p, click.id);
}

void GameWorld::Drag(uint32_t id, const net::CDragDrop& drag, int64_t now_ms) {
  Impl& w = *impl_;
  w.now = now_ms;
  Being* p = w.Player(id);
  if (!p) return;
  const int from = drag.source_window, to = drag.destination_window;
  if (from == 3 && to == 1) {  // from the ground into the inventory
    auto it = w.items.find(drag.source_id);
    if (it != w.items.end()) w.PickUp(*p, it->second, drag.destination_slot);
    return;
  }
  if (from == 1 && to == 3) {  // from the inventory onto the ground
    CarriedItem* c = w.Slot(*p, drag.source_slot);
    if (!c || drag.source_slot < 0 || drag.source_slot >= kInventory) return;
    int x = drag.destination_x, y = drag.destination_y;
    if (Chebyshev(p->x, p->y, x, y) > kReachCells ||
        !w.maps[static_cast<size_t>(p->map)].cells.CanMove(x, y)) {
      x = p->x;
      y = p->y;
    }
    GroundItem it;
    it.id = w.next_item++;
    it.map = p->map;
    it.x = x;
    it.y = y;
    it.name = c->name;
    it.picture = c->picture;
    it.colour = c->colour;
    it.count = c->count;
    it.expires_at = now_ms + 300000;
    const int slot = c->slot;
    w.RemoveSlot(*p, slot);
    w.SendSlot(*p, slot);
    w.Appear(w.items[it.id] = it);
    return;
  }
  if (from == 1 && to == 1) {  // moving within the inventory
    const int a = drag.source_slot, b = drag.destination_slot;
    if (a < 0 || a >= kInventory || b < 0 || b >= kInventory || a == b) return;
    CarriedItem* ca = w.Slot(*p, a);
    CarriedItem* cb = w.Slot(*p, b);
    if (!ca) return;
    ca->slot = b;
    if (cb) cb->slot = a;
    w.SendSlot(*p, a);
    w.SendSlot(*p, b);
    return;
  }
  if ((from == 1 && to == 7) || (from == 7 && to == 1)) {  // storage
    if (!p->storage_open) return;
    const int src = from == 7 ? kStorageFirst + drag.source_slot : drag.source_slot;
    const int first = to == 7 ? kStorageFirst : 0, count = to == 7 ? kStorageSlots : kInventory;
    const int wanted = to == 7 ? kStorageFirst + drag.destination_slot : drag.destination_slot;
    const bool src_ok = from == 7 ? drag.source_slot >= 0 && drag.source_slot < kStorageSlots
                                  : drag.source_slot >= 0 && drag.source_slot < kInventory;
    CarriedItem* c = src_ok ? w.Slot(*p, src) : nullptr;
    if (!c) return;
    const CarriedItem moving = *c;
    w.RemoveSlot(*p, src);
    const int slot = w.Store(*p, moving, first, count, wanted);
    if (slot < 0) {  // full: it stays where it was
      CarriedItem back = moving;
      p->record.items.push_back(back);
      w.System(*p, "넣을 자리가 없습니다.");
      return;
    }
    w.SendSlot(*p, src);
    w.SendSlot(*p, slot);
  }
}

void GameWorld::TalkCommand(uint32_t id, const std::string& text) {
  Impl& w = *impl_;
  Being* p = w.Player(id);
  if (!p || text != "news") return;
  // Told by the nearest villager in view.
  const Being* teller = nullptr;
  for (const auto& [oid, b] : w.beings)
    if (b.role == Role::kVillager && b.map == p->map && InView(p->x, p->y, b.x, b.y) &&
        (!teller || Chebyshev(p->x, p->y, b.x, b.y) < Chebyshev(p->x, p->y, teller->x, teller->y)))
      teller = &b;
  if (teller) w.Talk(*p, *teller, true);
}

void GameWorld::WindowAnswer(uint32_t id, const net::CWindowAnswer& answer) {
  Being* p = impl_->Player(id);
  if (p && (answer.window == 7 || answer.window == 8)) p->storage_open = false;
}

void GameWorld::Tick(int64_t now_ms) {
  Impl& w = *impl_;
  w.now = now_ms;
  for (auto& [id, b] : w.beings) {
    if (b.role == Role::kPlayer) continue;
    if (b.dead_since >= 0) {
      if (!b.hidden && now_ms - b.dead_since >= 5000) {
        b.hidden = true;
        w.Moved(b, false);  // gone from every view
      } else if (b.hidden && now_ms - b.dead_since >= 20000) {
        w.Revive(b);
      }
      continue;
    }
    if (w.options.wanderers && now_ms >= b.next_move) w.Wander(b);
  }
  for (auto& [id, it] : w.items) {
    if (!it.present && it.respawn_ms > 0 && now_ms - it.taken_at >= it.respawn_ms) w.Appear(it);
    if (it.present && it.expires_at > 0 && now_ms >= it.expires_at) {
      w.Gone(it);
      it.expires_at = 0;
    }
  }
  // Items that are gone for good are forgotten.
  for (auto it = w.items.begin(); it != w.items.end();) {
    if (!it->second.present && it->second.respawn_ms == 0) it = w.items.erase(it);
    else ++it;
  }
  for (size_t i = 0; i < w.areas.size(); ++i) {
    Area& a = w.areas[i];
    if (a.sound.empty() || now_ms < a.next_sound) continue;
    a.next_sound = now_ms + a.sound_every_ms + w.Rand(0, a.sound_every_ms / 2);
    for (auto& [id, p] : w.beings) {
      if (p.role != Role::kPlayer || p.area != static_cast<int>(i)) continue;
      net::SSoundEffect m;
      m.wave = a.sound;
      // From the area's middle, or from beside the player for a whole map.
      m.x = static_cast<uint16_t>(a.radius ? a.cx : p.x + w.Rand(-6, 6));
      m.y = static_cast<uint16_t>(a.radius ? a.cy : p.y);
      w.Send(p, Bytes(m));
    }
  }
}

size_t GameWorld::Players() const {
  size_t n = 0;
  for (const auto& [id, b] : impl_->beings) n += b.role == Role::kPlayer;
  return n;
}

bool GameWorld::Where(uint32_t id, int* map, int* x, int* y) const {
  auto it = impl_->beings.find(id);
  if (it == impl_->beings.end()) return false;
  *map = it->second.map;
  *x = it->second.x;
  *y = it->second.y;
  return true;
}

int GameWorld::MapIndex(const std::string& file) const {
  for (size_t i = 0; i < impl_->maps.size(); ++i)
    if (Lower(impl_->maps[i].info.file) == Lower(file)) return static_cast<int>(i);
  return -1;
}

const GameWorld::MapInfo& GameWorld::Map(int index) const {
  return impl_->maps[static_cast<size_t>(index)].info;
}
const ServerMap& GameWorld::Cells(int index) const {
  return impl_->maps[static_cast<size_t>(index)].cells;
}

std::vector<GameWorld::Thing> GameWorld::Things() const {
  std::vector<Thing> out;
  for (const auto& [id, b] : impl_->beings) {
    const char* kind = b.role == Role::kVillager   ? "villager"
                       : b.role == Role::kMonster  ? "monster"
                       : b.role == Role::kMerchant ? "merchant"
                       : b.role == Role::kKeeper   ? "keeper"
                                                   : "player";
    out.push_back({id, b.map, b.x, b.y, kind, b.name});
  }
  for (const auto& [id, it] : impl_->items)
    if (it.present) out.push_back({id, it.map, it.x, it.y, it.sign ? "sign" : "item", it.name});
  for (const auto& [id, s] : impl_->scenery)
    out.push_back({id, s.map, s.x, s.y, s.gate ? "gate" : "scenery", s.name});
  return out;
}

}  // namespace devserver
