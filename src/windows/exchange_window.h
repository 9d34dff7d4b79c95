// The exchange window: a trade between two players, four slots on each side with both names
// (grey once that side has confirmed), OK (confirm) and cancel. Items come from the inventory
// by drag and drop onto one's own side; nothing can be dragged out of it.
//
// The quantity window: how many of a stack to move, asked by the server and answered with
// message 27; 0, a negative number, text or more than the maximum are answered with 0.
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
class TA2Edit;
class TA2ILabel;
}  // namespace ui

namespace net {
struct SExchangeContents;
struct SQuantityQuestion;
}  // namespace net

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

class TFrmQuantity {
 public:
  TFrmQuantity(shell::TSession& session, const ui::TUiContext& ctx);
  ~TFrmQuantity();

  ui::TWindow& Window() { return *window_; }
  bool Visible() const;
  // Message 45.
  void ShowQuantity(const net::SQuantityQuestion& m);
  // Hidden when shown (the exchange it belonged to ended).
  void CloseQuantity();
  void Clear();
  void Ok();
  void Cancel();
  void Max();
  ui::TA2Edit& Count() { return *count_; }
  const std::string& Caption() const { return caption_; }

  // The exchange's buttons are locked while the window is open.
  std::function<void(bool locked)> LockExchange;
  std::function<void()> FocusChat;
  std::function<bool()> BottomVisible;

 private:
  void Answer(bool ok, uint32_t count);
  shell::TSession& session_;
  std::unique_ptr<ui::TWindow> window_;
  ui::TA2Edit* count_ = nullptr;
  uint32_t id_ = 0;
  int16_t first_ = 0, second_ = 0;
  uint32_t kept_ = 0;
  uint32_t maximum_ = 0;
  std::string caption_;
};

}  // namespace windows
