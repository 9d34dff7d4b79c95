// The audio device over SDL2_mixer.
//
// The mixer is opened at exactly 44100 Hz, stereo, signed 16-bit (SDL converts to whatever the
// device wants), so panning and the output meter always see two 16-bit channels. Every sound
// plays on a mixer channel: an effect as a Mix_Chunk in that format, a piece of music streamed
// from its file onto a channel of its own (SdlMusic); volume and pan become the channel's left
// and right gains through Mix_SetPanning (Mix_Volume stays at full), which gives 1/255 steps
// instead of Mix_Volume's 1/128.
#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "platform/audio.h"
#include "platform/clock.h"
#include "platform/music_stream.h"

namespace platform {

namespace {

constexpr int kRate = 44100;
constexpr Uint16 kFormat = AUDIO_S16SYS;
constexpr int kChannels = 2;
constexpr int kFrameBytes = 4;
constexpr int kFirstMixChannels = 128;
constexpr int kMostMixChannels = 4096;

// What the Audio object shares with the buffers and players it made, so that they do nothing
// (and call nothing in SDL_mixer) once it has closed.
struct MixerState {
  explicit MixerState(const Clock& c) : clock(c) {}
  const Clock& clock;
  bool open = true;
};

bool g_mixer_open = false;
// Output peaks in 1/32768, written by the audio thread.
std::atomic<int> g_peak_left{0};
std::atomic<int> g_peak_right{0};
// Sample frames mixed so far, counted after their peaks are stored.
std::atomic<uint64_t> g_frames_mixed{0};

void StorePeak(std::atomic<int>& peak, int value) {
  int old = peak.load(std::memory_order_relaxed);
  while (value > old && !peak.compare_exchange_weak(old, value, std::memory_order_relaxed)) {
  }
}

void MeasureOutput(void*, Uint8* stream, int len) {
  const auto* samples = reinterpret_cast<const Sint16*>(stream);
  const int count = len / static_cast<int>(sizeof(Sint16));
  int left = 0;
  int right = 0;
  for (int i = 0; i + 1 < count; i += 2) {
    left = std::max(left, std::abs(static_cast<int>(samples[i])));
    right = std::max(right, std::abs(static_cast<int>(samples[i + 1])));
  }
  StorePeak(g_peak_left, left);
  StorePeak(g_peak_right, right);
  g_frames_mixed.fetch_add(static_cast<uint64_t>(count / 2), std::memory_order_release);
}

Uint8 GainByte(double gain) {
  return static_cast<Uint8>(std::lround(std::clamp(gain, 0.0, 1.0) * 255.0));
}

// A channel nothing plays on (paused channels count as playing), growing the mixer's channels
// when all are taken; -1 when even the most are taken.
int FreeMixChannel() {
  int channel = Mix_GroupAvailable(-1);
  while (channel < 0) {
    const int count = Mix_AllocateChannels(-1);
    if (count >= kMostMixChannels) return -1;
    Mix_AllocateChannels(std::min(count * 2, kMostMixChannels));
    channel = Mix_GroupAvailable(-1);
  }
  return channel;
}

// Plays `chunk` on a free channel with the given gains, set before it starts so that no sample
// goes out unpanned; the channel, or -1.
int StartChunk(Mix_Chunk* chunk, StereoGain gains, int loops) {
  const int channel = FreeMixChannel();
  if (channel < 0) return -1;
  // Always set: it also replaces whatever panning the channel's last sound left behind.
  Mix_SetPanning(channel, GainByte(gains.left), GainByte(gains.right));
  Mix_Volume(channel, MIX_MAX_VOLUME);
  if (Mix_PlayChannel(channel, chunk, loops) < 0) {
    Mix_UnregisterAllEffects(channel);
    return -1;
  }
  return channel;
}

// True while `channel` plays (or holds paused) `chunk`.
bool ChannelHolds(int channel, const Mix_Chunk* chunk) {
  return channel >= 0 && Mix_Playing(channel) != 0 && Mix_GetChunk(channel) == chunk;
}

void ReleaseChunk(const MixerState& state, Mix_Chunk* chunk, int channel) {
  if (chunk == nullptr) return;
  if (state.open) {
    if (ChannelHolds(channel, chunk)) Mix_HaltChannel(channel);
    Mix_FreeChunk(chunk);  // also stops any other channel still on it
  } else {
    // The mixer is closed: free what Mix_FreeChunk would, without touching its channels.
    if (chunk->allocated) SDL_free(chunk->abuf);
    SDL_free(chunk);
  }
}

class SdlBuffer final : public SoundBuffer {
 public:
  // `pcm` is already in the mixer's format; the chunk points into it.
  SdlBuffer(std::shared_ptr<MixerState> state, std::vector<Uint8> pcm, int64_t length_ms)
      : state_(std::move(state)), pcm_(std::move(pcm)), length_ms_(length_ms) {
    if (!pcm_.empty()) chunk_ = Mix_QuickLoad_RAW(pcm_.data(), static_cast<Uint32>(pcm_.size()));
  }
  ~SdlBuffer() override { ReleaseChunk(*state_, chunk_, channel_); }
  SdlBuffer(const SdlBuffer&) = delete;
  SdlBuffer& operator=(const SdlBuffer&) = delete;

  void SetVolume(int hundredths_db) override {
    volume_ = std::clamp(hundredths_db, -10000, 0);
    ApplyGains();
  }
  void SetPan(int pan) override {
    pan_ = std::clamp(pan, -10000, 10000);
    ApplyGains();
  }
  int Volume() const override { return volume_; }
  int Pan() const override { return pan_; }

  void Play() override {
    if (!state_->open || chunk_ == nullptr) return;
    if (Playing()) Mix_HaltChannel(channel_);
    channel_ = StartChunk(chunk_, GainsFor(volume_, pan_), 0);
  }
  void Stop() override {
    if (Playing()) Mix_HaltChannel(channel_);
    channel_ = -1;
  }
  bool Playing() const override { return state_->open && ChannelHolds(channel_, chunk_); }
  int64_t LengthMs() const override { return length_ms_; }

 private:
  void ApplyGains() {
    if (!Playing()) return;
    const StereoGain gains = GainsFor(volume_, pan_);
    Mix_SetPanning(channel_, GainByte(gains.left), GainByte(gains.right));
  }

  std::shared_ptr<MixerState> state_;
  std::vector<Uint8> pcm_;
  Mix_Chunk* chunk_ = nullptr;
  const int64_t length_ms_;
  int channel_ = -1;
  int volume_ = 0;
  int pan_ = 0;
};

// A whole decoded music file on a channel of its own; position and pause time from the clock.
// A piece of music streamed from its file: its channel plays a short silent chunk over and
// over, and an effect registered on the channel before its panning (which therefore still sets
// the volume) writes the decoded piece over that silence, a block at a time on the audio thread.
// Only the audio thread reads the stream while the channel plays; the main thread halts the
// channel (which waits for the audio thread) before it rewinds or frees the stream.
class SdlMusic final : public MusicPlayer {
 public:
  SdlMusic(std::shared_ptr<MixerState> state, std::unique_ptr<MusicStream> stream)
      : state_(std::move(state)),
        stream_(std::move(stream)),
        silence_(kSilenceFrames * kFrameBytes, 0),
        chunk_(Mix_QuickLoad_RAW(silence_.data(), static_cast<Uint32>(silence_.size()))),
        length_ms_(stream_->LengthMs()) {}
  ~SdlMusic() override { ReleaseChunk(*state_, chunk_, channel_); }
  SdlMusic(const SdlMusic&) = delete;
  SdlMusic& operator=(const SdlMusic&) = delete;

  void Play(bool loop) override {
    if (!state_->open || chunk_ == nullptr) return;
    if (OwnsChannel()) Mix_HaltChannel(channel_);
    channel_ = -1;
    timeline_.Stop();
    if (length_ms_ <= 0 || !stream_->Rewind()) return;
    loop_ = loop;
    ended_ = false;
    const int channel = FreeMixChannel();
    if (channel < 0) return;
    Mix_UnregisterAllEffects(channel);
    const StereoGain gains = GainsFor(volume_, 0);
    if (Mix_RegisterEffect(channel, &Fill, nullptr, this) == 0 ||
        Mix_SetPanning(channel, GainByte(gains.left), GainByte(gains.right)) == 0) {
      Mix_UnregisterAllEffects(channel);
      return;
    }
    Mix_Volume(channel, MIX_MAX_VOLUME);
    if (Mix_PlayChannel(channel, chunk_, -1) < 0) {
      Mix_UnregisterAllEffects(channel);
      return;
    }
    channel_ = channel;
    timeline_.Start(Now(), loop);
  }
  void Pause() override {
    if (!Playing()) return;
    Mix_Pause(channel_);
    timeline_.Pause(Now());
  }
  void Resume() override {
    if (!timeline_.Paused()) return;
    if (OwnsChannel()) Mix_Resume(channel_);
    timeline_.Resume(Now());
  }
  void Stop() override {
    if (OwnsChannel()) Mix_HaltChannel(channel_);
    channel_ = -1;
    timeline_.Stop();
  }
  void SetVolume(int hundredths_db) override {
    volume_ = std::clamp(hundredths_db, -10000, 0);
    if (!OwnsChannel()) return;
    const StereoGain gains = GainsFor(volume_, 0);
    Mix_SetPanning(channel_, GainByte(gains.left), GainByte(gains.right));
  }
  int Volume() const override { return volume_; }
  bool Playing() const override {
    return !timeline_.Paused() && OwnsChannel() && !ended_.load(std::memory_order_acquire);
  }
  bool Paused() const override { return timeline_.Paused(); }
  int64_t PositionMs() const override { return timeline_.PositionMs(Now(), length_ms_); }
  int64_t LengthMs() const override { return length_ms_; }

 private:
  static constexpr int kSilenceFrames = 2048;

  // On the audio thread: the next frames of the piece over the channel's silence.
  static void Fill(int, void* stream, int len, void* self_ptr) {
    auto* self = static_cast<SdlMusic*>(self_ptr);
    auto* out = static_cast<int16_t*>(stream);
    const size_t frames = static_cast<size_t>(len) / kFrameBytes;
    size_t done = 0;
    if (!self->ended_.load(std::memory_order_relaxed)) {
      done = self->stream_->Read(out, frames);
      // A looping piece starts again at once; one that cannot be read again ends.
      while (done < frames && self->loop_ && self->stream_->Rewind()) {
        const size_t more = self->stream_->Read(out + done * 2, frames - done);
        if (more == 0) break;
        done += more;
      }
      if (done < frames) self->ended_.store(true, std::memory_order_release);
    }
    std::fill(out + done * 2, out + frames * 2, int16_t{0});
  }

  int64_t Now() const { return state_->clock.NowMs(); }
  bool OwnsChannel() const { return state_->open && ChannelHolds(channel_, chunk_); }

  std::shared_ptr<MixerState> state_;
  std::unique_ptr<MusicStream> stream_;
  std::vector<Uint8> silence_;
  Mix_Chunk* chunk_;
  const int64_t length_ms_;
  int channel_ = -1;
  int volume_ = 0;
  bool loop_ = false;
  std::atomic<bool> ended_{false};
  MusicTimeline timeline_;
};

class SdlAudio final : public Audio {
 public:
  explicit SdlAudio(const Clock& clock) : state_(std::make_shared<MixerState>(clock)) {
    g_mixer_open = true;
  }
  ~SdlAudio() override {
    Mix_HaltChannel(-1);
    Mix_SetPostMix(nullptr, nullptr);
    Mix_CloseAudio();
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    state_->open = false;
    g_mixer_open = false;
  }
  SdlAudio(const SdlAudio&) = delete;
  SdlAudio& operator=(const SdlAudio&) = delete;

  std::unique_ptr<SoundBuffer> CreateBuffer(const PcmFormat& format, const uint8_t* data,
                                            size_t size) override {
    if (!PcmSupported(format) || (data == nullptr && size != 0)) return nullptr;
    const size_t frame = static_cast<size_t>(format.channels * format.bits / 8);
    const size_t whole = size / frame * frame;
    if (whole > 0x40000000u) return nullptr;  // SDL counts bytes in an int
    std::vector<Uint8> pcm;
    if (whole > 0 && !Convert(format, data, whole, pcm)) return nullptr;
    return std::make_unique<SdlBuffer>(state_, std::move(pcm), PcmLengthMs(format, size));
  }

  std::unique_ptr<MusicPlayer> OpenMusic(const std::string& host_path) override {
    // Read as it plays, never decoded whole: a piece of a few minutes would be tens of MB of
    // samples.
    std::unique_ptr<MusicStream> stream = MusicStream::Open(host_path);
    if (!stream) return nullptr;
    return std::make_unique<SdlMusic>(state_, std::move(stream));
  }

 private:
  // `pcm` = `data` in the mixer's format.
  static bool Convert(const PcmFormat& format, const uint8_t* data, size_t size,
                      std::vector<Uint8>& pcm) {
    SDL_AudioStream* stream = SDL_NewAudioStream(format.bits == 8 ? AUDIO_U8 : AUDIO_S16LSB,
                                                 static_cast<Uint8>(format.channels), format.rate,
                                                 kFormat, kChannels, kRate);
    if (stream == nullptr) return false;
    bool ok = SDL_AudioStreamPut(stream, data, static_cast<int>(size)) == 0 &&
              SDL_AudioStreamFlush(stream) == 0;
    if (ok) {
      pcm.resize(static_cast<size_t>(SDL_AudioStreamAvailable(stream)));
      const int got = SDL_AudioStreamGet(stream, pcm.data(), static_cast<int>(pcm.size()));
      ok = got >= 0;
      pcm.resize(ok ? static_cast<size_t>(got) / kFrameBytes * kFrameBytes : 0);
    }
    SDL_FreeAudioStream(stream);
    return ok;
  }

  std::shared_ptr<MixerState> state_;
};

}  // namespace

std::unique_ptr<Audio> OpenSdlAudio(const Clock& clock, std::string* error) {
  auto fail = [error](const char* what) -> std::unique_ptr<Audio> {
    if (error != nullptr) *error = std::string(what) + ": " + SDL_GetError();
    return nullptr;
  };
  if (g_mixer_open) {
    SDL_SetError("an SDL audio device is already open");
    return fail("OpenSdlAudio");
  }
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return fail("SDL_InitSubSystem(SDL_INIT_AUDIO)");
  // Without MP3 support WAVE still plays; OpenMusic of an MP3 then returns nullptr.
  Mix_Init(MIX_INIT_MP3);
  if (Mix_OpenAudioDevice(kRate, kFormat, kChannels, 1024, nullptr, 0) != 0) {
    std::unique_ptr<Audio> none = fail("Mix_OpenAudioDevice");
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return none;
  }
  Mix_AllocateChannels(kFirstMixChannels);
  g_peak_left = 0;
  g_peak_right = 0;
  Mix_SetPostMix(MeasureOutput, nullptr);
  return std::make_unique<SdlAudio>(clock);
}

StereoGain TakeSdlOutputPeaks() {
  if (!g_mixer_open) return {0.0, 0.0};
  return {g_peak_left.exchange(0) / 32768.0, g_peak_right.exchange(0) / 32768.0};
}

uint64_t SdlFramesMixed() { return g_frames_mixed.load(std::memory_order_acquire); }

}  // namespace platform
