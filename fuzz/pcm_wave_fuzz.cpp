// Arbitrary bytes as a WAVE file: a header is accepted only in the canonical layout, and the
// sample bytes read never exceed what the file holds.
#include <cstdint>
#include <vector>

#include "shell/bytes.h"
#include "sound/pcm_wave.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  shell::ByteReader r(data, size);
  sound::TWPCMWave w;
  if (!w.ReadHeader(r)) {
    if (w.Valid()) __builtin_trap();
    return 0;
  }
  if (size < 44 || w.DataPosition() != 44 || w.Format().wFormatTag != 1) __builtin_trap();
  std::vector<uint8_t> samples;
  const bool whole = w.ReadData(samples, r);
  if (samples.size() > size - 44 || whole != (samples.size() == w.DataSize())) __builtin_trap();
  return 0;
}
