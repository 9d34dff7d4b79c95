#include "net/connection.h"

#include <cstring>

#include "net/check_value.h"
#include "net/client_messages.h"
#include "net/messages.h"
#include "net/server_messages.h"

namespace net {

TConnection::TConnection(platform::EventLoop& loop, const platform::Files* files)
    : loop_(loop),
      socket_(loop),
      sender_("Sender", 65535, files),
      receiver_("Receiver", 65535, files),
      pump_(loop, kPumpIntervalMs) {
  socket_.OnConnect = [this] { HandleConnect(); };
  socket_.OnDisconnect = [this] { HandleDisconnect(); };
  socket_.OnRead = [this] { HandleRead(); };
  socket_.OnWrite = [this] { sender_.SetWritable(true); };
  socket_.OnError = [this](int& code) {
    // The digits are taken before OnError runs, because the handler gets the code by reference and
    // may change it.
    const std::string number = std::to_string(code);
    Wire(WireEvent::kError, {reinterpret_cast<const uint8_t*>(number.data()), number.size()});
    if (OnError) OnError(code);
    // The socket closes itself after an error; both sides start clean next time.
    sender_.SetSocket(nullptr);
    sender_.Clear();
    receiver_.Clear();
  };
  sender_.OnSent = [this](std::span<const uint8_t> bytes) { Wire(WireEvent::kSent, bytes); };
  pump_.OnTimer = [this] { Pump(); };
  pump_.SetEnabled(true);
}

TConnection::~TConnection() {
  // Members die in reverse order of declaration, so the sender and receiver are gone before the
  // socket. A close or error reported while the socket is destroyed must not reach handlers that
  // use them.
  socket_.OnDisconnect = nullptr;
  socket_.OnError = nullptr;
}

int32_t TConnection::Tick() const { return platform::TicksOf(loop_.clock()); }

bool TConnection::Connect(const std::string& address, int port) {
  if (replay_) return true;  // the recording connects
  socket_.Close();
  socket_.SetAddress(address);
  socket_.SetPort(port);
  return socket_.SetActive(true);
}

void TConnection::Disconnect() {
  if (!replay_) socket_.Close();
}

void TConnection::ReplayConnect() {
  replay_connected_ = true;
  sequence_ = 0;
  sender_.Clear();
  receiver_.Clear();
  // Called last, so that the handler already sees Connected() as true and both buffers empty.
  if (OnConnect) OnConnect();
}

void TConnection::ReplayDisconnect() {
  // A repeated disconnect ends here, so OnDisconnect runs once for each replayed connect.
  if (!replay_connected_) return;
  replay_connected_ = false;
  sender_.Clear();
  receiver_.Clear();
  if (OnDisconnect) OnDisconnect();
}

void TConnection::ReplayReceived(std::span<const uint8_t> bytes) {
  if (replay_connected_) receiver_.PutData(bytes.data(), static_cast<int32_t>(bytes.size()));
}

void TConnection::HandleConnect() {
  sequence_ = 0;
  sender_.Clear();
  receiver_.Clear();
  sender_.SetSocket(&socket_);
  sender_.SetWritable(false);  // until the socket says it can take data
  const std::string peer = socket_.Address() + ":" + std::to_string(socket_.Port());
  Wire(WireEvent::kConnected, {reinterpret_cast<const uint8_t*>(peer.data()), peer.size()});
  // The handler may send at once. Its messages are framed into the sender cleared above; clearing
  // after this call would lose them.
  if (OnConnect) OnConnect();
}

void TConnection::HandleDisconnect() {
  sender_.SetSocket(nullptr);
  sender_.SetWritable(false);
  sender_.Clear();
  receiver_.Clear();
  Wire(WireEvent::kDisconnected, {});
  if (OnDisconnect) OnDisconnect();
}

void TConnection::HandleRead() {
  const int n = socket_.ReceiveBuf(read_area_.data(), static_cast<int>(read_area_.size()));
  if (n <= 0) return;
  Wire(WireEvent::kReceived, {read_area_.data(), static_cast<size_t>(n)});
  receiver_.PutData(read_area_.data(), n);
}

bool TConnection::SendData(const uint8_t* message, int length) {
  if (!message || length < 1 || length > kMaxMessage) return false;
  const uint8_t code = message[0];
  if (code == 36) walk_counter_ = 0;
  const int32_t tick = Tick();
  // Ticks are 10 ms long. A code accepted at tick 100 is refused up to tick 124 and goes out again
  // at 125; other codes have their own entries and are not held back.
  if (tick < last_send_tick_[code] + kSendGapTicks) return false;
  last_send_tick_[code] = tick;

  // payload: uint16 message length, then the message
  uint8_t* msg = work_.data() + 2;
  std::memcpy(msg, message, static_cast<size_t>(length));
  if (code == 11 && length >= 11) {
    auto put32 = [&](uint32_t v) {
      for (int i = 0; i < 4; ++i) msg[7 + i] = static_cast<uint8_t>(v >> (8 * i));
    };
    // Bytes 7 to 10 first hold the counter, so that the check value over bytes 0 to 10 depends on
    // it; the check value then takes its place. Swapping the two steps would send the bare
    // counter.
    put32(static_cast<uint32_t>(walk_counter_));
    put32(CheckValue(msg, 11));
    ++walk_counter_;
    // Tested after the increment: counters 0 and 1 get one check value, while counter 2 becomes 3
    // and gets a second one, computed over the message that already holds the first.
    if (walk_counter_ % 3 == 0) put32(CheckValue(msg, 11));
  }
  // Low byte first: a length of 300 is stored as 44, 1.
  work_[0] = static_cast<uint8_t>(length);
  work_[1] = static_cast<uint8_t>(length >> 8);
  // Whoever watches the wire sees the passwords of this message as zero bytes.
  std::vector<uint8_t> reported;
  if (OnWire) {
    // The blanking works on a copy, since work_ must keep the real bytes for the socket.
    reported.assign(work_.begin(), work_.begin() + length + 2);
    if (!BlankClientSecrets(std::span<uint8_t>(reported).subspan(2))) reported.clear();
  }
  const bool framed = sender_.PutPacket(static_cast<uint32_t>(sequence_), 0, 0, work_.data(),
                                        length + 2, reported.empty() ? nullptr : reported.data());
  // Runs from 0 to 9999 and starts again at 0. It also moves on when the packet was not framed.
  sequence_ = (sequence_ + 1) % 10000;
  // A message that could not be framed was dropped: say so, so that nothing is shown on screen
  // for it (a walk is not started for a step the server never hears of).
  return framed;
}

bool TConnection::AnswerChallenge(const SChallenge& c) {
  CChallengeAnswer a;
  a.first = c.first;
  a.second = c.second;
  a.tick = static_cast<uint32_t>(Tick());
  a.block_check = CheckValue(c.block.data(), c.block.size());
  auto bytes = WriteMessage(a);
  // Covers the 17 bytes ahead of the check value, block_check among them, so the other fields must
  // be set before WriteMessage. The result fills bytes 17 to 20, low byte first.
  const uint32_t own = CheckValue(bytes.data(), 17);
  for (int i = 0; i < 4; ++i) bytes[17 + i] = static_cast<uint8_t>(own >> (8 * i));
  return SendData(bytes);
}

void TConnection::Pump() {
  const int64_t now = loop_.clock().NowMs();
  if (replay_)
    sender_.Clear();  // the client's own messages go nowhere in a replay
  else
    sender_.Flush(now);
  receiver_.Process(now);
  if (receiver_.PacketCount() == 0) return;
  for (int i = 0; i < kMaxMessagesPerTick; ++i) {
    if (!Active() || receiver_.PacketCount() == 0) return;
    // Handed out where it lies in the queue, taken off the queue first: its bytes stay put
    // until the next frames are cut, which only a later Pump does (the handler may even end
    // the connection, and nothing here is touched after a handler that says stop).
    const std::span<const uint8_t> packet = receiver_.FrontPacket();
    receiver_.PopPacket();
    if (packet.size() < 8 || packet.size() - 8 >= 4096) continue;
    if (OnMessage && !OnMessage(packet.subspan(8))) return;
  }
}

}  // namespace net
