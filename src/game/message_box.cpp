/*
 * Shows one question at a time and reports the answer through a callback. Show either presents the
 * box or, when one is already on screen, queues it; Answer, called by the buttons, the keys or
 * from outside, hides the box, runs the callback and then presents the next in line. The text,
 * caption and callback kept in the object belong to the box on screen, while those still waiting
 * carry their own.
 */
#include "game/message_box.h"

#include "graphics/glyph_font.h"
#include "graphics/image_lib.h"
#include "platform/input.h"
#include "ui/a2_controls.h"

namespace game {

namespace {

using ui::TKind;
using PK = ui::pictures::TPictureKind;
constexpr uint16_t kInk = 1057;

const ui::TControlDesc kControls[] = {
    {.kind = TKind::kButton, .name = "BtnOK", .left = 0, .top = 150, .width = 48, .height = 25},
    {.kind = TKind::kButton, .name = "BtnCancel", .left = 0, .top = 150, .width = 48, .height = 25},
};

const ui::TWindowDesc kWindow = {
    .name = "MessageBox",
    .left = 120,
    .top = 110,
    .width = 400,
    .height = 195,
    .image_file = "Mess.bmp",
    .color = graphics::Pack(24, 21, 15),
    .transparent = true,
    .controls = kControls,
};

// Library pictures are used only when both are there and the first is wider than 4 pixels;
// otherwise both faces are drawn, so the two states never come from different sources.
void UseImages(const ui::TUiContext& ui, ui::TA2Button& b, const graphics::TA2ImageLib* lib, int up,
               int down, const char* caption) {
  const graphics::TA2Image* u = lib ? lib->Images(up) : nullptr;
  const graphics::TA2Image* d = lib ? lib->Images(down) : nullptr;
  if (u && d && u->Width() > 4) {
    b.SetUpImage(*u);
    b.SetDownImage(*d);
  } else {
    b.SetUpImage(ui::pictures::ButtonFace(&ui.Font(), 48, 25, ui.Text(caption), false));
    b.SetDownImage(ui::pictures::ButtonFace(&ui.Font(), 48, 25, ui.Text(caption), true));
  }
}

}  // namespace

TMessageBox::TMessageBox(const ui::TUiContext& ctx, const graphics::TA2ImageLib* munetc)
    : window_(std::make_unique<ui::TWindow>(kWindow, ctx)) {
  auto& ok = window_->Get<ui::TA2Button>("BtnOK");
  auto& cancel = window_->Get<ui::TA2Button>("BtnCancel");
  UseImages(window_->Ui(), ok, munetc, 47, 48, "확인");
  UseImages(window_->Ui(), cancel, munetc, 49, 50, "취소");
  ok.OnClick = [this] { Answer(true); };
  cancel.OnClick = [this] { Answer(false); };
  window_->Form().OnKeyDown = nullptr;
  window_->Painter().OnAdxPaintStart = [this](graphics::TA2Image& image) { Paint(image); };
  // Enter answers OK, Esc cancel: the buttons take the focus for the keys.
  ok.TabStop = cancel.TabStop = true;
  // Esc answers false when there is a cancel button and true when OK is the only one.
  auto keys = [this](int& key, uint32_t) {
    if (key == platform::vk::kReturn) Answer(true);
    if (key == platform::vk::kEscape) Answer(!window_->Get<ui::TA2Button>("BtnCancel").Visible);
  };
  ok.OnKeyDown = keys;
  cancel.OnKeyDown = keys;
}

TMessageBox::~TMessageBox() = default;

bool TMessageBox::Open() const { return window_->Form().Visible; }

void TMessageBox::Show(const std::string& text, const std::string& caption,
                       shell::TMessageButtons buttons, std::function<void(bool ok)> done) {
  Pending p{text, caption, buttons, std::move(done)};
  if (Open()) {
    waiting_.push_back(std::move(p));
    return;
  }
  Present(std::move(p));
}

// With the declared sizes, 400 for the box and 48 for a button, a pair sits at 140 and 212, and a
// lone OK at 176.
void TMessageBox::Present(Pending p) {
  text_ = std::move(p.text);
  caption_ = std::move(p.caption);
  done_ = std::move(p.done);
  auto& ok = window_->Get<ui::TA2Button>("BtnOK");
  auto& cancel = window_->Get<ui::TA2Button>("BtnCancel");
  const int w = window_->Form().Width;
  if (p.buttons == shell::TMessageButtons::kOkCancel) {
    cancel.Visible = true;
    ok.Left = w / 2 - ok.Width - 12;
    cancel.Left = w / 2 + 12;
  } else {
    cancel.Visible = false;
    ok.Left = (w - ok.Width) / 2;
  }
  window_->Form().Show();
  ok.SetFocus();
}

bool TMessageBox::Answer(bool ok) {
  if (!Open()) return false;
  // The callback is taken out first because it may itself call Show, and Present would then
  // overwrite done_ while it runs.
  auto done = std::move(done_);
  done_ = nullptr;
  window_->Form().Hide();
  if (done) done(ok);
  // If the callback opened a new box, the queue stays as it is until that one is answered.
  if (!Open() && !waiting_.empty()) {
    Pending next = std::move(waiting_.front());
    waiting_.pop_front();
    Present(std::move(next));
  }
  return true;
}

void TMessageBox::Paint(graphics::TA2Image& image) {
  // The caption in the dark band, the text on the parchment, wrapped and centred.
  const int w = window_->Form().Width;
  window_->Ui().Font().DrawText(image, (w - window_->Ui().Font().TextWidth(caption_)) / 2 + 1, 9,
                                caption_, 1057);
  window_->Ui().Font().DrawText(image, (w - window_->Ui().Font().TextWidth(caption_)) / 2, 8,
                                caption_, graphics::Pack(31, 28, 18));
  std::string rest = text_;
  int y = 52;
  // Lines start at y = 52 and step by 16, so at most six are drawn, the last at 132; further text
  // is left out. An empty head ends the loop, which otherwise might not advance.
  while (!rest.empty() && y < 140) {
    auto [head, tail] = window_->Ui().Font().SplitToWidth(rest, w - 48);
    if (head.empty()) break;
    window_->Ui().Font().DrawText(image, (w - window_->Ui().Font().TextWidth(head)) / 2, y, head,
                                  kInk);
    y += 16;
    rest = std::move(tail);
  }
}

}  // namespace game
