#include "graphics/colour_tables.h"

#include <algorithm>

#include "graphics/image.h"

namespace graphics {
namespace {

// Applies f to each channel of every pixel value; bit 15 does not survive.
template <class F>
void FillPixelTable(uint16_t* table, F f) {
  for (int c = 0; c < 65536; ++c) {
    const uint16_t p = static_cast<uint16_t>(c);
    table[c] = Pack(f(Red(p)), f(Green(p)), f(Blue(p)));
  }
}

void Build(ColourTables& t) {
  FillPixelTable(t.shadow, [](int v) { return std::max(v * 85 / 100 - 3, 0); });
  FillPixelTable(t.darken4, [](int v) { return std::max(v - 4, 0); });
  FillPixelTable(t.darken5, [](int v) { return std::max(v - 5, 0); });
  // i: destination channel, j: source channel.
  for (int i = 0; i < 32; ++i) {
    for (int j = 0; j < 32; ++j) {
      const int big = std::max(i, j), small = std::min(i, j);
      t.t0[i][j] = static_cast<uint8_t>((32 - big) * small / 32 + big);
      const int c = std::min(i * 32 / (32 - j), 31);
      const int big1 = std::max(c, j), small1 = std::min(c, j);
      t.t1[i][j] = static_cast<uint8_t>((31 - big1) * small1 / 31 + big1);
    }
  }
  for (int i = 0; i < 32; ++i) {
    for (int j = 0; j < 32; ++j) {
      t.t2[i][j] = std::max<uint8_t>(t.t0[i][j], static_cast<uint8_t>(j));
      t.t3[i][j] = t.t0[i][2 * j / 3];
    }
  }
}

// Static storage: the tables are too large for a stack, and the local static makes the one-time
// build thread-safe.
struct Holder {
  ColourTables tables;
  Holder() { Build(tables); }
};

}  // namespace

const ColourTables& Tables() {
  static const Holder holder;
  return holder.tables;
}

const TA2Image& CellMarker() {
  static const TA2Image marker = [] {
    TA2Image m(32, 24, -16, -12);
    m.Clear(Pack(16, 16, 16));
    return m;
  }();
  return marker;
}

}  // namespace graphics
