// The 6-bit text encoding of frames: 64 characters, the bytes 59 (';') to 122 ('z') in an order
// shuffled by a linear congruential generator, so a frame never holds '(' or ')'.
//
// Alphabet: a list holds 0..63; for i = 0..63 the generator draws an index below the list's
// length, the value there is taken out, EncodeChar[i] = value + 59 and DecodeValue[value + 59]
// = i. The generator: state = (state * 1103515245 + 12345) mod 2^31, starting from
// 0x4D6F7276, and a draw below `bound` is the new state mod bound.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace net {

struct SixBitAlphabet {
  static constexpr uint32_t kSeed = 0x4D6F7276u;
  static constexpr uint32_t kMultiplier = 1103515245u;
  static constexpr uint32_t kAddend = 12345u;
  static constexpr uint64_t kModulus = 1ull << 31;

  std::array<uint8_t, 64> encode_char{};    // value -> character
  std::array<uint8_t, 256> decode_value{};  // character -> value, 0xFF when not in the alphabet
  // Two characters at once, for speed: value pair (12 bits) -> two characters (low byte first),
  // and two characters (as a little-endian 16-bit number) -> 12 bits, 0xFFFF when invalid.
  std::array<uint16_t, 4096> encode_pair{};
  std::array<uint16_t, 65536> decode_pair{};
};

// Built once, on first use.
const SixBitAlphabet& Alphabet();

// The ways through the coding, each giving the same characters and bytes: one at a time, and
// 16 or 32 characters a step with SSSE3, AVX2 or AVX-512 VBMI. The calls without a path take the
// best the processor has; a path it lacks gives way to the best below it.
enum class SixBitPath { kPlain, kSsse3, kAvx2, kVbmi };
SixBitPath BestSixBitPath();

// Characters for n bytes: 4 * ceil(n / 3).
constexpr size_t EncodedSize(size_t n) { return (n + 2) / 3 * 4; }

// Encodes n bytes (filled up with zeros to a multiple of 3) into out, which has room for
// EncodedSize(n) characters. Returns the characters written.
size_t EncodeSixBit(const uint8_t* in, size_t n, uint8_t* out);
size_t EncodeSixBit(const uint8_t* in, size_t n, uint8_t* out, SixBitPath path);

// Decodes m characters into out, which has room for 3 * m / 4 + 2 bytes (the last two are
// scratch). Returns the bytes decoded, or -1 when m is not a multiple of 4 or a character is
// outside the alphabet.
long DecodeSixBit(const uint8_t* in, size_t m, uint8_t* out);
long DecodeSixBit(const uint8_t* in, size_t m, uint8_t* out, SixBitPath path);

// Decodes characters from `in` up to the first byte outside the alphabet, reading at most
// `limit` bytes; *read gets the number of alphabet characters before that byte (or `limit`).
// Writes 3 bytes for each whole group of four among them, plus scratch: out has room for
// 3 * limit / 4 + 4 bytes. Returns the bytes of the whole groups. A frame's end is found and
// its text decoded in one pass.
size_t DecodeSixBitRun(const uint8_t* in, size_t limit, uint8_t* out, size_t* read);
size_t DecodeSixBitRun(const uint8_t* in, size_t limit, uint8_t* out, size_t* read,
                       SixBitPath path);

}  // namespace net
