// The system's own input method of a window, one implementation per system.
#pragma once

#include <optional>

#include "platform/input.h"

struct SDL_Window;

namespace platform::sys {

// Switches the window's input method to native input (Hangul, with a Korean one) or to Latin
// letters, keeping its sentence mode. Nothing happens where the window has none, or where the
// system lets no program set it.
void SetWindowImeMode(SDL_Window* window, ImeMode mode);
// The mode of the window's input method; nothing where it has none.
std::optional<ImeMode> WindowImeMode(SDL_Window* window);

}  // namespace platform::sys
