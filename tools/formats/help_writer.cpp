/*
 * Encodes help pages line by line into one block and builds an index giving each page's name,
 * offset and length.
 */
#include "help_writer.h"

#include "net/sixbit.h"
#include "shell/bytes.h"

namespace formats {

HelpFiles WriteHelp(const std::vector<std::pair<std::string, std::string>>& pages) {
  HelpFiles out;
  shell::ByteWriter index;
  for (const auto& [name, markup] : pages) {
    const size_t offset = out.pages.size();
    size_t start = 0;
    // The `<=` lets an empty page, or the end after a final newline, still produce one empty line.
    while (start <= markup.size()) {
      size_t end = markup.find('\n', start);
      if (end == std::string::npos) end = markup.size();
      std::string line = markup.substr(start, end - start);
      if (!line.empty() && line.back() == '\r') line.pop_back();
      std::vector<uint8_t> enc(net::EncodedSize(line.size()));
      net::EncodeSixBit(reinterpret_cast<const uint8_t*>(line.data()), line.size(), enc.data());
      out.pages.insert(out.pages.end(), enc.begin(), enc.end());
      // Line ends are added after encoding, so they stay plain bytes between the encoded lines.
      out.pages.push_back('\r');
      out.pages.push_back('\n');
      if (end == markup.size()) break;
      start = end + 1;
    }
    index.FixedText(name, 20);
    index.I32(static_cast<int32_t>(offset));
    // The length is in encoded bytes, line ends included.
    index.I32(static_cast<int32_t>(out.pages.size() - offset));
  }
  out.index = index.Take();
  return out;
}

}  // namespace formats
