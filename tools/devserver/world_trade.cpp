/*
 * Carries out drags between windows: buying, selling, exchanges between players and the parting of
 * stacks. DragThings chooses the action from the source and destination windows. A move that needs
 * a number leaves a Question in the player, and QuantityAnswer later finishes it through the same
 * functions with the real count. Changes are made directly in the carried items against a copy
 * taken beforehand, which serves both to undo a failure and to find the slots to send. Open
 * exchanges live in w.exchanges, mirrored by each player's exchange_with, and TickTrade ends those
 * whose players have parted.
 */
#include "world_trade.h"

#include "platform/text.h"
#include "world_equipment.h"
#include "world_items.h"
#include "world_shops.h"
#include "world_view.h"

namespace devserver {

// Carried money is an ordinary item with this name, but its picture is looked up under the second
// name. Both pass through platform::K before they are compared or stored.
const char* const kMoneyName = "전";
const char* const kMoneyPicture = "금화";

namespace {

// Declared ahead because OfferExchange puts the first item on the table and stands before the
// definition.
void PutOnTable(WorldState& w, Being& p, int slot, int table_slot, uint32_t count);

// ---- money ----------------------------------------------------------------------------------

// Takes `amount` from the money in the inventory, the smallest heaps first. False (nothing
// taken) when there is not enough.
bool TakeMoney(Being& p, uint64_t amount) {
  // The whole sum is checked first, so the loop can't run out of money halfway. It walks from the
  // last slot to the first: to take 70 from heaps of 100 and, in a later slot, 50, it empties and
  // removes the 50, then leaves 80 of the 100.
  if (Money(p) < amount) return false;
  const std::string& money = platform::K(kMoneyName);
  for (int slot = kInventory - 1; slot >= 0 && amount > 0; --slot) {
    CarriedItem* c = Slot(p, slot);
    if (!c || c->name != money) continue;
    const uint64_t take = std::min<uint64_t>(amount, c->count);
    amount -= take;
    c->count -= static_cast<uint32_t>(take);
    if (c->count == 0) RemoveSlot(p, slot);
  }
  return true;
}

// ---- quantity questions -----------------------------------------------------------------

void Ask(WorldState& w, Being& p, Question::Kind kind, int first, int second, uint32_t maximum,
         const std::string& name) {
  // Identifier 0 means that nothing is asked, so it is skipped when the counter wraps round.
  if (w.next_question == 0) w.next_question = 1;
  // A new question replaces one still open; the answer to the old one then fails the identifier
  // test in QuantityAnswer. The maximum is kept as well, because the answered quantity is checked
  // against it.
  p.question = {w.next_question++, kind, static_cast<int16_t>(first), static_cast<int16_t>(second),
                maximum,           name};
  net::SQuantityQuestion q;
  q.id = p.question.id;
  q.first = p.question.first;
  q.second = p.question.second;
  q.maximum = maximum;
  q.caption = name;
  Send(p, Bytes(q));
}

// ---- shops --------------------------------------------------------------------------------

// The shopkeeper whose window the player has open, when the drag came from or went to that
// window and the shopkeeper is close enough; null otherwise (told why when it is too far).
Being* OpenShopkeeper(WorldState& w, Being& p, int window, bool selling) {
  if (p.shop == 0 || window != ShopWindow(p.shop_kind)) return nullptr;
  const bool sells = p.shop_kind == 5 || p.shop_kind == 3;
  // Kinds 3 and 4 share window 23, so the window alone doesn't show the direction. This test keeps
  // a buying shop from selling and a selling shop from buying.
  if (sells != selling) return nullptr;
  auto k = w.beings.find(p.shop);
  if (k == w.beings.end() || k->second.map != p.map) return nullptr;
  if (Chebyshev(p.x, p.y, k->second.x, k->second.y) > kShopReachCells) {
    System(p, "상인이 너무 멀리 있습니다.");
    return nullptr;
  }
  return &k->second;
}

// Goods row `row` of the open shop into the inventory (wanted slot), `count` of them (0: ask
// how many of what stacks, one of anything else).
void Buy(WorldState& w, Being& p, int window, int row, int wanted, uint32_t count) {
  Being* keeper = OpenShopkeeper(w, p, window, true);
  if (!keeper || row < 0 || row >= static_cast<int>(keeper->wares.size())) return;
  const Ware ware = keeper->wares[static_cast<size_t>(row)];
  const uint64_t money = Money(p);
  if (ware.price > money) {
    System(p, "돈이 모자랍니다.");
    return;
  }
  if (count == 0) {
    if (KindOf(ware.name).stacks) {
      // With 1000 in money and a price of 300 the player may ask for 3. A price of 0 would divide
      // by zero, so it gets the cap instead; the test above guarantees at least 1 for any other
      // price.
      const uint64_t most = ware.price ? money / ware.price : kMostBought;
      Ask(w, p, Question::Kind::kBuy, row, wanted,
          static_cast<uint32_t>(std::min<uint64_t>(most, kMostBought)), ware.name);
      return;
    }
    count = 1;
  }
  const std::vector<CarriedItem> before = p.record.items;
  // Widened before multiplying, so a large price times a large count can't wrap to a small sum.
  // Paying comes before storing, which lets a slot emptied of money take the goods.
  if (!TakeMoney(p, uint64_t{ware.price} * count)) {
    System(p, "돈이 모자랍니다.");
    return;
  }
  CarriedItem bought;
  bought.name = ware.name;
  bought.picture = w.Picture(ware.name);
  bought.count = count;
  // Things that do not stack take a slot each.
  const uint32_t heaps = KindOf(ware.name).stacks ? 1 : count;
  // Three of a thing that doesn't stack become three calls of Store with a count of 1; three of
  // one that stacks become a single call with a count of 3.
  if (heaps > 1) bought.count = 1;
  for (uint32_t n = 0; n < heaps; ++n)
    if (Store(p, bought, 0, kInventory, wanted >= 0 && wanted < kInventory ? wanted : -1) < 0) {
      // The copy was taken before payment, so one heap without room gives back the money and takes
      // out the heaps already stored. Nothing has been sent yet, so the client needs no
      // correction.
      p.record.items = before;
      System(p, "소지품이 가득 찼습니다.");
      return;
    }
  SendChangedSlots(p, before);
}

// `count` of an inventory slot (0: ask how many of a stack) sold to the open shop.
void Sell(WorldState& w, Being& p, int window, int slot, uint32_t count) {
  Being* keeper = OpenShopkeeper(w, p, window, false);
  if (!keeper || slot < 0 || slot >= kInventory) return;
  CarriedItem* c = Slot(p, slot);
  if (!c) return;
  const Ware* ware = nullptr;
  for (const Ware& g : keeper->wares)
    if (g.name == c->name) ware = &g;
  // Goods are matched by name with the rows the shop sells; anything else is refused.
  if (!ware) {
    System(p, "그 물건은 사지 않습니다.");
    return;
  }
  if (count == 0) {
    if (c->count > 1) {
      Ask(w, p, Question::Kind::kSell, slot, 0, c->count, c->name);
      return;
    }
    count = 1;
  }
  if (count > c->count) return;
  const std::vector<CarriedItem> before = p.record.items;
  // The sale price is worked out for one piece and then multiplied, in 64 bits. It is done before
  // the slot is touched, since `c` must not be used once RemoveSlot has run.
  const uint64_t pay = uint64_t{SalePrice(ware->price)} * count;
  c->count -= count;
  if (c->count == 0) RemoveSlot(p, slot);
  // The goods leave first, so that their emptied slot can hold the money. On failure GiveMoney
  // undoes only its own heaps; restoring `before` is what brings the goods back.
  if (!GiveMoney(w, p, pay)) {
    p.record.items = before;
    System(p, "돈을 넣을 자리가 없습니다.");
    return;
  }
  SendChangedSlots(p, before);
}

// ---- exchanges ----------------------------------------------------------------------------

Exchange* ExchangeOf(WorldState& w, uint32_t id, int* side) {
  for (Exchange& e : w.exchanges)
    for (int s = 0; s < 2; ++s)
      if (e.side[s].player == id) {
        *side = s;
        // This points into the w.exchanges vector, so it is good only until an exchange is added
        // or removed. `side` is written only when one is found.
        return &e;
      }
  return nullptr;
}

// The table as each of the two sees it: its own side first (44).
void ShowTable(WorldState& w, const Exchange& e) {
  // Each player gets a message of its own, with cells 0 to 3 for its side and 4 to 7 for the
  // other's.
  for (int s = 0; s < 2; ++s) {
    Being* me = w.Player(e.side[s].player);
    Being* other = w.Player(e.side[1 - s].player);
    if (!me || !other) continue;
    net::SExchangeContents m;
    m.text = me->name + "," + other->name;
    for (int i = 0; i < 8; ++i) {
      const Exchange::Side& side = e.side[i < 4 ? s : 1 - s];
      Being* owner = i < 4 ? me : other;
      const int slot = side.slot[static_cast<size_t>(i % 4)];
      const CarriedItem* c = slot >= 0 ? Slot(*owner, slot) : nullptr;
      // The comma is written for empty cells too, so that position tells the cell. Five potions in
      // Ann's first cell and nothing else give "Ann,Bob,Potion:5,,,,,,,".
      m.text += ",";
      if (!c) continue;
      const uint32_t count = side.count[static_cast<size_t>(i % 4)];
      m.images[static_cast<size_t>(i)] = static_cast<int16_t>(c->picture);
      m.colours[static_cast<size_t>(i)] = c->colour;
      m.text += c->name + (count > 1 ? ":" + std::to_string(count) : "");
    }
    m.source_confirmed = e.side[s].confirmed;
    m.destination_confirmed = e.side[1 - s].confirmed;
    Send(*me, Bytes(m));
  }
}

// Ends an exchange: both windows close (43) and each player is told `utf8` ("" nothing).
void CloseExchange(WorldState& w, Exchange* e, const char* utf8) {
  // Erasing makes `e` invalid, so the players are read from a copy. `e` must point into
  // w.exchanges, as its index is worked out from its address, and the caller must not use it
  // afterwards.
  const Exchange copy = *e;
  w.exchanges.erase(w.exchanges.begin() + (e - w.exchanges.data()));
  for (const Exchange::Side& side : copy.side)
    if (Being* p = w.Player(side.player)) {
      p->exchange_with = 0;
      // A count still being asked for the table has lost its table; other questions stay open.
      if (p->question.kind == Question::Kind::kToTable) p->question = {};
      Send(*p, Bytes(net::SCloseExchange{}));
      if (*utf8) System(*p, utf8);
    }
}

// An item dragged onto another player's figure: an exchange opens for both, with the item on
// the giver's side of the table.
void OfferExchange(WorldState& w, Being& p, Being& other, int slot) {
  // Whether p itself is already in an exchange isn't tested here: DragThings turns such a drag
  // away before it gets this far.
  if (slot < 0 || slot >= kInventory || !Slot(p, slot) || p.dead_since >= 0) return;
  if (other.map != p.map || Chebyshev(p.x, p.y, other.x, other.y) > kReachCells) {
    System(p, "너무 멀어서 건넬 수 없습니다.");
    return;
  }
  if (other.dead_since >= 0 || other.exchange_with != 0) {
    System(p, "지금은 그 사람과 교환할 수 없습니다.");
    return;
  }
  Exchange e;
  e.side[0].player = p.id;
  e.side[1].player = other.id;
  w.exchanges.push_back(e);
  // Both sides are set together, and CloseExchange clears them together. DragThings and
  // QuantityAnswer rely on them to hold the inventories still.
  p.exchange_with = other.id;
  other.exchange_with = p.id;
  ShowTable(w, w.exchanges.back());
  // The empty table is shown first, because a stack only raises a question here and reaches the
  // table when it is answered. A single item is placed at once and the table shown again.
  PutOnTable(w, p, slot, 0, 0);
}

// Both confirmed: the items change hands, all of them or none.
void Swap(WorldState& w, Exchange* e) {
  Being* a = w.Player(e->side[0].player);
  Being* b = w.Player(e->side[1].player);
  if (!a || !b) return;
  Being* players[2] = {a, b};
  // What each gives, as it is in its inventory now.
  std::vector<CarriedItem> given[2];
  for (int s = 0; s < 2; ++s)
    for (size_t k = 0; k < 4; ++k) {
      const int slot = e->side[s].slot[k];
      if (slot < 0) continue;
      const CarriedItem* c = Slot(*players[s], slot);
      // The table holds only slot numbers, names and counts, so each offer is compared with the
      // inventory again. A changed item or a heap grown too small ends the exchange before
      // anything has moved.
      if (!c || c->name != e->side[s].name[k] || c->count < e->side[s].count[k]) {
        CloseExchange(w, e, "교환할 물건이 달라져 교환을 그만둡니다.");
        return;
      }
      CarriedItem part = *c;
      part.count = e->side[s].count[k];
      // The part keeps the slot number of the item it was copied from, which the next pass uses to
      // take it away.
      given[s].push_back(part);
    }
  const std::vector<CarriedItem> before[2] = {a->record.items, b->record.items};
  // Both sides give before either receives, so two full inventories can still swap one whole slot
  // for another.
  for (int s = 0; s < 2; ++s)
    for (const CarriedItem& it : given[s]) {
      CarriedItem* c = Slot(*players[s], it.slot);
      c->count -= it.count;
      if (c->count == 0) RemoveSlot(*players[s], it.slot);
    }
  for (int s = 0; s < 2; ++s)
    for (CarriedItem it : given[1 - s])
      if (Store(*players[s], it, 0, kInventory, -1) < 0) {
        // One item without room puts both inventories back, including what had already been
        // stored. The table stays open with the confirmations cleared, so the players can make
        // room or change their offers and confirm anew.
        a->record.items = before[0];
        b->record.items = before[1];
        for (Exchange::Side& side : e->side) side.confirmed = false;
        System(*players[s], "소지품에 자리가 없어 교환할 수 없습니다.");
        System(*players[1 - s], "상대의 소지품에 자리가 없어 교환할 수 없습니다.");
        ShowTable(w, *e);
        return;
      }
  // Each client gets its changed slots only now that every item has found a place. CloseExchange
  // comes last because it ends the life of `e`.
  SendChangedSlots(*a, before[0]);
  SendChangedSlots(*b, before[1]);
  CloseExchange(w, e, "교환했습니다.");
}

// `count` of an inventory slot (0: ask how many of a stack) onto p's side of the table, at
// table slot 0..3; confirmations start again.
void PutOnTable(WorldState& w, Being& p, int slot, int table_slot, uint32_t count) {
  int s = 0;
  Exchange* e = ExchangeOf(w, p.id, &s);
  if (!e || slot < 0 || slot >= kInventory || table_slot < 0 || table_slot > 3) return;
  const CarriedItem* c = Slot(p, slot);
  if (!c) return;
  if (count == 0) {
    if (c->count > 1) {
      Ask(w, p, Question::Kind::kToTable, slot, table_slot, c->count, c->name);
      return;
    }
    count = 1;
  }
  if (count > c->count) return;
  Exchange::Side& side = e->side[s];
  // A slot may lie on the table only once. Otherwise a heap of 5 offered in two places would pass
  // Swap's test twice and be taken away twice.
  for (size_t k = 0; k < 4; ++k)
    if (side.slot[k] == slot) side.slot[k] = -1;  // moved to another place on the table
  const size_t k = static_cast<size_t>(table_slot);
  // An earlier offer in this table slot is simply overwritten; its item never left the inventory,
  // so nothing has to be given back.
  side.slot[k] = slot;
  side.count[k] = count;
  side.name[k] = c->name;
  // A confirmation holds for the table as it was shown, so a change by either player voids both.
  for (Exchange::Side& both : e->side) both.confirmed = false;
  ShowTable(w, *e);
}

}  // namespace

uint64_t Money(const Being& p) {
  const std::string& money = platform::K(kMoneyName);
  uint64_t sum = 0;
  // Only inventory slots count; money lying in storage can't pay for anything. The sum has 64 bits
  // because several heaps together may exceed the 32 bits of one.
  for (const CarriedItem& it : p.record.items)
    if (it.slot >= 0 && it.slot < kInventory && it.name == money) sum += it.count;
  return sum;
}

bool GiveMoney(const WorldState& w, Being& p, uint64_t amount) {
  CarriedItem money;
  money.name = platform::K(kMoneyName);
  money.picture = w.Picture(platform::K(kMoneyPicture));
  const std::vector<CarriedItem> before = p.record.items;
  while (amount > 0) {
    // One heap holds at most 4,294,967,295, so 5,000,000,000 is stored as that and a second heap
    // of 705,032,705. An amount of 0 stores nothing and succeeds.
    money.count = static_cast<uint32_t>(std::min<uint64_t>(amount, UINT32_MAX));
    if (Store(p, money, 0, kInventory, -1) < 0) {
      // All or nothing: heaps already stored are taken back. Sending the changed slots is left to
      // the caller, which may have changed others as well.
      p.record.items = before;
      return false;
    }
    amount -= money.count;
  }
  return true;
}

void DragThings(WorldState& w, Being& p, const net::CDragDrop& d, int64_t now_ms) {
  // The first branch that fits wins, so the special cases stand before the plain DragItem at the
  // end. A drag from 1 to 3, for instance, is an offer only when it lands on another player, and
  // otherwise goes on to DragItem.
  const int from = d.source_window, to = d.destination_window;
  // While an exchange is open the inventory stays as the table shows it: only what goes onto
  // the table, and what is picked up from the ground, moves.
  if (p.exchange_with != 0 && to != 6 && !(from == 3 && to == 1)) {
    System(p, "교환하는 동안에는 할 수 없습니다.");
    return;
  }
  if (from == 1 && to == 2) {
    Wear(w, p, d.source_slot, d.destination_slot);
  } else if (from == 2 && to == 1) {
    TakeOff(w, p, d.source_slot, d.destination_slot);
  } else if (from == 1 && to == 3 && d.destination_id != p.id && w.Player(d.destination_id)) {
    OfferExchange(w, p, *w.Player(d.destination_id), d.source_slot);
  } else if (from == 1 && to == 6) {
    if (d.source_slot >= 0) PutOnTable(w, p, d.source_slot, d.destination_slot, 0);
  } else if ((from == 18 || from == 23 || from == 26) && to == 1) {
    // The last 0 stands for a count not chosen yet: Buy, Sell and PutOnTable then ask for a stack
    // and take one of anything single.
    Buy(w, p, from, d.source_slot, d.destination_slot, 0);
  } else if (from == 1 && (to == 18 || to == 23)) {
    Sell(w, p, to, d.source_slot, 0);
  } else if ((from == 1 && to == 7) || (from == 7 && to == 1)) {
    // Part of a stack: how many first.
    const bool in = to == 7;
    const int range = in ? kInventory : kStorageSlots;
    const int src = in ? d.source_slot : kStorageFirst + d.source_slot;
    // The slot is tested against its own window before it is used, since storage shares one
    // numbering with the inventory and is shifted by kStorageFirst. A slot out of range gives null
    // and goes on to DragItem, as a single item does.
    const CarriedItem* c = d.source_slot >= 0 && d.source_slot < range ? Slot(p, src) : nullptr;
    if (p.storage_open && c && c->count > 1)
      Ask(w, p, in ? Question::Kind::kToStorage : Question::Kind::kFromStorage, d.source_slot,
          d.destination_slot, c->count, c->name);
    else
      DragItem(w, p, d, now_ms);
  } else {
    DragItem(w, p, d, now_ms);
  }
}

std::string QuantityAnswer(WorldState& w, Being& p, const net::CQuantityAnswer& a, int64_t now_ms) {
  const Question q = p.question;
  // The identifier 0 is refused first; otherwise an answer full of zeros would match the cleared
  // question.
  if (q.id == 0 || a.id != q.id || a.first != q.first || a.second != q.second)
    return "a quantity answer to no question asked";
  // Cleared before acting, so each question is answered once and a repeated answer is reported as
  // unasked. The local copy serves the rest.
  p.question = {};
  // A quantity of 0 or above the maximum is treated like a cancel and returns no complaint.
  if (a.confirm != 1 || a.quantity == 0 || a.quantity > q.maximum) return {};  // let go
  // The slot must still hold what was asked about.
  auto holds = [&](int slot) {
    const CarriedItem* c = Slot(p, slot);
    return c && c->name == q.name && c->count >= a.quantity;
  };
  switch (q.kind) {
    case Question::Kind::kToStorage:
    case Question::Kind::kFromStorage: {
      const bool in = q.kind == Question::Kind::kToStorage;
      // The player may have closed the storage, moved the item or begun an exchange since the
      // question, so all of it is tested again.
      if (!p.storage_open || q.first < 0 || !holds(in ? q.first : kStorageFirst + q.first) ||
          p.exchange_with != 0)
        return {};
      // The drag is built anew from the question, as the original message is gone; the quantity
      // goes along as an extra argument.
      net::CDragDrop d;
      d.source_window = in ? 1 : 7;
      d.destination_window = in ? 7 : 1;
      d.source_slot = q.first;
      d.destination_slot = q.second;
      DragItem(w, p, d, now_ms, a.quantity);
      return {};
    }
    case Question::Kind::kToTable:
      if (q.first >= 0 && holds(q.first)) PutOnTable(w, p, q.first, q.second, a.quantity);
      return {};
    case Question::Kind::kSell:
      // The window is taken from the shop open now. If that shop has been closed or turned to
      // selling meanwhile, OpenShopkeeper returns null and nothing is sold.
      if (q.first >= 0 && holds(q.first) && p.exchange_with == 0)
        Sell(w, p, ShopWindow(p.shop_kind), q.first, a.quantity);
      return {};
    case Question::Kind::kBuy:
      // Buy tests the row, the distance and the money again, so money spent since the question
      // can't be spent twice.
      if (p.exchange_with == 0) Buy(w, p, ShopWindow(p.shop_kind), q.first, q.second, a.quantity);
      return {};
    case Question::Kind::kNone:
      break;
  }
  return {};
}

void ConfirmExchange(WorldState& w, Being& p) {
  int s = 0;
  Exchange* e = ExchangeOf(w, p.id, &s);
  // A second confirm from the same player changes nothing. The first only shows on both tables;
  // the other player's confirm starts the swap.
  if (!e || e->side[s].confirmed) return;
  e->side[s].confirmed = true;
  if (e->side[1 - s].confirmed)
    Swap(w, e);
  else
    ShowTable(w, *e);
}

void CallOffExchange(WorldState& w, Being& p) {
  int s = 0;
  if (Exchange* e = ExchangeOf(w, p.id, &s)) CloseExchange(w, e, "교환이 취소되었습니다.");
}

void TickTrade(WorldState& w) {
  // The index moves on only past an exchange that stays. Closing one shifts the next into its
  // place, which would be skipped by a step.
  for (size_t i = 0; i < w.exchanges.size();) {
    Exchange& e = w.exchanges[i];
    const Being* a = w.Player(e.side[0].player);
    const Being* b = w.Player(e.side[1].player);
    // Starting an exchange needs the players within kReachCells, but going on only needs both
    // alive, on one map and in view of each other. A player who has left the world comes back as
    // null and ends it too.
    if (a && b && a->dead_since < 0 && b->dead_since < 0 && a->map == b->map &&
        InView(a->x, a->y, b->x, b->y)) {
      ++i;
      continue;
    }
    CloseExchange(w, &e, "교환이 취소되었습니다.");
  }
}

}  // namespace devserver
