/*
 * Decides what an item can do from its name and applies that to a player's belongings and look.
 * KindOf looks the name up in a fixed table, and Wear, TakeOff and UseItem act on the kind it
 * returns. Worn things live in the same p.record.items list as the inventory, at slot kWornFirst
 * plus the doll slot, so wearing and taking off are moves within that list. Both keep a copy of
 * the list first, to restore it when there is no room and to find which slots to send; the worn
 * name and the new look follow.
 */
#include "world_equipment.h"

#include <map>

#include "platform/text.h"
#include "world_combat.h"
#include "world_items.h"
#include "world_people.h"
#include "world_view.h"

namespace devserver {

namespace {

// Part layers of the person figures (the paper doll's slots are the same numbers).
constexpr int kLegs = 1, kTorso = 2, kShield = 6, kHead = 7, kWeapon = 9;

// Built once, on the first call. The keys are converted with K, so a lookup needs the name in the
// same encoding. Each entry gives doll slot, sprite, heal and stacks; an item with all zeros and
// false is listed only so that it does not stack.
const std::map<std::string, ItemKind>& Kinds() {
  static const std::map<std::string, ItemKind> kinds = [] {
    struct Entry {
      const char* name;
      ItemKind kind;
    };
    // Weapons show the sword (1) or the axe (2) in the hand; the rest as their layer draws it.
    const Entry entries[] = {
        {"단검", {kWeapon, 1, 0, false}},
        {"장검", {kWeapon, 1, 0, false}},
        {"도끼", {kWeapon, 2, 0, false}},
        {"창", {kWeapon, 2, 0, false}},
        {"활", {kWeapon, 1, 0, false}},
        {"지팡이", {kWeapon, 2, 0, false}},
        {"철모", {kHead, 1, 0, false}},
        {"두건", {kHead, 2, 0, false}},
        {"도복", {kTorso, 1, 0, false}},
        {"갑옷", {kTorso, 2, 0, false}},
        {"가죽신", {kLegs, 2, 0, false}},
        {"방패", {kShield, 1, 0, false}},
        // What the crafts make.
        {"환도", {kWeapon, 1, 0, false}},
        {"월도", {kWeapon, 2, 0, false}},
        {"무사복", {kTorso, 1, 0, false}},
        {"가죽갑옷", {kTorso, 2, 0, false}},
        {"삿갓", {kHead, 2, 0, false}},
        {"가죽장갑", {0, 0, 0, false}},
        {"청심환", {0, 0, 40, true}},
        {"회복약", {0, 0, 30, true}},
        {"인삼", {0, 0, 50, true}},
        {"기력환", {0, 0, 20, true}},
        {"꿀", {0, 0, 10, true}},
        {"빵", {0, 0, 8, true}},
        {"사과", {0, 0, 5, true}},
        {"해독약", {0, 0, 5, true}},
        {"물", {0, 0, 3, true}},
    };
    std::map<std::string, ItemKind> out;
    for (const Entry& e : entries) out[platform::K(e.name)] = e.kind;
    return out;
  }();
  return kinds;
}

// The figure is chosen from the sex and the byte length of the name, so dressing the same player
// again starts from the same arguments.
net::FeatureRecord BaseLook(const WorldState& w, const Being& p) {
  net::FeatureRecord f = PersonFeature(w, p.record.sex ? 1 : 0, static_cast<int>(p.name.size()));
  f.SetPart(kWeapon, 0, 0);  // empty-handed until it wears a weapon
  return f;
}

// Tells the player, and everyone who sees it, how it looks now.
void LookChanged(WorldState& w, Being& p) {
  Dress(w, p);
  net::SFeatureChange m;
  m.id = p.id;
  m.feature = p.feature;
  TellAll(w, p, Bytes(m), true);
}

void SendWornName(Being& p, int doll_slot) {
  net::SAttributeText m;
  m.index = static_cast<uint8_t>(doll_slot);
  if (const CarriedItem* it = Slot(p, kWornFirst + doll_slot)) m.text = it->name;
  Send(p, Bytes(m));
}

// Things a player cannot do with its things now: it lies dead, or its inventory is on an
// exchange table. Says so.
bool Busy(Being& p) {
  if (p.dead_since >= 0) {
    System(p, "쓰러진 채로는 할 수 없습니다.");
    return true;
  }
  if (p.exchange_with != 0) {
    System(p, "교환하는 동안에는 할 수 없습니다.");
    return true;
  }
  return false;
}

}  // namespace

// An unknown name gets the default kind: it cannot be worn or used, but it stacks.
ItemKind KindOf(const std::string& name) {
  const auto& kinds = Kinds();
  auto it = kinds.find(name);
  return it != kinds.end() ? it->second : ItemKind{};
}

// The look is rebuilt from the bare figure, so a layer whose item was taken off falls back to the
// base without being cleared. An item without a colour of its own keeps the base's dye for that
// layer.
void Dress(const WorldState& w, Being& p) {
  net::FeatureRecord look = BaseLook(w, p);
  for (const CarriedItem& it : p.record.items) {
    const int slot = it.slot - kWornFirst;
    const ItemKind kind = KindOf(it.name);
    // Skips whatever lies outside worn slots 1 to 9, such as the inventory, and a worn item whose
    // kind belongs to another layer.
    if (slot < 1 || slot > 9 || kind.doll != slot) continue;
    look.SetPart(slot, kind.sprite, it.colour ? it.colour : look.PartDye(slot));
  }
  for (int layer = 0; layer < 10; ++layer)
    p.feature.SetPart(layer, look.PartSprite(layer), look.PartDye(layer));
}

void SendWorn(Being& p) {
  for (int slot = 1; slot <= 9; ++slot) SendWornName(p, slot);
}

void SendBindings(Being& p) {
  net::SShortcutSlots m;
  m.slots = p.record.keys;
  Send(p, Bytes(m));
}

// With a single sword in slot 3 and a dagger worn, slot 3 is emptied first, so the dagger can land
// there and the two change places. From a pile one piece is worn and the rest keeps the slot, so
// the old item needs another one.
void Wear(WorldState& w, Being& p, int inventory_slot, int doll_slot) {
  if (inventory_slot < 0 || inventory_slot >= kInventory || doll_slot < 0 || doll_slot > 9) return;
  CarriedItem* c = Slot(p, inventory_slot);
  if (!c || Busy(p)) return;
  const ItemKind kind = KindOf(c->name);
  if (kind.doll == 0) {
    System(p, "몸에 걸칠 수 없는 물건입니다.");
    return;
  }
  const std::vector<CarriedItem> before = p.record.items;
  CarriedItem worn = *c;
  worn.slot = kWornFirst + kind.doll;
  worn.count = 1;
  if (--c->count == 0) RemoveSlot(p, inventory_slot);
  if (const CarriedItem* old = Slot(p, worn.slot)) {
    // Copied because RemoveSlot erases from the list and leaves `old` dangling; `c` is not to be
    // used from here on either.
    const CarriedItem off = *old;
    RemoveSlot(p, worn.slot);
    if (Store(p, off, 0, kInventory, inventory_slot) < 0) {
      p.record.items = before;
      System(p, "소지품에 벗어 둘 자리가 없습니다.");
      return;
    }
  }
  p.record.items.push_back(worn);
  // This covers the inventory and an open storage but not worn slots, so the doll's name is sent
  // separately.
  SendChangedSlots(p, before);
  SendWornName(p, kind.doll);
  LookChanged(w, p);
}

void TakeOff(WorldState& w, Being& p, int doll_slot, int inventory_slot) {
  if (doll_slot < 1 || doll_slot > 9) return;
  const CarriedItem* worn = Slot(p, kWornFirst + doll_slot);
  if (!worn || Busy(p)) return;
  const std::vector<CarriedItem> before = p.record.items;
  const CarriedItem off = *worn;
  RemoveSlot(p, off.slot);
  // A slot outside the inventory becomes -1, which lets Store take the first free one.
  const int wanted = inventory_slot >= 0 && inventory_slot < kInventory ? inventory_slot : -1;
  if (Store(p, off, 0, kInventory, wanted) < 0) {
    p.record.items = before;
    System(p, "소지품이 가득 찼습니다.");
    return;
  }
  SendChangedSlots(p, before);
  SendWornName(p, doll_slot);
  LookChanged(w, p);
}

void UseItem(WorldState& w, Being& p, int inventory_slot) {
  if (inventory_slot < 0 || inventory_slot >= kInventory) return;
  CarriedItem* c = Slot(p, inventory_slot);
  if (!c || Busy(p)) return;
  const ItemKind kind = KindOf(c->name);
  if (kind.doll != 0) {  // a double click on something to wear puts it on
    Wear(w, p, inventory_slot, kind.doll);
    return;
  }
  if (kind.heal == 0) {
    System(p, "쓸 수 없는 물건입니다.");
    return;
  }
  // Checked before anything is eaten, so a healthy player keeps the item. Otherwise health stops
  // at the maximum: 90 of 100 plus 50 gives 100.
  if (p.hp >= p.hp_max) {
    System(p, "지금은 먹을 필요가 없습니다.");
    return;
  }
  p.hp = std::min(p.hp_max, p.hp + kind.heal);
  if (--c->count == 0) RemoveSlot(p, inventory_slot);
  SendSlot(p, inventory_slot);
  SendLife(p);
  SendVitals(p);
}

bool BindKey(Being& p, int key, int use) {
  if (key < 0 || key >= static_cast<int>(p.record.keys.size())) return false;
  // 0 is the stored form of an unbound key, which is why the search below leaves it out: many keys
  // may be unbound at once. Binding use 12 to key 5 while key 3 has it sets key 3 to 0.
  if (use == 255) use = 0;
  if (use > 175) return false;
  // A use number is bound to one key at most.
  if (use != 0)
    for (uint8_t& k : p.record.keys)
      if (k == use) k = 0;
  p.record.keys[static_cast<size_t>(key)] = static_cast<uint8_t>(use);
  return true;
}

}  // namespace devserver
