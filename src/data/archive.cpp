/*
 * Packs byte streams into block-compressed archives and builds the capture record, which holds two
 * of them: a picture and its text lines. Compress cuts the stream into blocks and gathers the
 * payload in memory, and Bytes puts the header in front of it. Expand reverses this, checking each
 * size before it is used. TCIBFile gathers its text lines at construction and compresses them
 * together with the picture when Bytes is called.
 */
#include "data/archive.h"

#include <algorithm>

#include "codec/lzrw1kh.h"
#include "platform/clock.h"
#include "platform/socket.h"
#include "shell/bytes.h"

namespace data {

void TQuellonZip::Clear() {
  payload_.clear();
  count_ = 0;
  source_size_ = 0;
}

// A stream of 65,000 bytes becomes blocks of 30,000, 30,000 and 5,000. An empty stream gives no
// blocks and an empty payload.
void TQuellonZip::Compress(std::span<const uint8_t> stream) {
  Clear();
  source_size_ = static_cast<int32_t>(stream.size());
  // The compressor may write past the block size before it falls back to the stored form, so the
  // buffer needs the slack as well.
  std::vector<uint8_t> block(kBlock + codec::kCompressSlack + 1);
  for (size_t pos = 0; pos < stream.size(); pos += kBlock) {
    const int n = static_cast<int>(std::min<size_t>(kBlock, stream.size() - pos));
    const int c = codec::Compression(stream.data() + pos, block.data(), n);
    // The size goes low byte first. It is at most 30,001, so two bytes hold it.
    payload_.push_back(static_cast<uint8_t>(c));
    payload_.push_back(static_cast<uint8_t>(c >> 8));
    payload_.insert(payload_.end(), block.begin(), block.begin() + c);
    ++count_;
  }
  // Inversion runs once over the finished payload, size fields included: a block size of 300 (2C
  // 01) is stored as D3 FE. Expand must therefore invert the sizes as well as the data.
  for (auto& b : payload_) b = static_cast<uint8_t>(255 - b);
}

std::vector<uint8_t> TQuellonZip::Bytes() const {
  shell::ByteWriter w;
  w.Bytes("QZF0");
  w.U32(0);
  w.I32(count_);
  w.I32(source_size_);
  w.I32(PayloadSize());
  w.Bytes(payload_);
  return w.Take();
}

// *stream is replaced only on success; on failure it keeps its old contents. `error` may be null.
bool TQuellonZip::Expand(std::span<const uint8_t> archive, std::vector<uint8_t>* stream,
                         std::string* error) {
  auto fail = [&](const std::string& why) {
    if (error) *error = why;
    return false;
  };
  shell::ByteReader r(archive);
  // The length test comes first so that the header fields lie inside the archive. The constant is
  // "QZF0" read as a little-endian number.
  if (archive.size() < 20 || r.U32At(0) != 0x30465A51u) return fail("not a QZF archive");
  const int32_t count = r.I32At(8), size = r.I32At(12), payload = r.I32At(16);
  // Negative values are refused before the cast to size_t, and 20 can be subtracted because the
  // length is already known to be at least that. Bytes after the payload are tolerated.
  if (count < 0 || size < 0 || payload < 0 || static_cast<size_t>(payload) > archive.size() - 20)
    return fail("the archive's sizes do not fit its bytes");
  // Computed in 64 bits because count * 30,000 can exceed an int32. Two blocks cannot hold 65,000
  // bytes, since 60,000 is less.
  if (static_cast<int64_t>(count) * kBlock < size) return fail("too few blocks for the stream");
  std::vector<uint8_t> out;
  // The declared size is unproven here, so the reservation is capped at eight times the payload;
  // the vector still grows if the data expands further.
  out.reserve(static_cast<size_t>(std::min<int64_t>(size, static_cast<int64_t>(payload) * 8)));
  std::vector<uint8_t> comp, plain(codec::kMaxBlock);
  size_t pos = 20;
  const size_t end = 20 + static_cast<size_t>(payload);
  for (int32_t i = 0; i < count; ++i) {
    // pos never passes end, because each block is checked against the remainder before pos moves
    // on; the unsigned subtraction cannot wrap.
    if (end - pos < 2) return fail("block " + std::to_string(i) + " is missing");
    const size_t c = static_cast<uint8_t>(255 - archive[pos]) |
                     (static_cast<size_t>(static_cast<uint8_t>(255 - archive[pos + 1])) << 8);
    pos += 2;
    if (c > end - pos) return fail("block " + std::to_string(i) + " runs past the payload");
    comp.resize(c);
    for (size_t k = 0; k < c; ++k) comp[k] = static_cast<uint8_t>(255 - archive[pos + k]);
    bool refused = false;
    const int n =
        codec::DecompressionChecked(comp.data(), plain.data(), static_cast<int>(c), &refused);
    if (refused) return fail("block " + std::to_string(i) + " does not expand");
    out.insert(out.end(), plain.begin(), plain.begin() + n);
    pos += c;
  }
  if (out.size() != static_cast<size_t>(size)) return fail("the stream size does not match");
  *stream = std::move(out);
  return true;
}

TCIBFile::TCIBFile(std::vector<uint8_t> bitmap, const CaptureFacts& f)
    : bitmap_(std::move(bitmap)) {
  lines_ = f.history;
  // A history of fewer than four lines is followed by three lines of 19 blanks, whatever its
  // length: one line becomes four, three become six.
  if (f.history.size() < 4)
    for (int i = 0; i < 3; ++i) lines_.push_back(std::string(19, ' '));
  lines_.push_back("");
  if (!f.server_text.empty()) {
    lines_.push_back(f.server_text);
  } else {
    // The parts are not padded with zeros, so a time can read "2024_3_7_ 9:5:0".
    const platform::DateTime t = platform::LocalDateTime();
    lines_.push_back(std::to_string(t.year) + "_" + std::to_string(t.month) + "_" +
                     std::to_string(t.day) + "_ " + std::to_string(t.hour) + ":" +
                     std::to_string(t.minute) + ":" + std::to_string(t.second));
  }
  lines_.push_back("Map : " + f.map_name);
  lines_.push_back("LocalIP : " + platform::LocalAddress());
  lines_.push_back("ID : " + f.character);
  lines_.push_back("SERVER : " + f.server_address);
}

std::vector<uint8_t> TCIBFile::Bytes() const {
  TQuellonZip picture, text;
  picture.Compress(bitmap_);
  std::string t;
  for (const auto& l : lines_) t += l + "\r\n";
  text.Compress(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(t.data()), t.size()));
  const auto a = picture.Bytes(), b = text.Bytes();
  shell::ByteWriter w;
  w.Bytes("cib1");
  w.I32(static_cast<int32_t>(a.size()));
  w.I32(static_cast<int32_t>(b.size()));
  w.Bytes(a);
  w.Bytes(b);
  return w.Take();
}

bool TCIBFile::Read(std::span<const uint8_t> file, std::vector<uint8_t>* bitmap, std::string* text,
                    std::string* error) {
  shell::ByteReader r(file);
  if (file.size() < 12 || r.U32At(0) != 0x31626963u) {
    if (error) *error = "not a capture record (cib1)";
    return false;
  }
  const int32_t a = r.I32At(4), b = r.I32At(8);
  // Each part needs at least a QZF header of 20 bytes, which also rules out negative sizes before
  // the casts. The sum is taken in 64 bits so that it cannot overflow.
  if (a < 20 || b < 20 || static_cast<uint64_t>(a) + static_cast<uint64_t>(b) > file.size() - 12) {
    if (error) *error = "the capture record's sizes do not fit its bytes";
    return false;
  }
  std::vector<uint8_t> t;
  // The picture is expanded first, so if the text then fails, *bitmap already holds the new
  // picture while *text is unchanged.
  if (!TQuellonZip::Expand(file.subspan(12, static_cast<size_t>(a)), bitmap, error)) return false;
  if (!TQuellonZip::Expand(file.subspan(12 + static_cast<size_t>(a), static_cast<size_t>(b)), &t,
                           error))
    return false;
  text->assign(t.begin(), t.end());
  return true;
}

}  // namespace data
