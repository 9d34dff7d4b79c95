// The game's own keys, wherever the keyboard is: Alt with a letter or digit opens and closes
// windows (the attribute pages, the skill window, the mini map, the history, the character
// window), Alt+Enter switches full screen, Alt+X asks to quit, F1..F4 go to the server (F4 also
// bows) and F5..F12 use the item or magic bound to them. The bottom bar's buttons are the same
// actions; the bar hands every key it does not use for its chat line here.
//
// What lies in other windows it reaches through TGameKeyLinks, installed by the main window; a
// link not installed does nothing.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace shell {
class TSession;
}
namespace ui {
struct TUiContext;
}

namespace windows {

class TfrmHistory;

struct TGameKeyLinks {
  // The attribute window: a page (-1: the last of pages 2..4 shown) with its title; shown or
  // hidden.
  std::function<void(int page, const std::string& title)> ShowAttribPage;
  std::function<void()> ToggleAttrib;
  // F5..F12: the item or magic bound to binding 0..7, unless the pointer is over an item or
  // magic slot of the attribute window.
  std::function<void(int binding)> UseBinding;
  std::function<bool()> PointerOverAttribSlot;
  // Other windows.
  std::function<void()> ToggleOptions;
  std::function<void()> ToggleCharAttrib;
  std::function<bool()> MiniMapVisible;
  std::function<void()> CloseMiniMap;  // hides it and drops its marks
  std::function<void()> RecentreMiniMap;
  std::function<void()> HideAttribAndSkill;
  std::function<bool()> SkillVisible;
  std::function<void()> HideSkill;
  // Help, trade, storage or exchange on screen: the skill window is not asked for then.
  std::function<bool()> SkillBlocked;
  std::function<void()> AskQuit;
  std::function<void()> ToggleFullScreen;
  // F4 bows the player's figure when it can act.
  std::function<void()> Bow;
  // The chat line takes the keys again (after a bow).
  std::function<void()> FocusChat;
};

class TGameKeys {
 public:
  // Function keys are taken at most once in this many ticks (a held key repeats faster).
  static constexpr int32_t kKeyGapTicks = 25;

  TGameKeys(shell::TSession& session, const ui::TUiContext& ctx, TfrmHistory& history);

  TGameKeyLinks Links;

  // Alt with `key`: true when the key did all its work and goes no further (Alt+Enter, Alt+M);
  // every other Alt key goes on (Alt+Up picks a whisper partner, Alt+F5 uses its binding).
  bool AltKey(int key);
  // A key the chat line did not use: a function key's action, once in kKeyGapTicks. A
  // modifier pressed on its own takes no turn.
  void OtherKey(int key);

  // The actions the bottom bar's buttons share with the keys.
  void ShowPage(int page, const char* title);
  void ToggleSkill();
  void ToggleAttrib();
  void ToggleOptions();
  void AskQuit();

 private:
  void FunctionKey(int key);

  shell::TSession& session_;
  const ui::TUiContext& ctx_;
  TfrmHistory& history_;
  int32_t last_key_tick_ = -1000;
};

}  // namespace windows
