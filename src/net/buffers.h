// TBuffer: a fixed-capacity ring of bytes. TPacketBuffer: a queue of whole packets of varying
// length on one TBuffer and a ring of 8192 lengths. Storage is allocated once; no operation
// allocates, and every failing operation leaves the buffer as it was.
#pragma once

#include <cstdint>
#include <memory>

namespace net {

class TBuffer {
 public:
  explicit TBuffer(int32_t capacity);
  TBuffer(const TBuffer&) = delete;
  TBuffer& operator=(const TBuffer&) = delete;

  void Clear();
  bool Put(const void* source, int32_t length);
  bool Peek(void* destination, int32_t length) const;
  bool Get(void* destination, int32_t length);
  bool Skip(int32_t length);
  // The oldest held bytes that lie in one piece (up to the end of the block), without copying;
  // valid until the next Put, Get, Skip or Clear.
  const uint8_t* ContiguousData(int32_t* length) const {
    *length = count_ < capacity_ - read_pos_ ? count_ : capacity_ - read_pos_;
    return data_.get() + read_pos_;
  }

  int32_t Capacity() const { return capacity_; }
  int32_t Count() const { return count_; }
  int32_t ReadPos() const { return read_pos_; }
  int32_t WritePos() const { return write_pos_; }
  int32_t TotalIn() const { return total_in_; }
  int32_t TotalOut() const { return total_out_; }

 private:
  void Advance(int32_t& pos, int32_t length) const;
  std::unique_ptr<uint8_t[]> data_;
  int32_t capacity_ = 0;
  int32_t count_ = 0;
  int32_t read_pos_ = 0;
  int32_t write_pos_ = 0;
  int32_t total_in_ = 0;
  int32_t total_out_ = 0;
};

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
