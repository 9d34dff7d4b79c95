// Compressed file images, as the patch server sends them:
//
//   0  4   not read            68  4  block count (signed 32-bit)
//   4  64  file name, ended     72  4  not read
//          by a zero byte      76     blocks: uint16 size s (at most 32,769), then s bytes of
//                                     one compressed block
//
// The file's contents are the expanded blocks in order.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace codec {

class TQtcClass {
 public:
  TQtcClass();
  // Replaces the held image with a copy of the bytes.
  void SetImage(std::span<const uint8_t> image);
  // The file name stored in the image.
  std::string StoredName() const;
  // Expands the whole image. False (with the reason) when the image is damaged: a count that
  // the bytes cannot hold, a block size above 32,769 or past the end, a block that does not
  // expand; nothing is half-done then.
  bool Expand(std::vector<uint8_t>* contents, std::string* error) const;

 private:
  std::vector<uint8_t> image_;
};

// The writer: a file's contents cut into blocks of `block_size` bytes (at most 32,768), each
// compressed.
std::vector<uint8_t> WriteFileImage(const std::string& name, std::span<const uint8_t> contents,
                                    int block_size = 32768);

}  // namespace codec
