// A recording of one connection's socket traffic: every byte the client handed to its socket
// and every byte it took from it, in order, with the time and the direction, and the
// connection's connects and disconnects. `datatool trace FILE` prints a recording message by
// message. All integers are little-endian.
//
// File header (12 bytes; version 1 had 8, without the flags):
//
// | Offset | Width | Field                                                        |
// |--------|-------|--------------------------------------------------------------|
// | 0      | 4     | magic "MVWR"                                                 |
// | 4      | 2     | version, 2                                                   |
// | 6      | 2     | header size in bytes, 12 (records start there)               |
// | 8      | 4     | flags: bit 0 set when the secret fields of the messages sent |
// |        |       | (passwords) are written as zero bytes of the same length     |
//
// Then records, one after another to the end of the file:
//
// | Offset | Width | Field                                                   |
// |--------|-------|---------------------------------------------------------|
// | 0      | 4     | record length N: the bytes that follow this field (>= 5) |
// | 4      | 1     | kind (WireEvent: 0 sent, 1 received, 2 connected,       |
// |        |       | 3 disconnected, 4 error)                                |
// | 5      | 4     | milliseconds since the recording started                |
// | 9      | N - 5 | bytes: what went to or came from the socket; for        |
// |        |       | connected the peer as "address:port"; for error the      |
// |        |       | Windows Sockets error number as text; empty otherwise   |
//
// A reader skips records of kinds it does not know (their length says where the next starts).
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "net/connection.h"
#include "platform/event_loop.h"

namespace platform {
class Clock;
}

namespace net {

constexpr uint16_t kWireRecordVersion = 2;
constexpr size_t kWireHeaderSize = 12;
constexpr size_t kWireHeaderSizeV1 = 8;
constexpr uint32_t kWireSecretsBlanked = 1;
constexpr size_t kWireRecordFixed = 9;  // length, kind and time

// Records every byte of a connection into a file at a host path (a path the user gave, not an
// installation name). The file is created or truncated at once; a failing write stops the
// recording (Ok() turns false) without disturbing the connection. A connection reports its
// passwords blanked, so a recording holds none; the header says so.
class TWireRecorder {
 public:
  TWireRecorder(const platform::Clock& clock, std::string host_path);
  ~TWireRecorder();
  TWireRecorder(const TWireRecorder&) = delete;
  TWireRecorder& operator=(const TWireRecorder&) = delete;

  // True while the file is open and every write so far succeeded.
  bool Ok() const;
  const std::string& Path() const { return path_; }
  // Installs the connection's OnWire hook (replacing any other). Either object may be
  // destroyed first: a hook outliving its recorder writes nothing.
  void Attach(TConnection& c);
  // One record, as the hook writes it (for events the hook does not see).
  void Record(WireEvent event, std::span<const uint8_t> bytes);

 private:
  struct State;
  std::string path_;
  std::shared_ptr<State> state_;
};

// One record of a recording; `bytes` points into the recording's bytes.
struct SWireRecord {
  uint8_t kind = 0;  // a WireEvent, or a kind this reader does not know
  uint32_t time_ms = 0;
  std::span<const uint8_t> bytes;
};

// True when the bytes start with the recording's magic.
bool IsWireRecording(std::span<const uint8_t> file);

// Reads a recording (version 1 or 2). Returns the records read; on a bad header, an unknown
// version, a record
// length below 5 or beyond the end of the file, stops there and sets `error` (empty when the
// whole file was read). Nothing is read outside `file`; nothing is allocated beyond one entry
// per record actually present.
// `flags`, when given, gets the header's flags (0 for a version 1 recording).
std::vector<SWireRecord> ReadWireRecording(std::span<const uint8_t> file, std::string* error,
                                           uint32_t* flags = nullptr);

// "sent", "received", "connected", "disconnected", "error", or "kind N".
std::string WireEventName(uint8_t kind);

// Plays the server's side of a recording into a connection at the recorded times, counted from
// the moment the replayer is made: connects, disconnects and the received bytes; what the
// client sends is dropped. The connection is put into replay mode at once.
class TWireReplayer {
 public:
  static constexpr int kStepMs = 10;
  // False in Ok() with the reader's error when the recording cannot be read; what was whole
  // before the damage still plays.
  TWireReplayer(platform::EventLoop& loop, TConnection& connection, std::vector<uint8_t> file);
  ~TWireReplayer();
  bool Ok() const { return error_.empty(); }
  const std::string& Error() const { return error_; }
  bool Done() const { return next_ >= records_.size(); }
  size_t Played() const { return next_; }

 private:
  void Step();
  platform::EventLoop& loop_;
  TConnection& connection_;
  std::vector<uint8_t> file_;
  std::vector<SWireRecord> records_;
  std::string error_;
  size_t next_ = 0;
  int64_t start_ms_ = 0;
  std::unique_ptr<platform::Timer> timer_;
};

}  // namespace net
