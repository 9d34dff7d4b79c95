#include "platform/sdl_input.h"

#include <SDL.h>

#include <cstring>
#include <string>

#include "platform/input.h"

namespace platform {

namespace {

// Keys that sit at the same place on every layout, by scan code.
int ScancodeToVk(int sc, bool num_lock) {
  if (sc >= SDL_SCANCODE_A && sc <= SDL_SCANCODE_Z) return 'A' + (sc - SDL_SCANCODE_A);
  // The digit row: 1..9 then 0, as Windows reports it whatever the layout prints on it.
  if (sc >= SDL_SCANCODE_1 && sc <= SDL_SCANCODE_9) return '1' + (sc - SDL_SCANCODE_1);
  if (sc == SDL_SCANCODE_0) return '0';
  if (sc >= SDL_SCANCODE_F1 && sc <= SDL_SCANCODE_F12) return vk::kF1 + (sc - SDL_SCANCODE_F1);
  if (sc >= SDL_SCANCODE_F13 && sc <= SDL_SCANCODE_F24) return 0x7C + (sc - SDL_SCANCODE_F13);
  if (sc >= SDL_SCANCODE_KP_1 && sc <= SDL_SCANCODE_KP_0) {
    // With Num Lock off the keypad is a second set of navigation keys.
    static constexpr int kDigits[] = {'1', '2', '3', '4', '5', '6', '7', '8', '9', '0'};
    static constexpr int kNav[] = {vk::kEnd,   vk::kDown, vk::kNext, vk::kLeft,  0x0C /* clear */,
                                   vk::kRight, vk::kHome, vk::kUp,   vk::kPrior, vk::kInsert};
    int i = sc - SDL_SCANCODE_KP_1;
    return num_lock ? vk::kNumpad0 + (kDigits[i] - '0') : kNav[i];
  }
  switch (sc) {
    case SDL_SCANCODE_RETURN:
    case SDL_SCANCODE_KP_ENTER:
    case SDL_SCANCODE_RETURN2:
      return vk::kReturn;
    case SDL_SCANCODE_ESCAPE:
      return vk::kEscape;
    case SDL_SCANCODE_BACKSPACE:
      return vk::kBack;
    case SDL_SCANCODE_TAB:
      return vk::kTab;
    case SDL_SCANCODE_SPACE:
      return vk::kSpace;
    case SDL_SCANCODE_LEFT:
      return vk::kLeft;
    case SDL_SCANCODE_RIGHT:
      return vk::kRight;
    case SDL_SCANCODE_UP:
      return vk::kUp;
    case SDL_SCANCODE_DOWN:
      return vk::kDown;
    case SDL_SCANCODE_HOME:
      return vk::kHome;
    case SDL_SCANCODE_END:
      return vk::kEnd;
    case SDL_SCANCODE_PAGEUP:
      return vk::kPrior;
    case SDL_SCANCODE_PAGEDOWN:
      return vk::kNext;
    case SDL_SCANCODE_INSERT:
      return vk::kInsert;
    case SDL_SCANCODE_DELETE:
      return vk::kDelete;
    case SDL_SCANCODE_LSHIFT:
      return vk::kLShift;
    case SDL_SCANCODE_RSHIFT:
      return vk::kRShift;
    case SDL_SCANCODE_LCTRL:
      return vk::kLControl;
    case SDL_SCANCODE_RCTRL:
      return vk::kRControl;
    case SDL_SCANCODE_LALT:
      return vk::kLMenu;
    case SDL_SCANCODE_RALT:
      return vk::kRMenu;
    case SDL_SCANCODE_LGUI:
      return 0x5B;
    case SDL_SCANCODE_RGUI:
      return 0x5C;
    case SDL_SCANCODE_APPLICATION:
      return 0x5D;
    case SDL_SCANCODE_CAPSLOCK:
      return vk::kCapital;
    case SDL_SCANCODE_NUMLOCKCLEAR:
      return vk::kNumLock;
    case SDL_SCANCODE_SCROLLLOCK:
      return vk::kScroll;
    case SDL_SCANCODE_PAUSE:
      return vk::kPause;
    case SDL_SCANCODE_PRINTSCREEN:
      return vk::kSnapshot;
    case SDL_SCANCODE_KP_PERIOD:
      return num_lock ? vk::kDecimal : vk::kDelete;
    case SDL_SCANCODE_KP_MULTIPLY:
      return vk::kMultiply;
    case SDL_SCANCODE_KP_PLUS:
      return vk::kAdd;
    case SDL_SCANCODE_KP_MINUS:
      return vk::kSubtract;
    case SDL_SCANCODE_KP_DIVIDE:
      return vk::kDivide;
    // The punctuation keys, named after what they print on a US keyboard.
    case SDL_SCANCODE_SEMICOLON:
      return vk::kOem1;
    case SDL_SCANCODE_EQUALS:
      return vk::kOemPlus;
    case SDL_SCANCODE_COMMA:
      return vk::kOemComma;
    case SDL_SCANCODE_MINUS:
      return vk::kOemMinus;
    case SDL_SCANCODE_PERIOD:
      return vk::kOemPeriod;
    case SDL_SCANCODE_SLASH:
      return vk::kOem2;
    case SDL_SCANCODE_GRAVE:
      return vk::kOem3;
    case SDL_SCANCODE_LEFTBRACKET:
      return vk::kOem4;
    case SDL_SCANCODE_BACKSLASH:
      return vk::kOem5;
    case SDL_SCANCODE_RIGHTBRACKET:
      return vk::kOem6;
    case SDL_SCANCODE_APOSTROPHE:
      return vk::kOem7;
    case SDL_SCANCODE_NONUSBACKSLASH:
      return 0xE2;  // the extra key of 102-key keyboards
    case SDL_SCANCODE_LANG1:
      return vk::kHangul;
    case SDL_SCANCODE_LANG2:
      return vk::kHanja;
    default:
      return 0;
  }
}

}  // namespace

int SdlKeyToVk(int sdl_keycode, int sdl_scancode, unsigned mod) {
  // Letters follow the layout (the key that prints "A" is 'A'), as Windows does; the rest, and
  // letters of layouts that have none of the Latin alphabet, go by their place on the keyboard.
  if (sdl_keycode >= SDLK_a && sdl_keycode <= SDLK_z) return 'A' + (sdl_keycode - SDLK_a);
  if (sdl_scancode < 0 || sdl_scancode >= SDL_NUM_SCANCODES) return 0;
  return ScancodeToVk(sdl_scancode, (mod & KMOD_NUM) != 0);
}

void FeedSdlEvent(Input& input, const SDL_Event& e) {
  switch (e.type) {
    case SDL_MOUSEMOTION:
      input.FeedMouseMove(e.motion.x, e.motion.y);
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      MouseButton button;
      switch (e.button.button) {
        case SDL_BUTTON_LEFT:
          button = MouseButton::kLeft;
          break;
        case SDL_BUTTON_RIGHT:
          button = MouseButton::kRight;
          break;
        case SDL_BUTTON_MIDDLE:
          button = MouseButton::kMiddle;
          break;
        default:
          return;  // side buttons: the game has no use for them
      }
      input.FeedMouseButton(e.type == SDL_MOUSEBUTTONDOWN, button, e.button.x, e.button.y,
                            e.button.clicks);
      break;
    }
    case SDL_MOUSEWHEEL: {
      int y = e.wheel.y;
      if (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) y = -y;
      if (y != 0) input.FeedWheel(y);
      break;
    }
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      const SDL_Keysym& ks = e.key.keysym;
      int vk = SdlKeyToVk(ks.sym, ks.scancode, ks.mod);
      if (vk == 0) break;
      char ch = 0;
      if (vk >= 'A' && vk <= 'Z') {
        bool upper = ((ks.mod & KMOD_SHIFT) != 0) != ((ks.mod & KMOD_CAPS) != 0);
        ch = static_cast<char>(upper ? vk : vk - 'A' + 'a');
      } else if (vk == vk::kSpace) {
        ch = ' ';
      }
      input.FeedKey(e.type == SDL_KEYDOWN, vk, e.key.repeat != 0, ch);
      break;
    }
    case SDL_TEXTINPUT: {
      // The text is zero-terminated within its fixed array; never read past the array.
      size_t n = strnlen(e.text.text, sizeof(e.text.text));
      if (n > 0) input.FeedText(std::string(e.text.text, n));
      break;
    }
    case SDL_TEXTEDITING: {
      // The system's input method composing (Korean on Windows): shown in place.
      size_t n = strnlen(e.edit.text, sizeof(e.edit.text));
      input.FeedSystemComposition(std::string(e.edit.text, n));
      break;
    }
    case SDL_WINDOWEVENT:
      if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) input.FeedFocusLost();
      if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) input.FeedFocusGained();
      break;
    default:
      break;
  }
}

}  // namespace platform
