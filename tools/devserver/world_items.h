// Items: those lying on the ground (placed by the world, dropped by players, left by monsters),
// and what a player carries in its inventory and its storage, moved by drag and drop.
#pragma once

#include <cstdint>

#include "net/client_messages.h"
#include "world_state.h"

namespace devserver {

// An item on the ground at a free cell near (x, y); `name` is CP949. It comes back `respawn`
// ms after it was taken (0: never).
GroundItem& AddItem(WorldState& w, int map, int x, int y, const std::string& name, uint16_t picture,
                    uint8_t kind, int64_t respawn);

// Slots: 0..kInventory-1 the inventory, kStorageFirst.. the storage.
CarriedItem* Slot(Being& p, int slot);
// Tells the player what a slot holds now (6 for the inventory, 51 for the storage).
void SendSlot(Being& p, int slot);
// Puts an item into the first slot of a range that holds the same thing (when such things
// stack), else into the wanted or the first free one. -1 when the range is full.
int Store(Being& p, const CarriedItem& item, int first, int count, int wanted);
void RemoveSlot(Being& p, int slot);
// Takes `count` of what a slot holds (all of it, or part of a stack) and stores it in a range
// as Store does. The slot it went to, or -1 (nothing moved: the slot holds less, or the range
// is full).
int MovePart(Being& p, int from, uint32_t count, int first, int n, int wanted);
// Tells the player every inventory and storage slot that differs from `before`.
void SendChangedSlots(Being& p, const std::vector<CarriedItem>& before);

// An item leaves the ground: everyone who saw it is told.
void Gone(WorldState& w, GroundItem& it);
// An item is (back) on the ground: everyone who has its cell in view sees it.
void Appear(WorldState& w, GroundItem& it);
// Ground to inventory, within reach.
void PickUp(WorldState& w, Being& p, GroundItem& it, int wanted_slot);
// A drag between the ground (window 3), the inventory (1) and the open storage (7); `count`
// of a stack moved to or from the storage (0: all of it).
void DragItem(WorldState& w, Being& p, const net::CDragDrop& drag, int64_t now_ms,
              uint32_t count = 0);
// Taken items come back, dropped ones vanish.
void TickItems(WorldState& w, int64_t now_ms);

}  // namespace devserver
