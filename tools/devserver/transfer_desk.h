// Hands a log-on from the log-on server to the game server.
//
// The client's game hello carries nothing that names its account, so the game server knows a
// newcomer only by its address. The desk keeps, per address, the accounts that logged on there
// and were sent on, and gives the oldest to the next game connection from the same address.
// Only one transfer per address is open at a time: a second log-on from that address waits (its
// answer is held back) until the first has reached the game server or its time has run out, so
// two players behind one address can never be given each other's accounts.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <string>

namespace devserver {

class TransferDesk {
 public:
  explicit TransferDesk(int64_t expiry_ms = 15000) : expiry_ms_(expiry_ms) {}

  // Queues a transfer; `release` runs when it is this one's turn (at once when the address has
  // none open), with the time, and should send the client on. Returns a ticket for Cancel.
  uint64_t Offer(const std::string& address, const std::string& account, int64_t now_ms,
                 std::function<void()> release);
  // A log-on connection that closed before its turn came.
  void Cancel(uint64_t ticket, int64_t now_ms);
  // The account of the open transfer from that address, which is then closed (the next one
  // queued there is released); nullopt when none is open or it has run out.
  std::optional<std::string> Claim(const std::string& address, int64_t now_ms);
  // Ends transfers that ran out and releases the next ones.
  void Expire(int64_t now_ms);

  size_t Waiting() const;

 private:
  struct Pending {
    uint64_t ticket;
    std::string account;
    std::function<void()> release;
    int64_t open_since = -1;  // when it was released; -1 while queued
  };
  void ReleaseFront(const std::string& address, int64_t now_ms);

  int64_t expiry_ms_;
  uint64_t next_ticket_ = 1;
  std::map<std::string, std::deque<Pending>> by_address_;
};

}  // namespace devserver
