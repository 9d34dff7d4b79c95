/*
 * Reads pairs of fixed-size texts into memory and replaces a text that exactly equals a source.
 * Loading empties the table first and decodes both halves of an entry through Field; Translate
 * then searches in file order.
 */
#include "data/translation.h"

#include <algorithm>
#include <cstring>

#include "net/check_value.h"
#include "platform/files.h"
#include "shell/bytes.h"

namespace data {

namespace {
std::string Field(const shell::ByteReader& r, size_t off) {
  uint8_t raw[TAnsStringClass::kField];
  r.BytesAt(off, raw);
  net::SwapNibbles(raw, sizeof raw);
  const char* p = reinterpret_cast<const char*>(raw);
  // The bound covers a field that fills all 200 bytes and has no zero byte.
  std::string s(p, strnlen(p, sizeof raw));
  return s.empty() ? std::string("New Line") : s;
}
}  // namespace

bool TAnsStringClass::LoadFromFile(const platform::Files& files, std::string_view name) {
  auto bytes = files.ReadAll(name);
  if (!bytes) return false;
  LoadFromBytes(*bytes);
  return true;
}

void TAnsStringClass::LoadFromBytes(std::span<const uint8_t> bytes) {
  entries_.clear();
  shell::ByteReader r(bytes);
  const int32_t count = r.I32At(8);
  // Only entries that the file holds whole are read.
  const size_t whole = bytes.size() >= 12 ? (bytes.size() - 12) / (2 * kField) : 0;
  // A count of zero or less gives no entries. A file of 1000 bytes holds (1000 - 12) / 400 = 2
  // whole entries, even if its count says 50.
  const size_t n = count > 0 ? std::min<size_t>(static_cast<size_t>(count), whole) : 0;
  entries_.reserve(n);
  for (size_t i = 0; i < n; ++i) {
    const size_t off = 12 + i * 2 * kField;
    std::string replacement = Field(r, off);
    std::string source = Field(r, off + kField);
    entries_.emplace_back(std::move(source), std::move(replacement));
  }
}

std::string TAnsStringClass::Translate(std::string_view text) const {
  for (const auto& [source, replacement] : entries_)
    if (source == text) return replacement;
  return std::string(text);
}

}  // namespace data
