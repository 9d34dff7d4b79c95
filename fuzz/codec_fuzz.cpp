// Arbitrary bytes as a compressed block, as a compressed file image and as a block to compress:
// expansion never reads or writes outside its buffers, and compression round-trips.
#include <cstdint>
#include <cstring>
#include <vector>

#include "codec/file_image.h"
#include "codec/lzrw1kh.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Exactly sized buffers, so the sanitizer sees any step outside them.
  std::vector<uint8_t> in(data, data + size);
  std::vector<uint8_t> out(codec::kMaxBlock);
  if (size <= static_cast<size_t>(codec::kMaxBlock) + 1)
    codec::Decompression(in.data(), out.data(), static_cast<int>(in.size()));

  const size_t n = size < static_cast<size_t>(codec::kMaxBlock) ? size : codec::kMaxBlock;
  std::vector<uint8_t> comp(n + codec::kCompressSlack + 1);
  const int c = codec::Compression(data, comp.data(), static_cast<int>(n));
  if (c < 1 || static_cast<size_t>(c) > n + 1) __builtin_trap();
  bool refused = false;
  const int back = codec::DecompressionChecked(comp.data(), out.data(), c, &refused);
  if (refused || static_cast<size_t>(back) != n || (n && std::memcmp(out.data(), data, n) != 0))
    __builtin_trap();

  codec::TQtcClass q;
  q.SetImage(in);
  std::vector<uint8_t> contents;
  q.Expand(&contents, nullptr);
  (void)q.StoredName();
  return 0;
}
