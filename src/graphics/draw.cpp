// The drawing operations of TA2Image: one picture onto another at (x, y), clipped to this one.
//
// Every operation clips first (ClipArea) and then walks the rows of the clipped area with one
// pointer per image, each image stepped by its own width. The per-pixel rule of a mode is a
// small kernel struct with a scalar One(s, d) and, where the mode vectorises, an SSE2 Vec(s, d)
// over 8 pixels (and optionally Kept(s), the lanes it never changes, so that 8 transparent
// pixels are skipped at once); RunRows inlines the kernel into the row loop, 8 pixels at a time,
// then 4, then one by one. The scalar path gives exactly the same pixels (the tests compare both
// against a per-pixel reference), and is used alone where SSE2 is missing or switched off.
#include <algorithm>
#include <cstddef>
#include <cstring>

#include "graphics/colour_tables.h"
#include "graphics/image.h"
#include "graphics/xdib.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#define MORVANE_DRAW_SSE2 1
#else
#define MORVANE_DRAW_SSE2 0
#endif

// The busiest modes also have sixteen-pixel steps with AVX2, in functions built for it and run
// only where the processor has it (the rest of the program stays SSE2).
#if MORVANE_DRAW_SSE2 && defined(__GNUC__) && defined(__x86_64__)
#include <immintrin.h>
#define MORVANE_DRAW_AVX2 1
#define MORVANE_AVX2 __attribute__((target("avx2")))
#else
#define MORVANE_DRAW_AVX2 0
#endif

namespace graphics {
namespace {

// The part of the source that lands inside the destination, in both images' coordinates.
struct Area {
  int dst_x, dst_y;  // top-left in the destination
  int src_x, src_y;  // the same pixel in the source
  int width, height;
};

// Positions and sizes are widened to 64 bits so that no sum can overflow. The destination's
// bounds lie within the destination.
template <class B>
bool ClipArea(const B& dst, int src_w, int src_h, int x, int y, Area* a) {
  if (src_w <= 0 || src_h <= 0 || dst.right <= dst.left || dst.bottom <= dst.top) return false;
  const int64_t x0 = std::max<int64_t>(x, dst.left), y0 = std::max<int64_t>(y, dst.top);
  const int64_t x1 = std::min<int64_t>(int64_t{x} + src_w, dst.right);
  const int64_t y1 = std::min<int64_t>(int64_t{y} + src_h, dst.bottom);
  if (x0 >= x1 || y0 >= y1) return false;
  a->dst_x = static_cast<int>(x0);
  a->dst_y = static_cast<int>(y0);
  a->src_x = static_cast<int>(x0 - x);
  a->src_y = static_cast<int>(y0 - y);
  a->width = static_cast<int>(x1 - x0);
  a->height = static_cast<int>(y1 - y0);
  return true;
}

// A read-only view of a source picture: TA2Image or TXDib.
struct Pixels {
  const uint16_t* bits;
  int width, height;
};

inline uint16_t* DstRow(uint16_t* bits, int stride, const Area& a, int row) {
  return bits + static_cast<size_t>(a.dst_y + row) * stride + a.dst_x;
}
inline const uint16_t* SrcRow(const Pixels& src, const Area& a, int row) {
  return src.bits + static_cast<size_t>(a.src_y + row) * src.width + a.src_x;
}

#if MORVANE_DRAW_SSE2
using V = __m128i;
inline V Load8(const uint16_t* p) { return _mm_loadu_si128(reinterpret_cast<const V*>(p)); }
inline void Store8(uint16_t* p, V v) { _mm_storeu_si128(reinterpret_cast<V*>(p), v); }
inline V Load4(const uint16_t* p) { return _mm_loadl_epi64(reinterpret_cast<const V*>(p)); }
inline void Store4(uint16_t* p, V v) { _mm_storel_epi64(reinterpret_cast<V*>(p), v); }
inline V Splat(int v) { return _mm_set1_epi16(static_cast<short>(v)); }
// m ? a : b, lane by lane (m is all ones or all zeros per lane).
inline V Select(V m, V a, V b) { return _mm_or_si128(_mm_and_si128(m, a), _mm_andnot_si128(m, b)); }
inline V RedOf(V p) { return _mm_and_si128(_mm_srli_epi16(p, 10), Splat(31)); }
inline V GreenOf(V p) { return _mm_and_si128(_mm_srli_epi16(p, 5), Splat(31)); }
inline V BlueOf(V p) { return _mm_and_si128(p, Splat(31)); }
inline V PackV(V r, V g, V b) {
  return _mm_or_si128(_mm_or_si128(_mm_slli_epi16(r, 10), _mm_slli_epi16(g, 5)), b);
}

// ShadowTable[d] computed in the lanes: v * 85 / 100 equals (v * 55706) >> 16 for every v in
// 0..31 (the tests check the whole table), then minus 3 with floor 0.
inline V ShadowV(V d) {
  const V mul = Splat(55706), three = Splat(3);
  const V r = _mm_subs_epu16(_mm_mulhi_epu16(RedOf(d), mul), three);
  const V g = _mm_subs_epu16(_mm_mulhi_epu16(GreenOf(d), mul), three);
  const V b = _mm_subs_epu16(_mm_mulhi_epu16(BlueOf(d), mul), three);
  return PackV(r, g, b);
}
// Darken4Table / Darken5Table: each channel field minus n, saturating at 0 within its field.
template <int n>
inline V DarkenV(V d) {
  const V r = _mm_subs_epu16(_mm_and_si128(d, Splat(0x7C00)), Splat(n << 10));
  const V g = _mm_subs_epu16(_mm_and_si128(d, Splat(0x03E0)), Splat(n << 5));
  const V b = _mm_subs_epu16(_mm_and_si128(d, Splat(0x001F)), Splat(n));
  return _mm_or_si128(_mm_or_si128(r, g), b);
}
#endif

#if MORVANE_DRAW_AVX2
using W = __m256i;
MORVANE_AVX2 inline W LoadW(const uint16_t* p) {
  return _mm256_loadu_si256(reinterpret_cast<const W*>(p));
}
MORVANE_AVX2 inline void StoreW(uint16_t* p, W v) {
  _mm256_storeu_si256(reinterpret_cast<W*>(p), v);
}
MORVANE_AVX2 inline W SplatW(int v) { return _mm256_set1_epi16(static_cast<short>(v)); }
// m ? a : b, lane by lane.
MORVANE_AVX2 inline W SelectW(W m, W a, W b) { return _mm256_blendv_epi8(b, a, m); }
MORVANE_AVX2 inline bool AllW(W m) { return _mm256_movemask_epi8(m) == -1; }
MORVANE_AVX2 inline bool NoneW(W m) { return _mm256_testz_si256(m, m) != 0; }
MORVANE_AVX2 inline W RedW(W p) { return _mm256_and_si256(_mm256_srli_epi16(p, 10), SplatW(31)); }
MORVANE_AVX2 inline W GreenW(W p) { return _mm256_and_si256(_mm256_srli_epi16(p, 5), SplatW(31)); }
MORVANE_AVX2 inline W BlueW(W p) { return _mm256_and_si256(p, SplatW(31)); }
MORVANE_AVX2 inline W PackW(W r, W g, W b) {
  return _mm256_or_si256(_mm256_or_si256(_mm256_slli_epi16(r, 10), _mm256_slli_epi16(g, 5)), b);
}
// n / q in 32-bit lanes, truncated (exact for the small integers of the blend, as in Channel).
MORVANE_AVX2 inline W DivideW(W n, W q) {
  return _mm256_cvttps_epi32(_mm256_div_ps(_mm256_cvtepi32_ps(n), _mm256_cvtepi32_ps(q)));
}
MORVANE_AVX2 inline W ShadowW(W d) {  // as ShadowV
  const W mul = SplatW(55706), three = SplatW(3);
  const W r = _mm256_subs_epu16(_mm256_mulhi_epu16(RedW(d), mul), three);
  const W g = _mm256_subs_epu16(_mm256_mulhi_epu16(GreenW(d), mul), three);
  const W b = _mm256_subs_epu16(_mm256_mulhi_epu16(BlueW(d), mul), three);
  return PackW(r, g, b);
}
template <int n>
MORVANE_AVX2 inline W DarkenW(W d) {  // as DarkenV
  const W r = _mm256_subs_epu16(_mm256_and_si256(d, SplatW(0x7C00)), SplatW(n << 10));
  const W g = _mm256_subs_epu16(_mm256_and_si256(d, SplatW(0x03E0)), SplatW(n << 5));
  const W b = _mm256_subs_epu16(_mm256_and_si256(d, SplatW(0x001F)), SplatW(n));
  return _mm256_or_si256(_mm256_or_si256(r, g), b);
}
#endif

#if MORVANE_DRAW_SSE2
inline bool AllLanes(V m) { return _mm_movemask_epi8(m) == 0xFFFF; }
inline bool NoLane(V m) { return _mm_movemask_epi8(m) == 0; }

// A kernel with Kept(s) names the lanes whose destination stays as it is whatever it holds;
// 8 such pixels together are skipped without touching the destination. Sprites and glyphs are
// mostly transparent, in runs, so this branch is well predicted and saves most of their cost.
template <class K>
concept HasKept = requires(const K& k, V v) {
  k.Kept(v);
};
#endif

// Runs kernel k over every pixel of the area. With kVector the kernel's Vec takes 8 pixels at a
// time and then one group of 4 (the upper lanes of that group are zeros and are not stored);
// the last 0..3 pixels of a row go through One.
template <bool kVector, class K>
void RunRows(uint16_t* dst, int dst_stride, const Pixels& src, const Area& a, const K& k) {
  const int n = a.width;
  for (int row = 0; row < a.height; ++row) {
    uint16_t* d = DstRow(dst, dst_stride, a, row);
    const uint16_t* s = SrcRow(src, a, row);
    int i = 0;
#if MORVANE_DRAW_SSE2
    if constexpr (kVector) {
      for (; i + 8 <= n; i += 8) {
        const V sv = Load8(s + i);
        if constexpr (HasKept<K>)
          if (AllLanes(k.Kept(sv))) continue;
        Store8(d + i, k.Vec(sv, Load8(d + i)));
      }
      if (i + 4 <= n) {
        Store4(d + i, k.Vec(Load4(s + i), Load4(d + i)));
        i += 4;
      }
    }
#endif
    for (; i < n; ++i) d[i] = k.One(s[i], d[i]);
  }
}

// Chooses the vector loop when the kernel has one and it is switched on.
template <class K>
void Run(bool vector, uint16_t* dst, int dst_stride, const Pixels& src, const Area& a, const K& k) {
#if MORVANE_DRAW_SSE2
  if (vector) {
    RunRows<true>(dst, dst_stride, src, a, k);
    return;
  }
#else
  (void)vector;
#endif
  RunRows<false>(dst, dst_stride, src, a, k);
}

#if MORVANE_DRAW_AVX2
bool HasAvx2() {
  static const bool has = __builtin_cpu_supports("avx2");
  return has;
}

// A kernel with VecW(s, d) over 16 pixels (and optionally KeptW, as Kept).
template <class K>
concept HasWide = requires(const K& k, W w) {
  k.VecW(w, w);
};
template <class K>
concept HasKeptW = requires(const K& k, W w) {
  k.KeptW(w);
};

// Rows of at least 16 pixels, 16 a step. The last 16 of a row are worked out first, from the row
// as it was, and stored after the others: the steps that reach into them write the same values,
// worked out from the same pixels.
template <class K>
MORVANE_AVX2 void RunRowsWide(uint16_t* dst, int dst_stride, const Pixels& src, const Area& a,
                              const K& k) {
  const int last = a.width - 16;
  for (int row = 0; row < a.height; ++row) {
    uint16_t* d = DstRow(dst, dst_stride, a, row);
    const uint16_t* s = SrcRow(src, a, row);
    const W tail_s = LoadW(s + last);
    bool tail_kept = false;
    if constexpr (HasKeptW<K>) tail_kept = AllW(k.KeptW(tail_s));
    const W tail = tail_kept ? W{} : k.VecW(tail_s, LoadW(d + last));
    for (int i = 0; i < last; i += 16) {
      const W sv = LoadW(s + i);
      if constexpr (HasKeptW<K>)
        if (AllW(k.KeptW(sv))) continue;
      StoreW(d + i, k.VecW(sv, LoadW(d + i)));
    }
    if (!tail_kept) StoreW(d + last, tail);
  }
}
#endif

// Run with the widest loops the kernel, the picture and the processor allow.
template <class K>
void RunBest(const TA2Image& image, uint16_t* dst, int dst_stride, const Pixels& src, const Area& a,
             const K& k) {
#if MORVANE_DRAW_AVX2
  if constexpr (HasWide<K>) {
    if (!image.PlainLoops && !image.NarrowLoops && a.width >= 16 && HasAvx2()) {
      RunRowsWide(dst, dst_stride, src, a, k);
      return;
    }
  }
#endif
  Run(!image.PlainLoops, dst, dst_stride, src, a, k);
}

// ---- Kernels. One(s, d) returns the new destination pixel for source s over destination d.

// d = s.
struct CopyAll {
  uint16_t One(uint16_t s, uint16_t) const { return s; }
#if MORVANE_DRAW_SSE2
  V Vec(V s, V) const { return s; }
#endif
#if MORVANE_DRAW_AVX2
  MORVANE_AVX2 W VecW(W s, W) const { return s; }
#endif
};

// d = s where s is not 0.
struct CopyNonZero {
  uint16_t One(uint16_t s, uint16_t d) const { return s != 0 ? s : d; }
#if MORVANE_DRAW_SSE2
  // s is 0 in the kept lanes, so s | (d & kept) selects. No Kept skip here: with zeros at random
  // its branch would mispredict, and the select alone is barely dearer than a skipped store.
  V Vec(V s, V d) const {
    return _mm_or_si128(s, _mm_and_si128(_mm_cmpeq_epi16(s, _mm_setzero_si128()), d));
  }
#endif
#if MORVANE_DRAW_AVX2
  MORVANE_AVX2 W VecW(W s, W d) const {
    return _mm256_or_si256(s, _mm256_and_si256(_mm256_cmpeq_epi16(s, _mm256_setzero_si256()), d));
  }
#endif
};

// d = colour where s is not 0.
struct MaskKernel {
  uint16_t colour;
  uint16_t One(uint16_t s, uint16_t d) const { return s != 0 ? colour : d; }
#if MORVANE_DRAW_SSE2
  V Vec(V s, V d) const {  // no Kept skip, as in CopyNonZero
    return Select(_mm_cmpeq_epi16(s, _mm_setzero_si128()), d, Splat(colour));
  }
#endif
#if MORVANE_DRAW_AVX2
  MORVANE_AVX2 W VecW(W s, W d) const {
    return SelectW(_mm256_cmpeq_epi16(s, _mm256_setzero_si256()), d, SplatW(colour));
  }
#endif
};

enum class ShadeKind { kTable, kShadow, kDarken4, kDarken5 };

// Where s is not the transparent colour: the shadow value darkens d through the table, any other
// value is copied. The three tables of ColourTables are computed in the lanes; any other table is
// looked up pixel by pixel.
template <ShadeKind kKind>
struct ShadowKernel {
  const uint16_t* table;
  uint16_t transparent, shadow_value;
  uint16_t One(uint16_t s, uint16_t d) const {
    const uint16_t shaded = table[d];
    const uint16_t drawn = s == shadow_value ? shaded : s;
    return s == transparent ? d : drawn;
  }
#if MORVANE_DRAW_SSE2
  V Kept(V s) const { return _mm_cmpeq_epi16(s, Splat(transparent)); }
  V Vec(V s, V d) const {
    const V marked = _mm_cmpeq_epi16(s, Splat(shadow_value));
    V drawn = s;
    if (!NoLane(marked)) {  // body pixels come in runs without shadow
      V shaded;
      if constexpr (kKind == ShadeKind::kShadow) shaded = ShadowV(d);
      if constexpr (kKind == ShadeKind::kDarken4) shaded = DarkenV<4>(d);
      if constexpr (kKind == ShadeKind::kDarken5) shaded = DarkenV<5>(d);
      drawn = Select(marked, shaded, s);
    }
    return Select(Kept(s), d, drawn);
  }
#endif
#if MORVANE_DRAW_AVX2
  MORVANE_AVX2 W KeptW(W s) const requires(kKind != ShadeKind::kTable) {
    return _mm256_cmpeq_epi16(s, SplatW(transparent));
  }
  MORVANE_AVX2 W VecW(W s, W d) const requires(kKind != ShadeKind::kTable) {
    const W marked = _mm256_cmpeq_epi16(s, SplatW(shadow_value));
    W drawn = s;
    if (!NoneW(marked)) {
      W shaded;
      if constexpr (kKind == ShadeKind::kShadow) shaded = ShadowW(d);
      if constexpr (kKind == ShadeKind::kDarken4) shaded = DarkenW<4>(d);
      if constexpr (kKind == ShadeKind::kDarken5) shaded = DarkenW<5>(d);
      drawn = SelectW(marked, shaded, s);
    }
    return SelectW(KeptW(s), d, drawn);
  }
#endif
};

// d = ShadowTable[d] where s is not 0.
struct ShadeUnderKernel {
  const uint16_t* table;
  uint16_t One(uint16_t s, uint16_t d) const { return s != 0 ? table[d] : d; }
#if MORVANE_DRAW_SSE2
  V Kept(V s) const { return _mm_cmpeq_epi16(s, _mm_setzero_si128()); }
  V Vec(V s, V d) const { return Select(Kept(s), d, ShadowV(d)); }
#endif
#if MORVANE_DRAW_AVX2
  MORVANE_AVX2 W KeptW(W s) const { return _mm256_cmpeq_epi16(s, _mm256_setzero_si256()); }
  MORVANE_AVX2 W VecW(W s, W d) const { return SelectW(KeptW(s), d, ShadowW(d)); }
#endif
};

// Where s is not the transparent colour: a pure green s (red 0, blue 0) becomes the tint scaled
// by green + 1, plus the brightness, each channel held to 0..31 and a black result lifted to 1;
// any other s is copied. The scalar path looks the 32 possible results up.
struct DyeKernel {
  uint16_t transparent;
  int tint_r, tint_g, tint_b, brightness;  // brightness already held to -31..31
  uint16_t dyed[32];

  DyeKernel(uint16_t transparent_colour, int bright, uint16_t tint)
      : transparent(transparent_colour),
        tint_r(Red(tint)),
        tint_g(Green(tint)),
        tint_b(Blue(tint)),
        brightness(std::clamp(bright, -31, 31)) {
    for (int green = 0; green < 32; ++green) {
      const int k = green + 1;
      auto channel = [&](int t) { return std::clamp(k * t / 32 + brightness, 0, 31); };
      const uint16_t p = Pack(channel(tint_r), channel(tint_g), channel(tint_b));
      dyed[green] = p == 0 ? 1 : p;
    }
  }
  uint16_t One(uint16_t s, uint16_t d) const {
    if (s == transparent) return d;
    return (s & 0x7C1F) == 0 ? dyed[(s >> 5) & 31] : s;
  }
#if MORVANE_DRAW_SSE2
  V Kept(V s) const { return _mm_cmpeq_epi16(s, Splat(transparent)); }
  V Vec(V s, V d) const {
    const V zero = _mm_setzero_si128();
    const V green = _mm_cmpeq_epi16(_mm_and_si128(s, Splat(0x7C1F)), zero);
    V drawn = s;
    if (!NoLane(green)) {  // recolourable areas come in runs
      const V top = Splat(31), bright = Splat(brightness);
      const V k = _mm_add_epi16(GreenOf(s), Splat(1));
      auto channel = [&](int t) {
        const V v = _mm_add_epi16(_mm_srli_epi16(_mm_mullo_epi16(k, Splat(t)), 5), bright);
        return _mm_min_epi16(_mm_max_epi16(v, zero), top);
      };
      V dyed_v = PackV(channel(tint_r), channel(tint_g), channel(tint_b));
      dyed_v = _mm_or_si128(dyed_v, _mm_and_si128(_mm_cmpeq_epi16(dyed_v, zero), Splat(1)));
      drawn = Select(green, dyed_v, s);
    }
    return Select(Kept(s), d, drawn);
  }
#endif
#if MORVANE_DRAW_AVX2
  // min(max(k * t / 32 + brightness, 0), 31), as in Vec.
  MORVANE_AVX2 W ChannelW(W k, int t) const {
    const W v = _mm256_add_epi16(_mm256_srli_epi16(_mm256_mullo_epi16(k, SplatW(t)), 5),
                                 SplatW(brightness));
    return _mm256_min_epi16(_mm256_max_epi16(v, _mm256_setzero_si256()), SplatW(31));
  }
  MORVANE_AVX2 W KeptW(W s) const { return _mm256_cmpeq_epi16(s, SplatW(transparent)); }
  MORVANE_AVX2 W VecW(W s, W d) const {
    const W zero = _mm256_setzero_si256();
    const W green = _mm256_cmpeq_epi16(_mm256_and_si256(s, SplatW(0x7C1F)), zero);
    W drawn = s;
    if (!NoneW(green)) {
      const W k = _mm256_add_epi16(GreenW(s), SplatW(1));
      W dyed_v = PackW(ChannelW(k, tint_r), ChannelW(k, tint_g), ChannelW(k, tint_b));
      dyed_v =
          _mm256_or_si256(dyed_v, _mm256_and_si256(_mm256_cmpeq_epi16(dyed_v, zero), SplatW(1)));
      drawn = SelectW(green, dyed_v, s);
    }
    return SelectW(KeptW(s), d, drawn);
  }
#endif
};

// Where s is neither the transparent colour nor 31: each channel with S above D becomes
// S + floor((D - S) * K / 65536). With a = S - D and K' = 65536 - K that is
// D + floor(a * K' / 65536), which is what both paths add (a 16-bit high multiply; at 0 percent
// K' = 65536 and the whole a is added, kAll). Bits outside the three channels are kept.
template <bool kAll>
struct LightenKernel {
  uint16_t transparent;
  uint16_t k_rest;    // K' when below 65536
  uint16_t step[32];  // floor(a * K' / 65536) for a = 0..31

  LightenKernel(uint16_t transparent_colour, uint32_t k_prime)
      : transparent(transparent_colour), k_rest(static_cast<uint16_t>(k_prime)) {
    for (uint32_t a = 0; a < 32; ++a) step[a] = static_cast<uint16_t>(a * k_prime >> 16);
  }
  uint16_t One(uint16_t s, uint16_t d) const {
    if (s == transparent || s == kShadowMarker) return d;
    auto add = [&](int shift) {
      const int sv = (s >> shift) & 31, dv = (d >> shift) & 31;
      return sv > dv ? step[sv - dv] << shift : 0;
    };
    return static_cast<uint16_t>(d + add(10) + add(5) + add(0));
  }
#if MORVANE_DRAW_SSE2
  V Vec(V s, V d) const {
    auto add = [&](V sv, V dv) {
      const V a = _mm_subs_epu16(sv, dv);  // 0 where S is not above D
      if constexpr (kAll)
        return a;
      else
        return _mm_mulhi_epu16(a, Splat(k_rest));
    };
    const V delta =
        PackV(add(RedOf(s), RedOf(d)), add(GreenOf(s), GreenOf(d)), add(BlueOf(s), BlueOf(d)));
    return Select(Kept(s), d, _mm_add_epi16(d, delta));
  }
  V Kept(V s) const {
    return _mm_or_si128(_mm_cmpeq_epi16(s, Splat(transparent)),
                        _mm_cmpeq_epi16(s, Splat(kShadowMarker)));
  }
#endif
#if MORVANE_DRAW_AVX2
  MORVANE_AVX2 W AddW(W sv, W dv) const {
    const W a = _mm256_subs_epu16(sv, dv);
    if constexpr (kAll)
      return a;
    else
      return _mm256_mulhi_epu16(a, SplatW(k_rest));
  }
  MORVANE_AVX2 W VecW(W s, W d) const {
    const W delta =
        PackW(AddW(RedW(s), RedW(d)), AddW(GreenW(s), GreenW(d)), AddW(BlueW(s), BlueW(d)));
    return SelectW(KeptW(s), d, _mm256_add_epi16(d, delta));
  }
  MORVANE_AVX2 W KeptW(W s) const {
    return _mm256_or_si256(_mm256_cmpeq_epi16(s, SplatW(transparent)),
                           _mm256_cmpeq_epi16(s, SplatW(kShadowMarker)));
  }
#endif
};

// Where s is not 0 or d is 31: each channel = table[channel of d][channel of s]. The built-in
// tables are computed in the lanes from their definitions (kind t0 serves t0 and t2, which are
// equal); any other table is only looked up.
enum class BlendKind { kTable, kT0, kT1, kT3 };

template <BlendKind kKind>
struct BlendKernel {
  const uint8_t (*table)[32];
  uint16_t One(uint16_t s, uint16_t d) const {
    const uint16_t blended =
        Pack(table[Red(d)][Red(s)], table[Green(d)][Green(s)], table[Blue(d)][Blue(s)]);
    return s != 0 || d == kShadowMarker ? blended : d;
  }
#if MORVANE_DRAW_SSE2
  // i: destination channel, j: source channel, both 0..31 in 16-bit lanes.
  static V Channel(V i, V j) {
    if constexpr (kKind == BlendKind::kT1) {
      // c = min(i * 32 / (32 - j), 31). The quotient of two small integers in single precision
      // is correctly rounded and never within rounding of an integer unless it is one, so
      // truncating it gives the integer division exactly.
      const V zero = _mm_setzero_si128();
      const V num = _mm_slli_epi16(i, 5), den = _mm_sub_epi16(Splat(32), j);
      auto divide = [](V n, V q) {
        return _mm_cvttps_epi32(_mm_div_ps(_mm_cvtepi32_ps(n), _mm_cvtepi32_ps(q)));
      };
      const V lo = divide(_mm_unpacklo_epi16(num, zero), _mm_unpacklo_epi16(den, zero));
      const V hi = divide(_mm_unpackhi_epi16(num, zero), _mm_unpackhi_epi16(den, zero));
      const V c = _mm_min_epi16(_mm_packs_epi32(lo, hi), Splat(31));
      const V big = _mm_max_epi16(c, j), small = _mm_min_epi16(c, j);
      // (31 - M) * m <= 961, and x / 31 = (x * 2115) >> 16 for every x below 992.
      const V t = _mm_mullo_epi16(_mm_sub_epi16(Splat(31), big), small);
      return _mm_add_epi16(_mm_mulhi_epu16(t, Splat(2115)), big);
    } else {
      if constexpr (kKind == BlendKind::kT3) j = _mm_mulhi_epu16(j, Splat(43691));  // 2j / 3
      // floor((32 - M) * m / 32) + M = M + m - ceil(M * m / 32) = i + j - ceil(i * j / 32).
      const V ceil = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(i, j), Splat(31)), 5);
      return _mm_sub_epi16(_mm_add_epi16(i, j), ceil);
    }
  }
  V Vec(V s, V d) const {
    const V keep = _mm_andnot_si128(_mm_cmpeq_epi16(d, Splat(kShadowMarker)),
                                    _mm_cmpeq_epi16(s, _mm_setzero_si128()));
    if (AllLanes(keep)) return d;  // the empty corners of a glow
    const V blended = PackV(Channel(RedOf(d), RedOf(s)), Channel(GreenOf(d), GreenOf(s)),
                            Channel(BlueOf(d), BlueOf(s)));
    return Select(keep, d, blended);
  }
#endif
#if MORVANE_DRAW_AVX2
  MORVANE_AVX2 static W ChannelW(W i, W j) {
    if constexpr (kKind == BlendKind::kT1) {
      const W zero = _mm256_setzero_si256();
      const W num = _mm256_slli_epi16(i, 5), den = _mm256_sub_epi16(SplatW(32), j);
      // Unpacking and packing work within each 128-bit half alike, so the order comes back.
      const W lo = DivideW(_mm256_unpacklo_epi16(num, zero), _mm256_unpacklo_epi16(den, zero));
      const W hi = DivideW(_mm256_unpackhi_epi16(num, zero), _mm256_unpackhi_epi16(den, zero));
      const W c = _mm256_min_epi16(_mm256_packs_epi32(lo, hi), SplatW(31));
      const W big = _mm256_max_epi16(c, j), small = _mm256_min_epi16(c, j);
      const W t = _mm256_mullo_epi16(_mm256_sub_epi16(SplatW(31), big), small);
      return _mm256_add_epi16(_mm256_mulhi_epu16(t, SplatW(2115)), big);
    } else {
      if constexpr (kKind == BlendKind::kT3) j = _mm256_mulhi_epu16(j, SplatW(43691));
      const W ceil = _mm256_srli_epi16(_mm256_add_epi16(_mm256_mullo_epi16(i, j), SplatW(31)), 5);
      return _mm256_sub_epi16(_mm256_add_epi16(i, j), ceil);
    }
  }
  MORVANE_AVX2 W VecW(W s, W d) const requires(kKind != BlendKind::kTable) {
    const W keep = _mm256_andnot_si256(_mm256_cmpeq_epi16(d, SplatW(kShadowMarker)),
                                       _mm256_cmpeq_epi16(s, _mm256_setzero_si256()));
    if (AllW(keep)) return d;
    const W blended = PackW(ChannelW(RedW(d), RedW(s)), ChannelW(GreenW(d), GreenW(s)),
                            ChannelW(BlueW(d), BlueW(s)));
    return SelectW(keep, d, blended);
  }
#endif
};

Pixels ViewOf(const TA2Image& image) { return {image.Bits(), image.Width(), image.Height()}; }
Pixels ViewOf(const TXDib& dib) { return {dib.Bits(), dib.Width(), dib.Height()}; }

}  // namespace

// A picture drawn onto itself is first copied, so that no pixel is read after it was written.

void TA2Image::Draw(const TA2Image* source, int x, int y, bool transparent) {
  if (source == nullptr) return;
  if (source == this) {
    const TA2Image copy = *this;
    Draw(&copy, x, y, transparent);
    return;
  }
  Area a;
  if (!ClipArea(DrawBounds(), source->Width(), source->Height(), x, y, &a)) return;
  const Pixels src = ViewOf(*source);
  if (transparent) {
    RunBest(*this, bits_.data(), width_, src, a, CopyNonZero{});
    return;
  }
#if MORVANE_DRAW_SSE2
  // Rows as short as a map tile's are copied inline; a call to memcpy per row costs more.
  if (!PlainLoops && a.width <= 64) {
    RunBest(*this, bits_.data(), width_, src, a, CopyAll{});
    return;
  }
#endif
  const size_t bytes = static_cast<size_t>(a.width) * sizeof(uint16_t);
  for (int row = 0; row < a.height; ++row)
    std::memcpy(DstRow(bits_.data(), width_, a, row), SrcRow(src, a, row), bytes);
}

void TA2Image::DrawWithShadow(const TA2Image* source, int x, int y, const uint16_t* table,
                              uint16_t shadow_value) {
  if (source == nullptr) return;
  if (source == this) {
    const TA2Image copy = *this;
    DrawWithShadow(&copy, x, y, table, shadow_value);
    return;
  }
  Area a;
  if (!ClipArea(DrawBounds(), source->Width(), source->Height(), x, y, &a)) return;
  const ColourTables& tables = Tables();
  if (table == nullptr) table = tables.shadow;
  const Pixels src = ViewOf(*source);
  const uint16_t tc = source->TransparentColor;
  if (table == tables.shadow)
    RunBest(*this, bits_.data(), width_, src, a,
            ShadowKernel<ShadeKind::kShadow>{table, tc, shadow_value});
  else if (table == tables.darken4)
    RunBest(*this, bits_.data(), width_, src, a,
            ShadowKernel<ShadeKind::kDarken4>{table, tc, shadow_value});
  else if (table == tables.darken5)
    RunBest(*this, bits_.data(), width_, src, a,
            ShadowKernel<ShadeKind::kDarken5>{table, tc, shadow_value});
  else
    RunRows<false>(bits_.data(), width_, src, a,
                   ShadowKernel<ShadeKind::kTable>{table, tc, shadow_value});
}

void TA2Image::DrawDyed(const TA2Image* source, int x, int y, int brightness, uint16_t tint) {
  if (source == nullptr) return;
  if (source == this) {
    const TA2Image copy = *this;
    DrawDyed(&copy, x, y, brightness, tint);
    return;
  }
  Area a;
  if (!ClipArea(DrawBounds(), source->Width(), source->Height(), x, y, &a)) return;
  RunBest(*this, bits_.data(), width_, ViewOf(*source), a,
          DyeKernel(source->TransparentColor, brightness, tint));
}

void TA2Image::DrawLighten(const TA2Image* source, int x, int y, int percent) {
  if (source == nullptr) return;
  percent = std::clamp(percent, 0, 100);
  if (percent == 100) return;  // every channel keeps the destination's value
  if (source == this) {
    const TA2Image copy = *this;
    DrawLighten(&copy, x, y, percent);
    return;
  }
  Area a;
  if (!ClipArea(DrawBounds(), source->Width(), source->Height(), x, y, &a)) return;
  const uint32_t k = static_cast<uint32_t>(percent) * 65536 / 100;
  const uint16_t tc = source->TransparentColor;
  if (k == 0)
    RunBest(*this, bits_.data(), width_, ViewOf(*source), a, LightenKernel<true>(tc, 65536));
  else
    RunBest(*this, bits_.data(), width_, ViewOf(*source), a, LightenKernel<false>(tc, 65536 - k));
}

void TA2Image::DrawShimmer(const TA2Image* source, int x, int y, uint16_t addend, int offset) {
  if (source == nullptr) return;
  if (source == this) {
    const TA2Image copy = *this;
    DrawShimmer(&copy, x, y, addend, offset);
    return;
  }
  Area a;
  if (!ClipArea(DrawBounds(), source->Width(), source->Height(), x, y, &a)) return;
  // Pixels are visited in block order, so a pixel further on is read before it is written.
  const Pixels src = ViewOf(*source);
  const uint16_t tc = source->TransparentColor;
  const int64_t total = static_cast<int64_t>(width_) * height_;
  uint16_t* block = bits_.data();
  for (int row = 0; row < a.height; ++row) {
    const int64_t start = static_cast<int64_t>(a.dst_y + row) * width_ + a.dst_x;
    const uint16_t* s = SrcRow(src, a, row);
    // Columns [0, inside) of this row read inside the block (the rest read 0); a negative offset
    // reads 0 before the block's start likewise.
    const int64_t first = std::clamp<int64_t>(-(start + offset), 0, a.width);
    const int64_t inside = std::clamp<int64_t>(total - (start + offset), 0, a.width);
    uint16_t* d = block + start;
    int64_t i = 0;
#if MORVANE_DRAW_SSE2
    // Reading ahead (offset >= 0), 8 pixels are loaded before any of them is stored, and every
    // pixel read lies at or after the first one written, so each read still sees the picture as
    // it was, exactly as the one-by-one loop does.
    if (!PlainLoops && offset >= 0) {
      const int64_t ahead = start + offset;
      const V add = Splat(addend), transparent = Splat(tc), marker = Splat(kShadowMarker);
      for (; i + 8 <= inside; i += 8) {
        const V sv = Load8(s + i);
        const V skip = _mm_or_si128(_mm_cmpeq_epi16(sv, transparent), _mm_cmpeq_epi16(sv, marker));
        Store8(d + i, Select(skip, Load8(d + i), _mm_add_epi16(Load8(block + (ahead + i)), add)));
      }
    }
#endif
    for (; i < a.width; ++i) {
      if (s[i] == tc || s[i] == kShadowMarker) continue;
      const uint16_t beyond = i >= first && i < inside ? block[start + offset + i] : 0;
      d[i] = static_cast<uint16_t>(beyond + addend);
    }
  }
}

void TA2Image::DrawBlendTable(const TXDib* effect, int x, int y, const uint8_t (*table)[32]) {
  if (effect == nullptr || table == nullptr || effect->Empty()) return;
  Area a;
  if (!ClipArea(DrawBounds(), effect->Width(), effect->Height(), x, y, &a)) return;
  const ColourTables& t = Tables();
  const Pixels src = ViewOf(*effect);
  if (table == t.t0 || table == t.t2)
    RunBest(*this, bits_.data(), width_, src, a, BlendKernel<BlendKind::kT0>{table});
  else if (table == t.t1)
    RunBest(*this, bits_.data(), width_, src, a, BlendKernel<BlendKind::kT1>{table});
  else if (table == t.t3)
    RunBest(*this, bits_.data(), width_, src, a, BlendKernel<BlendKind::kT3>{table});
  else
    RunRows<false>(bits_.data(), width_, src, a, BlendKernel<BlendKind::kTable>{table});
}

void TA2Image::DrawEffectImage(const TXDib* effect, int x, int y, bool darken) {
  if (effect == nullptr || effect->Empty()) return;
  Area a;
  if (!ClipArea(DrawBounds(), effect->Width(), effect->Height(), x, y, &a)) return;
  if (darken)
    RunBest(*this, bits_.data(), width_, ViewOf(*effect), a, ShadeUnderKernel{Tables().shadow});
  else
    RunBest(*this, bits_.data(), width_, ViewOf(*effect), a, CopyNonZero{});
}

void TA2Image::DrawMask(const TA2Image* source, int x, int y, uint16_t colour) {
  if (source == nullptr) return;
  if (source == this) {
    const TA2Image copy = *this;
    DrawMask(&copy, x, y, colour);
    return;
  }
  Area a;
  if (!ClipArea(DrawBounds(), source->Width(), source->Height(), x, y, &a)) return;
  RunBest(*this, bits_.data(), width_, ViewOf(*source), a, MaskKernel{colour});
}

// Level 1, 2, 3: on every e-th destination row (e = 2, 4, 8), every e-th pixel from a start
// column that alternates between rows, source pixels copied as they are.
void TA2Image::DrawMesh(const TA2Image* source, int x, int y, bool transparent, int level) {
  if (source == nullptr) return;
  if (level == 0) {
    Draw(source, x, y, transparent);
    return;
  }
  const int e = level == 1 ? 2 : level == 2 ? 4 : level == 3 ? 8 : 0;
  if (e == 0) return;
  if (source == this) {
    const TA2Image copy = *this;
    DrawMesh(&copy, x, y, transparent, level);
    return;
  }
  Area a;
  if (!ClipArea(DrawBounds(), source->Width(), source->Height(), x, y, &a)) return;
  const Pixels src = ViewOf(*source);
  const int count = (a.width - 1) / e;  // (R - L) / e
  for (int row = 0; row < a.height; ++row) {
    const int r = a.dst_y + row;
    if (r % e != 0) continue;
    // Column of the first pixel, relative to the area's left column L; the last one copied is
    // at most R - 1 (e = 2, 4) or R - 4 (e = 8).
    const int first = (e == 4 ? 1 : 0) + (r % (2 * e) == 0 ? e / 2 : 0);
    uint16_t* d = DstRow(bits_.data(), width_, a, row);
    const uint16_t* s = SrcRow(src, a, row);
    for (int k = 0, c = first; k < count; ++k, c += e) d[c] = s[c];
  }
}

// Samples to pixels, for the readers of pictures (here with the other pixel loops, which the
// fuzz build does not trace).

void PalettePixels(const uint8_t* samples, size_t n, const uint16_t* palette, uint16_t* out) {
  for (size_t i = 0; i < n; ++i) out[i] = palette[samples[i]];
}

void WidePixels(const uint8_t* samples, size_t n, uint16_t* out) {
  for (size_t i = 0; i < n; ++i)
    out[i] = static_cast<uint16_t>(samples[2 * i] | (samples[2 * i + 1] << 8));
}

}  // namespace graphics
