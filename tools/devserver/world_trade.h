// Trade: money (an inventory item counted like any other), buying from and selling to the
// world's shops while their trade window is open, exchanges between two players, and the
// quantity questions that come before moving part of a stack. Every drag that involves the
// inventory comes through here first.
#pragma once

#include <cstdint>

#include "net/client_messages.h"
#include "world_state.h"

namespace devserver {

// Money: the item "전" (UTF-8), drawn with the gold coin's picture.
extern const char* const kMoneyName;
extern const char* const kMoneyPicture;
// A player's money: every 전 in its inventory.
uint64_t Money(const Being& p);
// Adds money to the inventory (stacking onto the money it has). False when there is no room.
bool GiveMoney(const WorldState& w, Being& p, uint64_t amount);

// Trades with a shop need the shopkeeper this close (cells), besides its window open.
constexpr int kShopReachCells = 6;
// Most of one kind of goods bought at once.
constexpr uint32_t kMostBought = 1000;
// A shop pays this share of its own price for what it sells (a half).
constexpr uint32_t SalePrice(uint32_t price) { return price / 2; }

// Any drag and drop (message 22): to the paper doll, a shop, the exchange table or another
// player, the storage (asking how many of a stack first), and the ground.
void DragThings(WorldState& w, Being& p, const net::CDragDrop& drag, int64_t now_ms);
// The answer to a quantity question (27): carries on the move with that many, or drops it.
// "" when taken, else why it was refused (an answer to nothing asked).
std::string QuantityAnswer(WorldState& w, Being& p, const net::CQuantityAnswer& answer,
                           int64_t now_ms);

// The exchange window's confirm (message 20 on window 6); the swap happens once both did.
void ConfirmExchange(WorldState& w, Being& p);
// The exchange window's cancel (28), or p left, fell, or went to another map: the exchange
// ends for both and nothing changes hands.
void CallOffExchange(WorldState& w, Being& p);
// Exchanges whose players are no longer on one map in sight of each other end.
void TickTrade(WorldState& w);

}  // namespace devserver
