/*
 * Lays out an effect file in one of two shapes: EFD0 has 32-bit counts and rebuilt frame records,
 * the others have byte counts and frames copied whole, with pictures last in both.
 */
#include "effect_writer.h"

#include "shell/bytes.h"

namespace formats {

namespace {
int16_t I16(const std::array<uint8_t, 38>& b, int off) {
  // Low byte first, with the sign kept: bytes FE FF give -2.
  return static_cast<int16_t>(b[off] | (b[off + 1] << 8));
}
}  // namespace

std::vector<uint8_t> WriteEffect(const std::string& format, const EffectFile& e) {
  shell::ByteWriter w;
  w.FixedText(format, 6);
  if (format == "EFD0") {
    w.I32(static_cast<int32_t>(e.frames.size()));
    w.I32(static_cast<int32_t>(e.main.size()));
    w.I32(static_cast<int32_t>(e.back.size()));
    w.Resize(51);
    for (const auto& d : e.directions) {
      w.I32(d[0]);
      w.I32(d[1]);
    }
    for (const auto& f : e.frames) {
      const size_t start = w.Size();
      w.U8(f[0]);
      w.I32(I16(f, 4));
      w.I32(I16(f, 6));
      w.I32(I16(f, 13));
      w.I32(I16(f, 15));
      // Positions count from the record's start: 17 bytes are written before this, and the record
      // ends at 47.
      w.Resize(start + 33);
      w.U8(f[10]);
      w.U8(f[19]);
      w.U8(f[1]);
      w.Resize(start + 39);
      w.I32(I16(f, 2));
      w.I32(I16(f, 11));
    }
    for (const auto* list : {&e.main, &e.back})
      for (const auto& img : *list) w.Bytes(img);
    return w.Take();
  }
  w.Resize(15);
  // Counts take one byte here, so each list may hold at most 255 entries.
  w.U8(static_cast<uint8_t>(e.frames.size()));
  for (const auto* list : {&e.main, &e.back, &e.third, &e.fourth})
    w.U8(static_cast<uint8_t>(list->size()));
  for (const auto& d : e.directions) {
    w.I16(d[0]);
    w.I16(d[1]);
  }
  if (format == "EFD2") w.Resize(58);
  for (const auto& f : e.frames) w.Bytes(f);
  for (const auto* list : {&e.main, &e.back, &e.third, &e.fourth})
    for (const auto& img : *list) w.Bytes(img);
  return w.Take();
}

}  // namespace formats
