// Volume and pan arithmetic, the music timeline, and NullAudio (records requests, plays nothing).
#include "platform/audio.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <fstream>
#include <optional>

#include "platform/clock.h"

namespace platform {

namespace {

constexpr int kSilent = -10000;

// 10^(hundredths / 2000); exactly 0 at -10000 and below.
double AmplitudeOf(int hundredths_db) {
  if (hundredths_db <= kSilent) return 0.0;
  if (hundredths_db >= 0) return 1.0;
  return std::pow(10.0, hundredths_db / 2000.0);
}

int ClampVolume(int hundredths_db) { return std::clamp(hundredths_db, kSilent, 0); }
int ClampPan(int pan) { return std::clamp(pan, -10000, 10000); }

// ---- Music file lengths, for NullAudio ------------------------------------------------------

uint32_t Le32(const uint8_t* p) {
  return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
}
uint16_t Le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

// Reads `n` bytes at `offset`; false when the file has fewer.
bool ReadAt(std::ifstream& in, uint64_t offset, uint8_t* out, size_t n) {
  in.clear();
  in.seekg(static_cast<std::streamoff>(offset));
  in.read(reinterpret_cast<char*>(out), static_cast<std::streamsize>(n));
  return in.gcount() == static_cast<std::streamsize>(n);
}

// WAVE:
//   offset size  field
//   0      4     "RIFF"
//   4      4     size of what follows
//   8      4     "WAVE"
//   12     ...   chunks: id (4), size (4), data (size, padded to even)
//   "fmt " chunk: format tag (2), channels (2), rate (4), bytes a second (4), block align (2), ...
//   "data" chunk: the samples; its length over the bytes a second gives the duration.
std::optional<int64_t> WaveLengthMs(std::ifstream& in, uint64_t file_size) {
  uint8_t head[12];
  if (!ReadAt(in, 0, head, sizeof head)) return std::nullopt;
  if (std::string(head, head + 4) != "RIFF" || std::string(head + 8, head + 12) != "WAVE") {
    return std::nullopt;
  }
  uint32_t bytes_per_second = 0;
  for (uint64_t at = 12; at + 8 <= file_size;) {
    uint8_t chunk[8];
    if (!ReadAt(in, at, chunk, sizeof chunk)) break;
    const std::string id(chunk, chunk + 4);
    const uint64_t size = Le32(chunk + 4);
    const uint64_t body = at + 8;
    if (id == "fmt ") {
      uint8_t fmt[16];
      if (size < sizeof fmt || !ReadAt(in, body, fmt, sizeof fmt)) return std::nullopt;
      const uint16_t channels = Le16(fmt + 2);
      const uint32_t rate = Le32(fmt + 4);
      bytes_per_second = Le32(fmt + 8);
      if (channels == 0 || rate == 0 || bytes_per_second == 0) return std::nullopt;
    } else if (id == "data") {
      if (bytes_per_second == 0) return std::nullopt;  // "fmt " must come first
      const uint64_t data = std::min(size, file_size - body);
      return static_cast<int64_t>(data * 1000 / bytes_per_second);
    }
    at = body + size + (size & 1);
  }
  return std::nullopt;
}

// One MPEG audio frame header (4 bytes, big-endian bit fields):
//   sync (11 bits, all set), version (2: 0 MPEG 2.5, 2 MPEG 2, 3 MPEG 1), layer (2: 1 III, 2 II,
//   3 I), no-CRC (1), bitrate index (4), sample rate index (2), padding (1), the rest unused here.
struct MpegFrame {
  int version = 0;
  int layer = 0;  // 1, 2 or 3
  int rate = 0;
  int samples = 0;
  int bytes = 0;
};

std::optional<MpegFrame> ParseMpegHeader(const uint8_t* h) {
  if (h[0] != 0xFF || (h[1] & 0xE0) != 0xE0) return std::nullopt;
  const int version = (h[1] >> 3) & 3;
  const int layer_bits = (h[1] >> 1) & 3;
  const int bitrate_index = (h[2] >> 4) & 15;
  const int rate_index = (h[2] >> 2) & 3;
  const int padding = (h[2] >> 1) & 1;
  if (version == 1 || layer_bits == 0 || bitrate_index == 0 || bitrate_index == 15 ||
      rate_index == 3) {
    return std::nullopt;
  }
  static constexpr int kKbps[2][3][15] = {
      {{0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448},  // MPEG 1, I
       {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384},     // MPEG 1, II
       {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320}},     // MPEG 1, III
      {{0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256},     // MPEG 2, I
       {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160},          // MPEG 2, II
       {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160}}};        // MPEG 2, III
  static constexpr int kRates[3] = {44100, 48000, 32000};
  MpegFrame f;
  f.version = version;
  f.layer = 4 - layer_bits;
  const bool mpeg1 = version == 3;
  f.rate = kRates[rate_index] >> (mpeg1 ? 0 : version == 2 ? 1 : 2);
  const int bitrate = kKbps[mpeg1 ? 0 : 1][f.layer - 1][bitrate_index] * 1000;
  if (f.layer == 1) {
    f.samples = 384;
    f.bytes = (12 * bitrate / f.rate + padding) * 4;
  } else if (f.layer == 2 || mpeg1) {
    f.samples = 1152;
    f.bytes = 144 * bitrate / f.rate + padding;
  } else {
    f.samples = 576;
    f.bytes = 72 * bitrate / f.rate + padding;
  }
  return f;
}

// MP3: an optional ID3v2 tag ("ID3", version (2), flags (1), syncsafe size (4), then the tag,
// and 10 more bytes of footer when flag 0x10 is set), then MPEG frames back to back. The first
// frame must follow the tag directly; frames are counted until one does not parse (an ID3v1
// "TAG" at the end, or the end of the file). A lone frame is not taken for a file.
std::optional<int64_t> Mp3LengthMs(std::ifstream& in, uint64_t file_size) {
  uint64_t at = 0;
  uint8_t id3[10];
  if (ReadAt(in, 0, id3, sizeof id3) && id3[0] == 'I' && id3[1] == 'D' && id3[2] == '3') {
    const uint64_t size = (uint64_t{id3[6] & 0x7Fu} << 21) | ((id3[7] & 0x7Fu) << 14) |
                          ((id3[8] & 0x7Fu) << 7) | (id3[9] & 0x7Fu);
    at = 10 + size + ((id3[5] & 0x10) ? 10 : 0);
  }
  int64_t frames = 0;
  int64_t samples = 0;
  int rate = 0;
  uint8_t h[4];
  while (at + 4 <= file_size && ReadAt(in, at, h, sizeof h)) {
    const std::optional<MpegFrame> f = ParseMpegHeader(h);
    if (!f || (rate != 0 && f->rate != rate) || at + f->bytes > file_size) break;
    rate = f->rate;
    samples += f->samples;
    at += static_cast<uint64_t>(f->bytes);
    ++frames;
  }
  if (frames < 2) return std::nullopt;
  return samples * 1000 / rate;
}

}  // namespace

std::optional<int64_t> MusicFileLengthMs(const std::string& host_path) {
  std::ifstream in(host_path, std::ios::binary);
  if (!in) return std::nullopt;
  in.seekg(0, std::ios::end);
  const std::streamoff end = in.tellg();
  if (end <= 0) return std::nullopt;
  const uint64_t size = static_cast<uint64_t>(end);
  if (std::optional<int64_t> ms = WaveLengthMs(in, size)) return ms;
  return Mp3LengthMs(in, size);
}

namespace {

// ---- NullAudio's buffer and player ----------------------------------------------------------

class NullBuffer final : public SoundBuffer {
 public:
  NullBuffer(NullAudio& audio, int id, int64_t length_ms)
      : audio_(audio), id_(id), length_ms_(length_ms) {}

  void SetVolume(int hundredths_db) override {
    volume_ = ClampVolume(hundredths_db);
    audio_.Record("volume", id_, volume_);
  }
  void SetPan(int pan) override {
    pan_ = ClampPan(pan);
    audio_.Record("pan", id_, pan_);
  }
  int Volume() const override { return volume_; }
  int Pan() const override { return pan_; }
  void Play() override {
    audio_.Record("play", id_);
    started_ = true;
    start_ms_ = audio_.clock().NowMs();
  }
  void Stop() override {
    audio_.Record("stop", id_);
    started_ = false;
  }
  bool Playing() const override {
    return started_ && audio_.clock().NowMs() - start_ms_ < length_ms_;
  }
  int64_t LengthMs() const override { return length_ms_; }

 private:
  NullAudio& audio_;
  const int id_;
  const int64_t length_ms_;
  int volume_ = 0;
  int pan_ = 0;
  bool started_ = false;
  int64_t start_ms_ = 0;
};

class NullMusic final : public MusicPlayer {
 public:
  NullMusic(NullAudio& audio, int id, int64_t length_ms)
      : audio_(audio), id_(id), length_ms_(length_ms) {}

  void Play(bool loop) override {
    audio_.Record("music-play", id_, loop ? 1 : 0);
    timeline_.Start(Now(), loop);
  }
  void Pause() override {
    audio_.Record("music-pause", id_);
    if (Playing()) timeline_.Pause(Now());
  }
  void Resume() override {
    audio_.Record("music-resume", id_);
    timeline_.Resume(Now());
  }
  void Stop() override {
    audio_.Record("music-stop", id_);
    timeline_.Stop();
  }
  void SetVolume(int hundredths_db) override {
    volume_ = ClampVolume(hundredths_db);
    audio_.Record("music-volume", id_, volume_);
  }
  int Volume() const override { return volume_; }
  bool Playing() const override {
    return timeline_.Started() && !timeline_.Paused() && !timeline_.Ended(Now(), length_ms_);
  }
  bool Paused() const override { return timeline_.Paused(); }
  int64_t PositionMs() const override { return timeline_.PositionMs(Now(), length_ms_); }
  int64_t LengthMs() const override { return length_ms_; }

 private:
  int64_t Now() const { return audio_.clock().NowMs(); }

  NullAudio& audio_;
  const int id_;
  const int64_t length_ms_;
  int volume_ = 0;
  MusicTimeline timeline_;
};

}  // namespace

StereoGain GainsFor(int volume, int pan) {
  volume = ClampVolume(volume);
  pan = ClampPan(pan);
  // A positive pan attenuates the left channel, a negative one the right (DirectSound).
  return {AmplitudeOf(volume - std::max(pan, 0)), AmplitudeOf(volume - std::max(-pan, 0))};
}

bool PcmSupported(const PcmFormat& format) {
  return (format.channels == 1 || format.channels == 2) &&
         (format.bits == 8 || format.bits == 16) && format.rate >= 1000 && format.rate <= 192000;
}

int64_t PcmLengthMs(const PcmFormat& format, size_t size) {
  if (!PcmSupported(format)) return 0;
  const int64_t frames = static_cast<int64_t>(size / (format.channels * format.bits / 8));
  return frames * 1000 / format.rate;
}

// ---- MusicTimeline ----------------------------------------------------------------------------

void MusicTimeline::Start(int64_t now_ms, bool loop) {
  *this = MusicTimeline();
  started_ = true;
  loop_ = loop;
  start_ms_ = now_ms;
}

void MusicTimeline::Pause(int64_t now_ms) {
  if (!started_ || paused_) return;
  paused_ = true;
  paused_at_ms_ = now_ms;
}

void MusicTimeline::Resume(int64_t now_ms) {
  if (!paused_) return;
  paused_ = false;
  paused_total_ms_ += now_ms - paused_at_ms_;
}

int64_t MusicTimeline::Elapsed(int64_t now_ms) const {
  if (!started_) return 0;
  const int64_t until = paused_ ? paused_at_ms_ : now_ms;
  return std::max<int64_t>(0, until - start_ms_ - paused_total_ms_);
}

bool MusicTimeline::Ended(int64_t now_ms, int64_t length_ms) const {
  return started_ && !loop_ && Elapsed(now_ms) >= length_ms;
}

int64_t MusicTimeline::PositionMs(int64_t now_ms, int64_t length_ms) const {
  const int64_t elapsed = Elapsed(now_ms);
  if (length_ms <= 0) return 0;
  return loop_ ? elapsed % length_ms : std::min(elapsed, length_ms);
}

// ---- NullAudio --------------------------------------------------------------------------------

std::unique_ptr<SoundBuffer> NullAudio::CreateBuffer(const PcmFormat& format, const uint8_t* data,
                                                     size_t size) {
  if (!PcmSupported(format) || (data == nullptr && size != 0)) return nullptr;
  const int id = next_id_++;
  const int64_t length_ms = PcmLengthMs(format, size);
  Record("create", id, static_cast<int>(length_ms));
  return std::make_unique<NullBuffer>(*this, id, length_ms);
}

std::unique_ptr<MusicPlayer> NullAudio::OpenMusic(const std::string& host_path) {
  const std::optional<int64_t> length_ms = MusicFileLengthMs(host_path);
  if (!length_ms) return nullptr;
  const int id = next_id_++;
  Record("music-open", id, static_cast<int>(*length_ms));
  return std::make_unique<NullMusic>(*this, id, *length_ms);
}

}  // namespace platform
