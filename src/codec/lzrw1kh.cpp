#include "codec/lzrw1kh.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace codec {

// The 8-byte compares count matching bytes from the low end.
static_assert(std::endian::native == std::endian::little);

namespace {

// An empty table entry. 61,440 is a multiple of 4,096 above any position: its distance from a
// position x is never within the window and its low twelve bits are those of x.
constexpr uint16_t kEmpty = 0xF000;
constexpr int kMaxRun = 4095;
constexpr int kMaxCopy = 18;
constexpr int kWindow = 4096;

inline uint32_t Hash(uint32_t b0, uint32_t b1, uint32_t b2) {
  return ((40543u * ((((b0 << 4) ^ b1) << 4) ^ b2)) >> 4) & 0x0FFF;
}

// Where the compressor stands: input, output, the open group's control word. The group's item
// count is kept as a marker bit above the control bits (it reaches bit 16 after sixteen
// items), so the loop's whole state fits in registers.
struct Cursor {
  const uint8_t* ip;
  uint8_t* op;
  uint8_t* cp;
  uint32_t control;
};

// Codes items while the input is before `stop` and the output has not passed `out_limit`.
// Away from the end (kNearEnd false) at least eighteen bytes remain at every item, so each
// compare reads whole words without measuring what is left; near the end every read is
// measured against `end`. Where the output cannot have passed `out_limit` yet (kWatchOutput
// false) it is not looked at.
template <bool kNearEnd, bool kWatchOutput>
inline __attribute__((always_inline)) void CodeItems(
    Cursor& cursor, const uint8_t* const src, const uint8_t* const end, const uint8_t* const stop,
    const uint8_t* const out_limit, const uint16_t* const hashes, uint16_t* const table) {
  const uint8_t* ip = cursor.ip;
  uint8_t* op = cursor.op;
  uint8_t* cp = cursor.cp;
  uint32_t control = cursor.control;
  while (ip < stop && (!kWatchOutput || op <= out_limit)) {
    {
      // Every sixteenth item closes the group: without a branch, as the point where that
      // happens is hard to foresee. The control word is written each time (only the last
      // write of a group counts).
      const uint32_t full = control >> 16;
      cp[0] = static_cast<uint8_t>(control >> 8);
      cp[1] = static_cast<uint8_t>(control);
      cp += (op - cp) & -static_cast<ptrdiff_t>(full);
      op += full << 1;
      control >>= full << 4;
    }
    const uint8_t b = *ip;
    const uint64_t repeated = 0x0101010101010101ull * b;
    // A run item needs sixteen equal bytes: that is one test of two words, taken rarely,
    // instead of a test of the next byte that goes either way.
    bool is_run = false;
    if (!kNearEnd || end - ip >= 16) {
      uint64_t v0, v1;
      std::memcpy(&v0, ip, 8);
      std::memcpy(&v1, ip + 8, 8);
      is_run = ((v0 ^ repeated) | (v1 ^ repeated)) == 0;
    }
    if (is_run) {
      const int run_end = static_cast<int>(std::min<ptrdiff_t>(end - ip, kMaxRun));
      // Eight bytes at a time against the byte repeated, then one by one.
      int run = 16;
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
    run_counted:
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
    // The distance to the table's position, as an unsigned number: 4096 or more (an empty
    // entry is always that far) means no copy. Its low twelve bits always lead to a byte of
    // the block, so the compare below reads eight bytes from there in any case, and the
    // distance and the first three bytes are tested with one branch, where the answer goes
    // either way, instead of two.
    const uint32_t distance = static_cast<uint32_t>(x - entry);
    const uint8_t* const a = ip - (distance & 0xFFF);
    const int limit =
        kNearEnd ? static_cast<int>(std::min<ptrdiff_t>(kMaxCopy, end - ip)) : kMaxCopy;
    if (!kNearEnd || limit >= 8) {
      uint64_t va, vc;
      std::memcpy(&va, a, 8);
      std::memcpy(&vc, ip, 8);
      const uint64_t diff = va ^ vc;
      if ((diff & 0xFFFFFF) | (distance >> 12)) goto literal;  // the usual case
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
      if (distance >= static_cast<uint32_t>(kWindow)) goto literal;
      while (match < limit && a[match] == ip[match]) ++match;
      if (match < 3) goto literal;
    }
  counted : {
    const uint32_t key = (distance << 4) + static_cast<uint32_t>(match - 3);
    op[0] = static_cast<uint8_t>(key >> 8);
    op[1] = static_cast<uint8_t>(key);
    op += 2;
    ip += match;
    control = (control << 1) | 1;
    continue;
  }
  literal:
    *op++ = b;
    ++ip;
    control <<= 1;
  }
  cursor = Cursor{ip, op, cp, control};
}

}  // namespace

int Compression(const uint8_t* src, uint8_t* dst, int n) {
  if (n < 0) n = 0;
  if (n > kMaxBlock) n = kMaxBlock;
  // The tables live on the stack: their places are then fixed offsets from the stack pointer,
  // which leaves the loop two more registers (and the compressor reentrant).
  uint16_t table[4096];
  std::fill(table, table + 4096, kEmpty);
  // The hash of every position of the block, worked out in one pass before the search (a loop
  // the compiler turns into vector code).
  uint16_t hashes[kMaxBlock];
  dst[0] = 0x40;
  // Only the low 16 bits of the product reach the hash: 16-bit arithmetic gives the same value.
  for (int i = 0; i + 2 < n; ++i) {
    const uint16_t v = static_cast<uint16_t>((src[i] << 8) ^ (src[i + 1] << 4) ^ src[i + 2]);
    hashes[i] = static_cast<uint16_t>(static_cast<uint16_t>(v * 40543u) >> 4);
  }
  // The last two positions: bytes past the end of the block count as zeros.
  for (int i = std::max(0, n - 2); i < n; ++i)
    hashes[i] = static_cast<uint16_t>(Hash(src[i], i + 1 < n ? src[i + 1] : 0u, 0u));
  const uint8_t* const end = src + n;
  uint8_t* const out_limit = dst + n;  // past this the stored form is shorter
  Cursor cursor{src, dst + 3, dst + 1, 1};
  // No item writes more bytes than it reads and a group's control word adds two bytes per
  // sixteen items, so the output stays within the block's size while the input read is at
  // most (n - 3) * 8 / 9: up to there the output needs no watching.
  const ptrdiff_t quiet = std::max(0, (n - 3) * 8 / 9);
  if (n > kMaxCopy) {
    const uint8_t* const safe_end = end - kMaxCopy;
    CodeItems<false, false>(cursor, src, end, std::min(safe_end, src + quiet), out_limit, hashes,
                            table);
    CodeItems<false, true>(cursor, src, end, safe_end, out_limit, hashes, table);
  }
  CodeItems<true, true>(cursor, src, end, end, out_limit, hashes, table);
  // Pad the last group's control word: its bits move up until the marker reaches bit 16.
  uint32_t control = cursor.control;
  const int items = 31 - __builtin_clz(control);
  control <<= (16 - items);
  cursor.cp[0] = static_cast<uint8_t>(control >> 8);
  cursor.cp[1] = static_cast<uint8_t>(control);
  const int y = static_cast<int>(cursor.op - dst);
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
