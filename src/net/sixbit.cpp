#include "net/sixbit.h"

#include <bit>
#include <cstring>
#include <vector>

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define MORVANE_SIXBIT_SSSE3 1
#endif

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

namespace {

#if MORVANE_SIXBIT_SSSE3
// Sixteen characters a step: each character's value is looked up in four 16-entry tables by
// its low four bits and chosen by its high bits, and the four 6-bit values of each group are
// packed into three bytes, high first (twelve bytes, stored with four of scratch).
struct Ssse3Decoder {
  __m128i t0, t1, t2, t3;
  __attribute__((target("ssse3"))) Ssse3Decoder() {
    static const auto tables = [] {
      std::array<uint8_t, 64> t{};
      for (size_t i = 0; i < 64; ++i) t[i] = Alphabet().decode_value[59 + i];
      return t;
    }();
    t0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(tables.data()));
    t1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(tables.data() + 16));
    t2 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(tables.data() + 32));
    t3 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(tables.data() + 48));
  }
  // Decodes in[0..15] into out[0..15]; returns the mask of characters outside the alphabet.
  __attribute__((target("ssse3"))) uint32_t Step(const uint8_t* in, uint8_t* out) const {
    const __m128i zero = _mm_setzero_si128(), low4 = _mm_set1_epi8(0x0F);
    const __m128i idx =
        _mm_sub_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(in)), _mm_set1_epi8(59));
    const __m128i invalid =
        _mm_or_si128(_mm_cmplt_epi8(idx, zero), _mm_cmpgt_epi8(idx, _mm_set1_epi8(63)));
    const __m128i lo = _mm_and_si128(idx, low4);
    const __m128i hi = _mm_and_si128(_mm_srli_epi16(idx, 4), low4);
    __m128i v = _mm_and_si128(_mm_shuffle_epi8(t0, lo), _mm_cmpeq_epi8(hi, zero));
    v = _mm_or_si128(v,
                     _mm_and_si128(_mm_shuffle_epi8(t1, lo), _mm_cmpeq_epi8(hi, _mm_set1_epi8(1))));
    v = _mm_or_si128(v,
                     _mm_and_si128(_mm_shuffle_epi8(t2, lo), _mm_cmpeq_epi8(hi, _mm_set1_epi8(2))));
    v = _mm_or_si128(v,
                     _mm_and_si128(_mm_shuffle_epi8(t3, lo), _mm_cmpeq_epi8(hi, _mm_set1_epi8(3))));
    // v0 * 64 + v1 and v2 * 64 + v3, then (v0v1) << 12 | v2v3 in each 32-bit lane.
    const __m128i packed = _mm_madd_epi16(_mm_maddubs_epi16(v, _mm_set1_epi32(0x01400140)),
                                          _mm_set1_epi32(0x00011000));
    const __m128i order = _mm_setr_epi8(2, 1, 0, 6, 5, 4, 10, 9, 8, 14, 13, 12, -1, -1, -1, -1);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_shuffle_epi8(packed, order));
    return static_cast<uint32_t>(_mm_movemask_epi8(invalid));
  }
};

// The same, thirty-two characters a step with AVX2: the tables in both 128-bit lanes, and each
// lane's twelve bytes stored after the other's (24 bytes, and 4 of scratch).
struct Avx2Decoder {
  __m256i t0, t1, t2, t3;
  __attribute__((target("avx2"))) Avx2Decoder() {
    const Ssse3Decoder narrow;
    t0 = _mm256_broadcastsi128_si256(narrow.t0);
    t1 = _mm256_broadcastsi128_si256(narrow.t1);
    t2 = _mm256_broadcastsi128_si256(narrow.t2);
    t3 = _mm256_broadcastsi128_si256(narrow.t3);
  }
  // Decodes in[0..31] into out[0..27] (out[24..27] scratch); returns the mask of characters
  // outside the alphabet.
  __attribute__((target("avx2"))) uint32_t Step(const uint8_t* in, uint8_t* out) const {
    const __m256i zero = _mm256_setzero_si256(), low4 = _mm256_set1_epi8(0x0F);
    const __m256i idx = _mm256_sub_epi8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(in)),
                                        _mm256_set1_epi8(59));
    const __m256i invalid =
        _mm256_or_si256(_mm256_cmpgt_epi8(zero, idx), _mm256_cmpgt_epi8(idx, _mm256_set1_epi8(63)));
    const __m256i lo = _mm256_and_si256(idx, low4);
    const __m256i hi = _mm256_and_si256(_mm256_srli_epi16(idx, 4), low4);
    __m256i v = _mm256_and_si256(_mm256_shuffle_epi8(t0, lo), _mm256_cmpeq_epi8(hi, zero));
    v = _mm256_or_si256(v, _mm256_and_si256(_mm256_shuffle_epi8(t1, lo),
                                            _mm256_cmpeq_epi8(hi, _mm256_set1_epi8(1))));
    v = _mm256_or_si256(v, _mm256_and_si256(_mm256_shuffle_epi8(t2, lo),
                                            _mm256_cmpeq_epi8(hi, _mm256_set1_epi8(2))));
    v = _mm256_or_si256(v, _mm256_and_si256(_mm256_shuffle_epi8(t3, lo),
                                            _mm256_cmpeq_epi8(hi, _mm256_set1_epi8(3))));
    const __m256i packed = _mm256_madd_epi16(_mm256_maddubs_epi16(v, _mm256_set1_epi32(0x01400140)),
                                             _mm256_set1_epi32(0x00011000));
    const __m256i order = _mm256_setr_epi8(2, 1, 0, 6, 5, 4, 10, 9, 8, 14, 13, 12, -1, -1, -1, -1,
                                           2, 1, 0, 6, 5, 4, 10, 9, 8, 14, 13, 12, -1, -1, -1, -1);
    const __m256i bytes = _mm256_shuffle_epi8(packed, order);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm256_castsi256_si128(bytes));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 12), _mm256_extracti128_si256(bytes, 1));
    return static_cast<uint32_t>(_mm256_movemask_epi8(invalid));
  }
};

bool HasSsse3() {
  static const bool has = __builtin_cpu_supports("ssse3");
  return has;
}

bool HasAvx2() {
  static const bool has = __builtin_cpu_supports("avx2");
  return has;
}

// Whole steps while at least four more characters follow (so the store stays within the
// caller's 3 * m / 4 + 2). Returns the characters done; *bad is non-zero when one of them was
// outside the alphabet.
size_t DecodeBlocks(const uint8_t* in, size_t m, uint8_t* out, uint32_t* bad) {
  uint32_t invalid = 0;
  size_t i = 0, o = 0;
  if (HasAvx2()) {
    static const Avx2Decoder wide;
    for (; i + 36 <= m; i += 32, o += 24) invalid |= wide.Step(in + i, out + o);
  }
  static const Ssse3Decoder decoder;
  for (; i + 20 <= m; i += 16, o += 12) invalid |= decoder.Step(in + i, out + o);
  *bad = invalid;
  return i;
}
#endif

}  // namespace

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
#if MORVANE_SIXBIT_SSSE3
  if (m >= 20 && HasSsse3()) {
    uint32_t bad_block = 0;
    i = DecodeBlocks(in, m, out, &bad_block);
    o = i / 4 * 3;
    if (bad_block) return -1;
  }
#endif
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

size_t DecodeSixBitRun(const uint8_t* in, size_t limit, uint8_t* out, size_t* read) {
  size_t i = 0;
#if MORVANE_SIXBIT_SSSE3
  if (HasAvx2()) {
    static const Avx2Decoder wide;
    for (; i + 32 <= limit; i += 32) {
      const uint32_t invalid = wide.Step(in + i, out + i / 4 * 3);
      if (invalid) {
        *read = i + static_cast<size_t>(__builtin_ctz(invalid));
        return *read / 4 * 3;
      }
    }
  }
  if (HasSsse3()) {
    static const Ssse3Decoder decoder;
    for (; i + 16 <= limit; i += 16) {
      const uint32_t invalid = decoder.Step(in + i, out + i / 4 * 3);
      if (invalid) {
        *read = i + static_cast<size_t>(__builtin_ctz(invalid));
        return *read / 4 * 3;
      }
    }
  }
#endif
  // The rest one character at a time (i is a multiple of four here).
  static const uint8_t* const value = Alphabet().decode_value.data();
  size_t o = i / 4 * 3;
  uint32_t group = 0;
  int in_group = 0;
  for (; i < limit; ++i) {
    const uint8_t v = value[in[i]];
    if (v == 0xFF) break;
    group = (group << 6) | v;
    if (++in_group == 4) {
      out[o] = static_cast<uint8_t>(group >> 16);
      out[o + 1] = static_cast<uint8_t>(group >> 8);
      out[o + 2] = static_cast<uint8_t>(group);
      o += 3;
      group = 0;
      in_group = 0;
    }
  }
  *read = i;
  return o;
}

}  // namespace net
