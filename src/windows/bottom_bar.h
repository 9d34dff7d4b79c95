// The bottom bar: the strip of 640 x 117 under the game view. Status gauges, the map position,
// the four magics in use (the first with its level gauges), the last four chat lines, the chat
// line, the buttons that open the other windows, and eight shortcut slots for magics kept in
// the settings under "KEYSET". Its chat line is where the keyboard reaches the game: it turns
// keys into chat messages and shortcut uses, and hands the game's own keys (and its buttons'
// actions) to TGameKeys.
//
// The attribute window's magics it reaches through TBottomLinks, installed by the main window; a
// link not installed does nothing.
#pragma once

#include <algorithm>
#include <array>
#include <climits>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "graphics/image.h"
#include "ui/a2_controls.h"
#include "ui/window_desc.h"

namespace net {
struct SAddressedChat;
struct SLife;
struct SShortcutNames;
struct SVitals;
}  // namespace net
namespace shell {
class TSession;
}
namespace ui {
class TA2Edit;
}

namespace windows {

class TfrmHistory;
class TChatManager;
class TGameKeys;
class TChatRows;

// A bar on a background, no border and no text; its hint shows above it while hovered.
class TBarGauge : public ui::TA2Label {
 public:
  uint16_t BackColor = 0;
  uint16_t BarColor = graphics::Pack(17, 17, 17);
  int Max = 100;
  int Position = 0;
  // Position within 0..Max, as pixels of the width.
  int FillWidth() const {
    if (Max <= 0) return 0;
    return static_cast<int>(static_cast<int64_t>(std::clamp(Position, 0, Max)) * Width / Max);
  }
  void AdxPaint() override;
  bool PaintKey(ui::TPaintKey& key) const override;
};

struct TMagicEntry {
  std::string name;  // CP949
  int32_t icon = 0;  // in the magic icon library
  std::string hint;  // its description
};

struct TBottomLinks {
  // The attribute window's magics: the table index of a name (-1: not held), the entry at an
  // index, its use (function-key use number index + 31), the level text of a magic in use.
  std::function<int(const std::string& name)> FindMagic;
  std::function<std::optional<TMagicEntry>(int index)> MagicAt;
  std::function<void(int index)> UseMagic;
  std::function<std::string(const std::string& name)> LevelOf;
  // The magic icon library's image (nullptr when it is not loaded yet).
  std::function<const graphics::TA2Image*(int icon)> MagicIcon;
};

class TFrmBottom {
 public:
  static constexpr int kSlots = 8;
  static constexpr int kMaxMagicName = 19;
  static constexpr int32_t kFlashTicks = 150;
  // The longest chat line: what one say message carries.
  static size_t MaxChatBytes();

  TFrmBottom(shell::TSession& session, const ui::TUiContext& ctx, TfrmHistory& history,
             ui::TDragItem& drag_item, TGameKeys& keys);
  ~TFrmBottom();

  TBottomLinks Links;

  ui::TWindow& Window() { return *window_; }
  // Server messages 5 (vitals), 25 (life), 32 (the magics in use), 83 (a whisper line).
  void ApplyMessage(const net::SVitals& m);
  void ApplyMessage(const net::SLife& m);
  void ApplyMessage(const net::SShortcutNames& m);
  void ApplyMessage(const net::SAddressedChat& m);
  // Every frame before drawing: the position label and the flashing magic names.
  void FrameTick(int32_t now);
  void FlashUsedMagic(const std::string& name, int32_t now);
  void StartWhisper(const std::string& name);
  void ClearShortcut(int slot);
  // Shows the slots' icons again (the magic icons came to be, say, at the first map entry).
  void ShowShortcuts();
  void ShowSkillLevel(const std::string& level_text);
  // The mouse wheel over the bar scrolls a long history on screen.
  void MouseWheel(int notches);
  // Keys reach the game here: the chat line or, while it is locked, its stand-in.
  void FocusChat();

  // State, for the frame loop and tests.
  bool ChatLocked() const { return locked_; }
  ui::TA2Edit& ChatEdit() { return *edit_; }
  ui::TA2Edit& ChatStandIn() { return *edit_x_; }
  TBarGauge& Gauge(const std::string& name);
  ui::TA2Label& Label(const std::string& name);
  const TMagicEntry& Shortcut(int slot) const { return slots_[static_cast<size_t>(slot)]; }
  int32_t Life() const { return life_; }
  int32_t LifeMax() const { return life_max_; }
  uint32_t LastShift() const { return last_shift_; }
  // A slot used (its click): runs the magic, or empties a slot whose magic is gone.
  void ClickShortcut(int slot);
  // A key as the chat line takes it (other windows hand their keys here first).
  void ChatKeyDown(int& key, uint32_t shift);

 private:
  void BuildPictures();
  void ReadShortcuts();
  void WriteShortcuts();
  void ShowSlot(int slot);
  bool LockedNow() const;
  void Lock(bool on);
  void OpenLineWith(const std::string& text);
  void SendLine();
  void SelectWhisperPartner(bool up);
  void ButtonClicked(const std::string& name);

  shell::TSession& session_;
  TfrmHistory& history_;
  TChatManager& chat_;
  TGameKeys& keys_;
  ui::TDragItem& drag_item_;
  std::unique_ptr<ui::TWindow> window_;
  ui::TA2Edit* edit_ = nullptr;
  ui::TA2Edit* edit_x_ = nullptr;
  TChatRows* rows_ = nullptr;
  std::array<ui::TA2Label*, 4> use_magic_{};
  std::array<int32_t, 4> flash_start_{};
  std::array<ui::TA2ILabel*, kSlots> slot_labels_{};
  std::array<TMagicEntry, kSlots> slots_{};
  std::vector<TBarGauge*> gauges_;
  int32_t life_ = 0, life_max_ = 0;
  bool locked_ = false;
  uint32_t last_shift_ = 0;
  // A character whose key did its work already: its text is not typed.
  char swallow_ = 0;
};

}  // namespace windows
