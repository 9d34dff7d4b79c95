// What the world's people offer when a player double-clicks them: the merchant's shop, the
// storage keeper's storage, a villager's talk (and its news), the hunter's shop.
#pragma once

#include <string>

#include "world_state.h"

namespace devserver {

void OpenShop(WorldState& w, Being& p, const Being& merchant);
void OpenStorage(Being& p, const Being& keeper);
// A conversation in the trade window: a title, a text and buttons that send their command
// back (message 43).
void Talk(Being& p, const Being& who, bool news);
// The hunter's shop: the trade window with a portrait from a sprite library, and its goods.
void OpenHunterShop(WorldState& w, Being& p, const Being& hunter);
// A button of a conversation: "news" is told by the nearest villager in view.
void TalkButton(WorldState& w, Being& p, const std::string& command);

}  // namespace devserver
