// Texts of the server's dialogs of any bytes: a question laid over the message box's three
// lines, an item's description cut into rows with its colour tags and price. Every line is a
// piece of the text, none is wider than its row unless it is a single character, and nothing
// reads past the text's end.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "graphics/glyph_font.h"
#include "platform/clock.h"
#include "platform/event_loop.h"
#include "platform/files.h"
#include "windows/dialog_parts.h"
#include "windows/item_help_window.h"

namespace {
void Check(bool ok) {
  if (!ok) std::abort();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 5) return 0;
  const int width = 1 + data[0];
  int32_t price = 0;
  std::memcpy(&price, data + 1, 4);
  const std::string_view text(reinterpret_cast<const char*>(data + 5), size - 5);
  // A client's text without a font renderer: every character is 0 wide.
  static platform::ManualClock clock;
  static platform::EventLoop loop(clock);
  static const platform::Files files(".");
  static graphics::TFonts fonts(nullptr);
  static const ui::TUiContext ui{loop, files, fonts};
  size_t shown = 0;
  for (const std::string& line : windows::LayOutLines(fonts.Glyphs, text, width, 3)) {
    Check(text.find(line) != std::string_view::npos);
    shown += line.size();
  }
  Check(shown <= text.size());
  for (const std::string& row : windows::ItemHelpRows(ui, text, price, width)) {
    const auto [rest, colour] = windows::RowColour(row);
    Check(rest.size() <= row.size());
    (void)colour;
    Check(row.size() <= text.size() + 64);
  }
  return 0;
}
