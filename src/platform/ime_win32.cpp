// The window's input method context: its conversion mode says whether the input method
// composes (Hangul, for a Korean one) or passes Latin letters through.
#include <SDL.h>
#include <SDL_syswm.h>
#include <windows.h>
// after windows.h, which it needs
#include <imm.h>

#include "platform/ime_sys.h"

namespace platform::sys {

namespace {

HWND WindowHandle(SDL_Window* window) {
  if (!window) return nullptr;
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_WINDOWS) return nullptr;
  return info.info.win.window;
}

// Runs `use` on the window's input method context with its conversion and sentence modes.
template <typename Use>
bool WithContext(SDL_Window* window, Use use) {
  const HWND hwnd = WindowHandle(window);
  if (!hwnd) return false;
  const HIMC context = ImmGetContext(hwnd);
  if (!context) return false;
  DWORD conversion = 0, sentence = 0;
  const bool ok = ImmGetConversionStatus(context, &conversion, &sentence);
  if (ok) use(context, conversion, sentence);
  ImmReleaseContext(hwnd, context);
  return ok;
}

}  // namespace

void SetWindowImeMode(SDL_Window* window, ImeMode mode) {
  WithContext(window, [mode](HIMC context, DWORD conversion, DWORD sentence) {
    const DWORD wanted = mode == ImeMode::kHangul ? (conversion | IME_CMODE_NATIVE)
                                                  : (conversion & ~DWORD{IME_CMODE_NATIVE});
    if (wanted != conversion) ImmSetConversionStatus(context, wanted, sentence);
  });
}

std::optional<ImeMode> WindowImeMode(SDL_Window* window) {
  std::optional<ImeMode> mode;
  WithContext(window, [&mode](HIMC, DWORD conversion, DWORD) {
    mode = (conversion & IME_CMODE_NATIVE) ? ImeMode::kHangul : ImeMode::kAlpha;
  });
  return mode;
}

}  // namespace platform::sys
