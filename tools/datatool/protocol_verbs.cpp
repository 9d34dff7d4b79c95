// frame encode, frame decode, trace: the packet inspector, for byte streams and for recordings
// of a connection.
#include <algorithm>
#include <cstdio>
#include <span>
#include <string>
#include <vector>

#include "net/messages.h"
#include "net/sixbit.h"
#include "net/transport.h"
#include "net/wire_record.h"
#include "verbs.h"

namespace datatool {

namespace {

// Cuts frames out of bytes fed piece by piece, as the client's receiver does (garbage and
// broken frames skipped); each packet cut to its length field.
class FrameCutter {
 public:
  static constexpr int32_t kCapacity = 1 << 20;

  std::vector<std::vector<uint8_t>> Feed(std::span<const uint8_t> bytes) {
    std::vector<std::vector<uint8_t>> out;
    size_t fed = 0;
    for (;;) {
      while (fed < bytes.size()) {
        const size_t room = static_cast<size_t>(kCapacity - r_.ReceiveBuffer().Count());
        const size_t n = std::min<size_t>(room, std::min<size_t>(bytes.size() - fed, 65536));
        if (n == 0) break;
        r_.PutData(bytes.data() + fed, static_cast<int32_t>(n));
        fed += n;
      }
      // Process stops after a broken frame; call it until it makes no more progress.
      int32_t before;
      do {
        before = r_.ReceiveBuffer().Count();
        r_.Process(0);
        uint32_t len = 0;
        while (r_.GetPacket(packet_, &len)) out.emplace_back(packet_, packet_ + len);
      } while (r_.ReceiveBuffer().Count() != before && r_.ReceiveBuffer().Count() > 0);
      if (fed >= bytes.size()) break;
    }
    return out;
  }
  // A new connection starts clean, as the client's receiver does.
  void Clear() { r_.Clear(); }
  // Bytes of an unfinished frame still waiting.
  int32_t Waiting() const { return r_.ReceiveBuffer().Count(); }

 private:
  net::TPacketReceiver r_{"datatool", kCapacity};
  uint8_t packet_[net::kMaxPacket];
};

std::vector<std::vector<uint8_t>> CutFrames(const std::vector<uint8_t>& stream) {
  FrameCutter cutter;
  return cutter.Feed(stream);
}

// "seq=N " and the message field by field (passwords hidden by the catalogue), for a packet
// from the server or from the client.
std::string DescribePacket(const std::vector<uint8_t>& p, bool server) {
  const uint32_t seq = p.size() >= 6 ? (p[2] | (p[3] << 8) | (p[4] << 16) | (p[5] << 24)) : 0;
  std::string out = "seq=" + std::to_string(seq) + " ";
  if (p.size() < 11) return out + "short packet of " + std::to_string(p.size()) + " bytes";
  // The payload: uint16 message length n, then the message (code and body).
  const std::span<const uint8_t> record(p.data() + 8, p.size() - 8);
  const size_t n = record[0] | (record[1] << 8);
  const uint8_t code = record[2];
  const net::MessageInfo* info =
      server ? net::FindServerMessage(code) : net::FindClientMessage(code);
  std::string note;
  if (n != record.size() - 2) note = " (length field " + std::to_string(n) + ")";
  if (!info)
    return out + "unknown code=" + std::to_string(code) +
           " bytes=" + std::to_string(record.size() - 2) + note;
  return out + (server ? info->describe(record) : info->describe(record.subspan(2))) + note;
}

// A recording of a connection (see net/wire_record.h): every record in order, the bytes of
// each direction cut into messages as they complete.
int TraceRecording(const std::string& path, const std::vector<uint8_t>& file) {
  std::string error;
  uint32_t flags = 0;
  const auto records = net::ReadWireRecording(file, &error, &flags);
  if (error.empty() || !records.empty())
    std::printf("%s\n",
                (flags & net::kWireSecretsBlanked)
                    ? "- passwords: blanked when recorded"
                    : "- passwords: an older recording may hold them as sent (printed hidden)");
  FrameCutter from_client, from_server;
  // Bytes left over when a connection ends (or the recording does) are said, then dropped.
  auto unfinished = [&] {
    for (auto* cutter : {&from_client, &from_server}) {
      if (cutter->Waiting() > 0)
        std::printf("- %d bytes from the %s end in an unfinished frame\n", cutter->Waiting(),
                    cutter == &from_client ? "client" : "server");
      cutter->Clear();
    }
  };
  int index = 0;
  for (const auto& r : records) {
    const auto kind = static_cast<net::WireEvent>(r.kind);
    const bool sent = kind == net::WireEvent::kSent;
    if (sent || kind == net::WireEvent::kReceived) {
      for (const auto& p : (sent ? from_client : from_server).Feed(r.bytes))
        std::printf("%d %u ms %s %s\n", index++, r.time_ms, sent ? "client>" : "server>",
                    DescribePacket(p, !sent).c_str());
      continue;
    }
    if (kind == net::WireEvent::kConnected || kind == net::WireEvent::kDisconnected) unfinished();
    std::string detail;
    for (const uint8_t b : r.bytes) detail += (b >= 32 && b < 127) ? static_cast<char>(b) : '?';
    std::printf("- %u ms %s%s%s\n", r.time_ms, net::WireEventName(r.kind).c_str(),
                detail.empty() ? "" : " ", detail.c_str());
  }
  unfinished();
  if (!error.empty()) return Fail(path + ": " + error);
  return 0;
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
  if (net::IsWireRecording(stream)) return TraceRecording(in, stream);
  const bool server = from == "server";
  int index = 0;
  for (const auto& p : CutFrames(stream))
    std::printf("%d %s\n", index++, DescribePacket(p, server).c_str());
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
       "prints every message of a recorded byte stream, field by field; a connection recorded "
       "with MORVANE_RECORD is printed both ways with times (--from does not apply)",
       &Trace},
  };
  return verbs;
}

}  // namespace datatool
