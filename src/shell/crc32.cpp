#include "shell/crc32.h"

#include <zlib.h>

#include <algorithm>

namespace shell {

uint32_t Crc32(const uint8_t* bytes, size_t length) {
  uLong state = crc32(0L, Z_NULL, 0);
  // zlib counts in uInt: long inputs go in pieces.
  while (length > 0) {
    const auto n = static_cast<uInt>(std::min<size_t>(length, size_t{1} << 30));
    state = crc32(state, bytes, n);
    bytes += n;
    length -= n;
  }
  return static_cast<uint32_t>(state);
}

}  // namespace shell
