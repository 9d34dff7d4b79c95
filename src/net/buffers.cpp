#include "net/buffers.h"

#include <cstring>

namespace net {

// The packets lie from head_ to tail_, wrapping to the start of the block when the next one
// does not fit before its end (the bytes skipped at the end then belong to nobody). With no
// packet held, head_ and tail_ go back to 0.

TPacketBuffer::TPacketBuffer(int32_t byte_capacity)
    : lengths_(new uint32_t[kSlots]()),
      starts_(new uint32_t[kSlots]()),
      bytes_(new uint8_t[byte_capacity > 0 ? static_cast<uint32_t>(byte_capacity) : 1]),
      capacity_(byte_capacity > 0 ? static_cast<uint32_t>(byte_capacity) : 1) {}

void TPacketBuffer::Clear() {
  packet_count_ = 0;
  read_index_ = 0;
  write_index_ = 0;
  head_ = tail_ = reserved_ = 0;
}

uint8_t* TPacketBuffer::Reserve(uint32_t max) {
  if (packet_count_ >= kSlots || max == 0 || max > capacity_) return nullptr;
  uint32_t at = 0;
  if (packet_count_ > 0) {
    if (head_ < tail_) {
      // Free: after tail_ to the end, and from the start up to head_.
      if (capacity_ - tail_ >= max)
        at = tail_;
      else if (max < head_)
        at = 0;  // wraps; the tail stays short of the head, so the two never meet
      else
        return nullptr;
    } else {
      // Wrapped: free from tail_ up to head_.
      if (head_ - tail_ <= max) return nullptr;
      at = tail_;
    }
  }
  reserved_ = at;
  return bytes_.get() + at;
}

bool TPacketBuffer::PutPacket(const void* source, uint32_t length) {
  uint8_t* room = Reserve(length);
  if (!room) return false;
  std::memcpy(room, source, length);
  Commit(length);
  return true;
}

bool TPacketBuffer::GetPacket(void* destination, uint32_t room, uint32_t* length) {
  const std::span<const uint8_t> p = Front();
  if (p.empty() || p.size() > room) return false;
  std::memcpy(destination, p.data(), p.size());
  if (length) *length = static_cast<uint32_t>(p.size());
  Pop();
  return true;
}

}  // namespace net
