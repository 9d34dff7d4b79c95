/*
 * Plays music pieces through a list of players that grows when none is free, and converts between
 * map columns, volumes and knob positions. The playing flag alone decides whether a player is
 * free: Play and ResumeAll set it, PauseAll clears it, and a piece that ends by itself leaves it
 * set.
 */
#include "sound/base_sound.h"

#include <algorithm>
#include <optional>

#include "platform/audio.h"
#include "platform/files.h"

namespace sound {

int PanFromX(int player_x, int sound_x) {
  return (static_cast<int>(static_cast<uint16_t>(sound_x)) - player_x) * 500;
}

// -2000 gives 80, and KnobToVolume(80) gives -2000 again. The ends do not come back as they were:
// 25 returns -10000 and 118 returns 0.
int VolumeToKnob(int volume) { return std::clamp(volume, -4750, -100) / 50 + 120; }

int KnobToVolume(int left) {
  const int volume = (left - 120) * 50;
  if (volume <= -4750) return -10000;
  if (volume >= -100) return 0;
  return volume;
}

TBaseSound::TBaseSound(platform::Audio* audio, const platform::Files& files)
    : audio_(audio), files_(files) {}

TBaseSound::~TBaseSound() { Clear(); }

void TBaseSound::Play(const std::string& file_name, bool loop) {
  std::string name = file_name;
  if (const size_t dot = name.rfind('.'); dot != std::string::npos) {
    const std::string mp3 = name.substr(0, dot) + ".mp3";
    if (files_.Exists(mp3)) name = mp3;
  }
  // After PauseAll every player counts as free, so a piece started then replaces the first paused
  // one, which ResumeAll can no longer bring back.
  auto idle =
      std::find_if(players_.begin(), players_.end(), [](const Player& p) { return !p.playing; });
  if (idle == players_.end()) {
    players_.emplace_back();
    idle = players_.end() - 1;
  }
  Player& p = *idle;
  if (p.media) p.media->Stop();
  p.media.reset();
  p.file = name;
  p.loop = loop;
  // A piece that cannot be read plays nothing but still counts as playing until stopped.
  p.playing = true;
  if (!audio_) return;  // no sound at all: nothing to tell
  const auto path = files_.Exists(name) ? files_.Resolve(name) : std::nullopt;
  if (path) p.media = audio_->OpenMusic(*path);
  if (!p.media) {
    if (OnCannotPlay) OnCannotPlay(name);
    return;
  }
  p.media->SetVolume(MusicVolume);
  p.media->Play(loop);
}

void TBaseSound::SetVolume(int volume) {
  // Kept so that pieces opened later by Play start at this volume.
  MusicVolume = volume;
  for (Player& p : players_)
    if (p.media) p.media->SetVolume(volume);
}

void TBaseSound::PauseAll() {
  for (Player& p : players_) {
    p.playing = false;
    if (p.media) p.media->Pause();
  }
}

void TBaseSound::ResumeAll() {
  for (Player& p : players_) {
    p.playing = true;
    if (p.media) p.media->Resume();
  }
}

void TBaseSound::Clear() {
  for (Player& p : players_)
    if (p.media) p.media->Stop();
  players_.clear();
}

}  // namespace sound
