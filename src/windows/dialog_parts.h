// What the small dialogs the server opens share: their dark ink, their faces from the game's
// button library, Enter in a field, their text cut into lines, their place in the game view.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace graphics {
class TA2FontClass;
class TA2ImageLib;
}  // namespace graphics
namespace toolkit {
class TForm;
}
namespace ui {
class TA2Button;
class TA2Edit;
}  // namespace ui

namespace windows {

// The dialogs' dark ink, as a pixel and as a toolkit colour.
inline constexpr uint16_t kDialogInk = 1057;
inline constexpr uint32_t kDialogInkEdit = 0x080808;

// A button's faces from the game's button library (none when it is not loaded).
void GameFaces(ui::TA2Button& b, const graphics::TA2ImageLib* lib, int up, int down);

// Enter in `from` runs `action` (and goes no further).
void OnEnterKey(ui::TA2Edit& from, std::function<void()> action);

// The text of a message box over `lines` lines of `width` pixels: each line takes the head
// that fits; what does not fit in the lines is dropped.
std::vector<std::string> LayOutLines(graphics::TA2FontClass& font, std::string_view text, int width,
                                     int lines);

// Centres a window in the game view (363 pixels high; 460 wide while the attribute window shows).
void CentreInGameView(toolkit::TForm& form, bool attrib_visible);

}  // namespace windows
