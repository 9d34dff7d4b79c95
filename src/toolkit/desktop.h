// TDesktop: the windows of one screen, front to back, and the routing of input among them:
// the mouse to the window under it (or to the one holding it while a button is down), keys
// and text to the active window's focused control, a modal window taking everything while it
// is shown, and drag and drop from a control of one window to a control of any window.
//
// Windows are TForms placed at their Left/Top on the screen; the desktop does not own them.
#pragma once

#include <functional>
#include <vector>

#include "platform/input.h"
#include "toolkit/control.h"

namespace toolkit {

class TDesktop {
 public:
  TDesktop() = default;
  ~TDesktop();
  TDesktop(const TDesktop&) = delete;
  TDesktop& operator=(const TDesktop&) = delete;

  // Adds a window behind every other (or does nothing when it is there).
  void AddBack(TForm* form);
  void Remove(TForm* form);
  void BringToFront(TForm* form);
  // Front to back.
  const std::vector<TForm*>& Forms() const { return forms_; }
  void SetOrder(std::vector<TForm*> front_to_back);

  // The window that gets keys: the last one pressed on or activated.
  TForm* ActiveForm() const { return active_; }
  void Activate(TForm* form);
  // While set and visible, only this window gets input.
  TForm* Modal = nullptr;

  void HandleInput(const platform::InputEvent& e);
  // The program lost the focus, and no release of a button held now will come: whoever holds
  // the mouse lets go of it without a click, and a drag ends dropped nowhere.
  void CancelMouse();

  // The frontmost visible window at a screen point, or nullptr.
  TForm* FormAt(int x, int y) const;
  // A drag in progress.
  bool Dragging() const { return drag_object_ != nullptr; }
  TDragObject* DragObject() const { return drag_object_; }
  TControl* DragSource() const { return drag_source_; }
  // The control under the pointer during a drag, and whether it accepts the record.
  TControl* DragTarget() const { return drag_target_; }
  bool DragAccepted() const { return drag_accepted_; }
  int MouseX() const { return mouse_x_; }
  int MouseY() const { return mouse_y_; }

  // Runs before any focus change of any window (the platform commits a composition there).
  std::function<void()> OnFocusChanging;

 private:
  void Forward(TForm* form, platform::InputEvent e);
  void UpdateDrag(int x, int y);
  void EndDrag(int x, int y);
  bool Usable(const TForm* f) const;

  std::vector<TForm*> forms_;
  TForm* active_ = nullptr;
  TForm* capture_ = nullptr;  // the window a button went down in
  TForm* hover_form_ = nullptr;
  // A press on a control that can start a drag.
  TControl* drag_candidate_ = nullptr;
  int press_x_ = 0, press_y_ = 0;
  TDragObject* drag_object_ = nullptr;
  TControl* drag_source_ = nullptr;
  TControl* drag_target_ = nullptr;
  bool drag_accepted_ = false;
  int mouse_x_ = 0, mouse_y_ = 0;
};

}  // namespace toolkit
