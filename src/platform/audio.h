// Sound output: one buffer per effect sound, and music players.
//
// Volumes are in hundredths of a decibel (0 full, -10000 silent); pan runs from -10000 (only the
// left channel) to 10000 (only the right), attenuating the other channel by |pan| hundredths of
// a decibel, as DirectSound does.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {

class Clock;

struct PcmFormat {
  int channels = 1;  // 1 or 2
  int rate = 22050;  // samples a second
  int bits = 16;     // 8 (unsigned) or 16 (signed little-endian)
};

// Left and right gains in 0..1 for a volume and a pan.
struct StereoGain {
  double left;
  double right;
};
StereoGain GainsFor(int volume, int pan);

// 1 or 2 channels, 8 or 16 bits, 1000 to 192000 samples a second.
bool PcmSupported(const PcmFormat& format);
// Length in milliseconds (rounded down) of the whole frames in `size` bytes.
int64_t PcmLengthMs(const PcmFormat& format, size_t size);

// Where a music player is, from a clock: time stands still while paused and wraps at the length
// when looping; a player that does not loop stops at its length. Shared by the back ends.
class MusicTimeline {
 public:
  void Start(int64_t now_ms, bool loop);
  void Pause(int64_t now_ms);
  void Resume(int64_t now_ms);
  void Stop() { *this = MusicTimeline(); }
  bool Started() const { return started_; }
  bool Paused() const { return paused_; }
  bool Looping() const { return loop_; }
  // Started, not looping, and the length has passed.
  bool Ended(int64_t now_ms, int64_t length_ms) const;
  int64_t PositionMs(int64_t now_ms, int64_t length_ms) const;

 private:
  int64_t Elapsed(int64_t now_ms) const;
  bool started_ = false;
  bool loop_ = false;
  bool paused_ = false;
  int64_t start_ms_ = 0;
  int64_t paused_at_ms_ = 0;
  int64_t paused_total_ms_ = 0;
};

class SoundBuffer {
 public:
  virtual ~SoundBuffer() = default;
  virtual void SetVolume(int hundredths_db) = 0;
  virtual void SetPan(int pan) = 0;
  virtual int Volume() const = 0;
  virtual int Pan() const = 0;
  // Plays once from the start (a buffer that is playing starts again).
  virtual void Play() = 0;
  virtual void Stop() = 0;
  virtual bool Playing() const = 0;
  // Length of the sound in milliseconds.
  virtual int64_t LengthMs() const = 0;
};

class MusicPlayer {
 public:
  virtual ~MusicPlayer() = default;
  virtual void Play(bool loop) = 0;
  virtual void Pause() = 0;
  virtual void Resume() = 0;
  virtual void Stop() = 0;
  virtual void SetVolume(int hundredths_db) = 0;
  virtual int Volume() const = 0;
  virtual bool Playing() const = 0;  // playing and not paused
  virtual bool Paused() const = 0;
  virtual int64_t PositionMs() const = 0;
  virtual int64_t LengthMs() const = 0;
};

// The length of a music file as every back end reads it: a WAVE's data, or an MP3's frames
// counted (after an ID3v2 tag); nothing for a file that is neither.
std::optional<int64_t> MusicFileLengthMs(const std::string& host_path);

class Audio {
 public:
  virtual ~Audio() = default;
  // A buffer holding a copy of the PCM samples; nullptr when the format is not supported.
  virtual std::unique_ptr<SoundBuffer> CreateBuffer(const PcmFormat& format, const uint8_t* data,
                                                    size_t size) = 0;
  // A player for a WAVE or MP3 file (host path); nullptr when it cannot be read.
  virtual std::unique_ptr<MusicPlayer> OpenMusic(const std::string& host_path) = 0;
};

// Over SDL2_mixer. Open() returns nullptr when no audio device can be opened (the caller then
// falls back to NullAudio), and says why in *error when given. SDL's "dummy" driver works. Only
// one can be open at a time (SDL_mixer's state is global); buffers and players may outlive it
// and then do nothing.
std::unique_ptr<Audio> OpenSdlAudio(const Clock& clock, std::string* error = nullptr);

// The loudest left and right output sample (0..1) the open SDL mixer has put out since the last
// call, or since it was opened; zeros when none is open. For tests on the dummy driver, and meters.
StereoGain TakeSdlOutputPeaks();
// The stereo sample frames the open SDL mixer has put out since the program began (the peaks
// of every frame counted are in TakeSdlOutputPeaks): a test waits for the mixer by this count,
// not by the wall clock.
uint64_t SdlFramesMixed();

// Records every request and plays nothing; a buffer counts as playing for its length on the
// given clock, so timing logic above it can be tested. OpenMusic reads the length of a WAVE file
// from its header and of an MP3 file by walking its frames, and refuses anything else, as the
// SDL back end does. NullAudio must outlive the use of its buffers and players (destroying them
// later is fine).
class NullAudio final : public Audio {
 public:
  struct Request {
    // "create" (value: length in ms), "play", "stop", "volume", "pan"; "music-open" (value:
    // length in ms), "music-play" (value: 1 looping), "music-pause", "music-resume",
    // "music-stop", "music-volume". Refused creations and opens are not recorded.
    std::string what;
    int id = 0;     // the buffer or player it concerns, numbered from 1 in creation order
    int value = 0;  // volume, pan or loop flag where it applies
  };
  explicit NullAudio(const Clock& clock) : clock_(clock) {}
  std::unique_ptr<SoundBuffer> CreateBuffer(const PcmFormat& format, const uint8_t* data,
                                            size_t size) override;
  std::unique_ptr<MusicPlayer> OpenMusic(const std::string& host_path) override;

  const std::vector<Request>& Requests() const { return requests_; }
  void ClearRequests() { requests_.clear(); }
  void Record(std::string what, int id, int value = 0) {
    requests_.push_back({std::move(what), id, value});
  }
  const Clock& clock() const { return clock_; }

 private:
  const Clock& clock_;
  std::vector<Request> requests_;
  int next_id_ = 1;
};

}  // namespace platform
