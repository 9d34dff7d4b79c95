// The patcher's two byte stores: TBufferClass, the ring that holds received bytes until a whole
// frame is there, and TComDataList, the queue of frames waiting to be sent.
#pragma once

#include <cstdint>
#include <deque>
#include <span>
#include <vector>

#include "shell/ring_buffer.h"

namespace updater {

// The patcher's view of the shared byte ring (shell::TBuffer): 8,192 bytes as the protocol
// sizes them, of which at most 8,191 are held (a full ring of the patcher's kind has equal read
// and write positions, which it would take for empty), and its argument order.
class TBufferClass {
 public:
  static constexpr int32_t kSize = 8192;
  static constexpr int32_t kMaxHeld = kSize - 1;

  int32_t Count() const { return ring_.Count(); }
  int32_t Free() const { return kMaxHeld - Count(); }
  // Stores the chunk only when it fits whole (0 < length <= 8,191 - Count); a chunk that does
  // not fit is discarded whole. True when stored.
  bool Put(int32_t length, const uint8_t* source) { return source && ring_.Put(source, length); }
  // Copies out and removes the oldest `length` bytes; returns `length`, or 0 (nothing taken)
  // when length is 0, negative or more than Count.
  int32_t Get(int32_t length, uint8_t* destination) {
    return ring_.Get(destination, length) ? length : 0;
  }
  // Copies out the oldest `length` bytes without removing them; false (nothing copied) when
  // fewer are held.
  bool Peek(int32_t length, uint8_t* destination) const { return ring_.Peek(destination, length); }
  void Clear() { ring_.Clear(); }

 private:
  shell::TBuffer ring_{kMaxHeld};
};

// Frames waiting to be sent, in arrival order, and the part of a batch the socket did not take.
class TComDataList {
 public:
  static constexpr int kMaxFrame = 4096;
  static constexpr int kRefused = 1000;

  // Appends a copy of a frame of 1 to 4,096 bytes and returns the number of queued frames;
  // refuses any other length and returns 1000.
  int Add(int length, const uint8_t* source);
  // Copies out and removes the oldest frame; false when none is queued.
  bool TakeFirst(std::vector<uint8_t>* destination);
  // The length of the oldest frame, 0 when none is queued.
  int FirstLength() const { return frames_.empty() ? 0 : static_cast<int>(frames_.front().size()); }
  int FrameCount() const { return static_cast<int>(frames_.size()); }
  void Clear();

  // Bytes of a batch that the socket has not accepted yet (empty: none).
  const std::vector<uint8_t>& PendingBatch() const { return pending_; }
  void SetPendingBatch(std::span<const uint8_t> bytes) {
    pending_.assign(bytes.begin(), bytes.end());
  }
  void ClearPendingBatch() { pending_.clear(); }

 private:
  std::deque<std::vector<uint8_t>> frames_;
  std::vector<uint8_t> pending_;
};

}  // namespace updater
