// Arbitrary bytes as a wave library: the index never points past the bytes, and every entry's
// sound loads (or is refused) without reading outside its bytes.
#include <algorithm>
#include <cstdint>
#include <span>

#include "platform/audio.h"
#include "platform/clock.h"
#include "shell/bytes.h"
#include "sound/effect_sound.h"
#include "sound/wave_lib.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::span<const uint8_t> bytes(data, size);
  const sound::TWaveIndex index = sound::ReadWaveIndex(bytes);
  if (!index.Accepted && !index.Entries.empty()) __builtin_trap();
  platform::ManualClock clock;
  platform::NullAudio audio(clock);
  sound::TEffectSound s(audio);
  for (const auto& e : index.Entries) {
    if (e.Size < 0 || e.Position < 41 || static_cast<uint64_t>(e.Position) > size) __builtin_trap();
    const size_t from = static_cast<size_t>(e.Position);
    const size_t n = std::min<size_t>(static_cast<size_t>(e.Size), size - from);
    shell::ByteReader r(bytes.subspan(from, n));
    s.Load(e.Name.empty() ? "x" : e.Name, r);
    s.Play(s.Name, 0, 0);
  }
  return 0;
}
