// TfrmBestMagic: one magic of the best-magic page with its five point values (messages 88 attack,
// 89 defence); a raise button per value while the player's magic points pay for its next point.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "windows/magic_window_base.h"

namespace net {
struct SBestMagicWindow;
}
namespace ui {
class TA2Button;
}

namespace windows {

class TfrmBestMagic : public TMagicWindowBase {
 public:
  static constexpr int kParts = 5;
  TfrmBestMagic(shell::TSession& session, const ui::TUiContext& ctx);

  // Messages 88 and 89.
  void ShowBestMagic(const net::SBestMagicWindow& m);
  int Point(int part) const { return points_[static_cast<size_t>(part)]; }
  ui::TA2Button& RaiseButton(int part);
  const std::string& PartName(int part) const;
  const std::string& Grade() const;
  const std::string& Content(int line) const;
  void Raise(int part) { SendPointUp(static_cast<uint8_t>(part)); }

 private:
  void Paint(graphics::TA2Image& image);
  std::array<uint16_t, kParts> points_{};
};

}  // namespace windows
