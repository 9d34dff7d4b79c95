/*
 * Reads and writes little-endian fields at byte offsets. A read that does not fit sets the lasting
 * short_ flag instead of failing, so a caller can decode a whole message and ask Short() once at
 * the end. The writer grows data_ before it stores anything, so fields may be written in any order
 * and gaps hold zeros.
 */
#include "shell/bytes.h"

#include <algorithm>
#include <cstring>

#include "shell/text_helpers.h"

namespace shell {

bool ByteReader::Covers(size_t off, size_t n) const {
  // off is compared first so that size - off cannot wrap, and off + n is not formed because it
  // could overflow. With 10 bytes, off 8 and n 2 fit; off 8 and n 3 do not.
  if (off > data_.size() || n > data_.size() - off) {
    short_ = true;
    return false;
  }
  return true;
}

uint8_t ByteReader::U8At(size_t off) const {
  if (!Covers(off, 1)) return 0;
  return data_[off];
}

uint16_t ByteReader::U16At(size_t off) const {
  if (!Covers(off, 2)) {
    // Partly there: the bytes that exist count, the missing ones are zero.
    return static_cast<uint16_t>(off < data_.size() ? data_[off] : 0);
  }
  return static_cast<uint16_t>(data_[off] | (data_[off + 1] << 8));
}

uint32_t ByteReader::U32At(size_t off) const {
  uint8_t b[4] = {};
  // BytesAt keeps the bytes that exist: a final 01 02 reads as 0x0201.
  BytesAt(off, b);
  return static_cast<uint32_t>(b[0]) | (static_cast<uint32_t>(b[1]) << 8) |
         (static_cast<uint32_t>(b[2]) << 16) | (static_cast<uint32_t>(b[3]) << 24);
}

void ByteReader::BytesAt(size_t off, std::span<uint8_t> out) const {
  std::fill(out.begin(), out.end(), 0);
  if (Covers(off, out.size())) {
    if (!out.empty()) std::memcpy(out.data(), data_.data() + off, out.size());
    return;
  }
  // The range did not fit, so size - off is less than out.size() and the copy stays inside out.
  if (off < data_.size()) std::memcpy(out.data(), data_.data() + off, data_.size() - off);
}

std::string ByteReader::FixedTextAt(size_t off, size_t width) const {
  if (!Covers(off, width)) {
    width = off < data_.size() ? data_.size() - off : 0;
  }
  if (width == 0) return {};
  const char* p = reinterpret_cast<const char*>(data_.data() + off);
  return std::string(p, strnlen(p, width));
}

std::string ByteReader::ZTextAt(size_t off) const {
  // An offset exactly at the end is short too, as not even a zero byte is there.
  if (off >= data_.size()) {
    short_ = true;
    return {};
  }
  return FixedTextAt(off, data_.size() - off);
}

std::string ByteReader::WordTextAt(size_t off) const {
  const size_t count = U16At(off);
  if (count > static_cast<size_t>(kMaxWordText)) return {};
  std::string s = FixedTextAt(off + 2, count);
  if (!Covers(off + 2, count)) short_ = true;
  return s;
}

std::string ByteReader::ShortTextAt(size_t off, size_t n) const {
  const size_t len = std::min<size_t>(U8At(off), n);
  std::string s = FixedTextAt(off + 1, len);
  return s;
}

void ByteWriter::U8At(size_t off, uint8_t v) {
  Grow(off + 1);
  data_[off] = v;
}

void ByteWriter::U16At(size_t off, uint16_t v) {
  Grow(off + 2);
  data_[off] = static_cast<uint8_t>(v);
  data_[off + 1] = static_cast<uint8_t>(v >> 8);
}

void ByteWriter::U32At(size_t off, uint32_t v) {
  Grow(off + 4);
  for (int i = 0; i < 4; ++i) data_[off + i] = static_cast<uint8_t>(v >> (8 * i));
}

void ByteWriter::BytesAt(size_t off, std::span<const uint8_t> bytes) {
  Grow(off + bytes.size());
  if (!bytes.empty()) std::memcpy(data_.data() + off, bytes.data(), bytes.size());
}

void ByteWriter::FixedTextAt(size_t off, std::string_view text, size_t width) {
  Grow(off + width);
  if (width == 0) return;
  // One byte stays free for the zero: width 8 takes 7 characters.
  const size_t n = std::min(text.size(), width - 1);
  std::memset(data_.data() + off, 0, width);
  if (n) std::memcpy(data_.data() + off, text.data(), n);
}

size_t ByteWriter::ZTextAt(size_t off, std::string_view text) {
  Grow(off + text.size() + 1);
  if (!text.empty()) std::memcpy(data_.data() + off, text.data(), text.size());
  data_[off + text.size()] = 0;
  return text.size() + 1;
}

size_t ByteWriter::WordTextAt(size_t off, std::string_view text) {
  const size_t n = std::min(text.size(), static_cast<size_t>(kMaxWordText));
  // n + 3 bytes are stored but n + 2 returned: "abc" takes 6 and returns 5, so a field put at off
  // + 5 replaces the closing zero.
  Grow(off + n + 3);
  U16At(off, static_cast<uint16_t>(n));
  if (n) std::memcpy(data_.data() + off + 2, text.data(), n);
  data_[off + 2 + n] = 0;
  return n + 2;
}

void ByteWriter::ShortTextAt(size_t off, std::string_view text, size_t n) {
  Grow(off + n + 1);
  const size_t len = std::min(text.size(), n);
  data_[off] = static_cast<uint8_t>(len);
  // Clears the whole field so that no old bytes remain behind a shorter text.
  std::memset(data_.data() + off + 1, 0, n);
  if (len) std::memcpy(data_.data() + off + 1, text.data(), len);
}

}  // namespace shell
