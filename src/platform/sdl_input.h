// Turns SDL2 events into the raw events Input takes (keys as Windows virtual-key codes).
#pragma once

union SDL_Event;

namespace platform {

class Input;

// Feeds the mouse, wheel, keyboard, text and focus events among `e` to `input`; other events
// are ignored.
void FeedSdlEvent(Input& input, const SDL_Event& e);

// The Windows virtual-key code for an SDL key (0 when the game has none for it). `mod` is the
// modifier state of the event; with Num Lock off the keypad gives the navigation keys.
int SdlKeyToVk(int sdl_keycode, int sdl_scancode, unsigned mod);

}  // namespace platform
