/*
 * HandleInput takes each event and picks one window for it. Keys and the wheel are settled first,
 * then a running drag, and what remains goes to the window holding the mouse or the one under it.
 * Forward then shifts the point into that window's coordinates and hands the event to the form,
 * which finds the control. The raw pointers to forms and controls are shared by all these steps,
 * so Remove has to run while a form and its controls are still alive.
 */
#include "toolkit/desktop.h"

#include <algorithm>
#include <cstdlib>

namespace toolkit {

using Kind = platform::InputEvent::Kind;

TDesktop::~TDesktop() {
  for (TForm* f : forms_) f->desktop_ = nullptr;
}

// A null form or one already listed is ignored, so a form is never listed twice through here. The
// form's OnFocusChanging is replaced; the new handler looks up the desktop's own when it runs, so
// that one may be set later.
void TDesktop::AddBack(TForm* form) {
  if (!form || std::find(forms_.begin(), forms_.end(), form) != forms_.end()) return;
  forms_.push_back(form);
  form->desktop_ = this;
  form->OnFocusChanging = [this] {
    if (OnFocusChanging) OnFocusChanging();
  };
}

void TDesktop::Remove(TForm* form) {
  auto it = std::find(forms_.begin(), forms_.end(), form);
  if (it == forms_.end()) return;
  forms_.erase(it);
  form->desktop_ = nullptr;
  if (active_ == form) active_ = nullptr;
  if (capture_ == form) capture_ = nullptr;
  if (hover_form_ == form) hover_form_ = nullptr;
  if (Modal == form) Modal = nullptr;
  // A drag that started in this form is dropped silently, without OnEndDrag. If only the target is
  // in it, the drag goes on and the next move finds a new target.
  if ((drag_source_ && drag_source_->Form() == form) ||
      (drag_candidate_ && drag_candidate_->Form() == form)) {
    drag_object_ = nullptr;
    drag_source_ = drag_candidate_ = drag_target_ = nullptr;
  }
  if (drag_target_ && drag_target_->Form() == form) drag_target_ = nullptr;
}

void TDesktop::BringToFront(TForm* form) {
  auto it = std::find(forms_.begin(), forms_.end(), form);
  if (it == forms_.end()) return;
  // Moves one form and keeps the order of the rest: A B C with C brought forward becomes C A B.
  std::rotate(forms_.begin(), it, it + 1);
}

void TDesktop::SetOrder(std::vector<TForm*> front_to_back) {
  // Newcomers are registered first so that they get their desktop pointer and focus handler. With
  // A B C listed and C D given, the result is C D A B.
  for (TForm* f : front_to_back) AddBack(f);
  // Keep exactly the given ones, in the given order, then any others as they were.
  std::vector<TForm*> rest;
  for (TForm* f : forms_)
    if (std::find(front_to_back.begin(), front_to_back.end(), f) == front_to_back.end())
      rest.push_back(f);
  forms_ = std::move(front_to_back);
  forms_.insert(forms_.end(), rest.begin(), rest.end());
}

void TDesktop::Activate(TForm* form) {
  if (form && std::find(forms_.begin(), forms_.end(), form) == forms_.end()) return;
  active_ = form;
}

// A modal window that is set but hidden blocks nobody.
bool TDesktop::Usable(const TForm* f) const {
  return f && f->Visible && f->Enabled && (!Modal || !Modal->Visible || f == Modal);
}

// Modal is not considered here: a blocked window still covers those behind it, so callers test the
// result with Usable.
TForm* TDesktop::FormAt(int x, int y) const {
  for (TForm* f : forms_)
    if (f->Visible && f->Enabled && f->BoundsRect().Contains(x, y)) return f;
  return nullptr;
}

void TDesktop::Forward(TForm* form, platform::InputEvent e) {
  // The event is a copy, so it can be shifted: a form at (100, 50) gets screen point (130, 70) as
  // (30, 20).
  e.x -= form->Left;
  e.y -= form->Top;
  form->HandleInput(e);
}

void TDesktop::UpdateDrag(int x, int y) {
  TControl* target = nullptr;
  int lx = 0, ly = 0;
  if (TForm* f = FormAt(x, y); f && Usable(f)) {
    target = f->ControlAt(x - f->Left, y - f->Top);
    if (target) {
      const auto [ox, oy] = target->OriginInForm();
      lx = x - f->Left - ox;
      ly = y - f->Top - oy;
    }
  }
  // The target is recorded even when it refuses the record. OnDragOver is asked again on every
  // move, so the answer may depend on the position.
  drag_target_ = target;
  drag_accepted_ = target && target->OnDragOver && target->OnDragOver(*drag_object_, lx, ly);
}

void TDesktop::EndDrag(int x, int y) {
  // The release may be at another point than the last move, so the target is asked once more.
  UpdateDrag(x, y);
  TControl* source = drag_source_;
  TControl* target = drag_accepted_ ? drag_target_ : nullptr;
  TDragObject* object = drag_object_;
  // The drag state is cleared before the handlers run, so they already see Dragging() as false.
  // OnDragDrop comes first, then OnEndDrag tells the source.
  drag_object_ = nullptr;
  drag_source_ = drag_target_ = nullptr;
  drag_accepted_ = false;
  if (target && target->OnDragDrop) {
    const auto [ox, oy] = target->OriginInForm();
    TForm* f = target->Form();
    target->OnDragDrop(*object, x - f->Left - ox, y - f->Top - oy);
  }
  if (source && source->OnEndDrag) source->OnEndDrag(target);
}

void TDesktop::CancelMouse() {
  drag_candidate_ = nullptr;
  if (drag_object_) {
    TControl* source = drag_source_;
    drag_object_ = nullptr;
    drag_source_ = drag_target_ = nullptr;
    drag_accepted_ = false;
    if (source && source->OnEndDrag) source->OnEndDrag(nullptr);
  }
  capture_ = nullptr;
  for (TForm* f : forms_) {
    if (!f->CaptureControl()) continue;
    f->ReleaseCapture();
    f->MouseLeft();
  }
}

void TDesktop::HandleInput(const platform::InputEvent& e) {
  if (Modal && !Modal->Visible) Modal = nullptr;
  // A window that was hidden, disabled or blocked by a modal one while holding the mouse loses it
  // here.
  if (capture_ && !Usable(capture_)) capture_ = nullptr;
  switch (e.kind) {
    case Kind::kKeyDown:
    case Kind::kKeyUp:
    case Kind::kText:
    case Kind::kComposition: {
      TForm* target = Modal ? Modal : active_;
      if (target && Usable(target)) Forward(target, e);
      return;
    }
    case Kind::kWheel: {
      // The wheel goes by the last known pointer position, not by the coordinates in its own
      // event.
      TForm* f = FormAt(mouse_x_, mouse_y_);
      if (!Usable(f)) f = Modal;
      if (f && Usable(f)) {
        platform::InputEvent w = e;
        w.x = mouse_x_;
        w.y = mouse_y_;
        Forward(f, w);
      }
      return;
    }
    default:
      break;
  }

  mouse_x_ = e.x;
  mouse_y_ = e.y;
  if (drag_object_) {
    if (e.kind == Kind::kMouseUp && e.button == platform::MouseButton::kLeft)
      EndDrag(e.x, e.y);
    else if (e.kind == Kind::kMouseMove)
      UpdateDrag(e.x, e.y);
    return;
  }

  TForm* under = FormAt(e.x, e.y);
  if (under && !Usable(under)) under = nullptr;
  TForm* target = capture_ ? capture_ : under;
  if (hover_form_ && hover_form_ != target) hover_form_->MouseLeft();
  hover_form_ = target;

  switch (e.kind) {
    case Kind::kMouseDown: {
      // A second button pressed while one is held stays with the same window and doesn't change
      // the active one.
      if (!capture_ && target) {
        capture_ = target;
        if (active_ != target) Activate(target);
      }
      if (!target) return;
      Forward(target, e);
      drag_candidate_ = nullptr;
      if (e.button == platform::MouseButton::kLeft) {
        // Read after Forward, because the form only knows which control holds the mouse once it
        // has handled the press.
        TControl* c = target->CaptureControl();
        if (c && c->OnStartDrag) {
          drag_candidate_ = c;
          press_x_ = e.x;
          press_y_ = e.y;
        }
      }
      return;
    }
    case Kind::kMouseMove: {
      // With a threshold of 4, a move by (2, 2) makes 4 and does nothing; (3, 2) makes 5 and
      // starts the drag.
      if (drag_candidate_ && capture_ &&
          std::abs(e.x - press_x_) + std::abs(e.y - press_y_) > drag_candidate_->DragThreshold) {
        TControl* source = drag_candidate_;
        // Cleared before asking, so a source that returns nullptr isn't asked again until the next
        // press.
        drag_candidate_ = nullptr;
        if (TDragObject* obj = source->OnStartDrag()) {
          drag_object_ = obj;
          drag_source_ = source;
          capture_->ReleaseCapture();
          capture_->MouseLeft();
          capture_ = nullptr;
          UpdateDrag(e.x, e.y);
          return;
        }
      }
      if (target) Forward(target, e);
      return;
    }
    case Kind::kMouseUp: {
      drag_candidate_ = nullptr;
      if (target) Forward(target, e);
      // The window keeps the mouse while one of its controls still holds it, as when another
      // button is released.
      if (target && !target->CaptureControl()) capture_ = nullptr;
      if (!target) capture_ = nullptr;
      return;
    }
    case Kind::kDoubleClick:
      if (target) Forward(target, e);
      return;
    default:
      return;
  }
}

}  // namespace toolkit
