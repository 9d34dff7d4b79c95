// Arbitrary "addr.txt" contents.
#include <cstdint>
#include <string_view>

#include "net/host_address.h"

// Traps if an entry within Count() has an empty name or address.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  net::THostAddressClass h;
  h.Parse(std::string_view(reinterpret_cast<const char*>(data), size));
  // Also tries one index past each end: -1 and 0 for an empty list.
  for (int i = -1; i <= h.Count(); ++i) {
    const auto name = h.NameOf(i, "?");
    if (i >= 0 && i < h.Count() && (name.empty() || h.AddressOf(i, "").empty())) __builtin_trap();
    (void)h.IndexOfName(name);
  }
  return 0;
}
