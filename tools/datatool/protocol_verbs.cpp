// frame encode, frame decode, trace: the packet inspector.
#include <cstdio>
#include <string>
#include <vector>

#include "net/messages.h"
#include "net/sixbit.h"
#include "net/transport.h"
#include "verbs.h"

namespace datatool {

namespace {

// Cuts every frame out of a byte stream as the client's receiver does (garbage and broken
// frames skipped); returns the packets, each cut to its length field.
std::vector<std::vector<uint8_t>> CutFrames(const std::vector<uint8_t>& stream) {
  net::TPacketReceiver r("datatool", 1 << 20);
  std::vector<std::vector<uint8_t>> out;
  uint8_t packet[net::kMaxPacket];
  size_t fed = 0;
  auto drain = [&] {
    uint32_t len = 0;
    while (r.GetPacket(packet, &len)) out.emplace_back(packet, packet + len);
  };
  for (;;) {
    while (fed < stream.size()) {
      const size_t room = static_cast<size_t>((1 << 20) - r.ReceiveBuffer().Count());
      const size_t n = std::min<size_t>(room, std::min<size_t>(stream.size() - fed, 65536));
      if (n == 0) break;
      r.PutData(stream.data() + fed, static_cast<int32_t>(n));
      fed += n;
    }
    // Process stops after a broken frame; call it until it makes no more progress.
    int32_t before;
    do {
      before = r.ReceiveBuffer().Count();
      r.Process(0);
      drain();
    } while (r.ReceiveBuffer().Count() != before && r.ReceiveBuffer().Count() > 0);
    if (fed >= stream.size()) break;
  }
  return out;
}

int FrameEncode(const Args& a) {
  if (a.size() != 2) return Fail("frame encode needs IN OUT");
  std::vector<uint8_t> packet;
  if (!ReadFile(a[0], packet)) return Fail("cannot read " + a[0]);
  if (packet.size() < 10 || packet.size() > static_cast<size_t>(net::kMaxPacket))
    return Fail("a packet is 10 to 4104 bytes (header and message); " + a[0] + " has " +
                std::to_string(packet.size()));
  const size_t length = packet[0] | (packet[1] << 8);
  if (length != packet.size())
    return Fail("the packet's length field says " + std::to_string(length) + " but the file has " +
                std::to_string(packet.size()) + " bytes");
  std::vector<uint8_t> frame(net::EncodedSize(packet.size()) + 2);
  frame[0] = '(';
  net::EncodeSixBit(packet.data(), packet.size(), frame.data() + 1);
  frame.back() = ')';
  if (!WriteFile(a[1], frame)) return Fail("cannot write " + a[1]);
  return 0;
}

int FrameDecode(const Args& a) {
  if (a.size() != 2) return Fail("frame decode needs IN OUT");
  std::vector<uint8_t> stream;
  if (!ReadFile(a[0], stream)) return Fail("cannot read " + a[0]);
  std::vector<uint8_t> out;
  const auto packets = CutFrames(stream);
  for (const auto& p : packets) out.insert(out.end(), p.begin(), p.end());
  if (!WriteFile(a[1], out)) return Fail("cannot write " + a[1]);
  std::fprintf(stderr, "%zu packets\n", packets.size());
  return 0;
}

int Trace(const Args& a) {
  std::string from = "server";
  std::string in;
  for (size_t i = 0; i < a.size(); ++i) {
    if (a[i] == "--from" && i + 1 < a.size()) {
      from = a[++i];
    } else if (a[i].rfind("--from=", 0) == 0) {
      from = a[i].substr(7);
    } else if (in.empty()) {
      in = a[i];
    } else {
      return Fail("trace takes one file");
    }
  }
  if (in.empty()) return Fail("trace needs IN [--from server|client]");
  if (from != "server" && from != "client") return Fail("--from is server or client, not " + from);
  std::vector<uint8_t> stream;
  if (!ReadFile(in, stream)) return Fail("cannot read " + in);
  const bool server = from == "server";
  int index = 0;
  for (const auto& p : CutFrames(stream)) {
    const uint32_t seq = p.size() >= 6 ? (p[2] | (p[3] << 8) | (p[4] << 16) | (p[5] << 24)) : 0;
    std::printf("%d seq=%u ", index++, seq);
    if (p.size() < 11) {
      std::printf("short packet of %zu bytes\n", p.size());
      continue;
    }
    // The payload: uint16 message length n, then the message (code and body).
    const std::span<const uint8_t> record(p.data() + 8, p.size() - 8);
    const size_t n = record[0] | (record[1] << 8);
    const uint8_t code = record[2];
    const net::MessageInfo* info =
        server ? net::FindServerMessage(code) : net::FindClientMessage(code);
    std::string note;
    if (n != record.size() - 2) note = " (length field " + std::to_string(n) + ")";
    if (!info) {
      std::printf("unknown code=%u bytes=%zu%s\n", code, record.size() - 2, note.c_str());
      continue;
    }
    const std::string text = server ? info->describe(record) : info->describe(record.subspan(2));
    std::printf("%s%s\n", text.c_str(), note.c_str());
  }
  return 0;
}

}  // namespace

const std::vector<Verb>& ProtocolVerbs() {
  static const std::vector<Verb> verbs = {
      {"frame encode", "IN OUT", "writes the one packet in IN (header and message) as a frame",
       &FrameEncode},
      {"frame decode", "IN OUT",
       "cuts every frame out of the byte stream IN and writes their packets one after another",
       &FrameDecode},
      {"trace", "IN [--from server|client]",
       "prints every message of a recorded byte stream, field by field", &Trace},
  };
  return verbs;
}

}  // namespace datatool
