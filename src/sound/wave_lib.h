// TQLWaveLib: the wave library ("wav\effect.qlw"), a container of complete WAVE files indexed
// by name, in front of the effect sound cache. A loose file of the same name in ".\wav\" is
// played instead of the library's sound.
//
//   Library                                 Entry
//   0  magic "QLW0" (any letter case)       0   name, 33 bytes, ended by a zero byte
//   4  entry count, signed 32-bit           33  data size n, signed 32-bit
//   8  the entries, back to back            37  4 bytes not read (our writer puts 0)
//                                           41  n bytes: a WAVE file (see pcm_wave.h)
//
// Reading stops at the first entry head that is cut short or whose size is negative; the
// entries before it stay indexed. An entry whose data runs past the end of the file keeps the
// bytes that are there.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "sound/effect_sound.h"

namespace platform {
class Audio;
class EventLoop;
class Files;
}  // namespace platform

namespace sound {

struct TWaveIndexEntry {
  std::string Name;
  int64_t Position = 0;  // of the first byte of the WAVE file, in the library file
  int32_t Size = 0;      // n, as the entry says
};

struct TWaveIndex {
  bool Accepted = false;  // the magic was there
  std::vector<TWaveIndexEntry> Entries;
};

constexpr size_t kWaveLibHeader = 8;
constexpr size_t kWaveEntryHead = 41;
constexpr size_t kWaveNameField = 33;

// The index of a library from reads at offsets: read(offset, buffer) returns the bytes read,
// fewer at the end of the file.
TWaveIndex ReadWaveIndex(const std::function<size_t(int64_t, std::span<uint8_t>)>& read);
// The same over the bytes of a whole library.
TWaveIndex ReadWaveIndex(std::span<const uint8_t> bytes);

class TQLWaveLib {
 public:
  // Makes the cache on the sound device (audio may be null: every sound is then silent).
  // files, loop and audio must outlive the library.
  TQLWaveLib(const platform::Files& files, platform::EventLoop& loop, platform::Audio* audio);
  ~TQLWaveLib();

  // Reads the library's index. A missing file changes nothing; a file without the magic
  // leaves the index empty.
  void LoadFromFile(std::string_view file_name);
  // Plays the named sound: the loose file ".\wav\NAME" when there is one (cached under that
  // key), else the first index entry of exactly that name. Nothing when neither.
  void Play(std::string_view name, int pan, int volume);

  // The WAVE bytes of an index entry (those that are in the file); nullopt when the library
  // cannot be read.
  std::optional<std::vector<uint8_t>> EntryBytes(const TWaveIndexEntry& entry) const;

  const std::string& FileName() const { return file_name_; }
  const std::vector<TWaveIndexEntry>& Index() const { return index_; }
  TEffectSoundList& Cache() { return *cache_; }

 private:
  const platform::Files& files_;
  std::unique_ptr<TEffectSoundList> cache_;
  std::string file_name_;
  std::vector<TWaveIndexEntry> index_;
};

}  // namespace sound
