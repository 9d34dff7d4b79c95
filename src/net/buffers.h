// TPacketBuffer: a queue of whole packets of varying length. Each packet lies in one piece in a
// block of bytes allocated once, so a packet can be decoded straight into the queue (Reserve,
// Commit) and handed out where it lies (Front, Pop); a ring of 8192 slots keeps the packets'
// places and lengths. No operation allocates, and every failing operation leaves the buffer as
// it was.
#pragma once

#include <cstdint>
#include <memory>
#include <span>

#include "shell/ring_buffer.h"

namespace net {

using shell::TBuffer;

class TPacketBuffer {
 public:
  static constexpr uint32_t kSlots = 8192;

  explicit TPacketBuffer(int32_t byte_capacity);
  void Clear();

  // Room for a packet of up to `max` bytes, in one piece, or nullptr when there is none now.
  // What is written there becomes a packet only by Commit; a later Reserve or Put may hand out
  // the same room again.
  uint8_t* Reserve(uint32_t max);
  // The packet of `length` bytes (at most what was reserved) written at the last Reserve.
  void Commit(uint32_t length) {
    starts_[write_index_] = reserved_;
    lengths_[write_index_] = length;
    write_index_ = (write_index_ + 1) % kSlots;
    if (packet_count_ == 0) head_ = reserved_;
    tail_ = reserved_ + length;
    ++packet_count_;
  }
  bool PutPacket(const void* source, uint32_t length);

  // The oldest packet where it lies (empty when none). Packets put meanwhile never overwrite
  // it; once popped, its bytes stay where they are until the next Reserve or Put.
  std::span<const uint8_t> Front() const {
    if (packet_count_ == 0) return {};
    return {bytes_.get() + starts_[read_index_], lengths_[read_index_]};
  }
  void Pop() {
    if (packet_count_ == 0) return;
    read_index_ = (read_index_ + 1) % kSlots;
    --packet_count_;
    if (packet_count_ == 0)
      head_ = tail_ = 0;
    else
      head_ = starts_[read_index_];
  }
  // Copies the oldest packet (exactly its length) to `destination`, whose room is `room`
  // bytes; a packet longer than the room is refused and stays queued.
  bool GetPacket(void* destination, uint32_t room, uint32_t* length = nullptr);
  // Length of the oldest packet, 0 when none.
  uint32_t NextLength() const { return packet_count_ ? lengths_[read_index_] : 0; }

  uint32_t PacketCount() const { return packet_count_; }

 private:
  uint32_t packet_count_ = 0;
  uint32_t read_index_ = 0;
  uint32_t write_index_ = 0;
  std::unique_ptr<uint32_t[]> lengths_;
  std::unique_ptr<uint32_t[]> starts_;
  std::unique_ptr<uint8_t[]> bytes_;
  uint32_t capacity_ = 0;
  uint32_t head_ = 0;      // where the oldest packet starts
  uint32_t tail_ = 0;      // where the next packet goes
  uint32_t reserved_ = 0;  // where the last Reserve's room starts
};

}  // namespace net
