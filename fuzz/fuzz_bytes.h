// FuzzBytes: a fuzz input read front to back as the choices of a structured test case. Every
// read takes what it needs from the front; past the end every read gives zeros, so any input,
// however short, is a complete case.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace fuzz {

class FuzzBytes {
 public:
  FuzzBytes(const uint8_t* data, size_t size) : data_(data), size_(data ? size : 0) {}

  bool Empty() const { return at_ >= size_; }
  size_t Left() const { return size_ - at_; }

  uint8_t U8() { return at_ < size_ ? data_[at_++] : 0; }
  uint16_t U16() { return static_cast<uint16_t>(U8() | U8() << 8); }
  uint32_t U32() { return U16() | static_cast<uint32_t>(U16()) << 16; }
  // A number below n (n > 0), from one byte when n fits one, else two.
  uint32_t Below(uint32_t n) { return (n <= 256 ? U8() : U16()) % n; }
  // Up to n bytes as they stand (fewer at the end of the input).
  std::span<const uint8_t> Take(size_t n) {
    const size_t k = n < Left() ? n : Left();
    std::span<const uint8_t> out(data_ + at_, k);
    at_ += k;
    return out;
  }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t at_ = 0;
};

}  // namespace fuzz
