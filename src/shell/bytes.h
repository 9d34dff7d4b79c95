// The one bounds-checked reader and the one writer of message and file bytes: little-endian,
// field by field, never a cast of a struct onto bytes. A read past the end yields zeros and
// marks the reader short; nothing reads outside its buffer, whatever the bytes say.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace shell {

class ByteReader {
 public:
  ByteReader() = default;
  explicit ByteReader(std::span<const uint8_t> data) : data_(data) {}
  ByteReader(const void* data, size_t size) : data_(static_cast<const uint8_t*>(data), size) {}

  size_t Size() const { return data_.size(); }
  std::span<const uint8_t> Data() const { return data_; }
  // True once any read reached past the end.
  bool Short() const { return short_; }

  // Reads at an absolute offset.
  uint8_t U8At(size_t off) const;
  uint16_t U16At(size_t off) const;
  uint32_t U32At(size_t off) const;
  int16_t I16At(size_t off) const { return static_cast<int16_t>(U16At(off)); }
  int32_t I32At(size_t off) const { return static_cast<int32_t>(U32At(off)); }
  // Copies out.size() bytes; zeros past the end.
  void BytesAt(size_t off, std::span<uint8_t> out) const;
  // A text in a fixed field of `width` bytes, ending at its first zero byte.
  std::string FixedTextAt(size_t off, size_t width) const;
  // A text from `off` up to a zero byte or the end of the data.
  std::string ZTextAt(size_t off) const;
  // A word text: uint16 count, characters, zero byte. A count above 4093 reads as empty; the
  // text ends at a zero byte among its characters.
  std::string WordTextAt(size_t off) const;
  // A short text N: length byte L, then N bytes of which the first L count (L cut to N).
  std::string ShortTextAt(size_t off, size_t n) const;

  // Sequential reads from the current position.
  size_t Pos() const { return pos_; }
  size_t Remaining() const { return pos_ < data_.size() ? data_.size() - pos_ : 0; }
  void Seek(size_t pos) { pos_ = pos; }
  void Skip(size_t n) { pos_ += n; }
  uint8_t U8() { return Advance(U8At(pos_), 1); }
  uint16_t U16() { return Advance(U16At(pos_), 2); }
  uint32_t U32() { return Advance(U32At(pos_), 4); }
  int16_t I16() { return static_cast<int16_t>(U16()); }
  int32_t I32() { return static_cast<int32_t>(U32()); }
  void Bytes(std::span<uint8_t> out) {
    BytesAt(pos_, out);
    pos_ += out.size();
  }
  std::string FixedText(size_t width) {
    std::string s = FixedTextAt(pos_, width);
    pos_ += width;
    return s;
  }
  // Whether `n` more bytes are there (counts and sizes are checked before anything is made).
  bool Has(size_t n) const { return n <= Remaining(); }

 private:
  template <class T>
  T Advance(T v, size_t n) {
    pos_ += n;
    return v;
  }
  bool Covers(size_t off, size_t n) const;
  std::span<const uint8_t> data_;
  size_t pos_ = 0;
  mutable bool short_ = false;
};

class ByteWriter {
 public:
  ByteWriter() = default;
  explicit ByteWriter(size_t size) : data_(size, 0) {}

  // Writes at an absolute offset, growing the data (with zeros) as needed.
  void U8At(size_t off, uint8_t v);
  void U16At(size_t off, uint16_t v);
  void U32At(size_t off, uint32_t v);
  void I16At(size_t off, int16_t v) { U16At(off, static_cast<uint16_t>(v)); }
  void I32At(size_t off, int32_t v) { U32At(off, static_cast<uint32_t>(v)); }
  void BytesAt(size_t off, std::span<const uint8_t> bytes);
  // A text in a fixed field of `width` bytes: at most width - 1 characters, zero filled.
  void FixedTextAt(size_t off, std::string_view text, size_t width);
  // Characters and a zero byte; returns the bytes written.
  size_t ZTextAt(size_t off, std::string_view text);
  // A word text cut to 4093 characters, its zero byte after it; returns count + 2.
  size_t WordTextAt(size_t off, std::string_view text);
  // A short text N, cut to N characters; always N + 1 bytes.
  void ShortTextAt(size_t off, std::string_view text, size_t n);

  // Sequential writes at the end.
  void U8(uint8_t v) { U8At(data_.size(), v); }
  void U16(uint16_t v) { U16At(data_.size(), v); }
  void U32(uint32_t v) { U32At(data_.size(), v); }
  void I16(int16_t v) { I16At(data_.size(), v); }
  void I32(int32_t v) { I32At(data_.size(), v); }
  void Bytes(std::span<const uint8_t> b) { BytesAt(data_.size(), b); }
  void Bytes(std::string_view s) {
    BytesAt(data_.size(),
            std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(s.data()), s.size()));
  }
  void FixedText(std::string_view text, size_t width) { FixedTextAt(data_.size(), text, width); }

  void Resize(size_t size) { data_.resize(size, 0); }
  size_t Size() const { return data_.size(); }
  const std::vector<uint8_t>& Data() const { return data_; }
  std::vector<uint8_t> Take() { return std::move(data_); }

 private:
  void Grow(size_t end) {
    if (end > data_.size()) data_.resize(end, 0);
  }
  std::vector<uint8_t> data_;
};

}  // namespace shell
