/*
 * Writes tables of fixed-width text records through SwappedField, which pads each text with zeros
 * and swaps the nibbles of every byte.
 */
#include "table_writers.h"

#include <algorithm>
#include <cstring>

#include "shell/bytes.h"

namespace formats {

namespace {
// Its own inverse: 0x41 becomes 0x14 and back.
uint8_t Swap(uint8_t b) { return static_cast<uint8_t>(((b << 4) | (b >> 4)) & 0xFF); }

void SwappedField(shell::ByteWriter& w, const std::string& text, size_t width, bool length_byte) {
  std::vector<uint8_t> f(width, 0);
  if (length_byte) {
    // Keeps n at 254 or less for the 255-byte records, so it fits the length byte.
    const size_t n = std::min(text.size(), width - 1);
    f[0] = static_cast<uint8_t>(n);
    std::memcpy(f.data() + 1, text.data(), n);
  } else {
    std::memcpy(f.data(), text.data(), std::min(text.size(), width - 1));
  }
  // The length byte is swapped too: "ABC" starts 0x30, 0x14, 0x24, 0x34.
  for (auto& b : f) b = Swap(b);
  w.Bytes(f);
}
}  // namespace

std::vector<uint8_t> WriteStringDb(const std::vector<std::string>& lines) {
  shell::ByteWriter w;
  for (const auto& l : lines) SwappedField(w, l, 255, true);
  return w.Take();
}

std::vector<uint8_t> WriteTranslationTable(
    const std::vector<std::pair<std::string, std::string>>& entries) {
  shell::ByteWriter w;
  w.Bytes("ACS0");
  w.U32(0);
  w.I32(static_cast<int32_t>(entries.size()));
  for (const auto& [source, replacement] : entries) {
    // The replacement is stored before the source, the reverse of the pair's order.
    SwappedField(w, replacement, 200, false);
    SwappedField(w, source, 200, false);
  }
  return w.Take();
}

}  // namespace formats
