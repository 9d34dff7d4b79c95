/*
 * A byte queue of fixed capacity that wraps around its end. Put copies in at write_pos_, Peek
 * copies out at read_pos_, and Skip releases bytes; Get is Peek followed by Skip. Equal positions
 * can mean empty or full, so count_ decides.
 */
#include "shell/ring_buffer.h"

#include <cstring>
#include <new>

namespace shell {

TBuffer::TBuffer(int32_t capacity) {
  if (capacity > 0) {
    data_.reset(new (std::nothrow) uint8_t[static_cast<size_t>(capacity)]);
    // If the allocation fails, capacity_ is not set and Put refuses all data.
    if (data_) capacity_ = capacity;
  }
}

void TBuffer::Clear() {
  count_ = 0;
  read_pos_ = 0;
  write_pos_ = 0;
}

// Needs length <= capacity_. With capacity 10, pos 7 and length 5, tail is 3 and pos becomes 2.
void TBuffer::Advance(int32_t& pos, int32_t length) const {
  const int32_t tail = capacity_ - pos;
  pos = length < tail ? pos + length : length - tail;
}

bool TBuffer::Put(const void* source, int32_t length) {
  // All or nothing: a block that does not fit whole changes nothing.
  if (length <= 0 || capacity_ == 0 || length > capacity_ - count_) return false;
  const auto* src = static_cast<const uint8_t*>(source);
  const int32_t tail = capacity_ - write_pos_;
  if (length <= tail) {
    std::memcpy(data_.get() + write_pos_, src, static_cast<size_t>(length));
  } else {
    std::memcpy(data_.get() + write_pos_, src, static_cast<size_t>(tail));
    std::memcpy(data_.get(), src + tail, static_cast<size_t>(length - tail));
  }
  Advance(write_pos_, length);
  count_ += length;
  // Added as unsigned so that the running total wraps instead of overflowing a signed value.
  total_in_ =
      static_cast<int32_t>(static_cast<uint32_t>(total_in_) + static_cast<uint32_t>(length));
  return true;
}

bool TBuffer::Peek(void* destination, int32_t length) const {
  if (length < 0 || count_ < length) return false;
  if (length == 0) return true;
  auto* dst = static_cast<uint8_t*>(destination);
  const int32_t tail = capacity_ - read_pos_;
  if (length <= tail) {
    std::memcpy(dst, data_.get() + read_pos_, static_cast<size_t>(length));
  } else {
    std::memcpy(dst, data_.get() + read_pos_, static_cast<size_t>(tail));
    std::memcpy(dst + tail, data_.get(), static_cast<size_t>(length - tail));
  }
  return true;
}

bool TBuffer::Get(void* destination, int32_t length) {
  // Zero is refused here, although Peek accepts it.
  if (length == 0 || !Peek(destination, length)) return false;
  return Skip(length);
}

bool TBuffer::Skip(int32_t length) {
  if (length <= 0 || length > count_) return false;
  Advance(read_pos_, length);
  count_ -= length;
  total_out_ =
      static_cast<int32_t>(static_cast<uint32_t>(total_out_) + static_cast<uint32_t>(length));
  return true;
}

}  // namespace shell
