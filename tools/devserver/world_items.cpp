/*
 * Moves items between the ground and what players carry, and tells the clients about it. Ground
 * items live in w.items by id; carried ones live in p.record.items, one unordered list where the
 * slot number alone says whether a thing is in the inventory, worn or in storage. Store,
 * RemoveSlot and MovePart change only that list and send nothing, so the caller follows them with
 * SendSlot or SendChangedSlots. Gone and Appear hide and show a ground item, and TickItems brings
 * items back, lets them expire and finally erases them.
 */
#include "world_items.h"

#include "platform/text.h"
#include "world_equipment.h"
#include "world_view.h"

namespace devserver {

GroundItem& AddItem(WorldState& w, int map, int x, int y, const std::string& name, uint16_t picture,
                    uint8_t kind, int64_t respawn) {
  // PlaceNear may change x and y, so it has to run before they are copied into the item. Nothing
  // is sent to players here.
  w.PlaceNear(map, &x, &y);
  GroundItem it;
  it.id = w.next_item++;
  it.map = map;
  it.x = x;
  it.y = y;
  it.name = name;
  it.picture = picture;
  it.kind = kind;
  it.respawn_ms = respawn;
  return w.items[it.id] = it;
}

namespace {

// Takes `wanted` if it lies in the range and is free, else the lowest free slot: with 0 and 1
// used, asking for 1 gives 2. A full range gives -1.
int FreeSlot(const Being& p, int first, int count, int wanted) {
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

}  // namespace

// The pointer is good only until the list gains or loses an entry, so callers copy what they need
// before Store or RemoveSlot.
CarriedItem* Slot(Being& p, int slot) {
  for (auto& it : p.record.items)
    if (it.slot == slot) return &it;
  return nullptr;
}

// An empty slot is sent with nothing but its number filled in. Storage counts are sent in 16 bits,
// so a pile of 70000 shows as 65535 while the record keeps the real count.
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

// A matching pile in the range is preferred even over a free `wanted` slot, so the returned slot
// can differ from the one asked for. A pile that would pass UINT32_MAX is skipped, and the item
// goes to another pile or a free slot. On -1 the list is unchanged.
int Store(Being& p, const CarriedItem& item, int first, int count, int wanted) {
  const bool stacks = KindOf(item.name).stacks;
  for (auto& it : p.record.items)
    if (stacks && it.slot >= first && it.slot < first + count && it.name == item.name &&
        it.picture == item.picture && it.colour == item.colour &&
        it.count <= UINT32_MAX - item.count) {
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
  v.erase(
      std::remove_if(v.begin(), v.end(), [&](const CarriedItem& it) { return it.slot == slot; }),
      v.end());
}

// Moving 4 out of a pile of 10 leaves 6 behind and stores 4 in the target range. The part is taken
// off before it is stored, so when there is no room the whole list is put back. An empty source, a
// zero count or more than the pile holds gives -1.
int MovePart(Being& p, int from, uint32_t count, int first, int n, int wanted) {
  CarriedItem* c = Slot(p, from);
  if (!c || count == 0 || count > c->count) return -1;
  const std::vector<CarriedItem> before = p.record.items;
  CarriedItem moving = *c;
  moving.count = count;
  if (count == c->count)
    RemoveSlot(p, from);
  else
    c->count -= count;
  const int slot = Store(p, moving, first, n, wanted);
  if (slot < 0) p.record.items = before;
  return slot;
}

// Compares contents slot by slot, so the order of the list does not matter. Storage slots are sent
// only while the storage is open.
void SendChangedSlots(Being& p, const std::vector<CarriedItem>& before) {
  auto same = [](const CarriedItem* a, const CarriedItem* b) {
    if (!a || !b) return a == b;
    return a->name == b->name && a->count == b->count && a->picture == b->picture &&
           a->colour == b->colour;
  };
  auto find = [&](int slot) -> const CarriedItem* {
    for (const auto& it : before)
      if (it.slot == slot) return &it;
    return nullptr;
  };
  for (int s = 0; s < kInventory; ++s)
    if (!same(find(s), Slot(p, s))) SendSlot(p, s);
  if (!p.storage_open) return;
  for (int s = kStorageFirst; s < kStorageFirst + kStorageSlots; ++s)
    if (!same(find(s), Slot(p, s))) SendSlot(p, s);
}

// The item stays in w.items, so references to it and TickItems' loop remain valid. Only players
// whose `known` set held the id are told, which is why Appear adds it there.
void Gone(WorldState& w, GroundItem& it) {
  it.present = false;
  it.taken_at = w.now;
  net::SItemLeaves m;
  m.id = it.id;
  const auto record = Bytes(m);
  for (auto& [id, p] : w.beings)
    if (p.role == Role::kPlayer && p.known.erase(it.id)) Send(p, record);
}

void Appear(WorldState& w, GroundItem& it) {
  it.present = true;
  const auto record = ItemRecord(it);
  ForPlayersSeeing(w, it.map, it.x, it.y, [&](Being& p) {
    Send(p, record);
    p.known.insert(it.id);
  });
}

void PickUp(WorldState& w, Being& p, GroundItem& it, int wanted_slot) {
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
  // Stored before Gone is called, so with a full inventory the item stays on the ground.
  const int slot = Store(p, c, 0, kInventory, wanted_slot);
  if (slot < 0) {
    System(p, "소지품이 가득 찼습니다.");
    return;
  }
  SendSlot(p, slot);
  Gone(w, it);
  SoundAt(w, p.map, p.x, p.y, "pickup.wav");
}

void DragItem(WorldState& w, Being& p, const net::CDragDrop& drag, int64_t now_ms, uint32_t count) {
  const int from = drag.source_window, to = drag.destination_window;
  if (from == 3 && to == 1) {  // from the ground into the inventory
    auto it = w.items.find(drag.source_id);
    if (it != w.items.end()) PickUp(w, p, it->second, drag.destination_slot);
    return;
  }
  if (from == 1 && to == 3) {  // from the inventory onto the ground
    CarriedItem* c = Slot(p, drag.source_slot);
    if (!c || drag.source_slot < 0 || drag.source_slot >= kInventory) return;
    int x = drag.destination_x, y = drag.destination_y;
    // A target out of reach or not walkable puts the item at the player's own feet. The distance
    // is tested first, so CanMove is asked only about cells near the player.
    if (Chebyshev(p.x, p.y, x, y) > kReachCells ||
        !w.maps[static_cast<size_t>(p.map)].cells.CanMove(x, y)) {
      x = p.x;
      y = p.y;
    }
    GroundItem it;
    it.id = w.next_item++;
    it.map = p.map;
    it.x = x;
    it.y = y;
    it.name = c->name;
    it.picture = c->picture;
    it.colour = c->colour;
    it.count = c->count;
    // A dropped item lies for 300000 ms, which is five minutes, before TickItems takes it away.
    it.expires_at = now_ms + 300000;
    const int slot = c->slot;
    RemoveSlot(p, slot);
    SendSlot(p, slot);
    Appear(w, w.items[it.id] = it);
    return;
  }
  if (from == 1 && to == 1) {  // moving within the inventory
    const int a = drag.source_slot, b = drag.destination_slot;
    if (a < 0 || a >= kInventory || b < 0 || b >= kInventory || a == b) return;
    CarriedItem* ca = Slot(p, a);
    // Both slots are looked up before either number changes; after `ca->slot = b` a search for b
    // could find ca itself. Two piles change places here and are never merged.
    CarriedItem* cb = Slot(p, b);
    if (!ca) return;
    ca->slot = b;
    if (cb) cb->slot = a;
    SendSlot(p, a);
    SendSlot(p, b);
    return;
  }
  if ((from == 1 && to == 7) || (from == 7 && to == 1)) {  // storage
    if (!p.storage_open) return;
    const std::vector<CarriedItem> before = p.record.items;
    // The client counts storage slots from 0, so kStorageFirst is added to reach the record's
    // numbering.
    const int src = from == 7 ? kStorageFirst + drag.source_slot : drag.source_slot;
    const int first = to == 7 ? kStorageFirst : 0, n = to == 7 ? kStorageSlots : kInventory;
    const int wanted = to == 7 ? kStorageFirst + drag.destination_slot : drag.destination_slot;
    // Each window's slot is held to its own range, or a large inventory number could reach things
    // in another part of the same list.
    const bool src_ok = from == 7 ? drag.source_slot >= 0 && drag.source_slot < kStorageSlots
                                  : drag.source_slot >= 0 && drag.source_slot < kInventory;
    CarriedItem* c = src_ok ? Slot(p, src) : nullptr;
    if (!c) return;
    // A count of 0 stands for the whole pile.
    if (MovePart(p, src, count == 0 ? c->count : count, first, n, wanted) < 0) {
      System(p, "넣을 자리가 없습니다.");  // it stays where it was
      return;
    }
    SendChangedSlots(p, before);
  }
}

void TickItems(WorldState& w, int64_t now_ms) {
  for (auto& [id, it] : w.items) {
    // Gone stamps taken_at from w.now, so now_ms has to come from the same clock for the wait to
    // be right.
    if (!it.present && it.respawn_ms > 0 && now_ms - it.taken_at >= it.respawn_ms) Appear(w, it);
    if (it.present && it.expires_at > 0 && now_ms >= it.expires_at) {
      Gone(w, it);
      // Cleared so that an item which respawns later is not taken away again at once.
      it.expires_at = 0;
    }
  }
  // Items that are gone for good are forgotten.
  for (auto it = w.items.begin(); it != w.items.end();) {
    // Erasing is left to this second loop because removing an entry would break the range loop
    // above. Items with a respawn time are kept while hidden.
    if (!it->second.present && it->second.respawn_ms == 0)
      it = w.items.erase(it);
    else
      ++it;
  }
}

}  // namespace devserver
