// Word texts and numbers from a peer: unpacking never reads outside the area.
#include <cstdint>
#include <string>
#include <vector>

#include "shell/text_helpers.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<uint8_t> area(data, data + size);
  const std::string a = shell::UnpackText(std::span<const uint8_t>(area.data(), area.size()));
  // The same bytes through a writable span must unpack to the same text as through the read-only
  // one.
  const std::string b = shell::UnpackText(std::span<uint8_t>(area.data(), area.size()));
  if (a != b) __builtin_trap();
  if (a.size() > static_cast<size_t>(shell::kMaxWordText)) __builtin_trap();
  (void)shell::PackedSize(std::span<const uint8_t>(area.data(), area.size()));
  (void)shell::StrToIntSafe(std::string_view(reinterpret_cast<const char*>(data), size));
  // The room is 0 to 63 bytes and does not follow the text's length: 130 input bytes give 2 bytes
  // of room, 64 give none, so packing also meets texts that do not fit.
  std::vector<uint8_t> out(size % 64);
  shell::PackText(out, std::string_view(reinterpret_cast<const char*>(data), size));
  return 0;
}
