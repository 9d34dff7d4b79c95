// Any bytes, read as every message of both directions (the code byte forced to each code):
// describing them never reads outside the bytes, and what was read, written back, is a fixed
// point: reading and writing it again gives the same bytes.
#include <algorithm>
#include <cstdint>
#include <span>
#include <string>
#include <tuple>
#include <type_traits>
#include <vector>

#include "net/client_messages.h"
#include "net/messages.h"
#include "net/server_messages.h"

namespace {

using Bytes = std::vector<uint8_t>;

template <class T>
void RoundTrip(const Bytes& input) {
  const T first = net::ReadMessage<T>(input);
  (void)net::DescribeMessage(first);
  const Bytes written = net::WriteMessage(first);
  if (written.size() <= T::kCodeOffset || written[T::kCodeOffset] != input[T::kCodeOffset])
    __builtin_trap();
  if (net::WriteMessage(net::ReadMessage<T>(written)) != written) __builtin_trap();
}

template <class... T>
void AllTypes(std::tuple<T...>*, Bytes& bytes, size_t code_offset) {
  auto one = [&](auto* type) {
    using M = std::remove_pointer_t<decltype(type)>;
    for (uint8_t code : M::kCodes) {
      bytes[code_offset] = code;
      RoundTrip<M>(bytes);
    }
  };
  (one(static_cast<T*>(nullptr)), ...);
}

void Describe(std::span<const net::MessageInfo> catalogue, Bytes& bytes, size_t code_offset) {
  for (const net::MessageInfo& info : catalogue) {
    bytes[code_offset] = info.code;
    if (info.describe(bytes).empty()) __builtin_trap();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // At least the code byte (client) or the length and code (server); missing bytes are zero.
  Bytes client(std::max<size_t>(size, 1), 0);
  if (size) std::copy(data, data + size, client.begin());
  Describe(net::ClientMessageCatalogue(), client, 0);
  AllTypes(static_cast<net::AllClientMessages*>(nullptr), client, 0);

  Bytes server(std::max<size_t>(size, 3), 0);
  if (size) std::copy(data, data + size, server.begin());
  Describe(net::ServerMessageCatalogue(), server, 2);
  AllTypes(static_cast<net::AllServerMessages*>(nullptr), server, 2);
  AllTypes(static_cast<net::OtherServerLayouts*>(nullptr), server, 2);
  return 0;
}
