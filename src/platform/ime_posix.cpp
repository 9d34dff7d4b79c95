// The input methods of X11 and Wayland (IBus, Fcitx) keep their mode to themselves: the
// game's own composer follows the game's mode, and a system method its own switch.
#include "platform/ime_sys.h"

namespace platform::sys {

void SetWindowImeMode(SDL_Window*, ImeMode) {}

std::optional<ImeMode> WindowImeMode(SDL_Window*) { return std::nullopt; }

}  // namespace platform::sys
