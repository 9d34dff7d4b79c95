// The chat history window: the chat lines in a list of 20 rows with a scroll bar, over the left
// part of the game view, with a frame from ".\ect\view.qln". It owns the chat manager. Clicking
// a line that names its speaker starts a whisper to that speaker; a view showing the newest line
// follows the new lines, a view scrolled up stays where it is.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "ui/window_desc.h"
#include "windows/chat_manager.h"

namespace graphics {
class TA2ImageLib;
}
namespace shell {
class TSession;
}
namespace ui {
class TA2ListBox;
}

namespace windows {

class TfrmHistory {
 public:
  static constexpr int kRows = 20;

  TfrmHistory(shell::TSession& session, const ui::TUiContext& ctx,
              const graphics::TA2ImageLib* view);
  ~TfrmHistory();

  ui::TWindow& Window() { return *window_; }
  TChatManager& Chat() { return *chat_; }
  ui::TA2ListBox& List() { return *list_; }
  bool Visible() const;
  void ShowHistory();
  void HideHistory();
  // One line further back (notches > 0) or on (< 0) while shown with more than a page of lines.
  void ScrollBy(int notches);
  // A click on a line that names its speaker (the bottom bar starts the whisper).
  std::function<void(const std::string& name)> OnStartWhisper;
  static const ui::TWindowDesc& Description();

 private:
  std::unique_ptr<ui::TWindow> window_;
  std::unique_ptr<TChatManager> chat_;
  ui::TA2ListBox* list_ = nullptr;
};

}  // namespace windows
