/*
 * Indexes a library of named sounds and plays them through a cache, reading sample data only when
 * the cache cannot play a sound yet. LoadFromFile walks the entry heads and keeps names, offsets
 * and sizes, not the sounds. EntryBytes later opens the file again under the stored name, so an
 * entry is only meaningful for the library loaded last. Play tries a loose file, then the index.
 */
#include "sound/wave_lib.h"

#include <algorithm>
#include <array>
#include <cctype>

#include "platform/files.h"
#include "shell/bytes.h"

namespace sound {

namespace {

constexpr const char* kLooseFolder = ".\\wav\\";

bool MagicIs(const shell::ByteReader& r) {
  static constexpr char kMagic[] = "QLW0";
  for (size_t i = 0; i < 4; ++i)
    if (std::toupper(r.U8At(i)) != kMagic[i]) return false;
  return true;
}

}  // namespace

TWaveIndex ReadWaveIndex(const std::function<size_t(int64_t, std::span<uint8_t>)>& read) {
  TWaveIndex index;
  std::array<uint8_t, kWaveLibHeader> head{};
  if (read(0, head) != head.size()) return index;
  const shell::ByteReader h(head.data(), head.size());
  if (!MagicIs(h)) return index;
  index.Accepted = true;
  // A negative count gives an accepted index with no entries.
  const int32_t count = h.I32At(4);
  int64_t pos = static_cast<int64_t>(kWaveLibHeader);
  // Every entry takes at least its head, so the loop ends with the file whatever the count.
  for (int32_t i = 0; i < count; ++i) {
    std::array<uint8_t, kWaveEntryHead> entry{};
    if (read(pos, entry) != entry.size()) break;
    const shell::ByteReader e(entry.data(), entry.size());
    const int32_t size = e.I32At(kWaveNameField);
    if (size < 0) break;  // would step back over entries already read
    // Position must name the data, not the head. The first head is at 8, so its data starts at 49;
    // with a size of 100 the next head is at 149.
    pos += static_cast<int64_t>(kWaveEntryHead);
    index.Entries.push_back({e.FixedTextAt(0, kWaveNameField), pos, size});
    // The sum is 64-bit, so large sizes cannot wrap it. A size that runs past the end moves pos
    // there, and the next short read ends the loop.
    pos += size;
  }
  return index;
}

TWaveIndex ReadWaveIndex(std::span<const uint8_t> bytes) {
  return ReadWaveIndex([bytes](int64_t off, std::span<uint8_t> out) -> size_t {
    // Tested before the subtraction below, which would wrap round for an offset past the end.
    if (off < 0 || static_cast<uint64_t>(off) >= bytes.size()) return 0;
    const size_t n = std::min(out.size(), bytes.size() - static_cast<size_t>(off));
    std::copy_n(bytes.begin() + off, n, out.begin());
    return n;
  });
}

TQLWaveLib::TQLWaveLib(const platform::Files& files, platform::EventLoop& loop,
                       platform::Audio* audio)
    : files_(files), cache_(std::make_unique<TEffectSoundList>(loop, audio)) {}

TQLWaveLib::~TQLWaveLib() = default;

void TQLWaveLib::LoadFromFile(std::string_view file_name) {
  const auto host = files_.Resolve(file_name);
  if (!host || files_.FileSize(file_name) < 0) return;
  file_name_ = std::string(file_name);
  // Cleared before the open, so a file that exists but cannot be opened leaves an empty index
  // under the new name.
  index_.clear();
  platform::File f;
  if (!f.Open(*host, platform::File::Mode::kRead)) return;
  index_ = ReadWaveIndex([&f](int64_t off, std::span<uint8_t> out) -> size_t {
             return f.Seek(off) ? f.Read(out.data(), out.size()) : 0;
           }).Entries;
}

std::optional<std::vector<uint8_t>> TQLWaveLib::EntryBytes(const TWaveIndexEntry& entry) const {
  const auto host = files_.Resolve(file_name_);
  if (file_name_.empty() || !host) return std::nullopt;
  platform::File f;
  if (!f.Open(*host, platform::File::Mode::kRead)) return std::nullopt;
  const int64_t size = f.Size();
  // An entry that starts exactly at the end passes and yields no bytes; one that starts beyond it
  // would make n negative.
  if (entry.Position < 0 || size < entry.Position || entry.Size < 0) return std::nullopt;
  // Only what the file holds is read, however large the entry says it is.
  const int64_t n = std::min<int64_t>(entry.Size, size - entry.Position);
  std::vector<uint8_t> bytes(static_cast<size_t>(n));
  if (!f.Seek(entry.Position) || f.Read(bytes.data(), bytes.size()) != bytes.size())
    return std::nullopt;
  return bytes;
}

void TQLWaveLib::Play(std::string_view name, int pan, int volume) {
  if (!cache_->Ready()) return;
  const std::string loose = kLooseFolder + std::string(name);
  if (!name.empty() && files_.FileSize(loose) >= 0) {
    // The key is the whole path, so a loose sound and a library sound of the same name stay apart
    // in the cache.
    if (cache_->Play(loose, pan, volume)) return;
    auto bytes = files_.ReadAll(loose);
    if (!bytes) return;
    shell::ByteReader r(*bytes);
    cache_->Load(loose, r);
    cache_->Play(loose, pan, volume);
    // A loose file that exists settles the matter: even when it cannot be read, the library is not
    // tried.
    return;
  }
  for (const auto& entry : index_) {
    if (entry.Name != name) continue;
    if (cache_->Play(name, pan, volume)) return;
    auto bytes = EntryBytes(entry);
    if (!bytes) return;  // a failure while loading ends the attempt silently
    shell::ByteReader r(*bytes);
    cache_->Load(name, r);
    cache_->Play(name, pan, volume);
    return;
  }
}

}  // namespace sound
