// The base of the window toolkit: controls in a tree, painted back to front, and a form at the
// root that owns the picture they paint into and routes the mouse to them.
//
// A control's position (Left, Top) is relative to its parent; it paints in its own coordinates
// and is clipped to its bounds and to its parent's. Among siblings the one added last is in
// front: it paints last and gets the mouse first.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "graphics/image.h"
#include "platform/input.h"
#include "toolkit/canvas.h"

namespace platform {
class FontRenderer;
struct TextBitmap;
}  // namespace platform

namespace toolkit {

class TForm;
class TDesktop;

// What a drag carries from its source to the control it is dropped on. Windows derive their own
// records from it; a drop target looks at the record to accept or refuse it.
class TDragObject {
 public:
  virtual ~TDragObject() = default;
};

// A font as the controls use it: a family for fontconfig, a size in points at 96 dots per inch
// (9 points = 12 pixels), bold, and the colour of the text.
struct TFont {
  std::string Name = "Arial";
  int Size = 9;
  bool Bold = false;
  uint16_t Color = 0;
  bool operator==(const TFont&) const = default;
};

enum class TAlignment { kLeft, kCenter, kRight };

class TControl {
 public:
  TControl() = default;
  virtual ~TControl();
  TControl(const TControl&) = delete;
  TControl& operator=(const TControl&) = delete;

  std::string Name;
  int Left = 0, Top = 0, Width = 0, Height = 0;
  bool Visible = true;
  bool Enabled = true;
  int Tag = 0;
  std::string Hint;  // CP949; shown by the skinned controls while the mouse is over them
  // Takes the keyboard focus: by a left press on it, by SetFocus and by Tab, which walks the
  // form's focusable controls in tree order.
  bool TabStop = false;
  // Runs on a click (a press and a release of the left button over the control).
  std::function<void()> OnClick;
  std::function<void()> OnDblClick;
  // Mouse events in the control's coordinates, after the control's own handling.
  std::function<void(platform::MouseButton, int x, int y)> OnMouseDown;
  std::function<void(int x, int y)> OnMouseMove;
  std::function<void(platform::MouseButton, int x, int y)> OnMouseUp;
  // Keys, before the control's own handling: setting key to 0 keeps the control from seeing it.
  std::function<void(int& key, uint32_t shift)> OnKeyDown;
  std::function<void(int& key, uint32_t shift)> OnKeyUp;
  // Focus gained and lost.
  std::function<void()> OnEnter;
  std::function<void()> OnExit;

  // Drag and drop. A left press on a control with OnStartDrag that moves more than DragThreshold
  // pixels starts a drag: the handler returns the record (nullptr: no drag); the record must live
  // until OnEndDrag. While dragging, the control under the pointer is asked OnDragOver (no handler:
  // refused); releasing over one that accepted runs its OnDragDrop. OnEndDrag tells the source
  // where the drag ended (nullptr: refused or nowhere).
  std::function<TDragObject*()> OnStartDrag;
  // How far (horizontal plus vertical pixels) the pointer must move before a drag starts.
  int DragThreshold = 4;
  std::function<bool(TDragObject& source, int x, int y)> OnDragOver;
  std::function<void(TDragObject& source, int x, int y)> OnDragDrop;
  std::function<void(TControl* target)> OnEndDrag;

  void SetBounds(int left, int top, int width, int height);
  TRect BoundsRect() const { return TRect::Bounds(Left, Top, Width, Height); }
  TRect ClientRect() const { return {0, 0, Width, Height}; }

  TControl* Parent() const { return parent_; }
  // The form at the root of the tree, or nullptr.
  TForm* Form() const;
  // The control's top-left corner in the form's coordinates.
  std::pair<int, int> OriginInForm() const;

  // Makes a child, owned by this control, in front of the children made before.
  template <class T, class... Args>
  T* Add(Args&&... args) {
    auto child = std::make_unique<T>(std::forward<Args>(args)...);
    T* raw = child.get();
    Insert(std::move(child));
    return raw;
  }
  void Insert(std::unique_ptr<TControl> child);
  // Destroys a child (and its children).
  void Remove(TControl* child);
  const std::vector<std::unique_ptr<TControl>>& Controls() const { return children_; }

  // Whether (x, y) of this control's coordinates is on it (its client rectangle, unless a
  // control reaches further, as an open drop-down list does).
  virtual bool HitTest(int x, int y) const { return ClientRect().Contains(x, y); }
  // The frontmost visible and enabled control at (x, y) of this control's coordinates: this
  // control, one of its descendants, or nullptr when the point is outside.
  TControl* ControlAt(int x, int y);
  // True while the mouse is over this control (and, while a control holds the mouse, only
  // over that one).
  bool MouseInside() const;
  // True while this control holds the mouse (a button went down over it and is still held).
  bool Captured() const;

  // Paints this control and its children. The canvas's origin is the parent's top-left corner.
  void PaintTree(TCanvas& parent_canvas);

  // Visible, and every container up to the form too.
  bool Showing() const;
  bool Focused() const;
  // Gives this control the keyboard focus (when it can take it).
  void SetFocus();
  virtual bool CanFocus() const { return TabStop && Showing() && Enabled; }

  // Mouse events, in this control's coordinates.
  virtual void MouseDown(platform::MouseButton button, int x, int y);
  virtual void MouseMove(int x, int y);
  virtual void MouseUp(platform::MouseButton button, int x, int y);
  virtual void DblClick();
  virtual void MouseEnter() {}
  virtual void MouseLeave() {}
  virtual void MouseWheel(int notches) { (void)notches; }
  virtual void Click();
  // Keyboard events, for the focused control. KeyDown runs OnKeyDown first.
  virtual void KeyDown(int key, uint32_t shift);
  virtual void KeyUp(int key, uint32_t shift);
  // Committed text (CP949) and the syllable being composed (empty: none).
  virtual void TextInput(const std::string& cp949) { (void)cp949; }
  virtual void CompositionChanged(const std::string& cp949) { (void)cp949; }
  // The focus arrives or leaves; they run OnEnter and OnExit.
  virtual void DoEnter();
  virtual void DoExit();

 protected:
  // Paints the control itself; the canvas's origin is its top-left corner, clipped to it.
  virtual void Paint(TCanvas& canvas) { (void)canvas; }
  // The font renderer of the form, or nullptr.
  platform::FontRenderer* Fonts() const;

 private:
  friend class TForm;
  bool Contains(const TControl* c) const;
  bool double_press_ = false;  // the press being held is the second of a double click
  TControl* parent_ = nullptr;
  std::vector<std::unique_ptr<TControl>> children_;
};

// The root of a window: its picture, the font renderer its controls draw text with, and the
// routing of mouse events with capture (the control a button went down on gets every mouse event
// until the button is released).
class TForm : public TControl {
 public:
  TForm(platform::FontRenderer* fonts, int width, int height);
  ~TForm() override;

  std::string Caption;
  uint16_t Color = 0;

  platform::FontRenderer* FontRenderer() const { return fonts_; }

  // Paints the whole form back to front and returns its picture (Width rounded up to 4
  // pixels a row; hand it over with that pitch).
  const graphics::TA2Image& Render();
  const graphics::TA2Image& Picture() const { return picture_; }

  // Mouse events in the form's coordinates; other events are ignored.
  void HandleInput(const platform::InputEvent& e);
  TControl* CaptureControl() const { return capture_; }
  TControl* HoverControl() const { return hover_; }

  // Asks the form to close: runs OnClose.
  void Close();
  std::function<void()> OnClose;

  // Showing and hiding a window: Visible changes, then OnShow or OnHide runs (only when it
  // changed). Hiding takes the mouse and the focus away from its controls' point of view: the
  // form keeps its ActiveControl for the next time it is shown.
  void Show();
  void Hide();
  std::function<void()> OnShow;
  std::function<void()> OnHide;
  // For the window's painter: runs after OnShow with true, before OnHide with false.
  std::function<void(bool shown)> OnPainterShown;

  // Keyboard focus.
  TControl* ActiveControl() const { return focus_; }
  // Moves the focus (nullptr: none). Runs the old control's DoExit and the new one's DoEnter.
  void SetActiveControl(TControl* c);
  // The next (or previous) control that can take the focus, in tree order, wrapping round.
  TControl* FindNextControl(TControl* from, bool forward) const;
  // Shift state of the event being handled.
  uint32_t Shift() const { return shift_; }
  // The desktop the form is on, or nullptr.
  TDesktop* Desktop() const { return desktop_; }
  // Runs before the focus moves (the platform commits a syllable in composition there).
  std::function<void()> OnFocusChanging;
  // The mouse went to another form: nothing here is hovered any more.
  void MouseLeft();
  // Lets go of the mouse without a release (a drag took it over).
  void ReleaseCapture();

 protected:
  void Paint(TCanvas& canvas) override;

 private:
  friend class TControl;
  // A control is going away: it must not keep the mouse.
  void Forget(const TControl* c);
  void UpdateHover(int x, int y);
  void Send(TControl* c, const platform::InputEvent& e);

  friend class TDesktop;
  platform::FontRenderer* fonts_;
  graphics::TA2Image picture_;
  TDesktop* desktop_ = nullptr;
  TControl* focus_ = nullptr;
  uint32_t shift_ = 0;
  TControl* capture_ = nullptr;
  platform::MouseButton capture_button_ = platform::MouseButton::kLeft;
  TControl* hover_ = nullptr;
};

// A text rendered once and kept while neither the text nor the font changes.
class TTextCache {
 public:
  TTextCache();
  ~TTextCache();
  const platform::TextBitmap& Get(platform::FontRenderer* fonts, const std::string& cp949,
                                  const TFont& font);

 private:
  std::unique_ptr<platform::TextBitmap> bitmap_;
  std::string text_;
  TFont font_;
  bool valid_ = false;
};

// The family name fontconfig is asked for ("Arial:bold" for a bold Arial).
std::string FontPattern(const TFont& font);

}  // namespace toolkit
