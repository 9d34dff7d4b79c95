// A merchant's markup of any bytes: reading it never reaches past its end, keeps at most four
// commands, and every text it gives back is a piece of the markup (or, for the body, a piece
// with its line breaks joined).
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "windows/trade_markup.h"

namespace {
void Check(bool ok) {
  if (!ok) std::abort();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view m(reinterpret_cast<const char*>(data), size);
  const windows::TTradeMarkup t = windows::ParseTradeMarkup(m);
  Check(t.commands.size() <= 4);
  if (t.title) Check(m.find(*t.title) != std::string_view::npos);
  if (t.body) Check(t.body->size() <= size);
  for (const auto& c : t.commands) {
    Check(m.find(c.caption) != std::string_view::npos);
    Check(m.find(c.send) != std::string_view::npos);
  }
  if (t.picture) Check(m.find(t.picture->library) != std::string_view::npos);
  return 0;
}
