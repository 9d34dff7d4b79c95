// The message check value (walk and challenge-answer messages) and the nibble swap (string
// database records and translation table texts).
//
// The check value is CRC-32 as zlib computes it: a table of the reflected polynomial
// 0xEDB88320, start value 0xFFFFFFFF, each byte xor-ed into the low 8 bits of the state, the
// table entry xor-ed with the state shifted right by 8, and the state inverted at the end.
#pragma once

#include <cstddef>
#include <cstdint>

namespace net {

uint32_t CheckValue(const uint8_t* bytes, size_t length);

// Every byte b becomes ((b << 4) | (b >> 4)) & 255, in place; its own inverse.
void SwapNibbles(uint8_t* bytes, size_t length);

}  // namespace net
