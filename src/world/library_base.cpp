/*
 * Reads record files and pixel ranges, checking sizes against the file before trusting a count or
 * taking memory for pixels. WalkRecords steps through a file and lets its callback say how many
 * pixel bytes to skip; the -1 that PixelBytes gives for an impossible size can be passed straight
 * back to stop the walk. ReadFileRange later fetches one range by offset, opening the file anew.
 */
#include "world/library_base.h"

#include "platform/files.h"
#include "shell/bytes.h"

namespace world {

std::string IndexFileName(std::string_view library_name) {
  const size_t slash = library_name.find_last_of("\\/");
  const size_t start = slash == std::string_view::npos ? 0 : slash + 1;
  std::string out(library_name.substr(0, start));
  const std::string_view file = library_name.substr(start);
  // The dot is sought after the last slash, so dots in directories survive: "a.b/c.d.e" gives
  // "a.b/c.hdf".
  out += file.substr(0, file.find('.'));
  out += ".hdf";
  return out;
}

int64_t PixelBytes(int64_t images, int64_t width, int64_t height) {
  constexpr int64_t kLimit = int64_t{1} << 40;
  if (images < 0 || width < 0 || height < 0) return -1;
  // Zero must leave here, since height and images are divisors below. Dividing before multiplying
  // keeps the products from overflowing.
  if (images == 0 || width == 0 || height == 0) return 0;
  if (width > kLimit / height) return -1;
  const int64_t per = width * height;
  if (per > kLimit / images) return -1;
  return per * images * 2;
}

bool WalkRecords(const std::string& host_path, const char* magic, int64_t first,
                 size_t record_bytes,
                 const std::function<int64_t(std::span<const uint8_t>, int64_t)>& on_record) {
  platform::File f;
  if (!f.Open(host_path, platform::File::Mode::kRead)) return false;
  const int64_t size = f.Size();
  uint8_t header[12];
  if (f.Read(header, sizeof header) != sizeof header ||
      !MagicMatches(std::span<const uint8_t>(header, 8), magic))
    return false;
  const int32_t n = shell::ByteReader(header, sizeof header).I32At(8);
  if (n < 0) return false;
  // One buffer serves the whole walk, so on_record must copy what it keeps. After a failure the
  // caller still holds the records delivered before it and has to discard them.
  std::vector<uint8_t> record(record_bytes);
  int64_t pos = first;
  for (int32_t i = 0; i < n; ++i) {
    // A count larger than the file can hold fails here, before the list grows past the file.
    if (pos + static_cast<int64_t>(record_bytes) > size || !f.Seek(pos) ||
        f.Read(record.data(), record.size()) != record.size())
      return false;
    pos += static_cast<int64_t>(record_bytes);
    const int64_t pixels = on_record(record, pos);
    if (pixels < 0) return false;
    pos += pixels;
  }
  return true;
}

bool ReadFileRange(const std::string& host_path, uint64_t offset, int64_t size,
                   std::vector<uint16_t>& out) {
  out.clear();
  if (size < 0 || size % 2 != 0) return false;
  platform::File f;
  if (!f.Open(host_path, platform::File::Mode::kRead)) return false;
  const int64_t file_size = f.Size();
  // Subtracting from the file size, once offset is known to lie within it, avoids the wrap that
  // offset + size could suffer.
  if (file_size < 0 || offset > static_cast<uint64_t>(file_size) ||
      static_cast<uint64_t>(size) > static_cast<uint64_t>(file_size) - offset)
    return false;
  if (!f.Seek(static_cast<int64_t>(offset))) return false;
  out.resize(static_cast<size_t>(size / 2));
  std::vector<uint8_t> raw(static_cast<size_t>(size));
  if (f.Read(raw.data(), raw.size()) != raw.size()) {
    std::vector<uint16_t>().swap(out);
    return false;
  }
  // Pixels are stored low byte first; joining bytes gives the same values on any host.
  for (size_t i = 0; i < out.size(); ++i)
    out[i] = static_cast<uint16_t>(raw[2 * i] | raw[2 * i + 1] << 8);
  return true;
}

}  // namespace world
