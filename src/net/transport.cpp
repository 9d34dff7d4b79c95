#include "net/transport.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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
  std::string line(1, '[');
  line += platform::LocalDateTimeText();
  line += ']';
  line += text;
  line += "\r\n";
  f.Write(line.data(), line.size());
}

namespace {

// The first '(' or ')' in [from, n), or n. Frame text is all bytes 59..122 (a range of exactly
// 64 values: b is in it when (b - 59) & 0xC0 is 0), so the scan looks for the first byte
// outside that range, sixteen or eight at a time, and only then asks which byte it is.
int32_t FindDelimiter(const uint8_t* w, int32_t from, int32_t n) {
  int32_t i = from;
  for (;;) {
#if defined(__SSE2__)
    const __m128i base = _mm_set1_epi8(59);
    for (; i + 16 <= n; i += 16) {
      const __m128i y =
          _mm_sub_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(w + i)), base);
      const int mask = _mm_movemask_epi8(_mm_or_si128(y, _mm_add_epi8(y, y)));
      if (mask) {
        i += __builtin_ctz(static_cast<unsigned>(mask));
        break;
      }
    }
#endif
    for (; i < n; ++i) {
      if ((static_cast<uint8_t>(w[i] - 59) & 0xC0) != 0) break;
    }
    if (i >= n) return n;
    if (w[i] == '(' || w[i] == ')') return i;
    ++i;  // some other byte inside a frame: the frame will not decode; keep looking
  }
}

int32_t OrDefault(int32_t capacity) { return capacity <= 0 ? 16384 : capacity; }

std::string Format(const char* fmt, const std::string& name, int a, int b) {
  char buf[256];
  std::snprintf(buf, sizeof buf, fmt, name.c_str(), a, b);
  return buf;
}
}  // namespace

TPacketSender::TPacketSender(std::string name, int32_t capacity, const platform::Files* files)
    : name_(std::move(name)),
      send_buffer_(OrDefault(capacity)),
      log_(files, name_ + "Sender.Log") {}

void TPacketSender::Clear() {
  send_buffer_.Clear();
  reported_.clear();
  put_total_ = sent_total_ = 0;
}

int32_t TPacketSender::MakeFrame(uint32_t sequence, uint8_t reserved1, uint8_t reserved2,
                                 const uint8_t* payload, int32_t length) {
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
  return static_cast<int32_t>(m + 2);
}

bool TPacketSender::PutPacket(uint32_t sequence, uint8_t reserved1, uint8_t reserved2,
                              const uint8_t* payload, int32_t length, const uint8_t* reported) {
  if (length < 0 || length > kMaxPayload) return false;
  std::vector<uint8_t> reported_frame;
  if (reported && OnSent) {
    const int32_t n = MakeFrame(sequence, reserved1, reserved2, reported, length);
    reported_frame.assign(frame_, frame_ + n);
  }
  const int32_t frame_length = MakeFrame(sequence, reserved1, reserved2, payload, length);
  if (send_buffer_.Put(frame_, frame_length)) {
    if (!reported_frame.empty()) reported_.push_back({put_total_, std::move(reported_frame)});
    put_total_ += static_cast<uint64_t>(frame_length);
    return true;
  }
  log_.Write(Format("%sSendBuffer.Put failed BufferSize=%d, InputSize=%d", name_,
                    send_buffer_.Count(), frame_length));
  return false;
}

void TPacketSender::ApplyReported(uint8_t* bytes, int32_t n) {
  const uint64_t from = sent_total_, to = sent_total_ + static_cast<uint64_t>(n);
  for (const Reported& r : reported_) {
    const uint64_t end = r.start + r.frame.size();
    if (r.start >= to) break;
    const uint64_t a = std::max(from, r.start), b = std::min(to, end);
    if (a < b)
      std::memcpy(bytes + (a - from), r.frame.data() + (a - r.start), static_cast<size_t>(b - a));
  }
}

void TPacketSender::UpdateRate(int64_t now_ms) {
  if (now_ms - last_rate_ms_ >= 1000) {
    kbytes_per_second_ =
        static_cast<int32_t>(std::min<int64_t>(bytes_this_second_ / 1024, INT32_MAX));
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
    if (sent > 0 && OnSent) {
      ApplyReported(peek_, sent);
      OnSent({peek_, static_cast<size_t>(sent)});
    }
    send_buffer_.Skip(sent);
    sent_total_ += static_cast<uint64_t>(sent);
    while (!reported_.empty() &&
           reported_.front().start + reported_.front().frame.size() <= sent_total_)
      reported_.pop_front();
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

uint8_t* TPacketReceiver::DecodeArea() {
  // Straight into the packet queue when it has room for the longest packet in one piece;
  // otherwise into the work area, from which a shorter packet may still fit the queue.
  if (uint8_t* room = packets_.Reserve(kDecodeArea)) {
    in_queue_ = true;
    return room;
  }
  in_queue_ = false;
  return decoded_;
}

void TPacketReceiver::TakeFrame(const uint8_t* text, int32_t m) {
  // Longer than the largest packet's text: cannot be a packet (and would not fit the work area).
  if (m % 4 != 0 || m > kMaxFrameText) {
    ++discarded_;
    return;
  }
  uint8_t* area = DecodeArea();
  TakePacket(area, DecodeSixBit(text, static_cast<size_t>(m), area));
}

void TPacketReceiver::TakePacket(const uint8_t* area, long n) {
  if (n < 2) {
    ++discarded_;
    return;
  }
  const uint32_t length = area[0] | (area[1] << 8);
  // The length field must lie in 1..4104 and within what the frame held.
  if (length < 1 || length > static_cast<uint32_t>(kMaxPacket) ||
      length > static_cast<uint32_t>(n)) {
    ++discarded_;
    return;
  }
  if (in_queue_ && area != decoded_)
    packets_.Commit(length);
  else if (!packets_.PutPacket(area, length))
    ++discarded_;
}

void TPacketReceiver::Process(int64_t now_ms) {
  // Scans windows of up to 8192 held bytes. Bytes outside frames are skipped; a frame broken
  // by a new '(' is dropped and scanning goes on from that '('; an unfinished frame waits for
  // more bytes.
  while (receive_buffer_.Count() > 0) {
    const int32_t n = std::min(receive_buffer_.Count(), kPeekWindow);
    // Scan the held bytes in place when they lie in one piece; copy them out when they wrap.
    int32_t in_place = 0;
    const uint8_t* window = receive_buffer_.ContiguousData(&in_place);
    if (in_place < n) {
      receive_buffer_.Peek(window_, n);
      window = window_;
    }
    int32_t pos = 0;
    bool next_window = false;
    while (!next_window) {
      // Frames mostly follow one another: the next '(' is most often the very next byte.
      const auto* open_p = pos >= n ? nullptr
                           : window[pos] == '('
                               ? window + pos
                               : static_cast<const uint8_t*>(
                                     std::memchr(window + pos, '(', static_cast<size_t>(n - pos)));
      if (!open_p) {
        receive_buffer_.Skip(n);
        break;
      }
      const int32_t open = static_cast<int32_t>(open_p - window);
      if (fast_scan_) {
        // Most frames are whole and clean: decode up to the first byte outside the alphabet;
        // when that is the ')', the frame is taken at once. Any other stop (another '(', a
        // stranger, the end of the window or of the longest text) goes to the scan below.
        size_t read = 0;
        uint8_t* area = DecodeArea();
        const size_t decoded = DecodeSixBitRun(
            window + open + 1, static_cast<size_t>(std::min(n - open - 1, kMaxFrameText)), area,
            &read);
        const int32_t stop = open + 1 + static_cast<int32_t>(read);
        if (stop < n && window[stop] == ')') {
          if (read % 4 != 0)
            ++discarded_;
          else if (read > 0)
            TakePacket(area, static_cast<long>(decoded));
          pos = stop + 1;
          continue;
        }
      }
      const int32_t delimiter = FindDelimiter(window, open + 1, n);
      if (delimiter < n && window[delimiter] == '(') {
        ++discarded_;
        pos = delimiter;
        continue;
      }
      const bool closed = delimiter < n;
      if (!closed) {
        if (open > 0) {
          receive_buffer_.Skip(open);  // the unfinished frame starts the next window
          next_window = true;
          continue;
        }
        if (n - 1 > kMaxFrameText) {
          // No ')' within the longest possible frame: it never ends well. Without this the
          // receive buffer would fill up behind it and the connection would go deaf.
          ++discarded_;
          receive_buffer_.Skip(n);
          break;
        }
        return;  // wait for more bytes
      }
      const int32_t close = delimiter;
      const int32_t m = close - open - 1;
      if (m > 0) TakeFrame(window + open + 1, m);
      pos = close + 1;
    }
  }
  if (now_ms - last_rate_ms_ >= 1000) {
    kbytes_per_second_ =
        static_cast<int32_t>(std::min<int64_t>(bytes_this_second_ / 1024, INT32_MAX));
    bytes_this_second_ = 0;
    last_rate_ms_ = now_ms;
  }
}

}  // namespace net
