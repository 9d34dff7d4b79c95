// What a player does with its own things through the attribute window: what each item is
// (worn, used, stacked), wearing an item on the paper doll and taking it off again (the look
// everyone sees follows), using an item (food and potions heal), and the function-key
// bindings kept with the character.
#pragma once

#include <cstdint>
#include <string>

#include "world_state.h"

namespace devserver {

// What an item is, by its name.
struct ItemKind {
  int doll = 0;        // the paper-doll slot (the figure's part layer) it is worn in; 0 none
  uint8_t sprite = 0;  // the part sprite it shows there
  int heal = 0;        // health (of 100) it gives back when used; 0 cannot be used
  bool stacks = true;  // like items share one slot and are counted
};
ItemKind KindOf(const std::string& name);  // name in CP949

// The look of a player: its body, hair and clothes, changed by what it wears. Everything else
// in its feature record (state, effects) is left as it is.
void Dress(const WorldState& w, Being& p);
// The paper doll's names (8, slots 1..9) and the key bindings (59), as a player enters.
void SendWorn(Being& p);
void SendBindings(Being& p);

// Inventory slot to paper doll (drag 1 -> 2): the item goes to its own slot, whatever slot it
// was dropped on; what was worn there comes back to the inventory.
void Wear(WorldState& w, Being& p, int inventory_slot, int doll_slot);
// Paper doll to inventory (drag 2 -> 1).
void TakeOff(WorldState& w, Being& p, int doll_slot, int inventory_slot);
// A double click on an inventory slot.
void UseItem(WorldState& w, Being& p, int inventory_slot);
// Message 39: F5 + key bound to a use number (255: unbound). False when out of range.
bool BindKey(Being& p, int key, int use);

}  // namespace devserver
