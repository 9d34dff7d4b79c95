// What the world's people offer when a player double-clicks them, as the world list sets it
// up: a merchant's shop, the storage keeper's storage, a villager's talk (and its news), a
// villager's shop in the trade window (the hunter's).
#pragma once

#include <string>

#include "formats/world_list.h"
#include "world_state.h"

namespace devserver {

// The merchant's words on screen (80) and its price list (67).
void OpenShop(Being& p, const Being& merchant);
// The storage window (50, window 7) and its 40 slots.
void OpenStorage(Being& p, const Being& keeper);
// A conversation in the trade window: a title, a text and buttons that send their command
// back (message 43): "news" when the villager has news, and "bye".
void Talk(Being& p, const Being& who, bool news);
// A shop in the trade window (66) with a portrait from a sprite library, and its price list.
void OpenTradeShop(Being& p, const Being& keeper);
// A button of a conversation: "news" is told by the nearest villager in view who has news.
void TalkButton(WorldState& w, Being& p, const std::string& command);
// The price list as message 67 carries it: "name:picture:colour:price전:count:extra,...".
std::string GoodsText(const WorldState& w, const std::vector<formats::WorldGood>& goods);

}  // namespace devserver
