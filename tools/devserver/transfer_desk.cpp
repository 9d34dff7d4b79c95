#include "transfer_desk.h"

namespace devserver {

uint64_t TransferDesk::Offer(const std::string& address, const std::string& account, int64_t now_ms,
                             std::function<void()> release) {
  Expire(now_ms);
  const uint64_t ticket = next_ticket_++;
  auto& queue = by_address_[address];
  queue.push_back({ticket, account, std::move(release), -1});
  if (queue.size() == 1) ReleaseFront(address, now_ms);
  return ticket;
}

void TransferDesk::ReleaseFront(const std::string& address, int64_t now_ms) {
  auto it = by_address_.find(address);
  if (it == by_address_.end()) return;
  if (it->second.empty()) {
    by_address_.erase(it);
    return;
  }
  Pending& front = it->second.front();
  if (front.open_since >= 0) return;
  front.open_since = now_ms;
  // The callback may offer or cancel again: take it out before running it.
  auto release = std::move(front.release);
  front.release = nullptr;
  if (release) release();
}

void TransferDesk::Cancel(uint64_t ticket, int64_t now_ms) {
  for (auto& [address, queue] : by_address_) {
    for (auto it = queue.begin(); it != queue.end(); ++it) {
      if (it->ticket != ticket) continue;
      // A released transfer stays open: the client may already be on its way to the game
      // server (it closes the log-on connection as soon as it reads the transfer).
      if (it->open_since >= 0) return;
      queue.erase(it);
      const std::string a = address;
      ReleaseFront(a, now_ms);
      return;
    }
  }
}

std::optional<std::string> TransferDesk::Claim(const std::string& address, int64_t now_ms) {
  Expire(now_ms);
  auto it = by_address_.find(address);
  if (it == by_address_.end() || it->second.empty() || it->second.front().open_since < 0)
    return std::nullopt;
  std::string account = std::move(it->second.front().account);
  it->second.pop_front();
  ReleaseFront(address, now_ms);
  return account;
}

void TransferDesk::Expire(int64_t now_ms) {
  std::vector<std::string> touched;
  for (auto& [address, queue] : by_address_) {
    if (!queue.empty() && queue.front().open_since >= 0 &&
        now_ms - queue.front().open_since >= expiry_ms_) {
      queue.pop_front();
      touched.push_back(address);
    }
  }
  for (const auto& a : touched) ReleaseFront(a, now_ms);
}

size_t TransferDesk::Waiting() const {
  size_t n = 0;
  for (const auto& [address, queue] : by_address_) n += queue.size();
  return n;
}

}  // namespace devserver
