// TFrmbatList: the duel system's three lists (window kinds 20, 21 and 22 of message 50), each
// with its own buttons. The server fills a list, appends, deletes or replaces a row (the part of
// a row before its first ":" is its key); the player picks a row and a button, answered with
// message 30 (the button's code and the row).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>

#include "graphics/image.h"
#include "graphics/image_lib.h"
#include "ui/window_desc.h"

namespace shell {
class TSession;
}
namespace ui {
class TA2Button;
class TA2ListBox;
}  // namespace ui

namespace net {
struct SOpenDuelList;
}  // namespace net

namespace windows {

class TFrmbatList {
 public:
  static bool IsBattleList(uint8_t window) { return window >= 20 && window <= 22; }

  TFrmbatList(shell::TSession& session, const ui::TUiContext& ctx,
              const graphics::TA2ImageLib* munetc);
  ~TFrmbatList();

  ui::TWindow& Window() { return *window_; }
  bool Visible() const;
  // Message 50 with kinds 20..22; 55 with those kinds hides it.
  void ShowBattleList(const net::SOpenDuelList& m);
  void CloseBattleList();
  int ListType() const { return type_; }
  ui::TA2ListBox& List() { return *list_; }
  ui::TA2Button& Button(const std::string& name);

  void Ok();
  void Cancel();
  void Fight();
  void Show();
  void Ranking();
  void DoubleClick();

  std::function<bool()> AttribVisible;
  std::function<bool()> BottomVisible;
  std::function<void()> FocusChat;
  std::function<void()> HideDuelBar;
  std::function<void(int& key, uint32_t shift)> ChatKey;

 private:
  void Arrange();
  void Answer(uint8_t button, bool with_row, bool hide);
  void AfterInput();
  void ComposeImages(const graphics::TA2ImageLib* munetc);

  shell::TSession& session_;
  std::unique_ptr<ui::TWindow> window_;
  const graphics::TA2ImageLib* munetc_ = nullptr;
  ui::TA2ListBox* list_ = nullptr;
  int type_ = 0;
  graphics::TA2Image track_, back_;
};

}  // namespace windows
