// A recording of a connection, as `datatool trace` reads it from a file anyone may hand it:
// the reader stops with an error on anything malformed, every record's bytes lie inside the
// input, and the bytes of both directions go through the receiver as the tool feeds them.
#include <cstdint>
#include <span>
#include <string>

#include "net/transport.h"
#include "net/wire_record.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static net::TPacketReceiver sent("fuzz-sent", 16384);
  static net::TPacketReceiver received("fuzz-received", 16384);
  sent.Clear();
  received.Clear();
  const std::span<const uint8_t> file(data, size);
  std::string error;
  const auto records = net::ReadWireRecording(file, &error);
  if (!records.empty() && !net::IsWireRecording(file)) __builtin_trap();
  uint8_t packet[net::kMaxPacket];
  for (const auto& r : records) {
    if (r.bytes.data() < data || r.bytes.data() + r.bytes.size() > data + size) __builtin_trap();
    if (net::WireEventName(r.kind).empty()) __builtin_trap();
    if (r.kind > 1) continue;
    auto& into = r.kind == 0 ? sent : received;
    // The receiver takes at most its room at a time, as the socket pump gives it.
    for (size_t at = 0; at < r.bytes.size(); at += 4096) {
      const size_t n = r.bytes.size() - at < 4096 ? r.bytes.size() - at : 4096;
      into.PutData(r.bytes.data() + at, static_cast<int32_t>(n));
      into.Process(0);
      uint32_t len = 0;
      while (into.GetPacket(packet, &len))
        if (len < 1 || len > static_cast<uint32_t>(net::kMaxPacket)) __builtin_trap();
    }
  }
  return 0;
}
