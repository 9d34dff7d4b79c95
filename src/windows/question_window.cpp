/*
 * Shows a caption with up to three lines of text and turns OK, cancel, Enter and Escape into an
 * answer. ShowQuestion remembers the kind and key of a server question, Present fills and places
 * the box, and Answer sends the remembered pair back, with 1 for OK and 0 for cancel. AskQuit
 * reuses the same box for a local question: quit_mode_ is the flag that makes Ok call the Quit
 * callback instead of Answer.
 */
#include "windows/question_window.h"

#include "net/client_messages.h"
#include "net/layout.h"
#include "net/server_messages.h"
#include "platform/input.h"
#include "shell/session.h"
#include "ui/a2_controls.h"
#include "ui/a2_edit.h"
#include "ui/pictures.h"
#include "windows/dialog_parts.h"

namespace windows {

using ui::TControlDesc;
using ui::TKind;

namespace {

// Controls are found by these names as strings, so a renamed row breaks the lookups below. The
// text rows end in 0 to 2 because Present and Line build their names from an index, and their
// width of 336 is the width Present wraps to.
const TControlDesc kMessageBox[] = {
    {.kind = TKind::kLabel,
     .name = "A2LabelCaption",
     .left = 0,
     .top = 22,
     .width = 10,
     .height = 15},
    {.kind = TKind::kLabel,
     .name = "A2LabelText0",
     .left = 31,
     .top = 74,
     .width = 336,
     .height = 15,
     .font_color = kDialogInk},
    {.kind = TKind::kLabel,
     .name = "A2LabelText1",
     .left = 31,
     .top = 91,
     .width = 336,
     .height = 15,
     .font_color = kDialogInk},
    {.kind = TKind::kLabel,
     .name = "A2LabelText2",
     .left = 31,
     .top = 108,
     .width = 336,
     .height = 15,
     .font_color = kDialogInk},
    {.kind = TKind::kButton,
     .name = "A2ButtonOK",
     .left = 276,
     .top = 129,
     .width = 48,
     .height = 25},
    {.kind = TKind::kButton,
     .name = "A2ButtonCanCel",
     .left = 325,
     .top = 129,
     .width = 48,
     .height = 25},
};
const ui::TWindowDesc kMessageBoxWindow = {.name = "TFrmcMessageBox",
                                           .left = 10,
                                           .top = 10,
                                           .width = 400,
                                           .height = 195,
                                           .image_file = "Mess.bmp",
                                           .transparent = true,
                                           .controls = kMessageBox};

}  // namespace

TFrmcMessageBox::TFrmcMessageBox(shell::TSession& session, const ui::TUiContext& ctx,
                                 const graphics::TA2ImageLib* munetc)
    : session_(session), window_(std::make_unique<ui::TWindow>(kMessageBoxWindow, ctx)) {
  ui::TA2Button& ok = window_->Get<ui::TA2Button>("A2ButtonOK");
  ui::TA2Button& cancel = window_->Get<ui::TA2Button>("A2ButtonCanCel");
  GameFaces(ok, munetc, 47, 48);
  GameFaces(cancel, munetc, 49, 50);
  ok.OnClick = [this] { Ok(); };
  cancel.OnClick = [this] { Cancel(); };
  window_->Get<ui::TA2Label>("A2LabelCaption").Shadow = true;
  window_->Form().OnKeyDown = [this](int& key, uint32_t) {
    if (key == platform::vk::kReturn) Ok();
    if (key == platform::vk::kEscape) Cancel();
  };
}

TFrmcMessageBox::~TFrmcMessageBox() = default;

bool TFrmcMessageBox::Visible() const { return window_->Form().Visible; }
const std::string& TFrmcMessageBox::Caption() const {
  return window_->Get<ui::TA2Label>("A2LabelCaption").Caption;
}
// i must be 0 to 2, the text labels in the table.
const std::string& TFrmcMessageBox::Line(int i) const {
  return window_->Get<ui::TA2Label>("A2LabelText" + std::to_string(i)).Caption;
}

// Fits the caption label to its text and centres it: in the 400 wide form a caption 98 pixels wide
// gives width 100 and left 200 - 50 = 150.
void TFrmcMessageBox::Present(const std::string& caption, const std::string& text) {
  ui::TA2Label& c = window_->Get<ui::TA2Label>("A2LabelCaption");
  c.Caption = caption;
  c.Width = window_->Ui().Font().TextWidth(caption) + 2;
  c.Left = window_->Form().Width / 2 - c.Width / 2;
  const std::vector<std::string> lines = LayOutLines(window_->Ui().Font(), text, 336, 3);
  // All three labels are written on each call, so a shorter text leaves no line of the last one
  // behind; lines therefore needs at least three entries.
  for (int i = 0; i < 3; ++i)
    window_->Get<ui::TA2Label>("A2LabelText" + std::to_string(i)).Caption =
        lines[static_cast<size_t>(i)];
  // The place depends on AttribVisible at this moment, and an unset callback counts as false.
  CentreInGameView(window_->Form(), AttribVisible && AttribVisible());
  window_->Form().Show();
}

void TFrmcMessageBox::AskQuit() {
  quit_mode_ = true;
  Present(window_->Ui().Text("Morvane 종료"), window_->Ui().Text("종료하시겠습니까?"));
}

void TFrmcMessageBox::ShowQuestion(const net::SOpenWindow& m) {
  if (m.window != kWindowKind) return;
  kind_ = m.window;
  key_ = m.key;
  // A server question takes over a quit question still on screen, so OK must answer the server
  // again.
  quit_mode_ = false;
  Present(m.caption, m.text);
}

void TFrmcMessageBox::CloseQuestion() { window_->Form().Hide(); }

void TFrmcMessageBox::Answer(uint8_t answer) {
  net::CWindowAnswer a;
  a.window = kind_;
  a.key = key_;
  a.answer = answer;
  session_.SendData(net::WriteMessage(a));
  window_->Form().Hide();
  if (FocusChat) FocusChat();
}

void TFrmcMessageBox::Ok() {
  if (quit_mode_) {
    // Cleared before the callback runs; the return below keeps the local question from sending an
    // answer to the server.
    quit_mode_ = false;
    if (Quit) Quit();
    return;
  }
  Answer(1);
}

void TFrmcMessageBox::Cancel() {
  if (quit_mode_) {
    window_->Form().Hide();
    quit_mode_ = false;
  }
  Answer(0);
}

}  // namespace windows
