/*
 * Keeps packet bytes and packet lengths in two rings that move together, so the oldest length
 * tells how many bytes to take next.
 */
#include "net/buffers.h"

#include <cstring>
#include <new>

namespace net {

TPacketBuffer::TPacketBuffer(int32_t byte_capacity)
    : lengths_(new uint32_t[kSlots]()), store_(byte_capacity) {}

void TPacketBuffer::Clear() {
  packet_count_ = 0;
  read_index_ = 0;
  write_index_ = 0;
  std::memset(lengths_.get(), 0, kSlots * sizeof(uint32_t));
  store_.Clear();
}

bool TPacketBuffer::PutPacket(const void* source, uint32_t length) {
  // A greater length would not fit the int32_t the store takes.
  if (packet_count_ >= kSlots || length > 0x7FFFFFFF) return false;
  // The bytes go first: if the store refuses them, no length is recorded.
  if (!store_.Put(source, static_cast<int32_t>(length))) return false;
  lengths_[write_index_] = length;
  write_index_ = (write_index_ + 1) % kSlots;
  ++packet_count_;
  return true;
}

bool TPacketBuffer::GetPacket(void* destination, uint32_t room, uint32_t* length) {
  if (packet_count_ == 0) return false;
  const uint32_t len = lengths_[read_index_];
  if (len > room || !store_.Get(destination, static_cast<int32_t>(len))) return false;
  lengths_[read_index_] = 0;
  // Wraps from slot 8191 to 0.
  read_index_ = (read_index_ + 1) % kSlots;
  --packet_count_;
  if (length) *length = len;
  return true;
}

}  // namespace net
