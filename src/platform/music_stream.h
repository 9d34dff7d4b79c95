// A piece of music read from its file and decoded as it plays, into the mixer's format (signed
// 16-bit, stereo, 44,100 Hz): a piece costs its decoder and a few blocks of samples, not its
// whole length in samples. WAVE (PCM, 8 or 16 bits, 1 to 8 channels, any rate) and MP3 (MPEG
// audio layers I to III, through libmpg123).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace platform {

class MusicStream {
 public:
  virtual ~MusicStream() = default;
  // nullptr when the file cannot be read or is not a piece this reads.
  static std::unique_ptr<MusicStream> Open(const std::string& host_path);

  // Up to `frames` frames (left and right samples each) into `out`; fewer only at the end of the
  // piece (or when the file cannot be read on).
  virtual size_t Read(int16_t* out, size_t frames) = 0;
  // Back to the start; false when the file cannot be read again.
  virtual bool Rewind() = 0;
  virtual int64_t LengthMs() const = 0;
};

}  // namespace platform
