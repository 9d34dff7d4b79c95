// The game protocol as a server speaks it: frames cut from a connection's bytes into client
// messages, and server messages framed for sending.
//
//   packet: uint16 packet length (header included), uint32 sequence, 2 reserved bytes, then the
//           payload: uint16 message length and the message (a client message from its code, or
//           a server record, whose first two bytes are that length)
//   frame:  '(' + the packet in the 6-bit encoding + ')'
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "net/transport.h"

namespace devserver {

// One frame holding one server record (net::WriteMessage of a server message).
std::vector<uint8_t> FrameRecord(std::span<const uint8_t> record, uint32_t sequence);

// What a client sends, cut into messages.
class ClientMessages {
 public:
  ClientMessages() : receiver_("client", 65535) {}
  // Takes raw bytes; false when they did not fit (the connection is flooding).
  bool Put(std::span<const uint8_t> bytes);
  // The next whole message (code and body), or an empty vector when there is none. A packet
  // whose message length does not fit it is skipped.
  std::vector<uint8_t> Next(int64_t now_ms);
  int32_t Discarded() const { return receiver_.DiscardedFrames() + bad_; }

 private:
  net::TPacketReceiver receiver_;
  int32_t bad_ = 0;
};

}  // namespace devserver
