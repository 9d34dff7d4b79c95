/*
 * Parses a fixed-size WAVE header from a reader and copies out the sample bytes behind it.
 * ReadHeader has to succeed first, because ReadData takes its length from the stored data size.
 * The copy starts wherever the reader stands, so a caller that has moved it must go back to
 * DataPosition().
 */
#include "sound/pcm_wave.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "shell/bytes.h"

namespace sound {

namespace {
bool TagIs(const shell::ByteReader& r, size_t off, const char* tag) {
  for (size_t i = 0; i < 4; ++i)
    if (r.U8At(off + i) != static_cast<uint8_t>(tag[i])) return false;
  return true;
}
}  // namespace

bool TWPCMWave::ReadHeader(shell::ByteReader& stream) {
  // Cleared before any check, so a refusal below leaves no field of an earlier header.
  Clear();
  if (!stream.Has(kHeaderSize)) return false;
  std::array<uint8_t, kHeaderSize> head{};
  stream.Bytes(head);
  const shell::ByteReader h(head.data(), head.size());
  if (!TagIs(h, 0, "RIFF") || !TagIs(h, 8, "WAVE")) return false;
  if (!TagIs(h, 12, "fmt ") || h.U32At(16) != 16 || h.U16At(20) != 1) return false;
  if (!TagIs(h, 36, "data")) return false;
  format_.wFormatTag = h.U16At(20);
  format_.nChannels = h.U16At(22);
  format_.nSamplesPerSec = h.U32At(24);
  format_.nAvgBytesPerSec = h.U32At(28);
  format_.nBlockAlign = h.U16At(32);
  format_.wBitsPerSample = h.U16At(34);
  format_.cbSize = 0;
  data_size_ = h.U32At(40);
  data_position_ = stream.Pos();
  valid_ = true;
  return true;
}

bool TWPCMWave::ReadData(std::vector<uint8_t>& dest, shell::ByteReader& stream) const {
  dest.clear();
  if (!valid_) return false;
  // Only the bytes that are there are taken: the size is checked before anything is made.
  const size_t n = std::min<size_t>(data_size_, stream.Remaining());
  dest.resize(n);
  stream.Bytes(dest);
  // With a data size of 1000 and 600 bytes left, dest holds 600 bytes and the result is false.
  return n == data_size_;
}

}  // namespace sound
