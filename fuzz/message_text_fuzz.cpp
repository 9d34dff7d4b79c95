// The inspector's text form read back: the first byte picks a catalogue entry (server entries
// first, then client ones), the rest is its "field=value ..." text. What parses is a message of
// that code no longer than a packet holds, and its description parses back to the same bytes.
// What does not parse leaves the bytes alone and says why.
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "net/layout.h"
#include "net/messages.h"

namespace {

using Bytes = std::vector<uint8_t>;

constexpr size_t kMaxMessage = 4094;  // code and body

void Check(bool ok) {
  if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const std::span<const net::MessageInfo> server = net::ServerMessageCatalogue();
  const std::span<const net::MessageInfo> client = net::ClientMessageCatalogue();
  const size_t pick = data[0] % (server.size() + client.size());
  const bool is_server = pick < server.size();
  const net::MessageInfo& info = is_server ? server[pick] : client[pick - server.size()];
  const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);

  const Bytes untouched{0xAA};
  Bytes bytes = untouched;
  std::string error;
  if (!info.parse(text, &bytes, &error)) {
    Check(bytes == untouched && !error.empty());
    return 0;
  }

  const size_t code_at = is_server ? 2 : 0;
  Check(bytes.size() > code_at && bytes[code_at] == info.code);
  Check(bytes.size() - code_at <= kMaxMessage);
  if (is_server) Check(bytes[0] + (bytes[1] << 8) == static_cast<int>(bytes.size() - 2));

  // "name code=N field=value ...": the fields after the code read back to the same bytes.
  const std::string described = info.describe(bytes);
  const std::string head = " code=" + std::to_string(info.code);
  const size_t at = described.find(head);
  Check(at != std::string::npos);
  // A password is never shown, so such a description does not come back.
  if (described.find(net::kHiddenValue) != std::string::npos) return 0;
  Bytes back;
  std::string back_error;
  Check(info.parse(std::string_view(described).substr(at + head.size()), &back, &back_error));
  Check(back == bytes);
  return 0;
}
