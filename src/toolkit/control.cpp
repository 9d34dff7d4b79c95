/*
 * Implements a tree of controls whose root, a form, owns the input state and the picture they are
 * painted into. HandleInput sends keys and text to the focused control and mouse events to the
 * control holding the capture, or else to the one under the pointer, with coordinates shifted to
 * that control's own. Painting runs parent first through nested clipped canvases, and hit testing
 * runs the other way, topmost child first. The capture, hover and focus pointers do not own their
 * controls, so removing a subtree must clear them through Forget before it is destroyed.
 */
#include "toolkit/control.h"

#include <algorithm>

#include "platform/font.h"
#include "toolkit/desktop.h"

namespace toolkit {

std::string FontPattern(const TFont& font) { return font.Bold ? font.Name + ":bold" : font.Name; }

TTextCache::TTextCache() : bitmap_(std::make_unique<platform::TextBitmap>()) {}
TTextCache::~TTextCache() = default;

// Keeps one rendering, so the same text and font cost a comparison instead of a render. The
// returned reference shows the new content after a later call with another text or font. Empty
// text or null fonts give an empty bitmap.
const platform::TextBitmap& TTextCache::Get(platform::FontRenderer* fonts, const std::string& cp949,
                                            const TFont& font) {
  // The colour is applied when drawing; it does not change the rendering.
  TFont shape = font;
  shape.Color = 0;
  if (!valid_ || text_ != cp949 || !(font_ == shape)) {
    *bitmap_ = fonts && !cp949.empty() ? fonts->Render(cp949, FontPattern(shape), shape.Size)
                                       : platform::TextBitmap{};
    text_ = cp949;
    font_ = shape;
    valid_ = true;
  }
  return *bitmap_;
}

TControl::~TControl() {
  // Children first, while the tree above them still stands.
  while (!children_.empty()) Remove(children_.back().get());
}

void TControl::SetBounds(int left, int top, int width, int height) {
  Left = left;
  Top = top;
  Width = width;
  Height = height;
}

TForm* TControl::Form() const {
  const TControl* c = this;
  while (c->parent_) c = c->parent_;
  return dynamic_cast<TForm*>(const_cast<TControl*>(c));
}

// The root's own Left and Top are left out: a control at (10, 5) in a panel at (20, 30) gives (30,
// 35) wherever the form stands.
std::pair<int, int> TControl::OriginInForm() const {
  int x = 0, y = 0;
  for (const TControl* c = this; c->parent_; c = c->parent_) {
    x += c->Left;
    y += c->Top;
  }
  return {x, y};
}

platform::FontRenderer* TControl::Fonts() const {
  TForm* f = Form();
  return f ? f->FontRenderer() : nullptr;
}

// Takes ownership. The newest child is painted last and hit first, so insertion order is also
// stacking order.
void TControl::Insert(std::unique_ptr<TControl> child) {
  if (!child) return;
  child->parent_ = this;
  children_.push_back(std::move(child));
}

void TControl::Remove(TControl* child) {
  auto it = std::find_if(children_.begin(), children_.end(),
                         [&](const std::unique_ptr<TControl>& c) { return c.get() == child; });
  if (it == children_.end()) return;
  // Must come before the destruction: Forget follows parent links from the held controls up to
  // this child.
  if (TForm* f = Form()) f->Forget(child);
  std::unique_ptr<TControl> gone = std::move(*it);
  children_.erase(it);
  gone.reset();
}

bool TControl::Contains(const TControl* c) const {
  for (; c; c = c->parent_)
    if (c == this) return true;
  return false;
}

// Takes x and y in this control's own coordinates. A hidden or disabled control takes its whole
// subtree out of the search, and the point can then fall to a sibling behind it or to the parent.
TControl* TControl::ControlAt(int x, int y) {
  if (!Visible || !Enabled || !HitTest(x, y)) return nullptr;
  for (auto it = children_.rbegin(); it != children_.rend(); ++it)
    if (TControl* hit = (*it)->ControlAt(x - (*it)->Left, y - (*it)->Top)) return hit;
  return this;
}

bool TControl::MouseInside() const {
  const TForm* f = Form();
  return f && f->HoverControl() == this;
}

bool TControl::Captured() const {
  const TForm* f = Form();
  return f && f->CaptureControl() == this;
}

void TControl::PaintTree(TCanvas& parent_canvas) {
  if (!Visible) return;
  // A child's rectangle is in its parent's coordinates. The root instead starts at 0, 0, because
  // its canvas already begins at the form's corner.
  TCanvas canvas = parent_canvas.Sub(parent_ ? BoundsRect() : ClientRect());
  if (canvas.ClipRect().Empty()) return;
  Paint(canvas);
  for (auto& c : children_) c->PaintTree(canvas);
}

bool TControl::Showing() const {
  for (const TControl* c = this; c; c = c->parent_)
    if (!c->Visible) return false;
  return true;
}

bool TControl::Focused() const {
  const TForm* f = Form();
  return f && f->ActiveControl() == this;
}

void TControl::SetFocus() {
  if (TForm* f = Form(); f && CanFocus()) f->SetActiveControl(this);
}

void TControl::MouseDown(platform::MouseButton button, int x, int y) {
  if (OnMouseDown) OnMouseDown(button, x, y);
}

void TControl::MouseMove(int x, int y) {
  if (OnMouseMove) OnMouseMove(x, y);
}

void TControl::MouseUp(platform::MouseButton button, int x, int y) {
  // The release of a double click's second press is no click: the double click was it.
  const bool click = button == platform::MouseButton::kLeft && Captured() &&
                     ClientRect().Contains(x, y) && !double_press_;
  // Runs after the click was decided, so a handler that moves the control or drops the capture
  // does not change the outcome.
  if (OnMouseUp) OnMouseUp(button, x, y);
  if (click) Click();
}

void TControl::DblClick() {
  if (OnDblClick) OnDblClick();
}

void TControl::KeyDown(int key, uint32_t shift) {
  if (OnKeyDown) OnKeyDown(key, shift);
}

void TControl::KeyUp(int key, uint32_t shift) {
  if (OnKeyUp) OnKeyUp(key, shift);
}

void TControl::DoEnter() {
  if (OnEnter) OnEnter();
}

void TControl::DoExit() {
  if (OnExit) OnExit();
}

void TControl::Click() {
  if (OnClick) OnClick();
}

TForm::TForm(platform::FontRenderer* fonts, int width, int height)
    : fonts_(fonts), picture_(width, height) {
  Width = width;
  Height = height;
}

TForm::~TForm() {
  // A form may go before the desktop it stands on: the desktop must not keep it.
  if (desktop_) desktop_->Remove(this);
  // The children are deleted later, in ~TControl, where the object is no longer a TForm. Form()
  // then gives nullptr and Remove skips Forget, so the pointers are cleared here.
  capture_ = hover_ = focus_ = nullptr;
}

void TForm::Paint(TCanvas& canvas) { canvas.FillRect(ClientRect(), Color); }

const graphics::TA2Image& TForm::Render() {
  // The picture's width is a multiple of 4, so the rounded width is compared: a form 101 wide has
  // a picture 104 wide, and comparing 101 would make a new picture on each call.
  if (picture_.Height() != Height || picture_.Width() != graphics::RoundWidth(Width))
    picture_ = graphics::TA2Image(Width, Height);
  TCanvas canvas(picture_);
  // The columns that round the width up to 4 are not part of the form.
  TCanvas inside = canvas.Sub(ClientRect());
  PaintTree(inside);
  return picture_;
}

void TForm::Close() {
  if (OnClose) OnClose();
}

void TForm::Show() {
  if (Visible) return;
  Visible = true;
  if (OnShow) OnShow();
  // OnShow may hide the form again. Hide has then already reported false, and a late true would
  // contradict it.
  if (OnPainterShown && Visible) OnPainterShown(true);
}

void TForm::Hide() {
  if (!Visible) return;
  Visible = false;
  capture_ = nullptr;
  MouseLeft();
  if (OnPainterShown) OnPainterShown(false);
  if (OnHide) OnHide();
}

// Null takes the focus away, and a control outside this form is refused. OnFocusChanging still
// sees the old focus, while the old control's DoExit already sees the new one.
void TForm::SetActiveControl(TControl* c) {
  if (c == focus_) return;
  if (c && !Contains(c)) return;
  if (OnFocusChanging) OnFocusChanging();
  TControl* old = focus_;
  focus_ = c;
  if (old) old->DoExit();
  // The exit handler may have moved the focus on; only announce what still holds.
  if (c && focus_ == c) c->DoEnter();
}

namespace {
// Collects a parent before its children, in insertion order, which becomes the Tab order.
void CollectFocusable(TControl* c, std::vector<TControl*>& out) {
  if (!c->Visible) return;
  if (c->TabStop && c->Enabled) out.push_back(c);
  for (auto& child : c->Controls()) CollectFocusable(child.get(), out);
}
}  // namespace

TControl* TForm::FindNextControl(TControl* from, bool forward) const {
  std::vector<TControl*> order;
  for (auto& child : Controls()) CollectFocusable(child.get(), order);
  if (order.empty()) return nullptr;
  auto it = std::find(order.begin(), order.end(), from);
  if (it == order.end()) return forward ? order.front() : order.back();
  const size_t i = static_cast<size_t>(it - order.begin());
  const size_t n = order.size();
  // Wraps at both ends. Adding n keeps the unsigned index from going below zero: with 3 controls,
  // back from 0 is (0 + 3 - 1) % 3 = 2.
  return order[forward ? (i + 1) % n : (i + n - 1) % n];
}

void TForm::MouseLeft() {
  if (hover_) {
    TControl* was = hover_;
    // Cleared before the call, so MouseInside() is already false in the handler.
    hover_ = nullptr;
    was->MouseLeave();
  }
}

void TForm::ReleaseCapture() { capture_ = nullptr; }

void TForm::Forget(const TControl* c) {
  if (focus_ && c->Contains(focus_)) focus_ = nullptr;
  for (TControl** p : {&capture_, &hover_}) {
    if (*p && c->Contains(*p)) {
      *p = nullptr;
    }
  }
}

void TForm::Send(TControl* c, const platform::InputEvent& e) {
  const auto [ox, oy] = c->OriginInForm();
  const int x = e.x - ox, y = e.y - oy;
  switch (e.kind) {
    case platform::InputEvent::Kind::kMouseDown:
      // Set before MouseDown and kept until the next press, because MouseUp reads it to decide on
      // a click.
      c->double_press_ = (e.shift & platform::kDouble) != 0;
      c->MouseDown(e.button, x, y);
      break;
    case platform::InputEvent::Kind::kMouseUp:
      c->MouseUp(e.button, x, y);
      break;
    case platform::InputEvent::Kind::kMouseMove:
      c->MouseMove(x, y);
      break;
    case platform::InputEvent::Kind::kDoubleClick:
      c->DblClick();
      break;
    default:
      break;
  }
}

void TForm::UpdateHover(int x, int y) {
  TControl* now = ControlAt(x, y);
  if (capture_ && now != capture_) now = nullptr;  // while held, only the holder can be hovered
  if (now == hover_) return;
  TControl* was = hover_;
  hover_ = now;
  if (was) was->MouseLeave();
  if (now) now->MouseEnter();
}

void TForm::HandleInput(const platform::InputEvent& e) {
  using Kind = platform::InputEvent::Kind;
  shift_ = e.shift;
  // The focused control must still be able to take keys.
  if (focus_ && (!focus_->Showing() || !focus_->Enabled)) focus_ = nullptr;
  switch (e.kind) {
    case Kind::kKeyDown: {
      if (e.key == platform::vk::kTab && !(e.shift & (platform::kCtrl | platform::kAlt))) {
        // Tab is used up here even when no control can take the focus; with Ctrl or Alt it goes to
        // the focused control as an ordinary key.
        if (TControl* next = FindNextControl(focus_, !(e.shift & platform::kShift)))
          SetActiveControl(next);
        return;
      }
      if (focus_) focus_->KeyDown(e.key, e.shift);
      return;
    }
    case Kind::kKeyUp:
      if (focus_) focus_->KeyUp(e.key, e.shift);
      return;
    case Kind::kText:
      if (focus_) focus_->TextInput(e.text);
      return;
    case Kind::kComposition:
      if (focus_) focus_->CompositionChanged(e.text);
      return;
    case Kind::kWheel: {
      TControl* target = ControlAt(e.x, e.y);
      // Over the bare form or outside it, the wheel goes to the focused control.
      if (target == this || !target) target = focus_;
      if (target) target->MouseWheel(e.wheel);
      return;
    }
    default:
      break;
  }
  // A holder that was hidden or disabled lets go.
  if (capture_ && (!capture_->Showing() || !capture_->Enabled)) capture_ = nullptr;
  switch (e.kind) {
    case Kind::kMouseDown: {
      // A second button pressed during a hold changes neither the holder nor the remembered
      // button. With left held, pressing and releasing right leaves the capture in place.
      if (!capture_) {
        capture_ = ControlAt(e.x, e.y);
        capture_button_ = e.button;
      }
      UpdateHover(e.x, e.y);
      // A left press gives the focus to a control that takes it.
      if (capture_ && e.button == platform::MouseButton::kLeft) {
        // Climbs from the pressed control to the nearest ancestor that takes the focus, stopping
        // short of the form. If none does, the focus stays where it was.
        for (TControl* c = capture_; c && c != this; c = c->Parent())
          if (c->CanFocus()) {
            SetActiveControl(c);
            break;
          }
      }
      // Checked again because the focus handlers above may have hidden the form or removed the
      // control, which clears the capture.
      if (capture_) Send(capture_, e);
      break;
    }
    case Kind::kMouseMove: {
      UpdateHover(e.x, e.y);
      if (TControl* target = capture_ ? capture_ : hover_) Send(target, e);
      break;
    }
    case Kind::kMouseUp: {
      TControl* target = capture_ ? capture_ : ControlAt(e.x, e.y);
      // A click handler may ask the form to close, but must not destroy it here: work that
      // does should be posted to the loop.
      const bool release = capture_ && e.button == capture_button_;
      // Sent while the capture still holds, since MouseUp counts a click only when Captured() is
      // true.
      if (target) Send(target, e);
      if (release) {
        capture_ = nullptr;
        // During the hold nothing but the holder could be hovered, so the control now under the
        // pointer gets its MouseEnter here.
        UpdateHover(e.x, e.y);
      }
      break;
    }
    case Kind::kDoubleClick: {
      if (TControl* target = capture_ ? capture_ : ControlAt(e.x, e.y)) Send(target, e);
      break;
    }
    default:
      break;
  }
}

}  // namespace toolkit
