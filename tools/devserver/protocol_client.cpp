/*
 * Plays the game's side of a connection: outgoing messages are given their check values, framed
 * with a running sequence number and queued in out_, and incoming bytes are unpacked into records.
 * SendMessage and SendWalkWithWrongCheck both go through Frame and SendRaw, while SendRaw alone
 * sends bytes unframed. Flush empties the queue as far as the socket takes it, on connect, on
 * write events and after each SendRaw. A challenge is answered from inside OnRead, before the
 * record is kept or reported.
 */
#include "protocol_client.h"

#include <algorithm>

#include "devserver/game_frames.h"
#include "net/check_value.h"
#include "net/client_messages.h"
#include "net/server_messages.h"

namespace devserver {

ProtocolClient::ProtocolClient(platform::EventLoop& loop)
    : loop_(loop), socket_(loop), receiver_("test client", 65535) {
  socket_.OnConnect = [this] {
    connected_ = true;
    Flush();
  };
  socket_.OnRead = [this] { OnRead(); };
  socket_.OnWrite = [this] { Flush(); };
  socket_.OnDisconnect = [this] { closed_ = true; };
  socket_.OnError = [this](int& code) {
    code = 0;
    closed_ = true;
  };
}

ProtocolClient::~ProtocolClient() {
  // The handlers are cleared before Close so that nothing it raises writes to an object being
  // destroyed.
  socket_.OnDisconnect = nullptr;
  socket_.OnError = nullptr;
  socket_.Close();
}

void ProtocolClient::Connect(const std::string& address, int port) {
  connected_ = closed_ = false;
  sequence_ = 0;
  receiver_.Clear();
  socket_.SetAddress(address);
  socket_.SetPort(port);
  if (!socket_.SetActive(true)) closed_ = true;
}

void ProtocolClient::Close() { socket_.Close(); }

std::vector<uint8_t> ProtocolClient::Frame(std::span<const uint8_t> message) {
  std::vector<uint8_t> payload(2 + message.size());
  // The length goes low byte first and does not count its own two bytes: a message of 300 bytes
  // starts 2C 01.
  payload[0] = static_cast<uint8_t>(message.size());
  payload[1] = static_cast<uint8_t>(message.size() >> 8);
  std::copy(message.begin(), message.end(), payload.begin() + 2);
  const auto frame = FrameRecord(payload, sequence_);
  // Building a frame uses up its number, so frames must be sent in the order they are built. After
  // 9999 comes 0.
  sequence_ = (sequence_ + 1) % 10000;
  return frame;
}

void ProtocolClient::SendMessage(std::vector<uint8_t> m) {
  if (m.empty()) return;
  if (m[0] == net::CChallengeAnswer::kCodes[0]) walk_counter_ = 0;
  if (m[0] == net::CWalk::kCodes[0] && m.size() >= 11) {
    // The check value is computed with the walk counter standing in bytes 7 to 10, then replaces
    // it there.
    for (int i = 0; i < 4; ++i) m[7 + i] = static_cast<uint8_t>(walk_counter_ >> (8 * i));
    uint32_t v = net::CheckValue(m.data(), 11);
    for (int i = 0; i < 4; ++i) m[7 + i] = static_cast<uint8_t>(v >> (8 * i));
    ++walk_counter_;
    // Every third walk since the counter was reset is hashed again, this time over the first check
    // value. The counter is raised before the test, so walks 3, 6 and 9 get the second pass.
    if (walk_counter_ % 3 == 0) {
      v = net::CheckValue(m.data(), 11);
      for (int i = 0; i < 4; ++i) m[7 + i] = static_cast<uint8_t>(v >> (8 * i));
    }
  }
  SendRaw(Frame(m));
}

void ProtocolClient::SendWalkWithWrongCheck(const net::CWalk& walk) {
  auto m = net::WriteMessage(walk);
  // SendMessage is bypassed because it would overwrite the altered bytes, so the counter has to be
  // advanced here.
  ++walk_counter_;
  m[7] ^= 0x5A;
  m[8] ^= 0xA5;
  SendRaw(Frame(m));
}

void ProtocolClient::AnswerChallenge(std::span<const uint8_t> record) {
  const auto c = net::ReadMessage<net::SChallenge>(record);
  net::CChallengeAnswer a;
  a.first = c.first;
  a.second = c.second;
  a.tick = static_cast<uint32_t>(loop_.clock().NowMs() / 10);
  a.block_check = net::CheckValue(c.block.data(), c.block.size());
  auto bytes = net::WriteMessage(a);
  // This check covers the first 17 bytes, block_check among them, so it can only be computed once
  // the rest is written.
  const uint32_t own = net::CheckValue(bytes.data(), 17);
  for (int i = 0; i < 4; ++i) bytes[17 + i] = static_cast<uint8_t>(own >> (8 * i));
  SendMessage(bytes);
}

void ProtocolClient::SendRaw(std::span<const uint8_t> bytes) {
  out_.insert(out_.end(), bytes.begin(), bytes.end());
  Flush();
}

void ProtocolClient::Flush() {
  if (!connected_ || out_.empty()) return;
  const int n = socket_.SendBuf(out_.data(), static_cast<int>(out_.size()));
  if (n > 0) {
    bytes_sent_ += static_cast<size_t>(n);
    // The socket may take only part of the queue; the rest keeps its place for the next write
    // event.
    out_.erase(out_.begin(), out_.begin() + n);
  }
}

void ProtocolClient::SetReading(bool on) {
  reading_ = on;
  if (on) OnRead();
}

void ProtocolClient::OnRead() {
  if (!reading_) return;
  uint8_t buf[8192];
  for (;;) {
    const int n = socket_.ReceiveBuf(buf, sizeof buf);
    if (n <= 0) break;
    // A receive buffer that is full drops what does not fit: keep handing it packets.
    int fed = 0;
    while (fed < n) {
      const int chunk = std::min(n - fed, 4096);
      receiver_.PutData(buf + fed, chunk);
      fed += chunk;
      receiver_.Process(loop_.clock().NowMs());
      uint8_t packet[net::kMaxPacket];
      uint32_t len = 0;
      while (receiver_.GetPacket(packet, &len)) {
        // The record starts at byte 8 and opens with a two-byte length, so anything under 10 bytes
        // holds none.
        if (len < 10) continue;
        std::vector<uint8_t> record(packet + 8, packet + len);
        if (answer_challenges && record.size() > 2 && record[2] == net::SChallenge::kCodes[0])
          AnswerChallenge(record);
        if (keep_records) records.push_back(record);
        if (OnRecord) OnRecord(record);
      }
    }
  }
}

int ProtocolClient::Find(uint8_t code, size_t from) const {
  for (size_t i = from; i < records.size(); ++i)
    if (records[i].size() > 2 && records[i][2] == code) return static_cast<int>(i);
  return -1;
}

}  // namespace devserver
