// Packets and frames. A packet is an 8-byte header (uint16 packet length, header included;
// uint32 sequence; two reserved bytes) and a payload (uint16 message length, then the message).
// It travels as a frame: '(' + the packet in the 6-bit encoding + ')'.
//
// TPacketSender frames packets into its send buffer and flushes them to the socket;
// TPacketReceiver takes raw socket bytes and cuts whole packets out of them.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "net/buffers.h"

namespace platform {
class ClientSocket;
class Files;
}  // namespace platform

namespace net {

constexpr int kMaxPayload = 4096;    // a packet's payload, from offset 8
constexpr int kMaxPacket = 4104;     // header and payload
constexpr int kMaxFrameText = 5472;  // EncodedSize(kMaxPacket)
constexpr int kPeekWindow = 8192;

// Appends "[date time] text" CR LF to ".\Log\" + name + suffix when that folder exists; errors
// are swallowed and the folder is not created.
class TransportLog {
 public:
  TransportLog(const platform::Files* files, std::string file_name)
      : files_(files), file_name_(std::move(file_name)) {}
  void Write(const std::string& text) const;
  const std::string& FileName() const { return file_name_; }

 private:
  const platform::Files* files_;
  std::string file_name_;
};

class TPacketSender {
 public:
  // capacity <= 0 gives 16384 bytes. `files` locates the log; may be null (no log).
  TPacketSender(std::string name, int32_t capacity, const platform::Files* files = nullptr);

  void Clear();
  void SetSocket(platform::ClientSocket* socket) { socket_ = socket; }
  void SetWritable(bool on) { writable_ = on; }
  bool Writable() const { return writable_; }

  // Frames one packet: header (length + 8, sequence, the reserved bytes) and the payload of
  // 0..4096 bytes. False when the payload is too long or the send buffer has no room (logged).
  // `reported`, when given, is a payload of the same length that OnSent reports in place of
  // this one (the same frame with its passwords blanked, for a recording); the socket gets
  // `payload`.
  bool PutPacket(uint32_t sequence, uint8_t reserved1, uint8_t reserved2, const uint8_t* payload,
                 int32_t length, const uint8_t* reported = nullptr);
  // Moves up to 8192 buffered bytes to the socket while it is writable.
  void Flush(int64_t now_ms);

  // The bytes the socket accepted, each time it accepted some (where a frame was put with a
  // `reported` payload, that frame's bytes as it would have been).
  std::function<void(std::span<const uint8_t> bytes)> OnSent;

  const std::string& Name() const { return name_; }
  const TBuffer& SendBuffer() const { return send_buffer_; }
  int32_t StallCount() const { return stall_count_; }
  int32_t KBytesPerSecond() const { return kbytes_per_second_; }

 private:
  void UpdateRate(int64_t now_ms);
  // The frame of one packet into frame_; its length.
  int32_t MakeFrame(uint32_t sequence, uint8_t reserved1, uint8_t reserved2, const uint8_t* payload,
                    int32_t length);
  // Overlays the reported frames on `bytes`, the next bytes of the stream to go out.
  void ApplyReported(uint8_t* bytes, int32_t n);
  struct Reported {
    uint64_t start;  // position in the stream of bytes put into the send buffer
    std::vector<uint8_t> frame;
  };
  std::string name_;
  platform::ClientSocket* socket_ = nullptr;
  TBuffer send_buffer_;
  std::deque<Reported> reported_;
  uint64_t put_total_ = 0;   // bytes put into the send buffer since the last Clear
  uint64_t sent_total_ = 0;  // of which sent
  bool writable_ = false;
  int32_t stall_count_ = 0;
  int64_t last_rate_ms_ = 0;
  int64_t bytes_this_second_ = 0;  // wide: a caller that never lets a second pass must not wrap it
  int32_t kbytes_per_second_ = 0;
  TransportLog log_;
  uint8_t packet_[kMaxPacket + 3];  // header and payload, and the encoder's fill
  uint8_t frame_[kMaxFrameText + 2];
  uint8_t peek_[kPeekWindow];
};

class TPacketReceiver {
 public:
  TPacketReceiver(std::string name, int32_t capacity, const platform::Files* files = nullptr);

  void Clear();
  // Raw socket bytes; false (logged, bytes dropped) when the receive buffer has no room.
  bool PutData(const uint8_t* bytes, int32_t length);
  // Cuts whole frames out of the received bytes into the packet queue.
  void Process(int64_t now_ms);

  uint32_t PacketCount() const { return packets_.PacketCount(); }
  // The oldest packet into `destination` (room for kMaxPacket bytes).
  bool GetPacket(uint8_t* destination, uint32_t* length) {
    return packets_.GetPacket(destination, kMaxPacket, length);
  }
  // The oldest packet where it lies in the queue (empty when none). Popping it leaves its
  // bytes where they are until the next frames are cut (Process) or the receiver is cleared.
  std::span<const uint8_t> FrontPacket() const { return packets_.Front(); }
  void PopPacket() { packets_.Pop(); }

  const std::string& Name() const { return name_; }
  const TBuffer& ReceiveBuffer() const { return receive_buffer_; }
  int32_t KBytesPerSecond() const { return kbytes_per_second_; }
  // Frames thrown away (broken, undecodable, bad length), for the logs and tests.
  int32_t DiscardedFrames() const { return discarded_; }
  // Off: every frame goes through the careful scan, as tests compare.
  void SetFastScan(bool on) { fast_scan_ = on; }

 private:
  // Where a frame's text is decoded: a room reserved in the packet queue, or the work area.
  uint8_t* DecodeArea();
  void TakeFrame(const uint8_t* text, int32_t m);
  // What a frame's text decoded to at `area` (-1: it did not).
  void TakePacket(const uint8_t* area, long decoded_length);
  std::string name_;
  TBuffer receive_buffer_;
  TPacketBuffer packets_;
  int64_t last_rate_ms_ = 0;
  int64_t bytes_this_second_ = 0;  // wide: a caller that never lets a second pass must not wrap it
  int32_t kbytes_per_second_ = 0;
  int32_t discarded_ = 0;
  bool fast_scan_ = true;
  TransportLog log_;
  uint8_t window_[kPeekWindow];
  // The decoders write up to four scratch bytes past the text.
  static constexpr uint32_t kDecodeArea = kMaxPacket + 8;
  uint8_t decoded_[kDecodeArea];
  bool in_queue_ = false;  // the last DecodeArea is a room in the queue
};

}  // namespace net
