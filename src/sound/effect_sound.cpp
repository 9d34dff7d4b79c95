/*
 * Loads WAVE sounds into device buffers and replays them by name, with a list that looks them up
 * and reuses its entries. A sound has to be loaded before the list's Play finds it; the timer
 * calls Recycle, which moves idle entries from a full active list to the spare one, and Load takes
 * them back from there. Without an audio device the list starts no timer and loads nothing.
 */
#include "sound/effect_sound.h"

#include "platform/audio.h"
#include "platform/event_loop.h"
#include "shell/bytes.h"

namespace sound {

namespace {
bool VolumeInRange(int v) { return v >= kSilentVolume && v <= 0; }
bool PanInRange(int p) { return p >= kPanLeft && p <= kPanRight; }
}  // namespace

// ---- TEffectSound ---------------------------------------------------------------------------

TEffectSound::TEffectSound(platform::Audio& audio) : audio_(audio) {}

TEffectSound::~TEffectSound() { Release(); }

void TEffectSound::Load(std::string_view name, shell::ByteReader& stream) {
  Name = std::string(name);
  if (Name.empty()) return;
  // Released before the header is read, so a refused WAVE leaves no buffer of the earlier sound
  // behind. An empty name has returned already and keeps the old buffer.
  Release();
  if (!Wave.ReadHeader(stream)) return;
  std::vector<uint8_t> samples;
  Wave.ReadData(samples, stream);  // a cut file gives the samples it holds
  const TWaveFormat& f = Wave.Format();
  const platform::PcmFormat format{f.nChannels, static_cast<int>(f.nSamplesPerSec),
                                   f.wBitsPerSample};
  // A format the device cannot take leaves no buffer: the sound is silent.
  buffer_ = audio_.CreateBuffer(format, samples.data(), samples.size());
}

void TEffectSound::Play(std::string_view name, int pan, int volume) {
  Pan = pan;
  Volume = volume;
  // Pan and Volume are already stored, so they change even when nothing is played. A sound still
  // running takes the new settings below without starting over.
  if (name != Name || !buffer_) return;
  if (VolumeInRange(volume)) buffer_->SetVolume(volume);
  if (PanInRange(pan)) buffer_->SetPan(pan);
  if (!buffer_->Playing()) buffer_->Play();
}

void TEffectSound::Stop() {
  if (buffer_) buffer_->Stop();
}

bool TEffectSound::IsPlaying() const { return buffer_ && buffer_->Playing(); }

void TEffectSound::Release() {
  buffer_.reset();
  Wave.Clear();
}

// ---- TEffectSoundList -----------------------------------------------------------------------

TEffectSoundList::TEffectSoundList(platform::EventLoop& loop, platform::Audio* audio)
    : audio_(audio) {
  if (!Ready()) return;
  timer_ = std::make_unique<platform::Timer>(loop, kRecycleMs);
  timer_->OnTimer = [this] { Recycle(); };
  timer_->SetEnabled(true);
}

TEffectSoundList::~TEffectSoundList() {
  // The timer's callback holds this, so the timer goes first and cannot call Recycle on lists
  // being cleared.
  timer_.reset();
  Clear();
}

TEffectSoundData* TEffectSoundList::Find(std::string_view name) {
  for (auto& e : active_)
    if (e->Name == name) return e.get();
  return nullptr;
}

void TEffectSoundList::Load(std::string_view name, shell::ByteReader& stream) {
  if (!Ready()) return;
  if (!spare_.empty()) {
    std::unique_ptr<TEffectSoundData> e = std::move(spare_.back());
    spare_.pop_back();
    e->Name = std::string(name);
    TEffectSound& s = *e->Sound;
    active_.push_back(std::move(e));
    s.Load(name, stream);
  } else if (!Find(name)) {
    auto e = std::make_unique<TEffectSoundData>();
    e->Name = std::string(name);
    e->Sound = std::make_unique<TEffectSound>(*audio_);
    TEffectSound& s = *e->Sound;
    active_.push_back(std::move(e));
    s.Load(name, stream);
  }
}

bool TEffectSoundList::Play(std::string_view name, int pan, int volume) {
  if (!Ready()) return false;
  TEffectSoundData* e = Find(name);
  if (!e) return false;
  e->Sound->Play(name, pan, volume);
  return true;
}

void TEffectSoundList::Clear() {
  for (auto* list : {&active_, &spare_}) {
    for (auto& e : *list) {
      e->Sound->Stop();
      e->Sound->Release();
    }
    list->clear();
  }
}

void TEffectSoundList::Recycle() {
  if (!Ready() || active_.size() < static_cast<size_t>(kLimit)) return;
  // Runs backwards so that an erase shifts only entries already looked at. With 100 active and 3
  // playing, 97 move, and the idle entry nearest the front ends last in the spare list, where Load
  // picks it up first.
  for (size_t i = active_.size(); i-- > 0;) {
    if (active_[i]->Sound->IsPlaying()) continue;
    spare_.push_back(std::move(active_[i]));
    active_.erase(active_.begin() + static_cast<long>(i));
  }
}

}  // namespace sound
