// The message boxes of the client (a question before deleting a character, a lost connection,
// a refused version), drawn in the game's own picture in front of every window and answered
// with the mouse, Enter and Esc, or by a script. One box at a time; a box asked for while one
// is open waits its turn.
#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <string>

#include "shell/session.h"
#include "ui/window_desc.h"

namespace graphics {
class TA2ImageLib;
}

namespace game {

class TMessageBox {
 public:
  // munetc: the library with the OK and cancel button pictures (47..50); may be null.
  TMessageBox(const ui::TUiContext& ctx, const graphics::TA2ImageLib* munetc);
  ~TMessageBox();

  void Show(const std::string& text, const std::string& caption, shell::TMessageButtons buttons,
            std::function<void(bool ok)> done);
  // Answers the box on screen; false when none is open.
  bool Answer(bool ok);
  bool Open() const;
  const std::string& Text() const { return text_; }
  const std::string& Caption() const { return caption_; }
  ui::TWindow& Window() { return *window_; }

 private:
  struct Pending {
    std::string text, caption;
    shell::TMessageButtons buttons;
    std::function<void(bool)> done;
  };
  void Present(Pending p);
  void Paint(graphics::TA2Image& image);
  std::unique_ptr<ui::TWindow> window_;
  std::string text_, caption_;
  std::function<void(bool)> done_;
  std::deque<Pending> waiting_;
};

}  // namespace game
