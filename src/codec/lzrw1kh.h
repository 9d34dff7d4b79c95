// The LZRW1-KH block codec: 16-bit control words (highest bit first; 0 literal, 1 copy or
// run), copies of 3..18 bytes from 1..4095 bytes back, runs of 16..4095 equal bytes, and a
// stored form (flag 0x80) for blocks that do not shrink. A block is at most 32,768 bytes.
//
//  Compressed block: byte 0 flag (0x80 stored, else compressed; we write 0x40), then
//    stored:      the bytes as they are
//    compressed:  control word (high byte first), up to 16 items, next control word, ...
//      literal  b                 copy  b0 b1: d = b0 * 16 + (b1 >> 4) (1..4095),
//                                        length (b1 & 15) + 3
//      run      0 b1 b2 v: (b0 = 0 and b1 >> 4 = 0) b1 * 256 + b2 + 16 copies of v
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace codec {

constexpr int kMaxBlock = 32768;
// The compressor may run this far past the block size before it falls back to the stored form.
constexpr int kCompressSlack = 6;

// Compresses `size` (<= 32,768) bytes into `destination`, which has room for size + 6 bytes.
// Returns the compressed size (at most size + 1). Reentrant; its tables take about 72 KiB of
// stack.
int Compression(const uint8_t* source, uint8_t* destination, int size);

// Expands a compressed block into `destination` (room for 32,768 bytes). Returns the expanded
// size; 0 for fewer than 2 bytes and for a block that lies outside the format: one that would
// expand beyond 32,768 bytes, copy from before its first output byte, or whose last item is
// cut short. Never reads or writes outside the two buffers.
int Decompression(const uint8_t* source, uint8_t* destination, int compressed_size);
// The same, telling a refused block (*refused = true) from one that expands to nothing.
int DecompressionChecked(const uint8_t* source, uint8_t* destination, int compressed_size,
                         bool* refused);

// Convenience forms.
std::vector<uint8_t> CompressBlock(std::span<const uint8_t> block);
// Empty when the block is refused (or expands to nothing).
std::vector<uint8_t> DecompressBlock(std::span<const uint8_t> compressed);

}  // namespace codec
