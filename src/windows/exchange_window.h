// The exchange window: a trade between two players, four slots on each side with both names
// (grey once that side has confirmed), OK (confirm) and cancel. Items come from the inventory
// by drag and drop onto one's own side; nothing can be dragged out of it.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>

#include "graphics/image.h"
#include "ui/window_desc.h"

namespace shell {
class TSession;
}
namespace ui {
class TA2ILabel;
}

namespace net {
struct SExchangeContents;
}

namespace windows {

class TFrmExchange {
 public:
  TFrmExchange(shell::TSession& session, const ui::TUiContext& ctx);
  ~TFrmExchange();

  ui::TWindow& Window() { return *window_; }
  bool Visible() const;
  // Message 44.
  void ShowExchange(const net::SExchangeContents& m);
  // The server ends the exchange (43): hidden and no longer waiting for a quantity.
  void CloseExchange();
  void Clear();
  // While the quantity window is open for it, the buttons do nothing.
  bool Locked = false;
  std::function<const graphics::TA2Image*(int index)> ItemImage;
  std::function<void()> FocusChat;
  std::function<uint8_t()> Keys;  // the modifier bits last seen by the chat line

  ui::TA2ILabel& Slot(int i) { return *slots_[static_cast<size_t>(i)]; }
  const std::string& Name(bool own) const;
  uint16_t NameColour(bool own) const;
  void Confirm();
  void Cancel();

 private:
  shell::TSession& session_;
  std::unique_ptr<ui::TWindow> window_;
  std::array<ui::TA2ILabel*, 8> slots_{};
};

}  // namespace windows
