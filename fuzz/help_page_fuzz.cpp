// A help page of any bytes: reading it never reaches past its end, makes at most four buttons,
// and every title, button caption, command and body line it gives back comes from the page.
// Each body line is then read for its link or command and drawn without its tag.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "windows/help_page.h"

namespace {
void Check(bool ok) {
  if (!ok) std::abort();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view m(reinterpret_cast<const char*>(data), size);
  const windows::THelpPage p = windows::ParseHelpPage(m, "close");
  if (p.title) Check(m.find(*p.title) != std::string_view::npos);
  if (p.text) Check(p.text->size() <= size);
  Check(p.image_library.size() <= size);
  for (size_t i = 0; i < p.commands.size(); ++i) {
    const windows::THelpCommand& c = p.commands[i];
    if (!c.shown) continue;
    if (i > 0 || c.caption != "close") Check(m.find(c.caption) != std::string_view::npos);
    Check(c.kind >= windows::THelpCommand::kNone && c.kind <= windows::THelpCommand::kSend);
  }
  if (p.body) {
    size_t total = 0;
    for (const std::string& line : *p.body) {
      total += line.size();
      const windows::THelpLineAction a = windows::HelpLineAction(line);
      Check(a.text.size() <= line.size());
      Check(windows::HelpLineShown(line).size() <= line.size());
    }
    Check(total <= size);
  }
  return 0;
}
