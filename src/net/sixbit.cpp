#include "net/sixbit.h"

#include <algorithm>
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

// 32 six-bit values (a byte each) packed into 24 bytes at out, high first: each 128-bit lane's
// twelve stored after the other's (with 4 bytes of scratch after them).
__attribute__((target("avx2"))) inline void StorePacked(__m256i v, uint8_t* out) {
  const __m256i packed = _mm256_madd_epi16(_mm256_maddubs_epi16(v, _mm256_set1_epi32(0x01400140)),
                                           _mm256_set1_epi32(0x00011000));
  const __m256i order = _mm256_setr_epi8(2, 1, 0, 6, 5, 4, 10, 9, 8, 14, 13, 12, -1, -1, -1, -1, 2,
                                         1, 0, 6, 5, 4, 10, 9, 8, 14, 13, 12, -1, -1, -1, -1);
  const __m256i bytes = _mm256_shuffle_epi8(packed, order);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm256_castsi256_si128(bytes));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 12), _mm256_extracti128_si256(bytes, 1));
}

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
    StorePacked(v, out);
    return static_cast<uint32_t>(_mm256_movemask_epi8(invalid));
  }
  // Whole steps while at least 36 characters are left, in one loop (the steps inline into it);
  // returns the characters done and ors the masks into *invalid.
  __attribute__((target("avx2"))) size_t Run(const uint8_t* in, size_t m, uint8_t* out,
                                             uint32_t* invalid) const {
    uint32_t bad = 0;
    size_t i = 0, o = 0;
    for (; i + 36 <= m; i += 32, o += 24) bad |= Step(in + i, out + o);
    *invalid |= bad;
    return i;
  }
  // Whole steps up to the first character outside the alphabet: true with its place in *at,
  // false with the characters done there.
  __attribute__((target("avx2"))) bool RunUntil(const uint8_t* in, size_t limit, uint8_t* out,
                                                size_t* at) const {
    size_t i = 0;
    for (; i + 32 <= limit; i += 32) {
      const uint32_t invalid = Step(in + i, out + i / 4 * 3);
      if (invalid) {
        *at = i + static_cast<size_t>(__builtin_ctz(invalid));
        return true;
      }
    }
    *at = i;
    return false;
  }
};

// The same with AVX-512 VBMI (at 256 bits): one two-table byte permute looks up all 32 values,
// and one unsigned compare finds the characters outside the alphabet.
#define MORVANE_VBMI __attribute__((target("avx512vbmi,avx512vl,avx512bw,avx2")))
struct VbmiDecoder {
  __m256i lo_table, hi_table;
  MORVANE_VBMI VbmiDecoder() {
    const uint8_t* values = Alphabet().decode_value.data() + 59;
    lo_table = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(values));
    hi_table = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(values + 32));
  }
  MORVANE_VBMI uint32_t Step(const uint8_t* in, uint8_t* out) const {
    const __m256i idx = _mm256_sub_epi8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(in)),
                                        _mm256_set1_epi8(59));
    const uint32_t invalid = _mm256_cmpgt_epu8_mask(idx, _mm256_set1_epi8(63));
    const __m256i v = _mm256_permutex2var_epi8(lo_table, idx, hi_table);
    StorePacked(v, out);
    return invalid;
  }
  MORVANE_VBMI size_t Run(const uint8_t* in, size_t m, uint8_t* out, uint32_t* invalid) const {
    uint32_t bad = 0;
    size_t i = 0, o = 0;
    for (; i + 36 <= m; i += 32, o += 24) bad |= Step(in + i, out + o);
    *invalid |= bad;
    return i;
  }
  MORVANE_VBMI bool RunUntil(const uint8_t* in, size_t limit, uint8_t* out, size_t* at) const {
    size_t i = 0;
    // Most frames end within three steps: those are taken whatever the frame's length, so
    // that only one branch, nearly always taken, decides (the loop's exit would be mispredicted
    // about once a frame).
    if (limit >= 96) {
      const uint64_t first = Step(in, out) | static_cast<uint64_t>(Step(in + 32, out + 24)) << 32;
      const uint32_t third = Step(in + 64, out + 48);
      if (first | third) {
        *at = first ? static_cast<size_t>(__builtin_ctzll(first))
                    : 64 + static_cast<size_t>(__builtin_ctz(third));
        return true;
      }
      i = 96;
    }

    for (; i + 32 <= limit; i += 32) {
      const uint32_t invalid = Step(in + i, out + i / 4 * 3);
      if (invalid) {
        *at = i + static_cast<size_t>(__builtin_ctz(invalid));
        return true;
      }
    }
    *at = i;
    return false;
  }
};
#undef MORVANE_VBMI

bool HasVbmi() {
  static const bool has = __builtin_cpu_supports("avx512vbmi") &&
                          __builtin_cpu_supports("avx512vl") && __builtin_cpu_supports("avx512bw");
  return has;
}

// The VBMI decoder where the processor has VBMI (its constructor is built for it), else none.
const VbmiDecoder* VbmiDecoderIfPresent() {
  if (!HasVbmi()) return nullptr;
  static const VbmiDecoder decoder;
  return &decoder;
}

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
size_t DecodeBlocks(const uint8_t* in, size_t m, uint8_t* out, uint32_t* bad, SixBitPath path) {
  uint32_t invalid = 0;
  size_t i = 0, o = 0;
  if (path == SixBitPath::kVbmi) {
    static const VbmiDecoder wide;
    i = wide.Run(in, m, out, &invalid);
    o = i / 4 * 3;
  } else if (path == SixBitPath::kAvx2) {
    static const Avx2Decoder wide;
    i = wide.Run(in, m, out, &invalid);
    o = i / 4 * 3;
  }
  static const Ssse3Decoder decoder;
  for (; i + 20 <= m; i += 16, o += 12) invalid |= decoder.Step(in + i, out + o);
  *bad = invalid;
  return i;
}
#endif

// What the processor has, at most `path`.
SixBitPath Usable(SixBitPath path) { return std::min(path, BestSixBitPath()); }

}  // namespace

SixBitPath BestSixBitPath() {
#if MORVANE_SIXBIT_SSSE3
  static const SixBitPath best = HasVbmi()    ? SixBitPath::kVbmi
                                 : HasAvx2()  ? SixBitPath::kAvx2
                                 : HasSsse3() ? SixBitPath::kSsse3
                                              : SixBitPath::kPlain;
  return best;
#else
  return SixBitPath::kPlain;
#endif
}

#if MORVANE_SIXBIT_SSSE3
namespace {

// Twelve bytes into sixteen characters a step: the bytes of each group of three are spread over
// a 32-bit lane, its four 6-bit values cut out by multiplies, and each value's character looked
// up in four 16-entry tables by its low four bits and chosen by its high two.
struct Ssse3Encoder {
  __m128i t0, t1, t2, t3;
  __attribute__((target("ssse3"))) Ssse3Encoder() {
    const uint8_t* chars = Alphabet().encode_char.data();
    t0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(chars));
    t1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(chars + 16));
    t2 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(chars + 32));
    t3 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(chars + 48));
  }
  // Encodes in[0..11] (in[12..15] are read, not used) into out[0..15].
  __attribute__((target("ssse3"))) void Step(const uint8_t* in, uint8_t* out) const {
    const __m128i bytes =
        _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(in)),
                         _mm_setr_epi8(1, 0, 2, 1, 4, 3, 5, 4, 7, 6, 8, 7, 10, 9, 11, 10));
    // In each lane (b1 b0 b2 b1 as bytes, low first): value 0 = b0 >> 2 and value 2 =
    // (b1 & 15) << 2 | b2 >> 6 by a high multiply, value 1 and value 3 by a low one.
    const __m128i high = _mm_mulhi_epu16(_mm_and_si128(bytes, _mm_set1_epi32(0x0FC0FC00)),
                                         _mm_set1_epi32(0x04000040));
    const __m128i low = _mm_mullo_epi16(_mm_and_si128(bytes, _mm_set1_epi32(0x003F03F0)),
                                        _mm_set1_epi32(0x01000010));
    const __m128i values = _mm_or_si128(high, low);
    const __m128i lo = _mm_and_si128(values, _mm_set1_epi8(0x0F));
    const __m128i hi = _mm_srli_epi16(_mm_andnot_si128(_mm_set1_epi8(0x0F), values), 4);
    __m128i c = _mm_and_si128(_mm_shuffle_epi8(t0, lo), _mm_cmpeq_epi8(hi, _mm_setzero_si128()));
    c = _mm_or_si128(c,
                     _mm_and_si128(_mm_shuffle_epi8(t1, lo), _mm_cmpeq_epi8(hi, _mm_set1_epi8(1))));
    c = _mm_or_si128(c,
                     _mm_and_si128(_mm_shuffle_epi8(t2, lo), _mm_cmpeq_epi8(hi, _mm_set1_epi8(2))));
    c = _mm_or_si128(c,
                     _mm_and_si128(_mm_shuffle_epi8(t3, lo), _mm_cmpeq_epi8(hi, _mm_set1_epi8(3))));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), c);
  }
};

}  // namespace
#endif

size_t EncodeSixBit(const uint8_t* in, size_t n, uint8_t* out) {
  return EncodeSixBit(in, n, out, BestSixBitPath());
}

size_t EncodeSixBit(const uint8_t* in, size_t n, uint8_t* out, SixBitPath path) {
  static const uint16_t* const pair = Alphabet().encode_pair.data();
  size_t o = 0, i = 0;
  (void)path;  // one way only without SSSE3
#if MORVANE_SIXBIT_SSSE3
  // Whole steps while sixteen bytes can be read.
  if (n >= 16 && Usable(path) >= SixBitPath::kSsse3) {
    static const Ssse3Encoder encoder;
    for (; i + 16 <= n; i += 12, o += 16) encoder.Step(in + i, out + o);
  }
#endif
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
  return DecodeSixBit(in, m, out, BestSixBitPath());
}

long DecodeSixBit(const uint8_t* in, size_t m, uint8_t* out, SixBitPath path) {
  if (m % 4 != 0) return -1;
  path = Usable(path);
  (void)path;
  static const uint16_t* const pair = Alphabet().decode_pair.data();
  // Valid pairs are below 4096; the invalid mark 0xFFFF sets the high bits, checked once at
  // the end (nothing is written past out + 3 * m / 4 either way).
  uint32_t bad = 0;
  size_t i = 0, o = 0;
#if MORVANE_SIXBIT_SSSE3
  if (m >= 20 && path >= SixBitPath::kSsse3) {
    uint32_t bad_block = 0;
    i = DecodeBlocks(in, m, out, &bad_block, path);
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
#if MORVANE_SIXBIT_SSSE3
  // A frame's whole text is most often found by the first steps: straight there, once a frame.
  static const VbmiDecoder* const vbmi = VbmiDecoderIfPresent();
  size_t at = 0;
  if (vbmi && vbmi->RunUntil(in, limit, out, &at)) {
    *read = at;
    return at / 4 * 3;
  }
#endif
  return DecodeSixBitRun(in, limit, out, read, BestSixBitPath());
}

size_t DecodeSixBitRun(const uint8_t* in, size_t limit, uint8_t* out, size_t* read,
                       SixBitPath path) {
  size_t i = 0;
  path = Usable(path);
  (void)path;
#if MORVANE_SIXBIT_SSSE3
  if (path == SixBitPath::kVbmi) {
    static const VbmiDecoder wide;
    if (wide.RunUntil(in, limit, out, &i)) {
      *read = i;
      return i / 4 * 3;
    }
  } else if (path == SixBitPath::kAvx2) {
    static const Avx2Decoder wide;
    if (wide.RunUntil(in, limit, out, &i)) {
      *read = i;
      return i / 4 * 3;
    }
  }
  if (path >= SixBitPath::kSsse3) {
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
