/*
 * Shows a small form with two lines of text and sends both to the server as one entry. The
 * constructor builds the controls from a table and hooks up the button and the Enter key,
 * ShowEventInput opens the form empty, and Ok checks both lines with the word filter, sends them
 * and closes. The form stays open with its text whenever a check or the send fails.
 */
#include "windows/event_input_window.h"

#include "data/word_filter.h"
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

using graphics::Pack;
using ui::TControlDesc;
using ui::TKind;

namespace {

// Each label of height 1 is the rule under an edit line: the first edit ends at 83 + 13 = 96 and
// its rule lies at 97. Move the two together.
const TControlDesc kEvent[] = {
    {.kind = TKind::kLabel,
     .name = "A2Label0",
     .left = 0,
     .top = 22,
     .width = 400,
     .height = 15,
     .caption = "이벤트 응모",
     .centred = true},
    {.kind = TKind::kLabel, .name = "A2ILabel2", .left = 86, .top = 97, .width = 236, .height = 1},
    {.kind = TKind::kLabel, .name = "A2ILabel3", .left = 86, .top = 117, .width = 236, .height = 1},
    {.kind = TKind::kEdit,
     .name = "EdText1",
     .left = 88,
     .top = 83,
     .width = 232,
     .height = 13,
     .max_length = 60,
     .edit_color = kDialogInkEdit},
    {.kind = TKind::kEdit,
     .name = "EdText2",
     .left = 88,
     .top = 103,
     .width = 232,
     .height = 13,
     .max_length = 60,
     .edit_color = kDialogInkEdit},
    {.kind = TKind::kButton,
     .name = "A2ButtonOK",
     .left = 324,
     .top = 130,
     .width = 48,
     .height = 25},
};
// The size is repeated inside the position, so a new width or height must be changed in both
// places. With these numbers the form lies at 30, 84.
const ui::TWindowDesc kEventWindow = {.name = "TfrmEventInput",
                                      .left = (640 - 180 - 400) / 2,
                                      .top = (480 - 117 - 195) / 2,
                                      .width = 400,
                                      .height = 195,
                                      .image_file = "mess.bmp",
                                      .transparent = true,
                                      .controls = kEvent};

}  // namespace

TfrmEventInput::TfrmEventInput(shell::TSession& session, const ui::TUiContext& ctx,
                               const graphics::TA2ImageLib* munetc)
    : session_(session), window_(std::make_unique<ui::TWindow>(kEventWindow, ctx)) {
  first_ = &window_->Get<ui::TA2Edit>("EdText1");
  second_ = &window_->Get<ui::TA2Edit>("EdText2");
  ui::TA2Button& ok = window_->Get<ui::TA2Button>("A2ButtonOK");
  GameFaces(ok, munetc, 47, 48);
  ok.OnClick = [this] { Ok(); };
  window_->Get<ui::TA2Label>("A2Label0").Shadow = true;
  // The image must match the 236 by 1 size in the table. A fresh one is made on each pass because
  // the previous one has been moved into its label.
  for (const char* n : {"A2ILabel2", "A2ILabel3"}) {
    graphics::TA2Image line(236, 1);
    ui::pictures::Fill(line, 0, 0, 236, 1, Pack(15, 11, 6));
    window_->Get<ui::TA2Label>(n).Picture = std::move(line);
  }
  // Enter moves back and forth between the two lines and does not send.
  OnEnterKey(*first_, [this] { second_->SetFocus(); });
  OnEnterKey(*second_, [this] { first_->SetFocus(); });
}

TfrmEventInput::~TfrmEventInput() = default;

bool TfrmEventInput::Visible() const { return window_->Form().Visible; }

// Ok hides the form without emptying it, so the text of an earlier entry is cleared here before
// the form appears.
void TfrmEventInput::ShowEventInput() {
  first_->SetText("");
  second_->SetText("");
  window_->Form().Show();
  first_->SetFocus();
}

void TfrmEventInput::Ok() {
  const std::string& first = first_->Text();
  // The filter returns a text, and any difference from what was typed counts as a refusal. What is
  // sent is therefore exactly what the player wrote, not a masked form of it.
  if (window_->Ui().Filter(first) != first) {
    session_.AddChat(window_->Ui().Text("불량단어는 사용할수 없습니다."), Pack(31, 31, 0));
    return;
  }
  const std::string& second = second_->Text();
  if (window_->Ui().Filter(second) != second) {
    session_.AddChat(window_->Ui().Text("불량단어는 사용할수 없습니다."), Pack(31, 12, 12));
    return;
  }
  net::CEventEntry m;
  m.first = first;
  m.second = second;
  // When the send fails the form and its text stay, so OK can be pressed again.
  if (!session_.SendData(net::WriteMessage(m))) return;
  window_->Form().Hide();
  if (FocusChat) FocusChat();
}

}  // namespace windows
