// The attribute window: the panel of 180 x 363 at the right edge of the screen with the
// inventory (30 slots), the paper doll of worn things, five pages of magics, the body's
// condition gauges, age and virtue, the status line naming whatever the pointer is over, and
// the bindings of F5..F12 to items and magics.
//
// Slots are named two ways: a window code and a slot index in messages and drags (inventory 1,
// the doll 2, the magic pages 5, 4, 15, 24 and 28), and a use number for use and key bindings
// (items 1..30, magics 31..175: the magic table index + 31).
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "graphics/image.h"
#include "graphics/image_lib.h"
#include "scene/char_list.h"
#include "ui/window_desc.h"

namespace net {
struct SInventorySlot;
struct SMagicSlot;
struct SAttributeText;
struct SCharacterValues;
struct SShortcutSlots;
struct SMagicPoints;
struct SVitals;
}  // namespace net
namespace shell {
class TSession;
}
namespace ui {
class TA2ILabel;
class TA2Label;
class TA2Panel;
class TA2Button;
class TDragItem;
}  // namespace ui

namespace windows {

class TBarGauge;

struct TMagicRecord {
  int32_t IconNumber = 0;  // 0: empty
  std::string Name;
  std::string Description;  // the name, or name ":" level in hundredths
};

class TFrmAttrib {
 public:
  static constexpr int kItems = 30;
  static constexpr int kMagics = 150;
  static constexpr int kWidth = 180, kHeight = 363;
  // The area where F5..F12 bind the slot under the pointer (screen pixels).
  static constexpr int kBindLeft = 460, kBindTop = 144, kBindBottom = 363;

  TFrmAttrib(shell::TSession& session, const ui::TUiContext& ctx, ui::TDragItem& drag_item);
  ~TFrmAttrib();

  ui::TWindow& Window() { return *window_; }
  bool Visible() const;

  // What lies outside the window: the pointer event the frame loop sends 100 ms later (code,
  // window code, slot), the game view's size, the pictures of items and magics, the player's
  // figure, whether the trade window is open in a kind that takes items by double click.
  std::function<void(uint8_t code, uint8_t window, uint16_t slot)> QueueMouseEvent;
  std::function<void(int width, int height)> SetViewSize;
  std::function<const graphics::TA2Image*(int index)> ItemImage;
  std::function<const graphics::TA2Image*(int index)> MagicImage;
  std::function<const scene::TCharClass*()> Player;
  std::function<bool()> TradeOpen;
  // A double click on an item while the trade window is open offers it there.
  std::function<void(int slot)> OfferToTrade;
  std::function<void()> HideMiniMap;
  std::function<void()> ShowCharAttrib;
  // The level of a magic changed: the bottom bar shows it when the magic is its first in use.
  std::function<void(const std::string& name, const std::string& level)> OnMagicLevel;

  // Server messages 6 (inventory), 7, 34, 61, 76, 86 (magics), 8 (worn names), 23 (values), 59
  // (function keys), 87 (magic points).
  void ApplyMessage(const net::SInventorySlot& m);
  void ApplyMessage(const net::SMagicSlot& m);
  void ApplyMessage(const net::SAttributeText& m);
  void ApplyMessage(const net::SCharacterValues& m);
  void ApplyMessage(const net::SShortcutSlots& m);
  void ApplyMessage(const net::SMagicPoints& m);
  void OnVitals(const net::SVitals& v);
  void ShowPage(int page, const std::string& title);
  void UseSlot(int use_number);
  void SetMagic(int index, int icon, int level, const std::string& name);
  int FindMagic(const std::string& name) const;
  std::string MagicLevelText(const std::string& name) const;
  int FindItem(const std::string& name, int count) const;
  // Every frame: the status line and the event line; the doll while the window is shown.
  void FrameTick(int32_t now);
  void ShowEvent(const std::string& text, int32_t now);
  void UpdatePaperDoll(int32_t now);
  // A drop on an inventory slot (the trade window moves goods here as a drop on slot 0).
  void DropOnItemSlot(int slot, const ui::TDragItem& d) { DropOn(1, slot, d); }
  // Every key the program sees, with the pointer where it is: F5..F12 over a filled slot bind
  // it. True when the key was taken for a binding.
  bool KeyWatch(int key, int mouse_x, int mouse_y);

  // State, for the bottom bar and tests.
  int Page() const { return page_; }
  int LastMagicTab() const { return last_magic_tab_; }
  const TMagicRecord& Magic(int index) const { return magics_[static_cast<size_t>(index)]; }
  const std::array<uint16_t, 8>& FunctionKeys() const { return function_keys_; }
  bool OverSlot() const { return over_slot_; }
  int HoverUse() const { return hover_use_; }
  const std::string& WearName(int slot) const { return wear_names_[static_cast<size_t>(slot)]; }
  ui::TA2ILabel& ItemSlot(int slot) { return *items_[static_cast<size_t>(slot)]; }
  ui::TA2ILabel& MagicSlot(int slot) { return *magic_slots_[static_cast<size_t>(slot)]; }
  ui::TA2ILabel& BestSlot(int slot) { return *best_slots_[static_cast<size_t>(slot)]; }
  ui::TA2Label& Label(const std::string& name);
  TBarGauge& Gauge(const std::string& name);
  bool PanelShown(const std::string& name);
  const std::string& EventText() const;

 private:
  void BuildPictures();
  void SetUpItemSlot(int slot);
  void SetUpMagicSlot(ui::TA2ILabel& l, int slot);
  void SetUpDoll();
  void PaintMagicSlot(int table_index);
  void RepaintUse(int use_number);
  void SetItemLabel(ui::TA2ILabel& l, int image, int colour);
  // The first use number of the page shown, and the table index of slot 0 of a magic page.
  int PageFirstUse() const;
  int PageBase() const;
  int DollSlotAt(int x, int y) const;
  void DropOn(uint8_t window, int slot, const ui::TDragItem& d);

  shell::TSession& session_;
  ui::TDragItem& drag_item_;
  std::unique_ptr<ui::TWindow> window_;
  std::array<ui::TA2ILabel*, kItems> items_{};
  std::array<ui::TA2ILabel*, 30> magic_slots_{};
  std::array<ui::TA2ILabel*, 25> best_slots_{};
  std::array<TMagicRecord, kMagics> magics_{};
  std::array<std::string, 10> wear_names_{};
  std::array<uint16_t, 8> function_keys_{};
  std::array<graphics::TA2Image, 30> magic_pictures_{};
  std::array<graphics::TA2Image, 25> best_pictures_{};
  graphics::TA2ImageLib func_images_;
  graphics::TA2Image doll_;
  scene::TFeature doll_cache_{};
  std::array<uint32_t, kItems> item_colours_{};  // each item's text colour (toolkit colour)
  bool doll_drawn_ = false;
  int doll_pressed_ = 0, doll_hover_ = 0;
  std::array<graphics::TA2Image, 3> tab_up_{}, tab_down_{};
  int page_ = 1;
  int last_magic_tab_ = 2;
  int hover_use_ = -1;
  bool over_slot_ = false;
  int32_t event_tick_ = 0;
  std::string last_status_;
};

}  // namespace windows
