/*
 * Asks for a password twice and sends it once both entries agree. ShowPassword keeps the kind from
 * the server's message, empties the fields and shows the window; Ok later sends that kind back
 * with the password. Enter moves from the first field to the second and from there to Ok, while
 * Escape in either field runs Cancel. Both Cancel and a successful Ok empty the fields, hide the
 * window and hand the focus on through FocusChat if it is set.
 */
#include "windows/password_window.h"

#include "net/client_messages.h"
#include "net/layout.h"
#include "net/server_messages.h"
#include "platform/input.h"
#include "shell/session.h"
#include "shell/text_helpers.h"
#include "ui/a2_controls.h"
#include "ui/a2_edit.h"
#include "ui/pictures.h"
#include "windows/dialog_parts.h"

namespace windows {

using graphics::Pack;
using ui::TControlDesc;
using ui::TKind;

namespace {

// A2Label1 has no caption here because it is the line for the mismatch notice. The tops of the two
// edit fields, 83 and 111, are repeated in the paint handler and must change together with it. The
// limit of 8 characters matches the cut made in Ok.
const TControlDesc kPassword[] = {
    {.kind = TKind::kLabel,
     .name = "A2ILabel1",
     .left = 0,
     .top = 22,
     .width = 400,
     .height = 15,
     .caption = "비밀번호",
     .centred = true},
    {.kind = TKind::kLabel,
     .name = "LbPass",
     .left = 60,
     .top = 82,
     .width = 96,
     .height = 15,
     .caption = "비밀번호",
     .font_color = kDialogInk},
    {.kind = TKind::kLabel,
     .name = "LbConfirm",
     .left = 60,
     .top = 110,
     .width = 96,
     .height = 15,
     .caption = "비밀번호 확인",
     .font_color = kDialogInk},
    {.kind = TKind::kEdit,
     .name = "EdPass",
     .left = 161,
     .top = 83,
     .width = 121,
     .height = 13,
     .max_length = 8,
     .pass_char = '*',
     .edit_color = kDialogInkEdit},
    {.kind = TKind::kEdit,
     .name = "EdConfirm",
     .left = 161,
     .top = 111,
     .width = 121,
     .height = 13,
     .max_length = 8,
     .pass_char = '*',
     .edit_color = kDialogInkEdit},
    {.kind = TKind::kLabel,
     .name = "A2Label1",
     .left = 32,
     .top = 136,
     .width = 241,
     .height = 15,
     .font_color = kDialogInk},
    {.kind = TKind::kButton,
     .name = "A2ButtonOK",
     .left = 276,
     .top = 129,
     .width = 48,
     .height = 25},
    {.kind = TKind::kButton,
     .name = "A2ButtonCancel",
     .left = 325,
     .top = 129,
     .width = 48,
     .height = 25},
};
// The position given here is replaced on each showing by CentreInGameView.
const ui::TWindowDesc kPasswordWindow = {.name = "TFrmPassEtc",
                                         .left = 10,
                                         .top = 10,
                                         .width = 400,
                                         .height = 195,
                                         .image_file = "mess.bmp",
                                         .transparent = true,
                                         .controls = kPassword};

}  // namespace

TFrmPassEtc::TFrmPassEtc(shell::TSession& session, const ui::TUiContext& ctx,
                         const graphics::TA2ImageLib* munetc)
    : session_(session), window_(std::make_unique<ui::TWindow>(kPasswordWindow, ctx)) {
  pass_ = &window_->Get<ui::TA2Edit>("EdPass");
  confirm_ = &window_->Get<ui::TA2Edit>("EdConfirm");
  ui::TA2Button& ok = window_->Get<ui::TA2Button>("A2ButtonOK");
  ui::TA2Button& cancel = window_->Get<ui::TA2Button>("A2ButtonCancel");
  GameFaces(ok, munetc, 47, 48);
  GameFaces(cancel, munetc, 49, 50);
  ok.OnClick = [this] { Ok(); };
  cancel.OnClick = [this] { Cancel(); };
  window_->Get<ui::TA2Label>("A2ILabel1").Shadow = true;
  OnEnterKey(*pass_, [this] { confirm_->SetFocus(); });
  OnEnterKey(*confirm_, [this] { Ok(); });
  // Escape in either field is the cancel button.
  for (ui::TA2Edit* e : {pass_, confirm_}) {
    // This wrapper has to be put on after the Enter handlers, since it takes over whatever handler
    // is there and passes every key but Escape to it. That handler is called without a test for
    // being set.
    auto enter = e->OnKeyDown;
    e->OnKeyDown = [this, enter](int& key, uint32_t shift) {
      if (key == platform::vk::kEscape) {
        // The key is passed by reference, so zeroing it keeps the caller from seeing Escape again.
        key = 0;
        Cancel();
        return;
      }
      enter(key, shift);
    };
  }
  window_->Painter().OnAdxPaintStart = [](graphics::TA2Image& image) {
    // Two fills make a field box: the darker one is a pixel larger on each side and remains as the
    // border. For the field at 161, 83 the border starts at 158, 81 and the inside at 159, 82.
    for (int top : {83, 111}) {
      ui::pictures::Fill(image, 158, top - 2, 127, 17, Pack(15, 11, 6));
      ui::pictures::Fill(image, 159, top - 1, 125, 15, Pack(30, 28, 23));
    }
  };
}

TFrmPassEtc::~TFrmPassEtc() = default;

bool TFrmPassEtc::Visible() const { return window_->Form().Visible; }
const std::string& TFrmPassEtc::Message() const {
  return window_->Get<ui::TA2Label>("A2Label1").Caption;
}

void TFrmPassEtc::ShowPassword(const net::SPasswordWindow& m) {
  kind_ = m.kind;
  // Kinds outside 1 to 4 return before the fields, the notice or the form are touched.
  if (kind_ < 1 || kind_ > 4) return;
  window_->Get<ui::TA2Label>("A2Label1").Caption.clear();
  pass_->SetText("");
  confirm_->SetText("");
  // The place is worked out on every showing because the attribute window may have opened or
  // closed since; an unset AttribVisible counts as closed.
  CentreInGameView(window_->Form(), AttribVisible && AttribVisible());
  window_->Form().Show();
  pass_->SetFocus();
  // Passwords are typed in Latin letters.
  shell::SetImeMode(session_.input, platform::ImeMode::kAlpha);
}

void TFrmPassEtc::Ok() {
  // A mismatch sends nothing and keeps the window open. Both fields are emptied, since the stars
  // do not show which entry was mistyped, and typing starts again in the first. Two empty fields
  // count as equal.
  if (pass_->Text() != confirm_->Text()) {
    window_->Get<ui::TA2Label>("A2Label1").Caption =
        window_->Ui().Text("비밀번호가 일치하지 않습니다.");
    pass_->SetText("");
    confirm_->SetText("");
    pass_->SetFocus();
    return;
  }
  net::CPasswordEntry m;
  // The message carries a zero-ended text of at most 8 characters; the fields hold no more.
  m.password = pass_->Text().substr(0, 8);
  m.kind = kind_;
  session_.SendData(net::WriteMessage(m));
  // The fields are emptied only after the message has been written from them, so the password does
  // not stay behind in the hidden controls.
  pass_->SetText("");
  confirm_->SetText("");
  window_->Form().Hide();
  if (FocusChat) FocusChat();
}

// Nothing is sent to the server on this path.
void TFrmPassEtc::Cancel() {
  pass_->SetText("");
  confirm_->SetText("");
  window_->Form().Hide();
  if (FocusChat) FocusChat();
}

}  // namespace windows
