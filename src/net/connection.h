// The client's one connection: socket, sender and receiver, the send operation with its
// per-code rate limit, sequence numbers and check values, and the 10 ms pump that moves bytes
// between socket and buffers and hands whole messages to the owner.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "net/layout.h"
#include "net/transport.h"
#include "platform/event_loop.h"
#include "platform/socket.h"

namespace platform {
class Files;
}

namespace net {

struct SChallenge;

// What passed over the connection's socket, for OnWire.
enum class WireEvent : uint8_t {
  kSent = 0,          // bytes the socket accepted
  kReceived = 1,      // bytes read from the socket
  kConnected = 2,     // the connect completed; bytes: the peer as "address:port"
  kDisconnected = 3,  // the connection closed (either side); no bytes
  kError = 4,         // a socket error; bytes: its Windows Sockets number as text
};

class TConnection {
 public:
  static constexpr int kMaxMessagesPerTick = 50;
  static constexpr int kPumpIntervalMs = 10;
  static constexpr int32_t kSendGapTicks = 25;  // one message of a code per 250 ms
  static constexpr int kMaxMessage = kMaxPayload - 2;

  // `files` locates the transport logs (may be null). The pump starts at once and runs for
  // the object's life.
  TConnection(platform::EventLoop& loop, const platform::Files* files = nullptr);
  ~TConnection();

  // Starts a connect; false when it cannot even start (StartError says why).
  bool Connect(const std::string& address, int port);
  void Disconnect();
  bool Connected() const { return replay_ ? replay_connected_ : socket_.Connected(); }
  bool Active() const { return replay_ ? replay_connected_ : socket_.Active(); }

  // Replay of a recording: the socket stays closed; the connects, disconnects and bytes the
  // recording says came from the server arrive through the calls below, and whatever the
  // client sends is dropped.
  void SetReplay(bool on) { replay_ = on; }
  bool Replaying() const { return replay_; }
  void ReplayConnect();
  void ReplayDisconnect();
  void ReplayReceived(std::span<const uint8_t> bytes);
  const std::string& StartError() const { return socket_.StartError(); }

  // Sends one message (code byte and body). False when the code went out less than 250 ms
  // ago, when the message is longer than 4094 bytes, or when the send buffer had no room.
  bool SendData(const uint8_t* message, int length);
  bool SendData(const std::vector<uint8_t>& message) {
    return SendData(message.data(), static_cast<int>(message.size()));
  }
  template <class T>
  bool Send(const T& message) {
    return SendData(WriteMessage(message));
  }
  // Answers a challenge (message 56) at once with message 36.
  bool AnswerChallenge(const SChallenge& challenge);

  // One run of the pump (the timer calls it every 10 ms).
  void Pump();

  // A whole server message: the record of its length field, code and body. Return false to
  // leave the remaining messages for the next tick.
  std::function<bool(std::span<const uint8_t> record)> OnMessage;
  std::function<void()> OnConnect;
  std::function<void()> OnDisconnect;
  std::function<void(int& code)> OnError;
  // Every byte handed to the socket (exactly what it accepted) and every byte taken from it,
  // in order, and the connects, disconnects and errors; for recording a session. The secret
  // fields of the messages sent (passwords) are reported as zero bytes of the same length.
  std::function<void(WireEvent event, std::span<const uint8_t> bytes)> OnWire;

  int32_t Sequence() const { return sequence_; }
  int32_t WalkCounter() const { return walk_counter_; }
  int32_t LastSendTick(uint8_t code) const { return last_send_tick_[code]; }
  TPacketSender& Sender() { return sender_; }
  TPacketReceiver& Receiver() { return receiver_; }
  platform::ClientSocket& Socket() { return socket_; }
  int32_t Tick() const;

 private:
  void HandleConnect();
  void HandleDisconnect();
  void HandleRead();
  void Wire(WireEvent event, std::span<const uint8_t> bytes) {
    if (OnWire) OnWire(event, bytes);
  }

  platform::EventLoop& loop_;
  platform::ClientSocket socket_;
  TPacketSender sender_;
  TPacketReceiver receiver_;
  platform::Timer pump_;
  int32_t sequence_ = 0;
  bool replay_ = false;
  bool replay_connected_ = false;
  int32_t walk_counter_ = 0;
  std::array<int32_t, 256> last_send_tick_{};
  std::array<uint8_t, kMaxPayload> work_{};
  std::array<uint8_t, 4096> read_area_{};
};

}  // namespace net
