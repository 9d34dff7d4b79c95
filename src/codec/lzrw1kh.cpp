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
// The hash of every position of the block, worked out in one pass before the search (a loop
// the compiler turns into vector code).
uint16_t g_position_hash[kMaxBlock];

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
  // Only the low 16 bits of the product reach the hash: 16-bit arithmetic gives the same value.
  uint16_t* const hashes = g_position_hash;
  for (int i = 0; i + 2 < n; ++i) {
    const uint16_t v = static_cast<uint16_t>((src[i] << 8) ^ (src[i + 1] << 4) ^ src[i + 2]);
    hashes[i] = static_cast<uint16_t>(static_cast<uint16_t>(v * 40543u) >> 4);
  }
  // The last two positions: bytes past the end of the block count as zeros.
  for (int i = std::max(0, n - 2); i < n; ++i)
    hashes[i] = static_cast<uint16_t>(Hash(src[i], i + 1 < n ? src[i + 1] : 0u, 0u));
  // Pointers rather than indices, and the group's item count kept as a marker bit above the
  // control bits (it reaches bit 16 after sixteen items): the loop's state stays in registers.
  const uint8_t* ip = src;
  const uint8_t* const end = src + n;
  uint8_t* op = dst + 3;
  uint8_t* cp = dst + 1;
  uint8_t* const out_limit = dst + n;  // past this the stored form is shorter
  uint32_t control = 1;
  while (ip < end && op <= out_limit) {
    if (control & 0x10000) {
      cp[0] = static_cast<uint8_t>(control >> 8);
      cp[1] = static_cast<uint8_t>(control);
      cp = op;
      op += 2;
      control = 1;
    }
    const uint8_t b = *ip;
    int run = 1;
    if (ip + 1 < end && ip[1] == b) {
      const int run_end = static_cast<int>(std::min<ptrdiff_t>(end - ip, kMaxRun));
      // Eight bytes at a time against the byte repeated, then one by one.
      const uint64_t repeated = 0x0101010101010101ull * b;
      run = 2;
      while (run + 8 <= run_end) {
        uint64_t v;
        std::memcpy(&v, ip + run, 8);
        if (v != repeated) {
          run += __builtin_ctzll(v ^ repeated) / 8;
          goto run_counted;
        }
        run += 8;
      }
      while (run < run_end && ip[run] == b) ++run;
    run_counted:;
    }
    if (run >= 16) {
      op[0] = 0;
      op[1] = static_cast<uint8_t>((run - 16) >> 8);
      op[2] = static_cast<uint8_t>((run - 16) & 0xFF);
      op[3] = b;
      op += 4;
      ip += run;
      control = (control << 1) | 1;
      continue;
    }
    const int x = static_cast<int>(ip - src);
    const uint32_t h = hashes[x];
    const uint16_t entry = table[h];
    table[h] = static_cast<uint16_t>(x);
    int match = 0;
    // An empty entry (0xFFFF) is never within the window.
    if (static_cast<unsigned>(x - entry) < static_cast<unsigned>(kWindow)) {
      const int limit = static_cast<int>(std::min<ptrdiff_t>(kMaxCopy, end - ip));
      const uint8_t* a = src + entry;
      if (limit >= 8) [[likely]] {
        uint64_t va, vc;
        std::memcpy(&va, a, 8);
        std::memcpy(&vc, ip, 8);
        const uint64_t diff = va ^ vc;
        if (diff & 0xFFFFFF) goto literal;  // fewer than three bytes agree: the usual case
        if (diff) {
          match = __builtin_ctzll(diff) / 8;
        } else {
          // Eight bytes at a time while both sides have them; the rest is the last eight bytes
          // before the limit, whose first part is already known to agree.
          match = 8;
          while (match + 8 <= limit) {
            std::memcpy(&va, a + match, 8);
            std::memcpy(&vc, ip + match, 8);
            if (va != vc) {
              match += __builtin_ctzll(va ^ vc) / 8;
              goto counted;
            }
            match += 8;
          }
          if (match < limit) {
            std::memcpy(&va, a + limit - 8, 8);
            std::memcpy(&vc, ip + limit - 8, 8);
            const uint64_t tail = va ^ vc;
            match = tail ? limit - 8 + __builtin_ctzll(tail) / 8 : limit;
          }
        }
      } else {
        while (match < limit && a[match] == ip[match]) ++match;
      }
    counted:
      if (match >= 3) {
        const uint32_t key = (static_cast<uint32_t>(x - entry) << 4) + static_cast<uint32_t>(match - 3);
        op[0] = static_cast<uint8_t>(key >> 8);
        op[1] = static_cast<uint8_t>(key);
        op += 2;
        ip += match;
        control = (control << 1) | 1;
        continue;
      }
    }
  literal:
    *op++ = b;
    ++ip;
    control <<= 1;
  }
  // Pad the last group's control word: its bits move up until the marker reaches bit 16.
  const int items = 31 - __builtin_clz(control);
  control <<= (16 - items);
  cp[0] = static_cast<uint8_t>(control >> 8);
  cp[1] = static_cast<uint8_t>(control);
  const int y = static_cast<int>(op - dst);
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
