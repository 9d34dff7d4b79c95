// What the best-magic and special-magic windows share: the magic's name and icon, its key, the
// raise message, the move by the background (inside the screen above the bar), the place left of
// the attribute window.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "graphics/image.h"
#include "shell/text_helpers.h"
#include "ui/window_desc.h"

namespace shell {
class TSession;
}
namespace toolkit {
class TControl;
}
namespace ui {
class TA2Button;
class TA2ILabel;
}  // namespace ui

namespace windows {

class TMagicWindowBase {
 public:
  // Where both open: the middle of the game view left of the attribute window.
  static constexpr int kLeft = (640 - 180 - 256) / 2;
  static constexpr int kTop = (480 - 117 - 256) / 2;

  ui::TWindow& Window() { return *window_; }
  bool Visible() const;
  uint8_t Key() const { return key_; }
  const std::string& MagicName() const;
  ui::TA2ILabel& MagicImage();

  std::function<const graphics::TA2Image*(int icon)> MagicIcon;
  std::function<void()> HideItemHelp;

 protected:
  TMagicWindowBase(shell::TSession& session, const ui::TUiContext& ctx,
                   const ui::TWindowDesc& desc);
  ~TMagicWindowBase();
  void ShowMagic(uint8_t key, const std::string& name, uint16_t icon);
  void SendPointUp(uint8_t part);
  int Points() const;
  // A raise button: a small gold plus, sunk when pressed.
  static void PlusButton(ui::TA2Button& b);
  // Text centred in a control's box, as both windows draw their numbers.
  void Centred(const toolkit::TControl& box, graphics::TA2Image& image, const std::string& text);
  // "a,b,c" into N lines; missing ones empty, the rest after the last kept.
  template <size_t N>
  static void SplitLines(const std::string& text, std::array<std::string, N>& lines) {
    std::string rest = text;
    for (size_t i = 0; i < N; ++i) lines[i] = shell::SplitAtText(rest, ",");
  }

  shell::TSession& session_;
  std::unique_ptr<ui::TWindow> window_;
  uint8_t key_ = 0;
};

}  // namespace windows
