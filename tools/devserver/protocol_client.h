// A client of the game protocol for tests and the load run: frames messages as the game does
// (sequence numbers, the walk messages' check values, challenge answers), and keeps every server
// record it receives. Unlike the game's own transport it has no per-code send limit, and it can
// send anything: a walk with a wrong check value, raw bytes, half a frame.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "net/client_messages.h"
#include "net/layout.h"
#include "net/transport.h"
#include "platform/event_loop.h"
#include "platform/socket.h"

namespace devserver {

class ProtocolClient {
 public:
  explicit ProtocolClient(platform::EventLoop& loop);
  ~ProtocolClient();
  ProtocolClient(const ProtocolClient&) = delete;
  ProtocolClient& operator=(const ProtocolClient&) = delete;

  // Starts a connect; OnConnect-style state in connected()/closed().
  void Connect(const std::string& address, int port);
  void Close();
  bool connected() const { return connected_; }
  bool closed() const { return closed_; }

  // Sends one client message (code and body). A walk gets its check value as the game computes
  // it; a challenge answer resets the walk counter.
  void SendMessage(std::vector<uint8_t> message);
  template <class T>
  void Send(const T& message) {
    SendMessage(net::WriteMessage(message));
  }
  // A walk whose check value is wrong (the counter still advances, as the game's would).
  void SendWalkWithWrongCheck(const net::CWalk& walk);
  // Answers a challenge record (message 56).
  void AnswerChallenge(std::span<const uint8_t> challenge_record);
  // Bytes as they are, framed or not.
  void SendRaw(std::span<const uint8_t> bytes);

  // Every server record received (uint16 length, code, body), in order, while keep_records.
  std::vector<std::vector<uint8_t>> records;
  bool keep_records = true;
  // Called for each record as it arrives (after it is kept).
  std::function<void(const std::vector<uint8_t>&)> OnRecord;
  // Answer challenges at once, as the game does (on by default).
  bool answer_challenges = true;
  // Stop reading (a slow client): the socket is left unread while set.
  void SetReading(bool on);

  // The index of the first record at or after `from` with that code, or -1.
  int Find(uint8_t code, size_t from = 0) const;
  size_t BytesSent() const { return bytes_sent_; }

 private:
  void OnRead();
  void Flush();
  std::vector<uint8_t> Frame(std::span<const uint8_t> message);

  platform::EventLoop& loop_;
  platform::ClientSocket socket_;
  net::TPacketReceiver receiver_;
  std::vector<uint8_t> out_;
  uint32_t sequence_ = 0;
  uint32_t walk_counter_ = 0;
  bool connected_ = false;
  bool closed_ = false;
  bool reading_ = true;
  size_t bytes_sent_ = 0;
};

}  // namespace devserver
