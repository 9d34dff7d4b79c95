/*
 * Writes a connection's socket events to a file as length-prefixed records, reads such a file
 * back, and plays it into a connection. When recording, the hook set by Attach and direct calls to
 * Record both end in one shared State, which holds the file and the flag that stops writing. For
 * replay, ReadWireRecording parses the whole file up front, and a timer then hands over the
 * records that have come due. Parsed records are views into the file's bytes, so those bytes have
 * to outlive them.
 */
#include "net/wire_record.h"

#include <algorithm>

#include "platform/clock.h"
#include "platform/files.h"
#include "shell/bytes.h"

namespace net {

namespace {
constexpr uint8_t kMagic[4] = {'M', 'V', 'W', 'R'};
}  // namespace

// Shared with the hook, so that the hook stays harmless when the recorder goes first.
struct TWireRecorder::State {
  // Held by reference and read only while ok is true, so the clock must live as long as the
  // recorder, but not as long as a leftover hook.
  const platform::Clock& clock;
  platform::File file;
  int64_t start_ms = 0;
  bool ok = false;

  explicit State(const platform::Clock& c) : clock(c) {}

  void Write(const std::vector<uint8_t>& bytes) {
    if (!ok) return;
    // A short write leaves a torn record at the end; anything appended after it would be misread
    // as part of it, so recording ends here.
    if (file.Write(bytes.data(), bytes.size()) != bytes.size()) {
      ok = false;
      file.Close();
    }
  }

  void Record(WireEvent event, std::span<const uint8_t> bytes) {
    if (!ok) return;
    // A clock that steps back gives 0 rather than a huge unsigned time, and past about 49.7 days
    // the time stays at the 32-bit maximum.
    const int64_t elapsed = std::clamp<int64_t>(clock.NowMs() - start_ms, 0, UINT32_MAX);
    shell::ByteWriter w;
    // The length leaves out its own 4 bytes: 3 bytes of data give 9 - 4 + 3 = 8, and the record
    // takes 12 bytes in the file.
    w.U32(static_cast<uint32_t>(kWireRecordFixed - 4 + bytes.size()));
    w.U8(static_cast<uint8_t>(event));
    w.U32(static_cast<uint32_t>(elapsed));
    w.Bytes(bytes);
    Write(w.Data());
  }
};

TWireRecorder::TWireRecorder(const platform::Clock& clock, std::string host_path)
    : path_(std::move(host_path)), state_(std::make_shared<State>(clock)) {
  state_->start_ms = clock.NowMs();
  state_->ok = state_->file.Open(path_, platform::File::Mode::kWrite);
  shell::ByteWriter w;
  w.Bytes(kMagic);
  w.U16(kWireRecordVersion);
  w.U16(static_cast<uint16_t>(kWireHeaderSize));
  w.U32(kWireSecretsBlanked);
  state_->Write(w.Data());
}

TWireRecorder::~TWireRecorder() {
  // Hooks may still share this State, so clearing the flag makes their later calls return before
  // they touch the clock or the closed file.
  state_->ok = false;
  state_->file.Close();
}

bool TWireRecorder::Ok() const { return state_->ok; }

void TWireRecorder::Attach(TConnection& c) {
  // Captures the shared state, not the recorder, so the hook never follows a dangling pointer.
  c.OnWire = [state = state_](WireEvent event, std::span<const uint8_t> bytes) {
    state->Record(event, bytes);
  };
}

void TWireRecorder::Record(WireEvent event, std::span<const uint8_t> bytes) {
  state_->Record(event, bytes);
}

bool IsWireRecording(std::span<const uint8_t> file) {
  return file.size() >= sizeof kMagic && std::equal(kMagic, kMagic + sizeof kMagic, file.begin());
}

std::vector<SWireRecord> ReadWireRecording(std::span<const uint8_t> file, std::string* error,
                                           uint32_t* flags) {
  std::vector<SWireRecord> records;
  std::string message;
  shell::ByteReader r(file);
  const uint16_t version = r.U16At(4);
  const uint16_t header = r.U16At(6);
  const size_t least = version == 1 ? kWireHeaderSizeV1 : kWireHeaderSize;
  if (flags) *flags = 0;
  if (!IsWireRecording(file)) {
    message = "not a recording (no \"MVWR\" at the start)";
  } else if (file.size() < kWireHeaderSizeV1) {
    message = "the header is cut short: " + std::to_string(file.size()) + " of 8 bytes";
  } else if (version != 1 && version != kWireRecordVersion) {
    message = "version " + std::to_string(version) + "; this reader knows versions 1 and " +
              std::to_string(kWireRecordVersion);
  } else if (header < least || header > file.size()) {
    message = "header size " + std::to_string(header) + ", expected " + std::to_string(least) +
              " to " + std::to_string(file.size()) + " (the file's size)";
  } else {
    // The checks above put the header at 12 bytes or more within the file for version 2, so
    // offsets 8 to 11 exist.
    if (flags && version >= 2) *flags = r.U32At(8);
    // Records start where the header says it ends, so a header longer than the minimum is skipped
    // whole.
    r.Seek(header);
    while (r.Remaining() > 0) {
      const size_t at = r.Pos();
      if (!r.Has(kWireRecordFixed)) {
        message = "the record at offset " + std::to_string(at) +
                  " is cut short: " + std::to_string(r.Remaining()) +
                  " bytes left, a record takes at least 9";
        break;
      }
      const uint32_t length = r.U32();
      // Remaining no longer counts the length field here. The lower bound keeps the subtraction
      // for the data size below from wrapping; the upper one keeps the subspan inside the file.
      if (length < kWireRecordFixed - 4 || length > r.Remaining()) {
        message = "the record at offset " + std::to_string(at) + " says it is " +
                  std::to_string(length) + " bytes long, expected 5 to " +
                  std::to_string(r.Remaining()) + " (what is left of the file)";
        break;
      }
      SWireRecord rec;
      rec.kind = r.U8();
      rec.time_ms = r.U32();
      rec.bytes = file.subspan(r.Pos(), length - (kWireRecordFixed - 4));
      r.Skip(rec.bytes.size());
      records.push_back(rec);
    }
  }
  if (error) *error = message;
  return records;
}

std::string WireEventName(uint8_t kind) {
  switch (static_cast<WireEvent>(kind)) {
    case WireEvent::kSent:
      return "sent";
    case WireEvent::kReceived:
      return "received";
    case WireEvent::kConnected:
      return "connected";
    case WireEvent::kDisconnected:
      return "disconnected";
    case WireEvent::kError:
      return "error";
  }
  return "kind " + std::to_string(kind);
}

TWireReplayer::TWireReplayer(platform::EventLoop& loop, TConnection& connection,
                             std::vector<uint8_t> file)
    : loop_(loop), connection_(connection), file_(std::move(file)) {
  // Parses the member, not the parameter, which has been moved from; file_ must stay unchanged
  // while records_ points into it.
  records_ = ReadWireRecording(file_, &error_);
  connection_.SetReplay(true);
  start_ms_ = loop_.clock().NowMs();
  timer_ = std::make_unique<platform::Timer>(loop_, kStepMs);
  timer_->OnTimer = [this] { Step(); };
  timer_->SetEnabled(true);
}

TWireReplayer::~TWireReplayer() = default;

void TWireReplayer::Step() {
  const int64_t elapsed = loop_.clock().NowMs() - start_ms_;
  // Catches up on whatever is due: with records at 3, 8 and 14 ms, a step at 10 ms plays two and
  // leaves the third for later. Order in the file wins over time, so a late-stamped record holds
  // back those behind it.
  while (next_ < records_.size() && records_[next_].time_ms <= elapsed) {
    const SWireRecord& r = records_[next_++];
    switch (static_cast<WireEvent>(r.kind)) {
      case WireEvent::kConnected:
        connection_.ReplayConnect();
        break;
      case WireEvent::kDisconnected:
        connection_.ReplayDisconnect();
        break;
      case WireEvent::kReceived:
        connection_.ReplayReceived(r.bytes);
        break;
      default:
        break;  // the client's own bytes and errors are not played
    }
  }
  if (Done()) timer_->SetEnabled(false);
}

}  // namespace net
