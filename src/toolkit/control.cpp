#include "toolkit/control.h"

#include <algorithm>

#include "platform/font.h"

namespace toolkit {

std::string FontPattern(const TFont& font) { return font.Bold ? font.Name + ":bold" : font.Name; }

TTextCache::TTextCache() : bitmap_(std::make_unique<platform::TextBitmap>()) {}
TTextCache::~TTextCache() = default;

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

void TControl::Insert(std::unique_ptr<TControl> child) {
  if (!child) return;
  child->parent_ = this;
  children_.push_back(std::move(child));
}

void TControl::Remove(TControl* child) {
  auto it = std::find_if(children_.begin(), children_.end(),
                         [&](const std::unique_ptr<TControl>& c) { return c.get() == child; });
  if (it == children_.end()) return;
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

TControl* TControl::ControlAt(int x, int y) {
  if (!Visible || !Enabled || !ClientRect().Contains(x, y)) return nullptr;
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
  TCanvas canvas = parent_canvas.Sub(parent_ ? BoundsRect() : ClientRect());
  if (canvas.ClipRect().Empty()) return;
  Paint(canvas);
  for (auto& c : children_) c->PaintTree(canvas);
}

void TControl::MouseDown(platform::MouseButton, int, int) {}
void TControl::MouseMove(int, int) {}

void TControl::MouseUp(platform::MouseButton button, int x, int y) {
  if (button == platform::MouseButton::kLeft && Captured() && ClientRect().Contains(x, y)) Click();
}

void TControl::Click() {
  if (OnClick) OnClick();
}

TForm::TForm(platform::FontRenderer* fonts, int width, int height)
    : fonts_(fonts), picture_(width, height) {
  Width = width;
  Height = height;
}

TForm::~TForm() { capture_ = hover_ = nullptr; }

void TForm::Paint(TCanvas& canvas) { canvas.FillRect(ClientRect(), Color); }

const graphics::TA2Image& TForm::Render() {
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

void TForm::Forget(const TControl* c) {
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
  if (e.kind != Kind::kMouseDown && e.kind != Kind::kMouseUp && e.kind != Kind::kMouseMove &&
      e.kind != Kind::kDoubleClick)
    return;
  // A holder that was hidden or disabled lets go.
  if (capture_ && (!capture_->Visible || !capture_->Enabled)) capture_ = nullptr;
  switch (e.kind) {
    case Kind::kMouseDown: {
      if (!capture_) {
        capture_ = ControlAt(e.x, e.y);
        capture_button_ = e.button;
      }
      UpdateHover(e.x, e.y);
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
      if (target) Send(target, e);
      if (release) {
        capture_ = nullptr;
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
