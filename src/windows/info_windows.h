// TfrmItemHelp: what an item is (message 73): its picture, name, grade, description rows (a
// row may open with a colour tag "<c1>".."<c7>") and price; movable by its background.
// TFrmEnergy: the energy orb by the bar (message 62): an animation of the energy level's frames,
// and a click on it asks the server about it.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "graphics/image.h"
#include "graphics/image_lib.h"
#include "ui/window_desc.h"

namespace shell {
class TSession;
}
namespace ui {
class TA2ListBox;
class TA2ILabel;
}  // namespace ui

namespace net {
struct SItemDetails;
struct SEnergyLabel;
}  // namespace net

namespace windows {

// The rows of an item's description: paragraphs at "<br>", each cut into rows of at most
// `width` pixels; with a price above 0 an empty row and the price row follow.
std::vector<std::string> ItemHelpRows(const ui::TUiContext& ui, std::string_view description, int32_t price,
                                      int width);
// A row's colour by its opening tag ("c1".."c7", any letter case), and the row without it.
std::pair<std::string, uint16_t> RowColour(const std::string& row);

class TfrmItemHelp {
 public:
  TfrmItemHelp(shell::TSession& session, const ui::TUiContext& ctx, const graphics::TA2ImageLib* view);
  ~TfrmItemHelp();

  ui::TWindow& Window() { return *window_; }
  bool Visible() const;
  // Message 73.
  void ShowItemHelp(const net::SItemDetails& m);
  ui::TA2ListBox& List() { return *list_; }
  const std::string& Name() const;
  const std::string& Grade() const;

  std::function<const graphics::TA2Image*(int index)> ItemImage;
  std::function<void()> HideMagicWindows;
  std::function<void()> FocusChat;

 private:
  shell::TSession& session_;
  std::unique_ptr<ui::TWindow> window_;
  ui::TA2ListBox* list_ = nullptr;
};

class TFrmEnergy {
 public:
  TFrmEnergy(shell::TSession& session, const ui::TUiContext& ctx);
  ~TFrmEnergy();

  ui::TWindow& Window() { return *window_; }
  // Message 62.
  void SetEnergy(const net::SEnergyLabel& m, int32_t now);
  // Every frame while the bar shows.
  void DrawEnergy(int32_t now);
  int Index() const { return index_; }
  int Frame() const { return frame_; }
  int ShownFrame() const { return shown_; }

  // The pointer event of a press on the orb: event 20, window 16, slot 0 left or 1 right.
  std::function<void(uint8_t button)> OnPress;
  std::function<void(const std::string& status)> ShowStatus;

 private:
  shell::TSession& session_;
  std::unique_ptr<ui::TWindow> window_;
  graphics::TA2ImageLib lib_;
  bool lib_tried_ = false;
  int index_ = 0;
  int frame_ = 75;
  int shown_ = -1;
  int32_t last_frame_tick_ = 0;
};

}  // namespace windows
