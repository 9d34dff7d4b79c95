// What the world's people offer when a player double-clicks them, as the world list sets it
// up: a merchant's shop, the storage keeper's storage, a villager's talk (and its news), a
// villager's shop in the trade window (the hunter's). Each shop also buys what it sells: its
// window's confirm button turns it from selling to buying and back.
#pragma once

#include <string>

#include "formats/world_list.h"
#include "net/client_messages.h"
#include "world_state.h"

namespace devserver {

// The merchant's words on screen (80) and its price list (67): a shop of kind 5.
void OpenShop(Being& p, const Being& merchant);
// The storage window (50, window 7) and its 40 slots.
void OpenStorage(Being& p, const Being& keeper);
// A conversation in the trade window: a title, a text and buttons that send their command
// back (message 43): "news" when the villager has news, and "bye".
void Talk(Being& p, const Being& who, bool news);
// A shop in the trade window (66, kind 3) with a portrait from a sprite library, and its price
// list.
void OpenTradeShop(Being& p, const Being& keeper);
// The same shop buying: a merchant's as kind 1, a villager's as kind 4 (66), and what it pays
// for each of its goods (67).
void OpenBuyer(const WorldState& w, Being& p, const Being& keeper);
// The trade window's buttons (message 30 for windows 18, 23 and 26): cancel closes the shop,
// confirm turns it from selling to buying and back (while the shopkeeper is in view).
void ShopAnswer(WorldState& w, Being& p, const net::CWindowAnswer& answer);
// The window a shop of this kind drags its goods from or takes items into (18, 23, 26).
int ShopWindow(uint8_t kind);
// A button of a conversation: "news" is told by the nearest villager in view who has news.
void TalkButton(WorldState& w, Being& p, const std::string& command);
// The price list as message 67 carries it: "name:picture:colour:price전:count:extra,...".
std::string GoodsText(const WorldState& w, const std::vector<formats::WorldGood>& goods);
// The goods as a shop's rows.
std::vector<Ware> Wares(const std::vector<formats::WorldGood>& goods);

}  // namespace devserver
