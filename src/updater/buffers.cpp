/*
 * Queues copies of outgoing frames, first in, first out, so the caller may reuse its buffer after
 * Add.
 */
#include "updater/buffers.h"

namespace updater {

int TComDataList::Add(int length, const uint8_t* source) {
  if (length < 1 || length > kMaxFrame || source == nullptr) return kRefused;
  frames_.emplace_back(source, source + length);
  return static_cast<int>(frames_.size());
}

bool TComDataList::TakeFirst(std::vector<uint8_t>* destination) {
  if (frames_.empty()) return false;
  *destination = std::move(frames_.front());
  frames_.pop_front();
  return true;
}

// Drops the unsent rest of a batch too.
void TComDataList::Clear() {
  frames_.clear();
  pending_.clear();
}

}  // namespace updater
