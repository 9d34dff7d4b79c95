// The trade window: what a merchant or a villager says (a picture, a title, four lines of text
// and up to four command buttons, read from its markup) and, for shops, the list of goods that
// items are dragged out of (to buy) or into (to sell).
//
// Trade kinds: 2 a conversation; shops: 0, 3 and 5 sell to the player (goods are dragged out
// of the list), 1 and 4 buy from the player (items are dropped into the list); 5 is another
// character's shop. The list's window code is 18, 23 (kinds 3 and 4) or 26 (kind 5).
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "graphics/image.h"
#include "ui/window_desc.h"

namespace graphics {
class TA2ImageLib;
}
namespace scene {
class TCharClass;
}
namespace shell {
class TSession;
}
namespace ui {
class TA2Button;
class TA2ILabel;
class TA2Label;
class TA2ListBox;
class TDragItem;
}  // namespace ui

namespace net {
struct SMerchantTalk;
struct SMerchantWindow;
struct SMerchantPrices;
struct SMerchantOnScreen;
}  // namespace net

namespace windows {

struct TGoods {
  int32_t Icon = 0;
  int32_t Colour = 0;
  std::string Info;
  int32_t Count = 0;
  std::string Name;
  int32_t Extra = 0;
};

// The goods of a price list: entries separated by ",", fields by ":" (name, icon, colour, info,
// count, and for kinds 3, 4 and 5 an extra number). Missing fields are empty or 0.
std::vector<TGoods> ParseGoods(const std::string& text, int trade_kind);

class TfrmNPCTrade {
 public:
  struct Command {
    uint8_t kind = 0;  // 2 sends its text as a command, 3 answers TRUE or FALSE, 0 nothing
    std::string text;
  };

  TfrmNPCTrade(shell::TSession& session, const ui::TUiContext& ctx,
               const graphics::TA2ImageLib* view, ui::TDragItem& drag_item);
  ~TfrmNPCTrade();

  ui::TWindow& Window() { return *window_; }
  bool Visible() const;
  // Messages 65, 66, 67 and 80.
  void ApplyTradeMessage(const net::SMerchantTalk& m);
  void ApplyTradeMessage(const net::SMerchantWindow& m);
  void ApplyTradeMessage(const net::SMerchantPrices& m);
  void ApplyTradeMessage(const net::SMerchantOnScreen& m);
  // An inventory slot's double click while a buying shop is open: the item is offered.
  void OfferFromInventory(int slot);

  // What lies outside: the quantity window on screen, the chat line, item pictures, a
  // character of the scene, a sprite library by file name, the pointer event queue.
  std::function<bool()> QuantityOpen;
  std::function<void()> FocusChat;
  std::function<const graphics::TA2Image*(int index)> ItemImage;
  std::function<scene::TCharClass*(int32_t id)> FindCharacter;
  std::function<void(uint8_t code, uint8_t window, uint16_t slot)> QueueMouseEvent;
  // A goods row moved to the inventory: as a drop of the row on inventory slot 0.
  std::function<void(const ui::TDragItem& drag)> DropOnInventory;

  // State, for tests.
  int TradeKind() const { return trade_kind_; }
  const std::string& Title() const { return title_; }
  std::string Line(int i) const;
  const std::array<Command, 4>& Commands() const { return commands_; }
  ui::TA2Button& Button(int i);
  const std::vector<TGoods>& Goods() const { return goods_; }
  ui::TA2ListBox& List() { return *list_; }
  const graphics::TA2Image& Speaker() const { return speaker_; }
  uint8_t ListWindow() const;
  void ClickCommand(int i);

 private:
  void Reset();
  void SetTitle(const std::string& title);
  void SetBody(const std::string& text);
  void SetSpeakerFromLibrary(const std::string& name, int image);
  void SetSpeaker(const graphics::TA2Image* image);
  void SetCommand(int n, uint8_t kind, const std::string& caption, const std::string& text);
  void Layout();
  void ShowWindow();

  shell::TSession& session_;
  ui::TDragItem& drag_item_;
  std::unique_ptr<ui::TWindow> window_;
  ui::TA2ListBox* list_ = nullptr;
  int trade_kind_ = 2;
  std::string title_;
  std::array<Command, 4> commands_{};
  std::vector<TGoods> goods_;
  graphics::TA2Image speaker_, title_image_;
};

}  // namespace windows
