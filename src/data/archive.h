// QZF archives and capture record files.
//
// QZF:  0 "QZF0"  4 zero  8 block count  12 size of the stream  16 payload size P  20 payload
//       payload (each byte stored inverted, 255 - b): for each block of 30,000 bytes (the last
//       holds the rest) a uint16 size c and c bytes of one LZRW1-KH compressed block.
// CIB:  0 "cib1"  4 size A  8 size B  12 QZF of the picture (a whole bitmap file)
//       12 + A    QZF of the text lines (CR LF after each line)
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace data {

class TQuellonZip {
 public:
  static constexpr int kBlock = 30000;
  // Throws away what it held and compresses the stream.
  void Compress(std::span<const uint8_t> stream);
  // The 20-byte header and the payload.
  std::vector<uint8_t> Bytes() const;
  void Clear();
  int32_t Count() const { return count_; }
  int32_t SourceSize() const { return source_size_; }
  int32_t PayloadSize() const { return static_cast<int32_t>(payload_.size()); }

  // Reads an archive back (our tools and tests). False, with the reason, when it is damaged.
  static bool Expand(std::span<const uint8_t> archive, std::vector<uint8_t>* stream,
                     std::string* error);

 private:
  std::vector<uint8_t> payload_;
  int32_t count_ = 0;
  int32_t source_size_ = 0;
};

struct CaptureFacts {
  std::string server_text;  // sent with the capture request; empty: the local date and time
  std::string server_address;
  std::string map_name;
  std::string character;
  std::vector<std::string> history;  // oldest first
};

class TCIBFile {
 public:
  // `bitmap`: the picture as a complete bitmap file.
  TCIBFile(std::vector<uint8_t> bitmap, const CaptureFacts& facts);
  const std::vector<std::string>& Lines() const { return lines_; }
  std::vector<uint8_t> Bytes() const;

  // Reads a capture record back into its bitmap and text (our tools and tests).
  static bool Read(std::span<const uint8_t> file, std::vector<uint8_t>* bitmap, std::string* text,
                   std::string* error);

 private:
  std::vector<uint8_t> bitmap_;
  std::vector<std::string> lines_;
};

}  // namespace data
