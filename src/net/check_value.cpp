/*
 * Wraps the shared CRC-32 and swaps the halves of bytes in place, so 0x3A becomes 0xA3.
 */
#include "net/check_value.h"

#include "shell/crc32.h"

namespace net {

uint32_t CheckValue(const uint8_t* bytes, size_t length) { return shell::Crc32(bytes, length); }

void SwapNibbles(uint8_t* bytes, size_t length) {
  for (size_t i = 0; i < length; ++i)
    bytes[i] = static_cast<uint8_t>(((bytes[i] << 4) | (bytes[i] >> 4)) & 0xFF);
}

}  // namespace net
