// Frames of the patch connection (both directions; integers little-endian):
//
//   0  4  L: the bytes that follow (1 to 4,096; larger frames do not exist in this protocol)
//   4  1  kind: 1 text, 2 file block
//   kind 1 (text):        5  2  n (0 to 4,093)     7  n  the characters      L = n + 3
//   kind 2 (file block):  5  2  tag (echoed)       7  2  block index (0 to 9,999)
//                         9  1,024 the block's bytes                           L = 1,029
//
// The updater sends only texts. A file is sent as its compressed file image cut into 1,024-byte
// blocks, block i landing at i * 1,024 in the updater's 10,240,000-byte download area.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace devserver {

constexpr size_t kMaxFrameLength = 4096;  // L
constexpr size_t kMaxFrameText = 4093;    // n
// The longest text the updater's send queue takes (a frame of at most 4,096 bytes in all); we
// never send longer ones either.
constexpr size_t kMaxSentText = 4089;
constexpr size_t kBlockBytes = 1024;
constexpr int kMaxBlocks = 10000;
constexpr size_t kDownloadArea = kBlockBytes * kMaxBlocks;  // 10,240,000
constexpr size_t kBlockFrameBytes = 4 + 1029;

enum FrameKind : uint8_t { kTextFrame = 1, kBlockFrame = 2 };

// A kind-1 frame; the text is cut to 4,093 characters.
std::vector<uint8_t> MakeTextFrame(std::string_view text);
// The size MakeTextFrame gives.
size_t TextFrameBytes(std::string_view text);
// A kind-2 frame; `data` (at most 1,024 bytes) is zero-padded to 1,024.
std::vector<uint8_t> MakeBlockFrame(uint16_t tag, uint16_t index, std::span<const uint8_t> data);

struct Frame {
  uint8_t kind = 0;
  std::string text;  // kind 1
  uint16_t tag = 0, index = 0;
  std::vector<uint8_t> block;  // kind 2, 1,024 bytes
};

// Takes frames out of a byte stream as it arrives. Holds at most one unfinished frame: feed it a
// chunk, then call Next until it stops returning kFrame. A frame that breaks the format is kBad
// (with the reason) as soon as its header shows it, and the reader stays bad.
class FrameReader {
 public:
  enum class Status { kNeedMore, kFrame, kBad };
  // accept_blocks: whether kind 2 is allowed (only the updater's side receives blocks).
  explicit FrameReader(bool accept_blocks) : accept_blocks_(accept_blocks) {}

  void Feed(std::span<const uint8_t> bytes);
  Status Next(Frame* frame, std::string* error);
  // Bytes of an unfinished frame held (none once the stream is broken).
  size_t Pending() const { return bad_ ? 0 : buf_.size() - start_; }

 private:
  bool accept_blocks_;
  bool bad_ = false;
  std::vector<uint8_t> buf_;
  size_t start_ = 0;
};

}  // namespace devserver
