/*
 * Parses a library file into separately owned pictures, converting palette indexes or 16-bit
 * samples to pixels as it goes. Loading from a file reads it whole and passes the bytes to the
 * parser, which empties the library before checking the magic. Entries are then read in sequence,
 * each one's size deciding where the next begins, so damage ends the load but keeps the pictures
 * already added.
 */
#include "graphics/image_lib.h"

#include <cctype>
#include <cstring>

#include "platform/files.h"
#include "platform/process.h"
#include "shell/bytes.h"

namespace graphics {

namespace {
constexpr size_t kHeaderSize = 1036;
constexpr size_t kEntryHead = 20;

bool MagicIs(const shell::ByteReader& r, const char* magic) {
  for (int i = 0; i < 4; ++i)
    if (std::toupper(r.U8At(static_cast<size_t>(i))) != magic[i]) return false;
  return true;
}
}  // namespace

TA2ImageLib::Load TA2ImageLib::LoadFromFile(const platform::Files& files, std::string_view name,
                                            std::string* error) {
  auto data = files.ReadAll(name);
  if (!data) {
    // Returning here, before LoadFromBytes clears the list, is what keeps the old pictures.
    platform::ShowMessage("Error", "File Not Found : " + std::string(name));
    if (error) *error = "File Not Found : " + std::string(name);
    return Load::kMissing;
  }
  return LoadFromBytes(*data, error);
}

TA2ImageLib::Load TA2ImageLib::LoadFromBytes(std::span<const uint8_t> bytes, std::string* error) {
  images_.clear();
  shell::ByteReader r(bytes);
  const bool eight = MagicIs(r, "QLN0");
  if (!eight && !MagicIs(r, "QLN1")) {
    if (error) *error = "Not a valid Image Library File";
    return Load::kNotALibrary;
  }
  if (r.Size() < kHeaderSize) return Load::kPartial;
  const int32_t count = r.I32At(4);
  uint16_t palette[256];
  for (int i = 0; i < 256; ++i)
    palette[i] = PaletteToPixel(r.U8At(12 + i * 4), r.U8At(13 + i * 4), r.U8At(14 + i * 4));

  size_t pos = kHeaderSize;
  const size_t sample = eight ? 1 : 2;
  for (int32_t n = 0; n < count; ++n) {
    // pos never passes the end, because each advance was checked first, so this subtraction cannot
    // wrap.
    if (bytes.size() - pos < kEntryHead) return Load::kPartial;
    const int32_t w = r.I32At(pos), h = r.I32At(pos + 4);
    const int32_t px = r.I32At(pos + 8), py = r.I32At(pos + 12);
    pos += kEntryHead;
    if (w < 0 || h < 0) return Load::kPartial;
    // Capping w keeps RoundWidth from overflowing; the oversized entry is refused below.
    const size_t w4 = static_cast<size_t>(RoundWidth(w > 0x40000 ? 0x40000 : w));
    // Sizes are checked against the bytes that remain before anything is made.
    const size_t need = w4 * static_cast<size_t>(h) * sample;
    if (w > 0x40000 || need > bytes.size() - pos) return Load::kPartial;
    // The constructor rounds w just as w4 was rounded, so the samples fill the picture exactly: 5
    // x 3 is 24 samples, 24 bytes in QLN0 or 48 in QLN1.
    auto image = std::make_unique<TA2Image>(w, h, px, py);
    uint16_t* dst = image->Bits();
    const uint8_t* src = bytes.data() + pos;
    const size_t samples = w4 * static_cast<size_t>(h);
    if (eight)
      PalettePixels(src, samples, palette, dst);
    else
      WidePixels(src, samples, dst);
    pos += need;
    // Copied at load time, so the library's TransparentColor must be set before loading.
    image->TransparentColor = TransparentColor;
    images_.push_back(std::move(image));
  }
  return Load::kComplete;
}

size_t TA2ImageLib::PixelBytes() const {
  size_t n = 0;
  for (const auto& i : images_) n += static_cast<size_t>(i->Width()) * i->Height() * 2;
  return n;
}

}  // namespace graphics
