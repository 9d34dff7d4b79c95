// TFrmMiniMap: a small picture of the map (the map file's name with ".bmp") with the player's
// place and up to 100 named marks the server sends (message 57). Without a picture the window's
// area darkens the scene and the marks stand on it. It follows the player while it shows.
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
struct SMapMarks;
}  // namespace net

namespace windows {

class TFrmMiniMap {
 public:
  static constexpr int kMarks = 100;
  static constexpr int kMaxPictureHeight = 345;

  TFrmMiniMap(shell::TSession& session, const ui::TUiContext& ctx);
  ~TFrmMiniMap();

  ui::TWindow& Window() { return *window_; }
  bool Visible() const;
  // Message 57.
  void ShowMarks(const net::SMapMarks& m);
  void ClearMarks();
  // Every frame while it shows: the player's marker at the player's cell.
  void FollowPlayer();
  void PlaceMiniMap();
  // A map cell to picture pixels.
  int PictureX(int column) const;
  int PictureY(int row) const;

  ui::TA2ILabel& Mark(int i) { return *marks_[static_cast<size_t>(i)]; }
  ui::TA2ILabel& Player() { return *player_; }
  bool PicturePresent() const { return present_; }
  const graphics::TA2Image& Picture() const { return picture_; }

  // The map being played: its file name and size in cells; the player's cell and name.
  std::function<std::string()> MapFile;
  std::function<std::pair<int, int>()> MapSize;
  std::function<std::pair<int, int>()> PlayerCell;
  std::function<bool()> AttribVisible;

 private:
  shell::TSession& session_;
  std::unique_ptr<ui::TWindow> window_;
  std::array<ui::TA2ILabel*, kMarks> marks_{};
  ui::TA2ILabel* player_ = nullptr;
  graphics::TA2Image picture_;
  graphics::TA2Image mark_image_, player_image_;
  bool present_ = false;
  bool opaque_ = false;  // the chart has no see-through pixel
  uint32_t picture_changes_ = 0;
};

}  // namespace windows
