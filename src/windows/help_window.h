// TfrmHelp: one help page at a time, from the installed help files by name or whole from the
// server (message 63): a title, four text lines, a picture, body lines (links to other pages
// or commands to the server) and up to four buttons. Hiding it gives the chat line the focus.
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <span>
#include <string>

#include "data/help.h"
#include "graphics/image.h"
#include "graphics/image_lib.h"
#include "ui/window_desc.h"
#include "windows/help_page.h"

namespace shell {
class TSession;
}
namespace ui {
class TA2Button;
class TA2Label;
class TA2ListBox;
}  // namespace ui

namespace net {
struct SHelp;
}  // namespace net

namespace windows {

class TfrmHelp {
 public:
  TfrmHelp(shell::TSession& session, const ui::TUiContext& ctx, const graphics::TA2ImageLib* view);
  ~TfrmHelp();

  ui::TWindow& Window() { return *window_; }
  bool Visible() const;
  // Reads ".\ect\help.idx"; a missing index says "File Open Error".
  void LoadIndex();
  void OpenHelp(const std::string& name);
  // Message 63.
  void ShowHelpMessage(const net::SHelp& m);
  void RenderPage();
  void ClickButton(int i);
  // A click on the selected body line.
  void ClickLine();

  const std::string& Markup() const { return markup_; }
  const THelpPage& Page() const { return page_; }
  const graphics::TA2Image& TitlePicture() const { return title_; }
  const graphics::TA2Image& Picture() const { return picture_; }
  ui::TA2Label& TextLine(int i);
  ui::TA2ListBox& List() { return *list_; }
  ui::TA2Button& Button(int i);
  bool Narrow() const { return page_.has_image; }

  std::function<void()> FocusChat;
  std::function<void()> BringToFront;
  std::function<void()> StopWalking;
  // A picture of the sprite libraries: the library file and the picture number.
  std::function<const graphics::TA2Image*(const std::string& library, int index)> SpriteImage;

 private:
  void SendCommand(const std::string& text);
  void Layout(bool narrow);

  shell::TSession& session_;
  std::unique_ptr<ui::TWindow> window_;
  const graphics::TA2ImageLib* view_ = nullptr;
  data::THelpClass help_;
  std::string markup_;
  THelpPage page_;
  graphics::TA2Image title_, picture_;
  ui::TA2ListBox* list_ = nullptr;
};

}  // namespace windows
