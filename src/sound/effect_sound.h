// Effect sounds: TEffectSound, one sound in its own device buffer, and TEffectSoundList, the
// cache of them by name.
//
// A sound is loaded once and then played from its buffer. A buffer that is still playing is
// not started again, so a sound never overlaps itself. Every 500 ms, when the cache holds 100
// sounds or more, the sounds that are not playing move to a spare list: they are no longer
// found by name, and the next sound loaded reuses the one moved last.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "sound/pcm_wave.h"

namespace platform {
class Audio;
class EventLoop;
class SoundBuffer;
class Timer;
}  // namespace platform

namespace shell {
class ByteReader;
}

namespace sound {

// Volume in hundredths of a decibel (0 full, -10000 silent); pan from -10000 (left) to 10000
// (right). A value outside its range is not applied: the sound keeps its previous setting.
constexpr int kSilentVolume = -10000;
constexpr int kPanLeft = -10000;
constexpr int kPanRight = 10000;

class TEffectSound {
 public:
  explicit TEffectSound(platform::Audio& audio);
  ~TEffectSound();

  // Makes the sound of the WAVE at the reader's position under `name`. An empty name stops
  // there; a WAVE that is refused leaves the sound silent (it keeps its name).
  void Load(std::string_view name, shell::ByteReader& stream);
  // Remembers pan and volume; when name is this sound's and it has a buffer, applies them and
  // starts it unless it is still playing.
  void Play(std::string_view name, int pan, int volume);
  void Stop();
  bool IsPlaying() const;
  // Frees the buffer and forgets the header.
  void Release();
  bool HasBuffer() const { return buffer_ != nullptr; }

  std::string Name;
  int32_t Volume = 0;
  int32_t Pan = 0;
  TWPCMWave Wave;

 private:
  platform::Audio& audio_;
  std::unique_ptr<platform::SoundBuffer> buffer_;
};

struct TEffectSoundData {
  std::string Name;
  std::unique_ptr<TEffectSound> Sound;
};

class TEffectSoundList {
 public:
  static constexpr int kLimit = 100;
  static constexpr int kRecycleMs = 500;

  // audio may be null (no sound device): then nothing is ever loaded or played. The loop runs
  // the recycle timer and must outlive the list.
  TEffectSoundList(platform::EventLoop& loop, platform::Audio* audio);
  ~TEffectSoundList();
  TEffectSoundList(const TEffectSoundList&) = delete;
  TEffectSoundList& operator=(const TEffectSoundList&) = delete;

  bool Ready() const { return audio_ != nullptr; }
  // The first active entry of exactly that name (letter case matters); nullptr when none.
  TEffectSoundData* Find(std::string_view name);
  // Makes a sound of the WAVE at the reader's position: into the spare entry moved last when
  // there is one, else into a new entry unless the name is already active.
  void Load(std::string_view name, shell::ByteReader& stream);
  // False when the name is not active.
  bool Play(std::string_view name, int pan, int volume);
  // Stops and frees every sound of both lists.
  void Clear();
  // What the timer runs: with at least kLimit active entries, moves every one that is not
  // playing, from the last to the first, to the end of the spare list.
  void Recycle();

  const std::vector<std::unique_ptr<TEffectSoundData>>& Active() const { return active_; }
  const std::vector<std::unique_ptr<TEffectSoundData>>& Spare() const { return spare_; }

 private:
  platform::Audio* audio_;
  std::unique_ptr<platform::Timer> timer_;
  std::vector<std::unique_ptr<TEffectSoundData>> active_;
  std::vector<std::unique_ptr<TEffectSoundData>> spare_;
};

}  // namespace sound
