// TfrmItemHelp: what an item is (message 73): its picture, name, grade, description rows (a
// row may open with a colour tag "<c1>".."<c7>") and price; movable by its background.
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
}

namespace net {
struct SItemDetails;
}

namespace windows {

// The rows of an item's description: paragraphs at "<br>", each cut into rows of at most
// `width` pixels; with a price above 0 an empty row and the price row follow.
std::vector<std::string> ItemHelpRows(const ui::TUiContext& ui, std::string_view description,
                                      int32_t price, int width);
// A row's colour by its opening tag ("c1".."c7", any letter case), and the row without it.
std::pair<std::string, uint16_t> RowColour(const std::string& row);

class TfrmItemHelp {
 public:
  TfrmItemHelp(shell::TSession& session, const ui::TUiContext& ctx,
               const graphics::TA2ImageLib* view);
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

}  // namespace windows
