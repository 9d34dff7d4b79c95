/*
 * Builds complete picture files in memory: each public function fills its own shell::ByteWriter
 * from front to back and returns the bytes. The library writers put a 12-byte head and 1024 more
 * bytes ahead of the pictures, then an entry head and padded rows for each picture. The bitmap
 * writers run WriteBmpHeaders, then the palette if there is one, then WriteRows, which turns
 * top-first source rows into the file's row order. Callers must pass at least width * height
 * values per picture.
 */
#include "image_writers.h"

#include <algorithm>
#include <map>

#include "shell/bytes.h"

namespace formats {

namespace {

// Rounds up to a multiple of 4: 5 becomes 8, while 8 stays 8.
int Round4(int w) { return (w + 3) & ~3; }

// The head takes 12 bytes only if magic has at least four characters: a longer one is cut, a
// shorter one is not padded.
void WriteLibraryHead(shell::ByteWriter& w, const std::string& magic, size_t count) {
  w.Bytes(magic.substr(0, 4));
  w.U32(static_cast<uint32_t>(count));
  w.U32(0);
}

// Stores the true width, not the rounded one, so a reader has to apply the same rounding as Round4
// to find the next row.
void WriteEntryHead(shell::ByteWriter& w, const LibraryPicture& p) {
  w.I32(p.width);
  w.I32(p.height);
  w.I32(p.pivot_x);
  w.I32(p.pivot_y);
  w.U32(0);
}

// File header, info header; returns where the pixels start.
void WriteBmpHeaders(shell::ByteWriter& w, int width, int height, int bpp, size_t palette_entries,
                     bool top_down) {
  // Bitmap rows are padded to 4 bytes: 5 pixels of 16 bits take 10 bytes, so the stride is 12. The
  // callers compute the same value for WriteRows, and the two must agree or the sizes below are
  // wrong.
  const size_t stride = (static_cast<size_t>(width) * (bpp / 8) + 3) & ~size_t{3};
  // 14 bytes of file header, 40 of info header and 4 per palette entry: 256 entries put the pixels
  // at 1078.
  const uint32_t offset = static_cast<uint32_t>(14 + 40 + palette_entries * 4);
  const uint32_t image = static_cast<uint32_t>(stride * height);
  w.Bytes("BM");
  w.U32(offset + image);
  w.U32(0);
  w.U32(offset);
  w.U32(40);
  w.I32(width);
  // A negative height is how the bitmap format marks rows stored top first.
  w.I32(top_down ? -height : height);
  w.U16(1);
  w.U16(static_cast<uint16_t>(bpp));
  w.U32(0);  // no compression
  w.U32(image);
  // Horizontal, then vertical resolution in pixels per metre, about 72 dots per inch.
  w.I32(2835);
  w.I32(2835);
  w.U32(static_cast<uint32_t>(palette_entries));
  w.U32(0);
}

// Calls row(y) once per row, in file order, and zero-fills up to the stride. The callback must
// append no more than stride bytes, since padding can only add.
template <class RowWriter>
void WriteRows(shell::ByteWriter& w, int height, size_t stride, bool top_down, RowWriter row) {
  for (int i = 0; i < height; ++i) {
    // Bottom-up files begin with the last source row: for height 3 the order is 2, 1, 0.
    const int y = top_down ? i : height - 1 - i;
    const size_t start = w.Size();
    row(y);
    while (w.Size() < start + stride) w.U8(0);
  }
}

}  // namespace

std::vector<uint8_t> WriteQln1(const std::vector<LibraryPicture>& pictures,
                               const std::string& magic) {
  shell::ByteWriter w;
  WriteLibraryHead(w, magic, pictures.size());
  // Moves the first picture to 1036, which is 12 + 256 * 4, the same place where WriteQln0's
  // pictures start after its palette.
  w.Resize(1036);
  for (const auto& p : pictures) {
    WriteEntryHead(w, p);
    const int w4 = Round4(p.width);
    for (int y = 0; y < p.height; ++y)
      for (int x = 0; x < w4; ++x)
        w.U16(x < p.width ? p.samples[static_cast<size_t>(y) * p.width + x] : 0);
  }
  return w.Take();
}

// Samples are narrowed to their low byte, so palette indices must lie in 0..255. The palette is
// stored red first, unlike the blue-first order of bitmap files.
std::vector<uint8_t> WriteQln0(const std::vector<LibraryPicture>& pictures,
                               const std::array<Rgb, 256>& palette, const std::string& magic) {
  shell::ByteWriter w;
  WriteLibraryHead(w, magic, pictures.size());
  for (const auto& c : palette) {
    w.U8(c.r);
    w.U8(c.g);
    w.U8(c.b);
    w.U8(0);
  }
  for (const auto& p : pictures) {
    WriteEntryHead(w, p);
    const int w4 = Round4(p.width);
    for (int y = 0; y < p.height; ++y)
      for (int x = 0; x < w4; ++x)
        w.U8(x < p.width ? static_cast<uint8_t>(p.samples[static_cast<size_t>(y) * p.width + x])
                         : 0);
  }
  return w.Take();
}

std::vector<uint8_t> WriteBmp8(int width, int height, const std::vector<uint8_t>& indices,
                               const std::vector<Rgb>& palette, bool top_down) {
  shell::ByteWriter w;
  // Entries past 256 are dropped, as an 8-bit index cannot reach them. The header gets this same
  // count, because the pixel offset depends on it.
  const size_t entries = std::min<size_t>(palette.size(), 256);
  WriteBmpHeaders(w, width, height, 8, entries, top_down);
  for (size_t i = 0; i < entries; ++i) {
    w.U8(palette[i].b);
    w.U8(palette[i].g);
    w.U8(palette[i].r);
    w.U8(0);
  }
  const size_t stride = (static_cast<size_t>(width) + 3) & ~size_t{3};
  WriteRows(w, height, stride, top_down, [&](int y) {
    for (int x = 0; x < width; ++x) w.U8(indices[static_cast<size_t>(y) * width + x]);
  });
  return w.Take();
}

// Without compression or colour masks, a 16-bit bitmap is read as 5-5-5, so the pixels go out
// unchanged.
std::vector<uint8_t> WriteBmp16(int width, int height, const std::vector<uint16_t>& pixels,
                                bool top_down) {
  shell::ByteWriter w;
  WriteBmpHeaders(w, width, height, 16, 0, top_down);
  const size_t stride = (static_cast<size_t>(width) * 2 + 3) & ~size_t{3};
  WriteRows(w, height, stride, top_down, [&](int y) {
    for (int x = 0; x < width; ++x) w.U16(pixels[static_cast<size_t>(y) * width + x]);
  });
  return w.Take();
}

std::vector<uint8_t> WriteBmp24(int width, int height, const std::vector<Rgb>& pixels,
                                bool top_down) {
  shell::ByteWriter w;
  WriteBmpHeaders(w, width, height, 24, 0, top_down);
  const size_t stride = (static_cast<size_t>(width) * 3 + 3) & ~size_t{3};
  WriteRows(w, height, stride, top_down, [&](int y) {
    for (int x = 0; x < width; ++x) {
      const Rgb& c = pixels[static_cast<size_t>(y) * width + x];
      w.U8(c.b);
      w.U8(c.g);
      w.U8(c.r);
    }
  });
  return w.Take();
}

std::vector<uint8_t> WriteBmp8FromPixels(int width, int height, const std::vector<uint16_t>& pixels,
                                         bool top_down) {
  // The most frequent colours get palette entries; index 0 is black (transparent).
  std::map<uint16_t, size_t> counts;
  // Zero pixels are left out, as they have index 0 reserved. The top bit is not part of a 5-5-5
  // colour and is masked off, so 0x8001 and 0x0001 count as one colour.
  for (uint16_t p : pixels)
    if (p) ++counts[p & 0x7FFF];
  std::vector<std::pair<size_t, uint16_t>> order;
  for (const auto& [p, n] : counts) order.push_back({n, p});
  // Most frequent first; equal counts go by colour value, so the same picture gives the same
  // palette.
  std::sort(order.begin(), order.end(), [](const auto& a, const auto& b) {
    return a.first != b.first ? a.first > b.first : a.second < b.second;
  });
  std::vector<uint16_t> chosen = {0};
  for (const auto& [n, p] : order) {
    if (chosen.size() == 256) break;
    chosen.push_back(p);
  }
  // Widens 5 bits to 8 at the middle of each step of 8: 1 becomes 12 and 31 becomes 252. Zero
  // stays 0 to keep black exact.
  auto widen = [](int v) { return static_cast<uint8_t>(v * 8 + (v ? 4 : 0)); };
  std::vector<Rgb> palette;
  for (uint16_t p : chosen)
    palette.push_back({widen((p >> 10) & 31), widen((p >> 5) & 31), widen(p & 31)});
  std::map<uint16_t, uint8_t> index;
  for (size_t i = 0; i < chosen.size(); ++i) index[chosen[i]] = static_cast<uint8_t>(i);
  // Finds a colour's palette index, by lookup for chosen colours and by smallest squared distance
  // in 5-bit units for the rest.
  auto nearest = [&](uint16_t p) {
    auto it = index.find(p);
    if (it != index.end()) return it->second;
    int best = 1 << 30;
    uint8_t bi = 0;
    // Starts at 1 so that a visible pixel is not matched to the transparent entry.
    for (size_t i = 1; i < chosen.size(); ++i) {
      const int dr = ((p >> 10) & 31) - ((chosen[i] >> 10) & 31);
      const int dg = ((p >> 5) & 31) - ((chosen[i] >> 5) & 31);
      const int db = (p & 31) - (chosen[i] & 31);
      const int d = dr * dr + dg * dg + db * db;
      // The strict comparison lets the earlier, more frequent colour win a tie.
      if (d < best) {
        best = d;
        bi = static_cast<uint8_t>(i);
      }
    }
    // Remembers the answer, so the search runs once per distinct colour rather than once per
    // pixel.
    index[p] = bi;
    return bi;
  };
  std::vector<uint8_t> indices(pixels.size());
  for (size_t i = 0; i < pixels.size(); ++i)
    indices[i] = pixels[i] ? nearest(pixels[i] & 0x7FFF) : 0;
  return WriteBmp8(width, height, indices, palette, top_down);
}

}  // namespace formats
