#include "net/sixbit.h"

#include <bit>
#include <cstring>
#include <vector>

namespace net {

// The pair tables are laid out for little-endian 16-bit loads.
static_assert(std::endian::native == std::endian::little);

namespace {

SixBitAlphabet Build() {
  SixBitAlphabet a;
  a.decode_value.fill(0xFF);
  std::vector<int> list(64);
  for (int i = 0; i < 64; ++i) list[i] = i;
  uint32_t state = SixBitAlphabet::kSeed;
  for (int i = 0; i < 64; ++i) {
    state = static_cast<uint32_t>(
        (static_cast<uint64_t>(state) * SixBitAlphabet::kMultiplier + SixBitAlphabet::kAddend) %
        SixBitAlphabet::kModulus);
    const size_t index = state % list.size();
    const int value = list[index];
    list.erase(list.begin() + static_cast<long>(index));
    a.encode_char[i] = static_cast<uint8_t>(value + 59);
    a.decode_value[value + 59] = static_cast<uint8_t>(i);
  }
  for (int v = 0; v < 4096; ++v)
    a.encode_pair[v] = static_cast<uint16_t>(a.encode_char[v >> 6] | (a.encode_char[v & 63] << 8));
  a.decode_pair.fill(0xFFFF);
  for (int c0 = 59; c0 <= 122; ++c0)
    for (int c1 = 59; c1 <= 122; ++c1)
      a.decode_pair[c0 | (c1 << 8)] =
          static_cast<uint16_t>((a.decode_value[c0] << 6) | a.decode_value[c1]);
  return a;
}

}  // namespace

const SixBitAlphabet& Alphabet() {
  static const SixBitAlphabet alphabet = Build();
  return alphabet;
}

size_t EncodeSixBit(const uint8_t* in, size_t n, uint8_t* out) {
  const auto& pair = Alphabet().encode_pair;
  size_t o = 0, i = 0;
  for (; i + 3 <= n; i += 3) {
    const uint32_t v = (static_cast<uint32_t>(in[i]) << 16) | (in[i + 1] << 8) | in[i + 2];
    const uint16_t a = pair[v >> 12], b = pair[v & 4095];
    std::memcpy(out + o, &a, 2);
    std::memcpy(out + o + 2, &b, 2);
    o += 4;
  }
  if (i < n) {
    uint8_t last[3] = {0, 0, 0};
    std::memcpy(last, in + i, n - i);
    const uint32_t v = (static_cast<uint32_t>(last[0]) << 16) | (last[1] << 8) | last[2];
    const uint16_t a = pair[v >> 12], b = pair[v & 4095];
    std::memcpy(out + o, &a, 2);
    std::memcpy(out + o + 2, &b, 2);
    o += 4;
  }
  return o;
}

long DecodeSixBit(const uint8_t* in, size_t m, uint8_t* out) {
  if (m % 4 != 0) return -1;
  static const uint16_t* const pair = Alphabet().decode_pair.data();
  // Valid pairs are below 4096; the invalid mark 0xFFFF sets the high bits, checked once at
  // the end (nothing is written past out + 3 * m / 4 either way).
  uint32_t bad = 0;
  size_t i = 0, o = 0;
  for (; i + 8 <= m; i += 8, o += 6) {
    uint64_t k;
    std::memcpy(&k, in + i, 8);
    const uint64_t a = pair[k & 0xFFFF], b = pair[(k >> 16) & 0xFFFF];
    const uint64_t c = pair[(k >> 32) & 0xFFFF], d = pair[k >> 48];
    bad |= static_cast<uint32_t>(a | b | c | d);
    // Six bytes in one store of eight: the two after them are scratch, rewritten by the next
    // step or left in the slack the caller provides.
    const uint64_t v = (a << 36) | ((b & 0xFFF) << 24) | ((c & 0xFFF) << 12) | (d & 0xFFF);
    const uint64_t bytes = __builtin_bswap64(v << 16);
    std::memcpy(out + o, &bytes, 8);
  }
  if (i < m) {
    uint32_t k;
    std::memcpy(&k, in + i, 4);
    const uint32_t a = pair[k & 0xFFFF], b = pair[k >> 16];
    bad |= a | b;
    const uint32_t v = (a << 12) | (b & 0xFFF);
    out[o] = static_cast<uint8_t>(v >> 16);
    out[o + 1] = static_cast<uint8_t>(v >> 8);
    out[o + 2] = static_cast<uint8_t>(v);
    o += 3;
  }
  if (bad & 0xF000) return -1;
  return static_cast<long>(o);
}

}  // namespace net
