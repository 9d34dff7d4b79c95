// Arbitrary bytes as a delta patch applied to a fixed previous version, and as QZF archives
// and capture records.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "data/archive.h"
#include "updater/qcd.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::span<const uint8_t> bytes(data, size);
  static const std::vector<uint8_t> previous = [] {
    std::vector<uint8_t> p(5000);
    for (size_t i = 0; i < p.size(); ++i) p[i] = static_cast<uint8_t>(i * 31);
    return p;
  }();
  updater::TQcdClass q;
  std::string error;
  if (q.LoadBytes(bytes, &error)) {
    std::vector<uint8_t> next;
    q.Rebuild(previous, &next, &error);
  }
  std::vector<uint8_t> stream, bitmap;
  std::string text;
  data::TQuellonZip::Expand(bytes, &stream, &error);
  data::TCIBFile::Read(bytes, &bitmap, &text, &error);
  return 0;
}
