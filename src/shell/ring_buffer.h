// TBuffer: a fixed-capacity ring of bytes, the one byte ring of the programs (the client's
// socket buffers and the patcher's receive ring). Storage is allocated once; no operation
// allocates, and every failing operation leaves the ring as it was.
#pragma once

#include <cstdint>
#include <memory>

namespace shell {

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

}  // namespace shell
