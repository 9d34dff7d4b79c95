#include "platform/music_stream.h"

#include <SDL.h>
#include <mpg123.h>

#include <mutex>
#include <optional>
#include <vector>

#include "platform/audio.h"

namespace platform {

namespace {

constexpr int kRate = 44100;
constexpr int kFrameBytes = 4;
constexpr int kBlock = 16384;  // bytes decoded at a time

uint32_t Le32(const uint8_t* p) {
  return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
}
uint16_t Le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

// What both decoders share: blocks of the piece's own format go through an SDL audio stream,
// which converts them into the mixer's format and keeps what has not been handed out yet.
class StreamBase : public MusicStream {
 public:
  ~StreamBase() override {
    if (convert_) SDL_FreeAudioStream(convert_);
  }
  size_t Read(int16_t* out, size_t frames) override {
    auto* bytes = reinterpret_cast<uint8_t*>(out);
    const int want = static_cast<int>(frames) * kFrameBytes;
    int got = 0;
    while (got < want && convert_) {
      const int n = SDL_AudioStreamGet(convert_, bytes + got, want - got);
      if (n < 0) break;
      got += n;
      if (got >= want) break;
      if (flushed_) break;
      const int decoded = Decode(block_.data(), kBlock);
      if (decoded > 0) {
        if (SDL_AudioStreamPut(convert_, block_.data(), decoded) != 0) break;
      } else {
        // The end: what the converter still holds comes out.
        SDL_AudioStreamFlush(convert_);
        flushed_ = true;
      }
    }
    return static_cast<size_t>(got / kFrameBytes);
  }
  bool Rewind() override {
    if (!convert_ || !SeekToStart()) return false;
    SDL_AudioStreamClear(convert_);
    flushed_ = false;
    return true;
  }
  int64_t LengthMs() const override { return length_ms_; }

 protected:
  // The next decoded bytes (whole sample frames of the piece's format); 0 at the end.
  virtual int Decode(uint8_t* out, int max) = 0;
  virtual bool SeekToStart() = 0;
  bool MakeConverter(SDL_AudioFormat format, int channels, int rate) {
    if (convert_) SDL_FreeAudioStream(convert_);
    convert_ =
        SDL_NewAudioStream(format, static_cast<Uint8>(channels), rate, AUDIO_S16SYS, 2, kRate);
    return convert_ != nullptr;
  }

  int64_t length_ms_ = 0;

 private:
  SDL_AudioStream* convert_ = nullptr;
  std::vector<uint8_t> block_ = std::vector<uint8_t>(kBlock);
  bool flushed_ = false;
};

// WAVE: the "fmt " chunk (PCM, tag 1) and the "data" chunk's samples, read from the file a block
// at a time.
class WaveStream final : public StreamBase {
 public:
  ~WaveStream() override {
    if (file_) SDL_RWclose(file_);
  }
  bool Open(const std::string& path, int64_t length_ms) {
    file_ = SDL_RWFromFile(path.c_str(), "rb");
    if (!file_) return false;
    const Sint64 file_size = SDL_RWsize(file_);
    uint8_t head[12];
    if (file_size < 12 || SDL_RWread(file_, head, 1, 12) != 12 || Le32(head) != 0x46464952u ||
        Le32(head + 8) != 0x45564157u)  // "RIFF", "WAVE"
      return false;
    int channels = 0, rate = 0, bits = 0;
    for (Sint64 at = 12; at + 8 <= file_size;) {
      uint8_t chunk[8];
      if (SDL_RWseek(file_, at, RW_SEEK_SET) < 0 || SDL_RWread(file_, chunk, 1, 8) != 8) break;
      const uint32_t id = Le32(chunk);
      const Sint64 size = Le32(chunk + 4);
      if (id == 0x20746D66u) {  // "fmt "
        uint8_t fmt[16];
        if (size < 16 || SDL_RWread(file_, fmt, 1, 16) != 16) return false;
        if (Le16(fmt) != 1) return false;  // PCM only
        channels = Le16(fmt + 2);
        rate = static_cast<int>(Le32(fmt + 4));
        bits = Le16(fmt + 14);
      } else if (id == 0x61746164u) {  // "data"
        if (channels < 1 || channels > 8 || rate <= 0 || (bits != 8 && bits != 16)) return false;
        frame_bytes_ = channels * bits / 8;
        data_start_ = at + 8;
        data_size_ = std::min(size, file_size - data_start_) / frame_bytes_ * frame_bytes_;
        length_ms_ = length_ms;
        return MakeConverter(bits == 8 ? AUDIO_U8 : AUDIO_S16LSB, channels, rate) && SeekToStart();
      }
      at += 8 + size + (size & 1);
    }
    return false;
  }

 private:
  int Decode(uint8_t* out, int max) override {
    const Sint64 left = data_size_ - position_;
    const int n = static_cast<int>(std::min<Sint64>(left, max / frame_bytes_ * frame_bytes_));
    if (n <= 0) return 0;
    const size_t read = SDL_RWread(file_, out, 1, static_cast<size_t>(n));
    const int whole = static_cast<int>(read) / frame_bytes_ * frame_bytes_;
    position_ += whole;
    return whole;
  }
  bool SeekToStart() override {
    position_ = 0;
    return SDL_RWseek(file_, data_start_, RW_SEEK_SET) >= 0;
  }

  SDL_RWops* file_ = nullptr;
  Sint64 data_start_ = 0, data_size_ = 0, position_ = 0;
  int frame_bytes_ = 1;
};

// MP3 through libmpg123, which reads the file through SDL's file calls.
class Mp3Stream final : public StreamBase {
 public:
  ~Mp3Stream() override {
    if (handle_) {
      mpg123_close(handle_);
      mpg123_delete(handle_);
    }
    if (file_) SDL_RWclose(file_);
  }
  bool Open(const std::string& path, int64_t length_ms) {
    static std::once_flag once;
    std::call_once(once, [] { mpg123_init(); });
    file_ = SDL_RWFromFile(path.c_str(), "rb");
    if (!file_) return false;
    handle_ = mpg123_new(nullptr, nullptr);
    if (!handle_) return false;
    // Always 16-bit samples, at the piece's own rate and channels.
    mpg123_param(handle_, MPG123_ADD_FLAGS, MPG123_QUIET, 0);
    mpg123_format_none(handle_);
    const long* rates = nullptr;
    size_t count = 0;
    mpg123_rates(&rates, &count);
    for (size_t i = 0; i < count; ++i)
      mpg123_format(handle_, rates[i], MPG123_MONO | MPG123_STEREO, MPG123_ENC_SIGNED_16);
    if (mpg123_replace_reader_handle(handle_, &ReadFile, &SeekFile, nullptr) != MPG123_OK ||
        mpg123_open_handle(handle_, file_) != MPG123_OK)
      return false;
    long rate = 0;
    int channels = 0, encoding = 0;
    if (mpg123_getformat(handle_, &rate, &channels, &encoding) != MPG123_OK || rate <= 0 ||
        channels < 1)
      return false;
    length_ms_ = length_ms;
    return MakeConverter(AUDIO_S16SYS, channels, static_cast<int>(rate));
  }

 private:
  static mpg123_ssize_t ReadFile(void* file, void* out, size_t n) {
    return static_cast<mpg123_ssize_t>(SDL_RWread(static_cast<SDL_RWops*>(file), out, 1, n));
  }
  static off_t SeekFile(void* file, off_t offset, int whence) {
    const int from = whence == SEEK_CUR   ? RW_SEEK_CUR
                     : whence == SEEK_END ? RW_SEEK_END
                                          : RW_SEEK_SET;
    return static_cast<off_t>(SDL_RWseek(static_cast<SDL_RWops*>(file), offset, from));
  }
  int Decode(uint8_t* out, int max) override {
    for (;;) {
      size_t done = 0;
      const int rc = mpg123_read(handle_, out, static_cast<size_t>(max), &done);
      if (done > 0) return static_cast<int>(done);
      // A format change mid-piece is not followed (the frames of another format are skipped).
      if (rc == MPG123_NEW_FORMAT || rc == MPG123_OK) continue;
      return 0;  // the end, or a stream that cannot be decoded further
    }
  }
  bool SeekToStart() override { return mpg123_seek(handle_, 0, SEEK_SET) >= 0; }

  SDL_RWops* file_ = nullptr;
  mpg123_handle* handle_ = nullptr;
};

}  // namespace

std::unique_ptr<MusicStream> MusicStream::Open(const std::string& host_path) {
  // What NullAudio reads as music, the same files with the same lengths; decoded by the
  // decoder of its kind.
  const std::optional<int64_t> length = MusicFileLengthMs(host_path);
  if (!length) return nullptr;
  auto wave = std::make_unique<WaveStream>();
  if (wave->Open(host_path, *length)) return wave;
  auto mp3 = std::make_unique<Mp3Stream>();
  if (mp3->Open(host_path, *length)) return mp3;
  return nullptr;
}

}  // namespace platform
