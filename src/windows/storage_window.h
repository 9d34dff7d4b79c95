// The storage window: 40 storage slots (window 7) or eight lines of text (window 8), a caption,
// a state line and OK and cancel, which answer the server. Items move by drag and drop between
// the storage and the inventory.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>

#include "graphics/image_lib.h"
#include "ui/window_desc.h"

namespace shell {
class TSession;
}
namespace ui {
class TA2ILabel;
class TDragItem;
}  // namespace ui

namespace net {
struct SOpenWindow;
struct SStorageSlot;
struct SCloseWindow;
}  // namespace net

namespace windows {

class TFrmDepository {
 public:
  static constexpr int kSlots = 40;
  TFrmDepository(shell::TSession& session, const ui::TUiContext& ctx, ui::TDragItem& drag_item);
  ~TFrmDepository();

  ui::TWindow& Window() { return *window_; }
  bool Visible() const;
  // Messages 50 (windows 7 and 8), 51; 55 for windows 7 and 8 closes it.
  void ApplyStorageMessage(const net::SOpenWindow& m);
  void ApplyStorageMessage(const net::SStorageSlot& m);
  void ApplyStorageMessage(const net::SCloseWindow& m);

  // What lies outside: the attribute window's visibility and showing, item pictures.
  std::function<bool()> AttribVisible;
  std::function<void()> ShowAttrib;
  std::function<const graphics::TA2Image*(int index)> ItemImage;

  int Mode() const { return mode_; }
  ui::TA2ILabel& Slot(int i) { return *slots_[static_cast<size_t>(i)]; }
  std::string Line(int i) const;
  void Answer(bool ok);
  // Centred in the game view (narrower while the attribute window shows).
  void Centre();

 private:
  void Open();
  shell::TSession& session_;
  ui::TDragItem& drag_item_;
  std::unique_ptr<ui::TWindow> window_;
  std::array<ui::TA2ILabel*, kSlots> slots_{};
  graphics::TA2ImageLib pictures_;
  int mode_ = 0;
  uint8_t key_ = 0;
};

}  // namespace windows
