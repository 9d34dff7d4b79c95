// TPacketBuffer: a queue of whole packets of varying length on one byte ring (shell::TBuffer)
// and a ring of 8192 lengths. Storage is allocated once; no operation allocates, and every
// failing operation leaves the buffer as it was.
#pragma once

#include <cstdint>
#include <memory>

#include "shell/ring_buffer.h"

namespace net {

using shell::TBuffer;

class TPacketBuffer {
 public:
  static constexpr uint32_t kSlots = 8192;

  explicit TPacketBuffer(int32_t byte_capacity);
  void Clear();
  bool PutPacket(const void* source, uint32_t length);
  // Copies the oldest packet (exactly its length) to `destination`, whose room is `room`
  // bytes; a packet longer than the room is refused and stays queued.
  bool GetPacket(void* destination, uint32_t room, uint32_t* length = nullptr);
  // Length of the oldest packet, 0 when none.
  uint32_t NextLength() const { return packet_count_ ? lengths_[read_index_] : 0; }

  uint32_t PacketCount() const { return packet_count_; }
  const TBuffer& Store() const { return store_; }

 private:
  uint32_t packet_count_ = 0;
  uint32_t read_index_ = 0;
  uint32_t write_index_ = 0;
  std::unique_ptr<uint32_t[]> lengths_;
  TBuffer store_;
};

}  // namespace net
