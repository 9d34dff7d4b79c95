/*
 * Asks for a line of text on the server's behalf and sends it back. ShowSearch stores the
 * message's kind and text in id_ and list_, Fill splits list_ into the prompt and the choices, and
 * Ok sends the typed text with id_. Fill runs from the form's OnShow or straight from ShowSearch,
 * so both fields must be set before the form is shown. Cancel hides the window and sends nothing.
 */
#include "windows/search_window.h"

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

using ui::TControlDesc;
using ui::TKind;

namespace {

const TControlDesc kSearch[] = {
    {.kind = TKind::kLabel, .name = "Lbshow", .left = 26, .top = 18, .width = 157, .height = 15},
    {.kind = TKind::kComboBox,
     .name = "A2ComboBox1",
     .left = 26,
     .top = 42,
     .width = 98,
     .height = 20,
     .picture = ui::pictures::TPictureKind::kComboArrow},
    {.kind = TKind::kEdit,
     .name = "A2Edit1",
     .left = 27,
     .top = 64,
     .width = 96,
     .height = 13,
     .max_length = 38},
    {.kind = TKind::kButton,
     .name = "BtnOk",
     .left = 146,
     .top = 40,
     .width = 46,
     .height = 18,
     .caption = "확인"},
    {.kind = TKind::kButton,
     .name = "BtnCancel",
     .left = 146,
     .top = 64,
     .width = 46,
     .height = 18,
     .caption = "취소"},
};
const ui::TWindowDesc kSearchWindow = {.name = "TFrmSearch",
                                       .left = 100,
                                       .top = 200,
                                       .width = 208,
                                       .height = 92,
                                       .image_file = "Search.bmp",
                                       .controls = kSearch};

}  // namespace

TFrmSearch::TFrmSearch(shell::TSession& session, const ui::TUiContext& ctx)
    : session_(session), window_(std::make_unique<ui::TWindow>(kSearchWindow, ctx)) {
  choice_ = &window_->Get<ui::TA2ComboBox>("A2ComboBox1");
  edit_ = &window_->Get<ui::TA2Edit>("A2Edit1");
  for (const char* n : {"BtnOk", "BtnCancel"}) ui::UseDrawnFaces(window_->Get<ui::TA2Button>(n));
  window_->Get<ui::TA2Button>("BtnOk").OnClick = [this] { Ok(); };
  window_->Get<ui::TA2Button>("BtnCancel").OnClick = [this] { Cancel(); };
  // Enter and Escape are set to 0 as used up before they act like the two buttons.
  edit_->OnKeyDown = [this](int& key, uint32_t) {
    if (key == platform::vk::kReturn) {
      key = 0;
      Ok();
    } else if (key == platform::vk::kEscape) {
      key = 0;
      Cancel();
    }
  };
  window_->Get<ui::TA2Label>("Lbshow").Shadow = true;
  toolkit::TForm& form = window_->Form();
  // The handler already on the form is kept and run first; assigning OnShow alone would drop it.
  auto shown = form.OnShow;
  form.OnShow = [this, shown] {
    if (shown) shown();
    Fill();
  };
}

TFrmSearch::~TFrmSearch() = default;

bool TFrmSearch::Visible() const { return window_->Form().Visible; }
const std::string& TFrmSearch::Prompt() const {
  return window_->Get<ui::TA2Label>("Lbshow").Caption;
}

void TFrmSearch::Fill() {
  edit_->SetText("");
  // Works on a copy, so list_ can be split again at the next showing. "Find,Name,Guild" gives the
  // prompt "Find" and the choices "Name" and "Guild".
  std::string rest = list_;
  window_->Get<ui::TA2Label>("Lbshow").Caption = shell::SplitAtText(rest, ",");
  choice_->Items.clear();
  // Runs once even with nothing left after the prompt, so a text without commas still gives one
  // empty choice.
  do {
    choice_->Items.push_back(shell::SplitAtText(rest, ","));
  } while (!rest.empty());
  choice_->SetText(choice_->Items.empty() ? std::string() : choice_->Items.front());
  edit_->SetFocus();
}

void TFrmSearch::ShowSearch(const net::SSearchWindow& m) {
  id_ = m.kind;
  list_ = m.text;
  // OnShow is what fills a hidden window; one already open is filled here instead.
  if (window_->Form().Visible) {
    Fill();
  } else {
    window_->Form().Show();
  }
}

void TFrmSearch::Ok() {
  net::CSearchAnswer a;
  a.kind = id_;
  // Sent as typed; an empty text goes out too.
  a.text = edit_->Text();
  session_.SendData(net::WriteMessage(a));
  if (FocusChat) FocusChat();
  window_->Form().Hide();
}

void TFrmSearch::Cancel() {
  window_->Form().Hide();
  if (FocusChat) FocusChat();
}

}  // namespace windows
