#include "codec/lzrw1kh.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace codec {

// The 8-byte compares count matching bytes from the low end.
static_assert(std::endian::native == std::endian::little);

namespace {

constexpr uint16_t kEmpty = 0xFFFF;
constexpr int kMaxRun = 4095;
constexpr int kMaxCopy = 18;
constexpr int kWindow = 4096;

// One table for the life of the program, reset with one fill per block.
uint16_t g_hash[4096];

inline uint32_t Hash(uint32_t b0, uint32_t b1, uint32_t b2) {
  return ((40543u * ((((b0 << 4) ^ b1) << 4) ^ b2)) >> 4) & 0x0FFF;
}

}  // namespace

int Compression(const uint8_t* src, uint8_t* dst, int n) {
  if (n < 0) n = 0;
  if (n > kMaxBlock) n = kMaxBlock;
  uint16_t* const table = g_hash;
  std::fill(table, table + 4096, kEmpty);
  dst[0] = 0x40;
  int x = 0, y = 3, z = 1, items = 0;
  uint32_t control = 0;
  // Bytes past the end of the block count as zeros for the hash.
  auto at = [&](int i) -> uint32_t { return i < n ? src[i] : 0u; };
  while (x < n && y <= n) {
    if (items == 16) {
      dst[z] = static_cast<uint8_t>(control >> 8);
      dst[z + 1] = static_cast<uint8_t>(control);
      z = y;
      y += 2;
      items = 0;
    }
    const uint8_t b = src[x];
    int run = 1;
    if (x + 1 < n && src[x + 1] == b) {
      const int run_end = std::min(n, x + kMaxRun);
      while (x + run < run_end && src[x + run] == b) ++run;
    }
    if (run >= 16) {
      dst[y] = 0;
      dst[y + 1] = static_cast<uint8_t>((run - 16) >> 8);
      dst[y + 2] = static_cast<uint8_t>((run - 16) & 0xFF);
      dst[y + 3] = b;
      y += 4;
      x += run;
      control = (control << 1) | 1;
    } else {
      uint32_t h;
      if (x + 4 <= n) [[likely]] {
        uint32_t v;
        std::memcpy(&v, src + x, 4);
        h = Hash(v & 0xFF, (v >> 8) & 0xFF, (v >> 16) & 0xFF);
      } else {
        h = Hash(at(x), at(x + 1), at(x + 2));
      }
      const uint16_t entry = table[h];
      int match = 0;
      if (entry != kEmpty && x - entry < kWindow) {
        const int limit = std::min(kMaxCopy, n - x);
        const uint8_t* a = src + entry;
        const uint8_t* c = src + x;
        // Eight bytes at a time while both sides have them, then byte by byte.
        while (match + 8 <= limit) {
          uint64_t va, vc;
          std::memcpy(&va, a + match, 8);
          std::memcpy(&vc, c + match, 8);
          if (va != vc) {
            match += __builtin_ctzll(va ^ vc) / 8;
            goto counted;
          }
          match += 8;
        }
        while (match < limit && a[match] == c[match]) ++match;
      counted:;
      }
      table[h] = static_cast<uint16_t>(x);
      if (match >= 3) {
        const uint32_t key = (static_cast<uint32_t>(x - entry) << 4) + static_cast<uint32_t>(match - 3);
        dst[y] = static_cast<uint8_t>(key >> 8);
        dst[y + 1] = static_cast<uint8_t>(key);
        y += 2;
        x += match;
        control = (control << 1) | 1;
      } else {
        dst[y++] = b;
        ++x;
        control <<= 1;
      }
    }
    ++items;
  }
  control <<= (16 - items);
  dst[z] = static_cast<uint8_t>(control >> 8);
  dst[z + 1] = static_cast<uint8_t>(control);
  if (y > n) {
    dst[0] = 0x80;
    if (n) std::memmove(dst + 1, src, static_cast<size_t>(n));
    return n + 1;
  }
  return y;
}

int DecompressionChecked(const uint8_t* src, uint8_t* dst, int n, bool* refused) {
  bool dummy = false;
  bool& bad = refused ? *refused : dummy;
  bad = false;
  if (n < 2) return 0;
  if (src[0] == 0x80) {
    if (n - 1 > kMaxBlock) return bad = true, 0;
    std::memcpy(dst, src + 1, static_cast<size_t>(n - 1));
    return n - 1;
  }
  if (n < 3) return bad = true, 0;
  uint32_t control = (static_cast<uint32_t>(src[1]) << 8) | src[2];
  int in = 3, out = 0, bits = 16;
  while (in < n) {
    if (bits == 0) {
      if (in + 2 > n) return bad = true, 0;
      control = (static_cast<uint32_t>(src[in]) << 8) | src[in + 1];
      in += 2;
      bits = 16;
      if (in >= n) break;  // a control word with no items after it ends the block
    }
    if ((control & 0x8000) == 0) {
      // A row of literals: as many as the control word's leading zero bits say.
      int k = control == 0 ? bits : __builtin_clz(control << 16);
      k = std::min({k, bits, n - in});
      if (out + k > kMaxBlock) return bad = true, 0;
      if (in + 16 <= n && out + 16 <= kMaxBlock)
        std::memcpy(dst + out, src + in, 16);  // at most 16 literals; the extra bytes are rewritten
      else
        std::memcpy(dst + out, src + in, static_cast<size_t>(k));
      out += k;
      in += k;
      control = (control << k) & 0xFFFF;
      bits -= k;
      continue;
    }
    if (in + 2 > n) return bad = true, 0;
    const int d = (src[in] << 4) | (src[in + 1] >> 4);
    if (d != 0) {
      const int len = (src[in + 1] & 0x0F) + 3;
      if (d > out || out + len > kMaxBlock) return bad = true, 0;
      if (d >= 8 && out + 24 <= kMaxBlock) {
        // Eight bytes at a time: each piece reads only bytes written before it (d >= 8); what
        // lands past the copy's end is rewritten by what follows.
        uint8_t* o = dst + out;
        std::memcpy(o, o - d, 8);
        std::memcpy(o + 8, o + 8 - d, 8);
        std::memcpy(o + 16, o + 16 - d, 8);
      } else if (d >= len) {
        std::memcpy(dst + out, dst + out - d, static_cast<size_t>(len));
      } else if (d == 1) {
        std::memset(dst + out, dst[out - 1], static_cast<size_t>(len));
      } else {
        for (int i = 0; i < len; ++i) dst[out + i] = dst[out + i - d];  // overlaps its own output
      }
      out += len;
      in += 2;
    } else {
      if (in + 4 > n) return bad = true, 0;
      const int len = (src[in + 1] << 8) + src[in + 2] + 16;
      if (out + len > kMaxBlock) return bad = true, 0;
      std::memset(dst + out, src[in + 3], static_cast<size_t>(len));
      out += len;
      in += 4;
    }
    control = (control << 1) & 0xFFFF;
    --bits;
  }
  return out;
}

int Decompression(const uint8_t* src, uint8_t* dst, int n) {
  return DecompressionChecked(src, dst, n, nullptr);
}

std::vector<uint8_t> CompressBlock(std::span<const uint8_t> block) {
  const int n = static_cast<int>(std::min<size_t>(block.size(), kMaxBlock));
  std::vector<uint8_t> out(static_cast<size_t>(n) + kCompressSlack + 1);
  out.resize(static_cast<size_t>(Compression(block.data(), out.data(), n)));
  return out;
}

std::vector<uint8_t> DecompressBlock(std::span<const uint8_t> compressed) {
  std::vector<uint8_t> out(kMaxBlock);
  out.resize(static_cast<size_t>(
      Decompression(compressed.data(), out.data(), static_cast<int>(compressed.size()))));
  return out;
}

}  // namespace codec
