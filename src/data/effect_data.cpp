/*
 * Parses effect files into frame records and pictures, and shares the loaded data by name with a
 * use count. Load brings the older format's frames into the 38-byte layout of the newer ones, so
 * users of EffectFrame need not tell them apart. It reads header, frames and pictures in that
 * order and stops at the first damage, keeping what came before. TEffectDataList calls Load on the
 * first Get of a name and frees unused entries during later Release calls.
 */
#include "data/effect_data.h"

#include <cstring>

#include "platform/files.h"
#include "platform/text.h"
#include "shell/bytes.h"

namespace data {

namespace {

// Pictures lie back to back, and each load must leave the reader at the start of the next. Those
// read before a failure stay in the list.
bool ReadImages(shell::ByteReader& r, size_t count, std::vector<graphics::TXDib>& out) {
  for (size_t i = 0; i < count; ++i) {
    graphics::TXDib dib;
    if (!dib.LoadFromStream(r)) return false;
    out.push_back(std::move(dib));
  }
  return true;
}

}  // namespace

void TEffectDataClass::Load(std::span<const uint8_t> bytes) {
  shell::ByteReader r(bytes);
  Format = r.FixedTextAt(0, 6);
  if (Format != "EFD0" && Format != "EFD1" && Format != "EFD2") {
    Format.clear();
    return;
  }
  size_t counts[4] = {};
  size_t frames = 0;
  size_t pos = 0;
  if (Format == "EFD0") {
    const int32_t f = r.I32At(6);
    if (f >= 256) {
      Error = platform::K("파일구조가 잘못되었음 [255개이상의 Data]");
      return;
    }
    // A negative count is taken as 0, so the conversion to size_t cannot turn it into a huge one.
    frames = f > 0 ? static_cast<size_t>(f) : 0;
    const int32_t main = r.I32At(10), back = r.I32At(14);
    counts[0] = main > 0 ? static_cast<size_t>(main) : 0;
    counts[1] = back > 0 ? static_cast<size_t>(back) : 0;
    for (int d = 0; d < 8; ++d) {
      Directions[d][0] = static_cast<int16_t>(r.I32At(51 + d * 8));
      Directions[d][1] = static_cast<int16_t>(r.I32At(55 + d * 8));
    }
    pos = 115;
    // Old records are 47 bytes each from offset 115, so frame 2 starts at 209. Their 32-bit values
    // are narrowed to the 16-bit fields of the new layout.
    for (size_t i = 0; i < frames; ++i, pos += 47) {
      if (pos + 47 > bytes.size()) {
        Error = "the file ends inside frame " + std::to_string(i);
        return;
      }
      EffectFrame fr;
      fr.bytes[0] = r.U8At(pos);
      fr.SetI16(4, static_cast<int16_t>(r.I32At(pos + 1)));
      fr.SetI16(6, static_cast<int16_t>(r.I32At(pos + 5)));
      fr.SetI16(13, static_cast<int16_t>(r.I32At(pos + 9)));
      fr.SetI16(15, static_cast<int16_t>(r.I32At(pos + 13)));
      fr.bytes[10] = r.U8At(pos + 33);
      fr.bytes[19] = r.U8At(pos + 34);
      fr.bytes[1] = r.U8At(pos + 35);
      fr.SetI16(2, static_cast<int16_t>(r.I32At(pos + 39)));
      fr.SetI16(11, static_cast<int16_t>(r.I32At(pos + 43)));
      // Old files bring no third or fourth pictures, so both image indexes are set to -1, which
      // matches no entry in those lists.
      fr.SetI16(20, -1);
      fr.SetI16(29, -1);
      fr.bytes[28] = 3;
      for (int k : {8, 9, 17, 18, 26, 27, 35, 36}) fr.bytes[k] = 1;
      fr.bytes[37] = 11;
      Frames.push_back(fr);
    }
  } else {
    frames = r.U8At(15);
    for (int k = 0; k < 4; ++k) counts[k] = r.U8At(16 + static_cast<size_t>(k));
    for (int d = 0; d < 8; ++d) {
      Directions[d][0] = r.I16At(20 + d * 4);
      Directions[d][1] = r.I16At(22 + d * 4);
    }
    // The direction offsets end at 52. EFD1 frames follow at once, while EFD2 has six more bytes
    // in between.
    pos = Format == "EFD2" ? 58 : 52;
    for (size_t i = 0; i < frames; ++i, pos += 38) {
      if (pos + 38 > bytes.size()) {
        Error = "the file ends inside frame " + std::to_string(i);
        return;
      }
      EffectFrame fr;
      r.BytesAt(pos, fr.bytes);
      Frames.push_back(fr);
    }
  }
  // The frames were read at absolute offsets, so the reader has to be moved to the first picture.
  r.Seek(pos);
  std::vector<graphics::TXDib>* lists[4] = {&MainImages, &BackImages, &ThirdImages, &FourthImages};
  for (int k = 0; k < 4; ++k) {
    if (!ReadImages(r, counts[k], *lists[k])) {
      Error = "a damaged or missing picture";
      return;
    }
  }
}

// The returned pointer stays valid while the list grows, since the entries own their data through
// unique_ptr. Names are compared exactly, letter case included.
TEffectDataClass* TEffectDataList::Get(std::string_view file_name) {
  if (file_name.empty()) return nullptr;
  for (auto& e : entries_) {
    if (e.data->FileName == file_name) {
      ++e.uses;
      return e.data.get();
    }
  }
  auto data = std::make_unique<TEffectDataClass>();
  if (files_) {
    // Effect names come from server messages: they stay inside the effect folder.
    if (platform::IsConfinedName(file_name)) {
      // A refused or unreadable name still gets an entry with empty data, so later calls share it
      // and do not try the file again.
      if (auto bytes = files_->ReadAll(directory_ + std::string(file_name))) data->Load(*bytes);
    }
  }
  data->FileName = std::string(file_name);
  entries_.push_back({std::move(data), 1});
  return entries_.back().data.get();
}

void TEffectDataList::Release(const TEffectDataClass* data) {
  // Going backwards keeps the indexes still to be visited valid after an erase.
  for (size_t i = entries_.size(); i-- > 0;) {
    // `data` is spared here and its count lowered afterwards, so an entry that drops to 0 stays
    // until another entry is released. Releasing A from 1 leaves it held at 0; a Get of A brings
    // it back to 1 without reading, while a Release of B frees it.
    if (entries_[i].uses <= 0 && entries_[i].data.get() != data)
      entries_.erase(entries_.begin() + static_cast<long>(i));
  }
  for (auto& e : entries_)
    if (e.data.get() == data) --e.uses;
}

int TEffectDataList::UseCount(const TEffectDataClass* data) const {
  for (const auto& e : entries_)
    if (e.data.get() == data) return e.uses;
  return 0;
}

}  // namespace data
