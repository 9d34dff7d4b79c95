// Background music: one media player per piece, looping; all paused while the program is in the
// background. Volumes are hundredths of a decibel (0 full, -10000 silence).
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform {
class Audio;
class Files;
class MusicPlayer;
}  // namespace platform

namespace sound {

// The pan of a sound from map column `sound_x` heard at column `player_x` (a column is an
// unsigned 16-bit map coordinate): 500 per column, negative to the left.
int PanFromX(int player_x, int sound_x);
// The sound window's knobs: volume to the knob's left edge (25 .. 118) and back.
int VolumeToKnob(int volume);
int KnobToVolume(int left);

class TBaseSound {
 public:
  TBaseSound(platform::Audio* audio, const platform::Files& files);
  ~TBaseSound();
  TBaseSound(const TBaseSound&) = delete;
  TBaseSound& operator=(const TBaseSound&) = delete;

  // Starts a piece (an installation name such as "wav\logon.wav"; a file of the same name
  // ending in ".mp3" is preferred when there is one) on the first player that is not playing,
  // or on a new one. Others keep playing: the server ends a piece with an empty name (Clear).
  void Play(const std::string& file_name, bool loop);
  void SetVolume(int volume);
  void PauseAll();
  void ResumeAll();
  // Stops every player and forgets them.
  void Clear();

  int MusicVolume = 0;
  // Told of a piece that could not be played (missing, or not a file the platform decodes).
  std::function<void(const std::string& file)> OnCannotPlay;
  size_t Players() const { return players_.size(); }
  // The file the player at `index` was last given ("" when none).
  const std::string& FileOf(size_t index) const { return players_.at(index).file; }
  bool PlayingAt(size_t index) const { return players_.at(index).playing; }

 private:
  struct Player {
    std::string file;
    std::unique_ptr<platform::MusicPlayer> media;  // nullptr: the file could not be read
    bool playing = false;
    bool loop = false;
  };
  platform::Audio* audio_;
  const platform::Files& files_;
  std::vector<Player> players_;
};

}  // namespace sound
