// TFrmMuMagicOffer: a group leader designs the group's own magic: a name, one of five kinds and
// fifteen values in four groups whose sums are fixed (speed and body damage 100; recovery and
// avoidance 100; the seven damage and armour values 228; the four costs 80). A press in a field
// shows the rule of its group with the group's current sum; the server checks the values. Names
// the game already uses ("ect\Cdata.sdb") are refused here before anything is sent.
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
class TA2Edit;
class TA2Label;
class TA2ILabel;
}  // namespace ui

namespace windows {

class TFrmMuMagicOffer {
 public:
  static constexpr int kFields = 16;  // the name, then the fifteen values in Enter order
  static constexpr int kKinds = 5;
  static constexpr uint8_t kWindowKind = 14;

  TFrmMuMagicOffer(shell::TSession& session, const ui::TUiContext& ctx,
                   const graphics::TA2ImageLib* munetc);
  ~TFrmMuMagicOffer();

  ui::TWindow& Window() { return *window_; }
  bool Visible() const;
  // Message 50 with window kind 14 opens it, message 55 with kind 14 closes it.
  void OpenMagicCreation();
  void CloseMagicCreation();

  ui::TA2Edit& Field(int order);
  // A press in a field: the rule of its group and the group's sum.
  void ShowRule(int order);
  void ChooseKind(int kind);
  uint8_t Kind() const { return kind_; }
  void Ok();
  void Cancel();
  const std::string& Message1() const;
  const std::string& Message2() const;
  ui::TA2ILabel& KindMarker();

  std::function<bool()> AttribVisible;
  std::function<void()> FocusChat;

 private:
  int Sum(int group) const;
  int ValueOf(int order) const;
  void Reset();

  shell::TSession& session_;
  std::unique_ptr<ui::TWindow> window_;
  std::array<ui::TA2Edit*, kFields> fields_{};
  uint8_t kind_ = 0;
};

}  // namespace windows
