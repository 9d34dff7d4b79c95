#include "patch_writer.h"

#include <algorithm>
#include <cstring>

#include "shell/bytes.h"
#include "shell/crc32.h"

namespace formats {

namespace {

constexpr size_t kAnchor = 16;
constexpr size_t kMaxCopy = 32768;
constexpr size_t kMaxLiteral = 65535;

uint64_t AnchorHash(const uint8_t* p) {
  uint64_t a, b;
  std::memcpy(&a, p, 8);
  std::memcpy(&b, p + 8, 8);
  uint64_t h = a * 0x9E3779B97F4A7C15ull ^ (b + 0x632BE59BD9B4E019ull);
  h ^= h >> 29;
  h *= 0xBF58476D1CE4E5B9ull;
  return h ^ (h >> 32);
}

}  // namespace

std::vector<uint8_t> WriteQcd(const std::vector<QcdRecord>& records) {
  shell::ByteWriter w;
  w.Bytes("QCD0");
  w.U32(0);
  w.U32(static_cast<uint32_t>(records.size()));
  w.U32(0);
  w.U32(0);
  for (const auto& r : records) {
    w.U8(r.kind);
    w.U16(r.kind == 3 ? static_cast<uint16_t>(r.data.size()) : r.length);
    if (r.kind == 1 || r.kind == 2) w.U32(r.offset);
    if (r.kind == 2) {
      w.U8(r.from);
      w.U8(r.to);
    }
    if (r.kind == 3) w.Bytes(r.data);
  }
  return w.Take();
}

std::vector<uint8_t> DiffQcd(std::span<const uint8_t> old_v, std::span<const uint8_t> new_v) {
  std::vector<QcdRecord> records;
  std::vector<uint8_t> literal;
  auto flush_literal = [&] {
    for (size_t i = 0; i < literal.size(); i += kMaxLiteral) {
      QcdRecord r;
      r.kind = 3;
      r.data.assign(literal.begin() + static_cast<long>(i),
                    literal.begin() + static_cast<long>(std::min(literal.size(), i + kMaxLiteral)));
      records.push_back(std::move(r));
    }
    literal.clear();
  };
  auto copy = [&](size_t offset, size_t length) {
    flush_literal();
    for (size_t done = 0; done < length; done += kMaxCopy) {
      QcdRecord r;
      r.kind = 1;
      r.offset = static_cast<uint32_t>(offset + done);
      r.length = static_cast<uint16_t>(std::min(kMaxCopy, length - done));
      records.push_back(r);
    }
  };

  // Every offset of the old version, indexed by the hash of the 16 bytes starting there.
  size_t table_size = 1;
  while (table_size < old_v.size() * 2) table_size <<= 1;
  std::vector<uint32_t> table(old_v.size() >= kAnchor ? table_size : 0, UINT32_MAX);
  if (!table.empty())
    for (size_t p = 0; p + kAnchor <= old_v.size(); ++p)
      table[AnchorHash(old_v.data() + p) & (table_size - 1)] = static_cast<uint32_t>(p);

  size_t i = 0;
  while (i < new_v.size()) {
    if (!table.empty() && i + kAnchor <= new_v.size()) {
      const uint32_t p = table[AnchorHash(new_v.data() + i) & (table_size - 1)];
      if (p != UINT32_MAX && std::memcmp(old_v.data() + p, new_v.data() + i, kAnchor) == 0) {
        size_t start_new = i, start_old = p;
        // Grow backwards into the pending literal, then forwards.
        while (!literal.empty() && start_old > 0 && old_v[start_old - 1] == literal.back()) {
          literal.pop_back();
          --start_new;
          --start_old;
        }
        size_t len = i - start_new + kAnchor;
        while (start_new + len < new_v.size() && start_old + len < old_v.size() &&
               new_v[start_new + len] == old_v[start_old + len])
          ++len;
        copy(start_old, len);
        i = start_new + len;
        continue;
      }
    }
    literal.push_back(new_v[i++]);
  }
  flush_literal();
  auto patch = WriteQcd(records);
  // Check values in header bytes the format leaves to the writer: a marker at 4, the CRC-32 of
  // the version the patch expects at 12 and of the version it makes at 16. An updater that
  // knows them skips a file that already has its new version (a patch run that was cut short
  // and is run again) and refuses one that is neither.
  shell::ByteWriter w;
  w.Bytes(patch);
  w.BytesAt(4, std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(kQcdChecksMarker), 4));
  w.U32At(12, shell::Crc32(old_v));
  w.U32At(16, shell::Crc32(new_v));
  return w.Take();
}

}  // namespace formats
