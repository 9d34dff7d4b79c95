/*
 * Builds sound data in memory: WriteWave wraps raw sample bytes in a WAVE file, ToneSamples makes
 * such bytes from the same WaveFormat, and WriteWaveLibrary packs named byte blocks one after
 * another. Chunk sizes are worked out before anything is written, so the optional parts must be
 * counted and written under the same conditions.
 */
#include "sound_writers.h"

#include "shell/bytes.h"

namespace formats {

std::vector<uint8_t> WriteWave(const WaveFormat& format, const std::vector<uint8_t>& samples) {
  // Bytes of one frame over all channels: 2 channels of 16 bits give 4.
  const uint32_t block = static_cast<uint32_t>(format.channels * format.bits / 8);
  const uint32_t fmt_size = format.fmt18 ? 18 : 16;
  // 4 bytes each for the extra chunk's id, size and content.
  const uint32_t between = format.chunk_between.empty() ? 0 : 12;
  shell::ByteWriter w;
  w.Bytes("RIFF");
  // Counts everything after this field: a plain file gives 36 plus the samples. It uses the real
  // sample size even when data_size_override changes the data chunk's own size.
  w.U32(static_cast<uint32_t>(4 + 8 + fmt_size + between + 8 + samples.size()));
  w.Bytes("WAVE");
  w.Bytes("fmt ");
  w.U32(fmt_size);
  w.U16(format.format_tag);
  w.U16(static_cast<uint16_t>(format.channels));
  w.U32(static_cast<uint32_t>(format.rate));
  w.U32(static_cast<uint32_t>(format.rate) * block);
  w.U16(static_cast<uint16_t>(block));
  w.U16(static_cast<uint16_t>(format.bits));
  if (format.fmt18) w.U16(0);
  if (!format.chunk_between.empty()) {
    w.Bytes((format.chunk_between + "    ").substr(0, 4));
    w.U32(4);
    w.U32(0);
  }
  w.Bytes("data");
  w.U32(format.data_size_override >= 0 ? static_cast<uint32_t>(format.data_size_override)
                                       : static_cast<uint32_t>(samples.size()));
  w.Bytes(samples);
  return w.Take();
}

// Any depth other than 8 is produced as 16-bit little-endian.
std::vector<uint8_t> ToneSamples(const WaveFormat& format, int ms) {
  // Multiplied in 64 bits and rounded down: 10 ms at 22050 gives 220 frames.
  const int64_t frames = int64_t{format.rate} * ms / 1000;
  std::vector<uint8_t> out;
  for (int64_t i = 0; i < frames; ++i) {
    // 25 frames high, then 25 low, so the pitch follows the rate: 441 Hz at 22050.
    const bool high = (i / 25) % 2 == 0;
    for (int c = 0; c < format.channels; ++c) {
      if (format.bits == 8) {
        // Unsigned 8-bit silence is 0x80, so these lie 0x40 above and below it.
        out.push_back(high ? 0xC0 : 0x40);
      } else {
        const uint16_t v = high ? 0x2000 : static_cast<uint16_t>(-0x2000);
        out.push_back(static_cast<uint8_t>(v & 0xFF));
        out.push_back(static_cast<uint8_t>(v >> 8));
      }
    }
  }
  return out;
}

std::vector<uint8_t> WriteWaveLibrary(const std::vector<WaveLibEntry>& entries,
                                      const std::string& magic) {
  shell::ByteWriter w;
  w.Bytes((magic + "    ").substr(0, 4));
  w.I32(static_cast<int32_t>(entries.size()));
  // There is no offset table: a reader reaches an entry by stepping over the sizes of those before
  // it.
  for (const auto& e : entries) {
    w.FixedText(e.name, 33);
    w.I32(static_cast<int32_t>(e.data.size()));
    w.U32(0);  // not read by the game
    w.Bytes(e.data);
  }
  return w.Take();
}

}  // namespace formats
