// TWPCMWave: the header of a WAVE file in its canonical 44-byte layout, the only one accepted.
//
//   offset size field                     offset size field
//   0      4    "RIFF"                    24     4    samples per second
//   4      4    size (ignored)            28     4    average bytes per second
//   8      4    "WAVE"                    32     2    block align
//   12     4    "fmt "                    34     2    bits per sample
//   16     4    chunk size, exactly 16    36     4    "data"
//   20     2    format tag, exactly 1     40     4    data size: the sample bytes that follow
//   22     2    channels                  44          the sample bytes
//
// Nothing may stand between "fmt " and "data"; anything else is refused.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace shell {
class ByteReader;
}

namespace sound {

// The sample format, as the sound device's wave-format record holds it.
struct TWaveFormat {
  uint16_t wFormatTag = 0;
  uint16_t nChannels = 0;
  uint32_t nSamplesPerSec = 0;
  uint32_t nAvgBytesPerSec = 0;
  uint16_t nBlockAlign = 0;
  uint16_t wBitsPerSample = 0;
  uint16_t cbSize = 0;  // always 0: plain PCM has no extra bytes
};

class TWPCMWave {
 public:
  static constexpr size_t kHeaderSize = 44;

  // Reads the header at the reader's position. On success the reader stands on the first
  // sample byte, which is also DataPosition(). False (and the wave cleared) on anything else.
  bool ReadHeader(shell::ByteReader& stream);
  // The sample bytes from the reader's position: DataSize() of them, or as many as the reader
  // still holds when it holds fewer (then false). False with nothing read before a header.
  bool ReadData(std::vector<uint8_t>& dest, shell::ByteReader& stream) const;
  void Clear() { *this = TWPCMWave(); }

  bool Valid() const { return valid_; }
  const TWaveFormat& Format() const { return format_; }
  uint32_t DataSize() const { return data_size_; }
  size_t DataPosition() const { return data_position_; }

 private:
  bool valid_ = false;
  TWaveFormat format_;
  uint32_t data_size_ = 0;
  size_t data_position_ = 0;
};

}  // namespace sound
