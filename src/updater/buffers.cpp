#include "updater/buffers.h"

#include <algorithm>
#include <cstring>

namespace updater {

bool TBufferClass::Put(int32_t length, const uint8_t* source) {
  if (length <= 0 || length > Free() || source == nullptr) return false;
  const int32_t first = std::min(length, kSize - write_);
  std::memcpy(data_.data() + write_, source, static_cast<size_t>(first));
  if (length > first)
    std::memcpy(data_.data(), source + first, static_cast<size_t>(length - first));
  write_ = (write_ + length) % kSize;
  return true;
}

bool TBufferClass::Peek(int32_t length, uint8_t* destination) const {
  if (length < 0 || length > Count()) return false;
  if (length == 0) return true;
  const int32_t first = std::min(length, kSize - read_);
  std::memcpy(destination, data_.data() + read_, static_cast<size_t>(first));
  if (length > first)
    std::memcpy(destination + first, data_.data(), static_cast<size_t>(length - first));
  return true;
}

int32_t TBufferClass::Get(int32_t length, uint8_t* destination) {
  if (length <= 0 || length > Count()) return 0;
  Peek(length, destination);
  read_ = (read_ + length) % kSize;
  return length;
}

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

void TComDataList::Clear() {
  frames_.clear();
  pending_.clear();
}

}  // namespace updater
