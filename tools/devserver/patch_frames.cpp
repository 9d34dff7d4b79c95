/*
 * Packs texts and file blocks into length-prefixed frames and cuts such frames back out of a byte
 * stream. FrameReader::Feed appends a chunk to the buffer, and Next takes one frame from start_
 * onward until it needs more bytes. The first malformed frame sets bad_, after which Feed drops
 * its input and Next keeps failing.
 */
#include "devserver/patch_frames.h"

#include <algorithm>

#include "shell/bytes.h"

namespace devserver {

// The 7 is four bytes of L, one of kind and two of n, so "abc" makes 10 bytes. Keep it in step
// with MakeTextFrame.
size_t TextFrameBytes(std::string_view text) { return 7 + std::min(text.size(), kMaxFrameText); }

std::vector<uint8_t> MakeTextFrame(std::string_view text) {
  const size_t n = std::min(text.size(), kMaxFrameText);
  shell::ByteWriter w;
  // L leaves out its own four bytes: "abc" gives 6, for the kind, n and three characters.
  w.U32(static_cast<uint32_t>(n + 3));
  w.U8(kTextFrame);
  w.U16(static_cast<uint16_t>(n));
  w.Bytes(text.substr(0, n));
  return w.Take();
}

std::vector<uint8_t> MakeBlockFrame(uint16_t tag, uint16_t index, std::span<const uint8_t> data) {
  shell::ByteWriter w;
  w.U32(1029);
  w.U8(kBlockFrame);
  w.U16(tag);
  w.U16(index);
  w.Bytes(data.first(std::min(data.size(), kBlockBytes)));
  // A last block of 100 bytes gains 924 of padding, so L stays 1,029 whatever the data's size.
  w.Resize(kBlockFrameBytes);
  return w.Take();
}

void FrameReader::Feed(std::span<const uint8_t> bytes) {
  if (bad_) return;
  // Drop what was taken before growing, so the buffer holds one frame and one chunk at most.
  if (start_ > 0) {
    buf_.erase(buf_.begin(), buf_.begin() + static_cast<long>(start_));
    start_ = 0;
  }
  buf_.insert(buf_.end(), bytes.begin(), bytes.end());
}

FrameReader::Status FrameReader::Next(Frame* frame, std::string* error) {
  if (bad_) {
    if (error) *error = "the stream is already broken";
    return Status::kBad;
  }
  auto bad = [&](std::string why) {
    bad_ = true;
    if (error) *error = std::move(why);
    return Status::kBad;
  };
  const size_t held = buf_.size() - start_;
  if (held < 4) return Status::kNeedMore;
  shell::ByteReader r(std::span<const uint8_t>(buf_).subspan(start_));
  const uint32_t length = r.U32At(0);
  // Length and kind are judged before the body arrives, so an oversized frame is refused at once
  // and not waited for.
  if (length == 0) return bad("a frame of length 0");
  if (length > kMaxFrameLength)
    return bad("a frame of length " + std::to_string(length) + ", over 4,096");
  if (held < 5) return Status::kNeedMore;
  const uint8_t kind = r.U8At(4);
  if (kind == kTextFrame) {
    if (length < 3) return bad("a text frame of length " + std::to_string(length));
  } else if (kind == kBlockFrame && accept_blocks_) {
    if (length != 1029) return bad("a file block frame of length " + std::to_string(length));
  } else {
    return bad("a frame of unknown kind " + std::to_string(kind));
  }
  // Nothing has been consumed up to here, so the same frame is simply parsed again after the next
  // Feed.
  if (held < 4 + static_cast<size_t>(length)) return Status::kNeedMore;

  *frame = Frame{};
  frame->kind = kind;
  if (kind == kTextFrame) {
    const uint16_t n = r.U16At(5);
    // The two lengths must agree: n = 5 needs L = 8.
    if (n > kMaxFrameText || static_cast<size_t>(n) + 3 != length)
      return bad("a text of " + std::to_string(n) + " characters in a frame of length " +
                 std::to_string(length));
    const char* p = reinterpret_cast<const char*>(buf_.data() + start_ + 7);
    frame->text.assign(p, n);
  } else {
    frame->tag = r.U16At(5);
    frame->index = r.U16At(7);
    if (frame->index >= kMaxBlocks)
      return bad("a file block of index " + std::to_string(frame->index));
    const uint8_t* p = buf_.data() + start_ + 9;
    frame->block.assign(p, p + kBlockBytes);
  }
  start_ += 4 + length;
  if (start_ == buf_.size()) {
    buf_.clear();
    start_ = 0;
  }
  return Status::kFrame;
}

}  // namespace devserver
