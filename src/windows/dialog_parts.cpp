/*
 * Small helpers without state of their own that set up buttons, fields, text and position for
 * dialogs.
 */
#include "windows/dialog_parts.h"

#include "graphics/glyph_font.h"
#include "graphics/image_lib.h"
#include "platform/input.h"
#include "toolkit/control.h"
#include "ui/a2_controls.h"
#include "ui/a2_edit.h"

namespace windows {

void GameFaces(ui::TA2Button& b, const graphics::TA2ImageLib* lib, int up, int down) {
  if (!lib) return;
  b.SetUpA2Image(lib->Images(up));
  b.SetDownA2Image(lib->Images(down));
}

// Replaces any OnKeyDown handler the field had.
void OnEnterKey(ui::TA2Edit& from, std::function<void()> action) {
  from.OnKeyDown = [action = std::move(action)](int& key, uint32_t) {
    if (key != platform::vk::kReturn) return;
    key = 0;
    action();
  };
}

// Returns one entry for each of the lines asked for, even when the text runs out sooner.
std::vector<std::string> LayOutLines(graphics::TA2FontClass& font, std::string_view text, int width,
                                     int lines) {
  std::vector<std::string> out;
  std::string rest(text);
  for (int i = 0; i < lines; ++i) {
    auto [head, tail] = font.SplitToWidth(rest, width);
    out.push_back(std::move(head));
    rest = std::move(tail);
  }
  return out;
}

// Uses the form's size, so set that first. A form 200 wide and 100 high goes to left 130, top 131
// beside the attribute window.
void CentreInGameView(toolkit::TForm& form, bool attrib_visible) {
  form.Top = 181 - form.Height / 2;
  form.Left = (attrib_visible ? 230 : 320) - form.Width / 2;
}

}  // namespace windows
