// Arbitrary bytes from a peer: the receiver cuts what frames it can and never reads or writes
// outside its buffers; every packet it queues has a length of 1..4104.
#include <cstdint>

#include "net/transport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static net::TPacketReceiver r("fuzz", 16384);
  r.Clear();
  // Fed in pieces whose sizes come from the input itself, as socket reads would be.
  size_t pos = 0;
  uint8_t packet[net::kMaxPacket];
  while (pos < size) {
    const size_t n = 1 + (data[pos] % 97) * 13;
    const size_t take = n < size - pos ? n : size - pos;
    r.PutData(data + pos, static_cast<int32_t>(take));
    pos += take;
    r.Process(0);
    uint32_t len = 0;
    while (r.GetPacket(packet, &len))
      if (len < 1 || len > static_cast<uint32_t>(net::kMaxPacket)) __builtin_trap();
  }
  return 0;
}
