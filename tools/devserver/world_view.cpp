/*
 * Keeps each player's `known` set, the ids its client has been shown, in step with the world by
 * sending the records that make up the difference. RefreshView rebuilds the set for one player
 * from all beings, items and scenery; Moved works the other way round, adjusting one being's entry
 * in the other players' sets. Arrive empties the set and then goes through Moved, so a map is
 * shown from nothing, and Vanish takes a being out of the others' sets. TellAll picks its
 * receivers from the same sets.
 */
#include "world_view.h"

#include "platform/text.h"
#include "world_areas.h"
#include "world_combat.h"
#include "world_crafts.h"
#include "world_duels.h"
#include "world_items.h"

namespace devserver {

void Send(Being& p, std::vector<uint8_t> record) {
  // A being without a viewer has no client to tell, so callers may send to any being and the
  // record is dropped.
  if (p.viewer) p.viewer->Deliver(std::move(record));
}

std::vector<uint8_t> EntersRecord(const Being& b) {
  net::SCharacterEnters m;
  m.id = b.id;
  m.direction = static_cast<uint16_t>(b.dir);
  m.x = static_cast<uint16_t>(b.x);
  m.y = static_cast<uint16_t>(b.y);
  m.feature = b.feature;
  m.name = b.name;
  return Bytes(m);
}

std::vector<uint8_t> ItemRecord(const GroundItem& it) {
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

std::vector<uint8_t> SceneryRecord(const Scenery& s) {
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

void RefreshView(WorldState& w, Being& p) {
  // Beings, items and scenery share this one set, so an id must not occur in two of the three
  // maps.
  std::set<uint32_t> now_seen;
  for (auto& [id, b] : w.beings) {
    if (id == p.id || b.hidden || b.map != p.map || !InView(p.x, p.y, b.x, b.y)) continue;
    now_seen.insert(id);
    if (!p.known.count(id)) Send(p, EntersRecord(b));
  }
  for (auto& [id, it] : w.items) {
    if (!it.present || it.map != p.map || !InView(p.x, p.y, it.x, it.y)) continue;
    now_seen.insert(id);
    if (!p.known.count(id)) Send(p, ItemRecord(it));
  }
  for (auto& [id, s] : w.scenery) {
    if (s.map != p.map || !InView(p.x, p.y, s.x, s.y)) continue;
    now_seen.insert(id);
    if (!p.known.count(id)) Send(p, SceneryRecord(s));
  }
  for (uint32_t id : p.known) {
    if (now_seen.count(id)) continue;
    // The set holds bare ids, so the kind is found by lookup. An item that is no longer present
    // but still in w.items gets an item's leave; an id in neither map is taken for a character,
    // which covers a being already erased.
    if (w.items.count(id)) {
      net::SItemLeaves m;
      m.id = id;
      Send(p, Bytes(m));
    } else if (w.scenery.count(id)) {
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

void Moved(WorldState& w, Being& b, bool walked) {
  for (auto& [id, p] : w.beings) {
    // Players on other maps are passed over, so a being that changes map must be taken from the
    // old map's views with Vanish.
    if (p.role != Role::kPlayer || id == b.id || p.map != b.map) continue;
    const bool before = p.known.count(b.id) != 0;
    // Hiding counts as going out of view: a player who knew b gets a leave record, and an entry
    // once b shows again.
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
    RefreshView(w, b);
    UpdateArea(w, b);
  }
}

// RefreshView never puts a player's own id in its `known` set, so b itself is decided by `self`
// alone.
void TellAll(WorldState& w, Being& b, const std::vector<uint8_t>& record, bool self) {
  for (auto& [id, p] : w.beings)
    if (p.role == Role::kPlayer && p.map == b.map && (id == b.id ? self : p.known.count(b.id)))
      Send(p, record);
}

int64_t EnergyOf(const Being& p) {
  // A character grows with its level: a new one has 50.00 of energy (the first rank title,
  // 40.00 to 79.99), and each level adds 10.00 up to the greatest that has a title.
  return 5000 + std::clamp<int64_t>(ValueOf(p, "level", 0), 0, 2950) * 1000;
}

void SendVitals(Being& p) {
  const int64_t level = std::clamp<int64_t>(ValueOf(p, "level", 0), 0, 2950);
  net::SVitals v;
  // Level 10 gives 1700 + 250 = 1950. The cap at level 300 (9200) keeps the value within 16 bits,
  // which level 2950 would exceed.
  v.age = static_cast<uint16_t>(1700 + std::min<int64_t>(level, 300) * 25);
  v.energy = v.energy_max = static_cast<uint32_t>(EnergyOf(p));
  v.inner_power = v.inner_power_max = 1000;
  v.outer_power = v.outer_power_max = 1000;
  v.magic = v.magic_max = 1000;
  v.life_max = kLifeShown;
  // Life is scaled to kLifeShown steps, multiplying first so that the division loses less. An
  // hp_max of zero shows no life instead of dividing by it.
  v.life = static_cast<uint16_t>(p.hp_max > 0 ? p.hp * kLifeShown / p.hp_max : 0);
  Send(p, Bytes(v));
}

void System(Being& p, const std::string& utf8) {
  net::SChatLine m;
  m.colour = kSystemColour;
  m.text = platform::K(utf8.c_str());
  Send(p, Bytes(m));
}

void SoundAt(WorldState& w, int map, int x, int y, const std::string& wave) {
  net::SSoundEffect m;
  m.wave = wave;
  m.x = static_cast<uint16_t>(x);
  m.y = static_cast<uint16_t>(y);
  const auto record = Bytes(m);
  ForPlayersSeeing(w, map, x, y, [&](Being& p) { Send(p, record); });
}

// The being's map and cell must already be the new ones, as they are read here and by Moved.
void Arrive(WorldState& w, Being& b) {
  // A new map (or the first): the skill window is left, its things back in the inventory,
  // which is sent below.
  ReturnSkillSlots(b);
  const MapState& m = w.maps[static_cast<size_t>(b.map)];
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
  SendVitals(b);
  for (const CarriedItem& it : b.record.items)
    if (it.slot < kInventory) SendSlot(b, it.slot);
  // No leave records are sent for the old ids; with the set empty, RefreshView sends an entry for
  // everything now in view.
  b.known.clear();
  b.area = -1;
  if (!b.music.empty()) Send(b, Bytes(net::SMusic{}));  // the old map's piece ends
  b.music.clear();
  Moved(w, b, false);
  SendWeather(w, b);
  DuelListArrived(w, b);
}

void Vanish(WorldState& w, Being& b) {
  net::SCharacterLeaves m;
  m.id = b.id;
  const auto record = Bytes(m);
  // The erase both tests and removes, so only players who had been shown b are told, whichever map
  // they are on.
  for (auto& [oid, other] : w.beings)
    if (other.role == Role::kPlayer && oid != b.id && other.known.erase(b.id)) Send(other, record);
  DuelListLeft(w, b);
}

}  // namespace devserver
