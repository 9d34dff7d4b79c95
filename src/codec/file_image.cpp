/*
 * Packs a file's contents into an image of separately compressed blocks behind a 76-byte header,
 * and unpacks such an image again. The writer puts a 16-bit size before each block and fills in
 * the block count last. The reader checks that count against the bytes present, then walks the
 * blocks in order, expanding each into one scratch buffer and appending the result.
 */
#include "codec/file_image.h"

#include <algorithm>
#include <cstring>

#include "codec/lzrw1kh.h"

namespace codec {

namespace {
constexpr size_t kHeader = 76;
constexpr size_t kNameField = 64;

uint32_t U32(const std::vector<uint8_t>& b, size_t off) {
  if (off + 4 > b.size()) return 0;
  return static_cast<uint32_t>(b[off]) | (static_cast<uint32_t>(b[off + 1]) << 8) |
         (static_cast<uint32_t>(b[off + 2]) << 16) | (static_cast<uint32_t>(b[off + 3]) << 24);
}
}  // namespace

// A new object holds a zeroed header, which expands successfully to empty contents.
TQtcClass::TQtcClass() : image_(kHeader, 0) {}

void TQtcClass::SetImage(std::span<const uint8_t> image) {
  image_.assign(image.begin(), image.end());
}

std::string TQtcClass::StoredName() const {
  if (image_.size() < 4) return {};
  // The name may fill its field with no zero byte, so the search stops at the field's end, or at
  // the image's end if that comes first: a 10-byte image gives at most 6 characters.
  const size_t n = std::min(kNameField, image_.size() - 4);
  const char* p = reinterpret_cast<const char*>(image_.data() + 4);
  return std::string(p, strnlen(p, n));
}

bool TQtcClass::Expand(std::vector<uint8_t>* contents, std::string* error) const {
  auto fail = [&](const std::string& why) {
    if (error) *error = why;
    return false;
  };
  if (image_.size() < kHeader) return fail("the file image is shorter than its header");
  const int32_t count = static_cast<int32_t>(U32(image_, 68));
  if (count < 0) return fail("the file image has a negative block count");
  // Every block takes at least its 2-byte size: a count the bytes cannot hold is refused now.
  if (static_cast<uint64_t>(count) * 2 > image_.size() - kHeader)
    return fail("the file image says " + std::to_string(count) + " blocks but is too short");
  // Blocks gather here and reach the caller only after the last one expands, so a failure leaves
  // the caller's contents as they were.
  std::vector<uint8_t> out;
  std::vector<uint8_t> block(kMaxBlock);
  size_t pos = kHeader;
  for (int32_t i = 0; i < count; ++i) {
    if (pos + 2 > image_.size()) return fail("block " + std::to_string(i) + " is missing");
    const size_t s = image_[pos] | (image_[pos + 1] << 8);
    pos += 2;
    // One byte above the block limit is allowed because a block stored uncompressed has a flag
    // byte before its data. The subtraction cannot wrap, as the size field was just found to lie
    // inside the image.
    if (s > static_cast<size_t>(kMaxBlock) + 1 || s > image_.size() - pos)
      return fail("block " + std::to_string(i) + " has a bad size " + std::to_string(s));
    bool refused = false;
    const int n =
        DecompressionChecked(image_.data() + pos, block.data(), static_cast<int>(s), &refused);
    if (refused) return fail("block " + std::to_string(i) + " does not expand");
    out.insert(out.end(), block.begin(), block.begin() + n);
    pos += s;
  }
  *contents = std::move(out);
  return true;
}

std::vector<uint8_t> WriteFileImage(const std::string& name, std::span<const uint8_t> contents,
                                    int block_size) {
  block_size = std::clamp(block_size, 1, kMaxBlock);
  std::vector<uint8_t> out(kHeader, 0);
  // At most 63 bytes are copied, so the field's last byte stays zero and ends the name.
  std::memcpy(out.data() + 4, name.data(), std::min(name.size(), kNameField - 1));
  int32_t count = 0;
  // The slack is needed because compression can write past the input's length before it falls back
  // to the stored form.
  std::vector<uint8_t> buf(static_cast<size_t>(block_size) + kCompressSlack + 1);
  for (size_t pos = 0; pos < contents.size(); pos += static_cast<size_t>(block_size)) {
    const int n = static_cast<int>(std::min<size_t>(block_size, contents.size() - pos));
    const int c = Compression(contents.data() + pos, buf.data(), n);
    // The size is at most 32,769, so it fits the two bytes, low byte first.
    out.push_back(static_cast<uint8_t>(c));
    out.push_back(static_cast<uint8_t>(c >> 8));
    out.insert(out.end(), buf.begin(), buf.begin() + c);
    ++count;
  }
  // Empty contents leave the count at zero and the image is the header alone.
  for (int i = 0; i < 4; ++i) out[68 + i] = static_cast<uint8_t>(count >> (8 * i));
  return out;
}

}  // namespace codec
