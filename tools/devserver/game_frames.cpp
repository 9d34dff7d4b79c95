/*
 * Wraps server records into frames for sending, and cuts a client's incoming bytes into single
 * messages.
 */
#include "game_frames.h"

#include "net/sixbit.h"
#include "shell/bytes.h"

namespace devserver {

std::vector<uint8_t> FrameRecord(std::span<const uint8_t> record, uint32_t sequence) {
  shell::ByteWriter packet;
  // The length counts the 8 header bytes: a 12-byte record gives 20. The record already begins
  // with its own length, so none is added.
  packet.U16(static_cast<uint16_t>(8 + record.size()));
  packet.U32(sequence);
  packet.U16(0);
  packet.Bytes(record);
  const auto& p = packet.Data();
  std::vector<uint8_t> frame(net::EncodedSize(p.size()) + 2);
  frame.front() = '(';
  net::EncodeSixBit(p.data(), p.size(), frame.data() + 1);
  frame.back() = ')';
  return frame;
}

bool ClientMessages::Put(std::span<const uint8_t> bytes) {
  return receiver_.PutData(bytes.data(), static_cast<int32_t>(bytes.size()));
}

std::vector<uint8_t> ClientMessages::Next(int64_t now_ms) {
  receiver_.Process(now_ms);
  uint8_t packet[net::kMaxPacket];
  uint32_t length = 0;
  while (receiver_.GetPacket(packet, &length)) {
    shell::ByteReader r(packet, length);
    const uint16_t n = r.U16At(8);
    // The message length follows the 8-byte header, so the message starts at byte 10.
    if (n == 0 || 10u + n > length) {
      ++bad_;
      continue;
    }
    return std::vector<uint8_t>(packet + 10, packet + 10 + n);
  }
  return {};
}

}  // namespace devserver
