#include "net/transport.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "net/sixbit.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/socket.h"

namespace net {

void TransportLog::Write(const std::string& text) const {
  if (!files_ || !files_->IsDirectory(".\\Log")) return;
  auto path = files_->Resolve(".\\Log\\" + file_name_);
  if (!path) return;
  platform::File f;
  if (!f.Open(*path, platform::File::Mode::kAppend)) return;
  const std::string line = "[" + platform::LocalDateTimeText() + "]" + text + "\r\n";
  f.Write(line.data(), line.size());
}

namespace {
int32_t OrDefault(int32_t capacity) { return capacity <= 0 ? 16384 : capacity; }

std::string Format(const char* fmt, const std::string& name, int a, int b) {
  char buf[256];
  std::snprintf(buf, sizeof buf, fmt, name.c_str(), a, b);
  return buf;
}
}  // namespace

TPacketSender::TPacketSender(std::string name, int32_t capacity, const platform::Files* files)
    : name_(std::move(name)), send_buffer_(OrDefault(capacity)), log_(files, name_ + "Sender.Log") {}

bool TPacketSender::PutPacket(uint32_t sequence, uint8_t reserved1, uint8_t reserved2,
                              const uint8_t* payload, int32_t length) {
  if (length < 0 || length > kMaxPayload) return false;
  const int32_t packet_length = length + 8;
  packet_[0] = static_cast<uint8_t>(packet_length);
  packet_[1] = static_cast<uint8_t>(packet_length >> 8);
  for (int i = 0; i < 4; ++i) packet_[2 + i] = static_cast<uint8_t>(sequence >> (8 * i));
  packet_[6] = reserved1;
  packet_[7] = reserved2;
  if (length) std::memcpy(packet_ + 8, payload, static_cast<size_t>(length));
  frame_[0] = '(';
  const size_t m = EncodeSixBit(packet_, static_cast<size_t>(packet_length), frame_ + 1);
  frame_[m + 1] = ')';
  const int32_t frame_length = static_cast<int32_t>(m + 2);
  if (send_buffer_.Put(frame_, frame_length)) return true;
  log_.Write(Format("%sSendBuffer.Put failed BufferSize=%d, InputSize=%d", name_,
                    send_buffer_.Count(), frame_length));
  return false;
}

void TPacketSender::UpdateRate(int64_t now_ms) {
  if (now_ms - last_rate_ms_ >= 1000) {
    kbytes_per_second_ = bytes_this_second_ / 1024;
    bytes_this_second_ = 0;
    last_rate_ms_ = now_ms;
  }
}

void TPacketSender::Flush(int64_t now_ms) {
  if (!socket_) return;
  if (writable_ && send_buffer_.Count() > 0) {
    const int32_t n = std::min(send_buffer_.Count(), kPeekWindow);
    send_buffer_.Peek(peek_, n);
    int32_t sent = socket_->SendBuf(peek_, n);
    if (sent < 0) sent = 0;
    send_buffer_.Skip(sent);
    bytes_this_second_ += sent;
    if (sent < n) {
      ++stall_count_;
      writable_ = false;
    }
  }
  UpdateRate(now_ms);
}

TPacketReceiver::TPacketReceiver(std::string name, int32_t capacity, const platform::Files* files)
    : name_(std::move(name)),
      receive_buffer_(OrDefault(capacity)),
      packets_(OrDefault(capacity)),
      log_(files, name_ + "Receiver.Log") {}

void TPacketReceiver::Clear() {
  packets_.Clear();
  receive_buffer_.Clear();
}

bool TPacketReceiver::PutData(const uint8_t* bytes, int32_t length) {
  if (length > 0) bytes_this_second_ += length;
  if (length <= 0) return false;
  if (receive_buffer_.Put(bytes, length)) return true;
  log_.Write(Format("%sReceiveBuffer.Put failed BufferSize=%d, InputSize=%d", name_,
                    receive_buffer_.Count(), length));
  return false;
}

void TPacketReceiver::TakeFrame(const uint8_t* text, int32_t m) {
  // Longer than the largest packet's text: cannot be a packet (and would not fit the work area).
  if (m % 4 != 0 || m > kMaxFrameText) {
    ++discarded_;
    return;
  }
  const long n = DecodeSixBit(text, static_cast<size_t>(m), decoded_);
  if (n < 2) {
    ++discarded_;
    return;
  }
  const uint32_t length = decoded_[0] | (decoded_[1] << 8);
  // The length field must lie in 1..4104 and within what the frame held.
  if (length < 1 || length > static_cast<uint32_t>(kMaxPacket) || length > static_cast<uint32_t>(n)) {
    ++discarded_;
    return;
  }
  if (!packets_.PutPacket(decoded_, length)) ++discarded_;
}

void TPacketReceiver::Process(int64_t now_ms) {
  while (receive_buffer_.Count() > 0) {
    const int32_t n = std::min(receive_buffer_.Count(), kPeekWindow);
    receive_buffer_.Peek(window_, n);
    int32_t pos = 0;
    for (;;) {
      if (pos >= n) {
        // The window is used up: drop what was scanned and take the next one.
        receive_buffer_.Skip(n);
        break;
      }
      const uint8_t* open_p =
          static_cast<const uint8_t*>(std::memchr(window_ + pos, '(', static_cast<size_t>(n - pos)));
      if (!open_p) {
        receive_buffer_.Skip(n);
        return;
      }
      const int32_t open = static_cast<int32_t>(open_p - window_);
      int32_t close = -1, reopen = -1;
      for (int32_t i = open + 1; i < n; ++i) {
        if (window_[i] == ')') {
          close = i;
          break;
        }
        if (window_[i] == '(') {
          reopen = i;
          break;
        }
      }
      if (reopen >= 0) {
        // A frame interrupted by a new '(' is broken: drop it; the next call starts there.
        ++discarded_;
        receive_buffer_.Skip(reopen);
        return;
      }
      if (close < 0) {
        if (open > 0) {
          receive_buffer_.Skip(open);
          break;  // the unfinished frame now starts a new window
        }
        if (n - 1 > kMaxFrameText) {
          // No ')' within the longest possible frame: it never ends well. Without this the
          // receive buffer would fill up behind it and the connection would go deaf.
          ++discarded_;
          receive_buffer_.Skip(n);
          return;
        }
        return;  // wait for more bytes
      }
      const int32_t m = close - open - 1;
      if (m > 0) TakeFrame(window_ + open + 1, m);
      pos = close + 1;
    }
  }
  if (now_ms - last_rate_ms_ >= 1000) {
    kbytes_per_second_ = bytes_this_second_ / 1024;
    bytes_this_second_ = 0;
    last_rate_ms_ = now_ms;
  }
}

}  // namespace net
