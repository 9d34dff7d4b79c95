/*
 * Turns keys into actions, with Alt keys entering through AltKey and the rest through OtherKey,
 * which limits their rate before FunctionKey acts. Some actions run through the Links hooks,
 * others are messages to the server. Each hook is tested before it is called, so the main window
 * may install them in any order or leave some out.
 */
#include "windows/game_keys.h"

#include "net/client_messages.h"
#include "net/layout.h"
#include "platform/clock.h"
#include "platform/input.h"
#include "shell/session.h"
#include "ui/window_desc.h"
#include "windows/history_window.h"

namespace windows {

namespace vk = platform::vk;

TGameKeys::TGameKeys(shell::TSession& session, const ui::TUiContext& ctx, TfrmHistory& history)
    : session_(session), ctx_(ctx), history_(history) {}

bool TGameKeys::AltKey(int key) {
  switch (key) {
    case vk::kReturn:
      // Full screen and nothing else.
      if (Links.ToggleFullScreen) Links.ToggleFullScreen();
      return true;
    // Closing is done on the spot, but opening only sends a request to the server.
    case 'M':
      // The mini map and nothing else.
      if (Links.MiniMapVisible && Links.MiniMapVisible()) {
        if (Links.CloseMiniMap) Links.CloseMiniMap();
      } else {
        session_.SendData(net::WriteMessage(net::CMapRequest{}));
      }
      return true;
    case '1':
      ShowPage(1, "아이템");
      break;
    case '2':
      ShowPage(2, "무공");
      break;
    case '3':
      ShowPage(3, "기본무공");
      break;
    case '4':
      ShowPage(4, "상승무공");
      break;
    // Q, W and S are second keys for 5, 6 and 7.
    case '5':
    case 'Q':
      ShowPage(5, "술장법");
      break;
    case '6':
    case 'W':
      ShowPage(6, "절세무공");
      break;
    case '7':
    case 'S':
      ToggleSkill();
      break;
    case 'C':
      if (history_.Visible())
        history_.HideHistory();
      else
        history_.ShowHistory();
      break;
    case 'I':
      if (Links.ToggleCharAttrib) Links.ToggleCharAttrib();
      break;
    case 'X':
      AskQuit();
      break;
    // The two steps are independent: the attribute and skill windows are hidden whether or not the
    // mini map is on screen.
    case vk::kOem3:
      if (Links.HideAttribAndSkill) Links.HideAttribAndSkill();
      if (Links.MiniMapVisible && Links.MiniMapVisible() && Links.RecentreMiniMap)
        Links.RecentreMiniMap();
      break;
    default:
      break;
  }
  return false;
}

void TGameKeys::OtherKey(int key) {
  if (platform::IsModifierKey(key)) return;
  const int32_t now = platform::TicksOf(session_.clock);
  // A dropped key does not move the stored tick, so a held key still gets through at intervals.
  // After a key taken at tick 1000, one at 1024 is dropped and one at 1025 is taken.
  if (now - last_key_tick_ < kKeyGapTicks) return;
  last_key_tick_ = now;
  FunctionKey(key);
}

void TGameKeys::FunctionKey(int key) {
  if (key == vk::kF1) {
    net::CCommand c;
    c.text = "open";
    session_.SendData(net::WriteMessage(c));
  } else if (key >= vk::kF1 + 1 && key <= vk::kF1 + 3) {
    net::CFunctionKey f;
    f.key = static_cast<uint16_t>(key);
    session_.SendData(net::WriteMessage(f));
    if (key == vk::kF1 + 3 && Links.Bow) {
      Links.Bow();
      if (Links.FocusChat) Links.FocusChat();
    }
  } else if (key >= vk::kF1 + 4 && key <= vk::kF12) {
    if (Links.PointerOverAttribSlot && Links.PointerOverAttribSlot()) return;
    // F5 gives binding 0, F7 gives 2 and F12 gives 7.
    if (Links.UseBinding) Links.UseBinding(key - (vk::kF1 + 4));
  }
}

void TGameKeys::ShowPage(int page, const char* title) {
  if (Links.ShowAttribPage) Links.ShowAttribPage(page, ctx_.Text(title));
}

// Hides the skill window directly if it is open; otherwise asks the server for it, unless
// SkillBlocked objects. Hiding is never blocked.
void TGameKeys::ToggleSkill() {
  if (Links.SkillVisible && Links.SkillVisible()) {
    if (Links.HideSkill) Links.HideSkill();
  } else if (!(Links.SkillBlocked && Links.SkillBlocked())) {
    session_.SendData(net::WriteMessage(net::CSkillWindowRequest{}));
  }
}

// The mini map is closed first, whichever way the attribute window is about to switch.
void TGameKeys::ToggleAttrib() {
  if (Links.MiniMapVisible && Links.MiniMapVisible() && Links.CloseMiniMap) Links.CloseMiniMap();
  if (Links.ToggleAttrib) Links.ToggleAttrib();
}

void TGameKeys::ToggleOptions() {
  if (Links.ToggleOptions) Links.ToggleOptions();
}

void TGameKeys::AskQuit() {
  if (Links.AskQuit) Links.AskQuit();
}

}  // namespace windows
