// The colour tables of the drawing modes, built once on first use.
#pragma once

#include <cstdint>

namespace graphics {

struct ColourTables {
  uint16_t shadow[65536];   // each channel * 85 / 100, minus 3, floor 0
  uint16_t darken4[65536];  // each channel minus 4, floor 0
  uint16_t darken5[65536];  // each channel minus 5, floor 0
  // Blend tables, [destination channel][source channel].
  uint8_t t0[32][32];
  uint8_t t1[32][32];
  uint8_t t2[32][32];
  uint8_t t3[32][32];
};

const ColourTables& Tables();

class TA2Image;
// The cell marker: 32 x 24 of (16, 16, 16), pivots -16 and -12.
const TA2Image& CellMarker();

}  // namespace graphics
