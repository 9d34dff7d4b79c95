// Writers of sound files: WAVE files (the canonical 44-byte header, and the variants the
// effect sounds refuse, for tests) and wave libraries ("QLW0").
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace formats {

struct WaveFormat {
  int channels = 1;
  int rate = 22050;
  int bits = 16;
  uint16_t format_tag = 1;  // 1: PCM
  // An 18-byte "fmt " chunk (with a zero extra-size field) in place of the 16-byte one.
  bool fmt18 = false;
  // A chunk of this id (4 characters, e.g. "LIST") with 4 bytes between "fmt " and "data".
  std::string chunk_between;
  // Written as the data size in place of the real one, when not negative.
  int64_t data_size_override = -1;
};

// A WAVE file holding `samples` (raw sample bytes).
std::vector<uint8_t> WriteWave(const WaveFormat& format, const std::vector<uint8_t>& samples);

// A tone of `ms` milliseconds: a square wave, signed 16-bit or unsigned 8-bit, every channel.
std::vector<uint8_t> ToneSamples(const WaveFormat& format, int ms);

struct WaveLibEntry {
  std::string name;           // at most 32 bytes are kept
  std::vector<uint8_t> data;  // usually a WAVE file
};

// A wave library. magic may be given in another letter case for tests.
std::vector<uint8_t> WriteWaveLibrary(const std::vector<WaveLibEntry>& entries,
                                      const std::string& magic = "QLW0");

}  // namespace formats
