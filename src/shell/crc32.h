// CRC-32, computed by zlib (reflected polynomial 0xEDB88320, start 0xFFFFFFFF, inverted at
// the end).
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace shell {

uint32_t Crc32(const uint8_t* bytes, size_t length);
inline uint32_t Crc32(std::span<const uint8_t> bytes) { return Crc32(bytes.data(), bytes.size()); }

}  // namespace shell
