/*
 * Asks for a quantity up to a limit set by the server and sends back the answer. ShowQuantity
 * stores the question's identifying values and its limit; Ok and Cancel both finish through
 * Answer, which returns those values with the result. Showing the form calls LockExchange with
 * true and Answer calls it with false. In the field, Enter and Escape act as the two buttons, Page
 * Up fills in the maximum and Page Down zero.
 */
#include "windows/quantity_window.h"

#include "net/client_messages.h"
#include "net/layout.h"
#include "net/server_messages.h"
#include "platform/input.h"
#include "shell/session.h"
#include "shell/text_helpers.h"
#include "ui/a2_controls.h"
#include "ui/a2_edit.h"
#include "ui/pictures.h"

namespace windows {

using graphics::TA2Image;
using ui::TControlDesc;
using ui::TKind;

namespace {

using ui::pictures::Fill;
using ui::pictures::kGold;
const uint16_t kInset = ui::pictures::kSunken;

void Faces(ui::TWindow& w, const char* name) { ui::UseDrawnFaces(w.Get<ui::TA2Button>(name)); }

// Image1 covers the whole window and carries the painted panel. Ten characters in EdCount are
// enough for the largest unsigned 32-bit count, 4294967295.
const TControlDesc kQuantity[] = {
    {.kind = TKind::kLabel, .name = "Image1", .left = 0, .top = 0, .width = 164, .height = 67},
    {.kind = TKind::kLabel,
     .name = "LbCountName",
     .left = 70,
     .top = 12,
     .width = 90,
     .height = 17},
    {.kind = TKind::kEdit,
     .name = "EdCount",
     .left = 70,
     .top = 31,
     .width = 71,
     .height = 13,
     .max_length = 10},
    {.kind = TKind::kButton,
     .name = "BtnOK",
     .left = 30,
     .top = 47,
     .width = 36,
     .height = 16,
     .caption = "확인"},
    {.kind = TKind::kButton,
     .name = "BtnCancel",
     .left = 103,
     .top = 47,
     .width = 36,
     .height = 16,
     .caption = "취소"},
};

const ui::TWindowDesc kQuantityWindow = {.name = "TFrmQuantity",
                                         .left = 20,
                                         .top = 286,
                                         .width = 164,
                                         .height = 67,
                                         .color = 0,
                                         .controls = kQuantity};

}  // namespace

TFrmQuantity::TFrmQuantity(shell::TSession& session, const ui::TUiContext& ctx)
    : session_(session), window_(std::make_unique<ui::TWindow>(kQuantityWindow, ctx)) {
  // The panel is painted once here and then moved into the label. The inset of 73 by 15 at 69, 30
  // leaves one pixel around the edit field of 71 by 13 at 70, 31, so the two must be changed
  // together.
  TA2Image back = ui::pictures::WoodPanel(164, 67);
  Fill(back, 69, 30, 73, 15, kInset);
  window_->Ui().Font().DrawText(back, 8, 12, window_->Ui().Text("수량"), kGold);
  window_->Get<ui::TA2Label>("Image1").Picture = std::move(back);
  Faces(*window_, "BtnOK");
  Faces(*window_, "BtnCancel");
  window_->Get<ui::TA2Button>("BtnOK").OnClick = [this] { Ok(); };
  window_->Get<ui::TA2Button>("BtnCancel").OnClick = [this] { Cancel(); };
  count_ = &window_->Get<ui::TA2Edit>("EdCount");
  count_->OnKeyDown = [this](int& key, uint32_t) {
    switch (key) {
      case platform::vk::kReturn:
        key = 0;
        Ok();
        break;
      case platform::vk::kEscape:
        key = 0;
        Cancel();
        break;
      case platform::vk::kPrior:
        key = 0;
        Max();
        break;
      case platform::vk::kNext:
        key = 0;
        count_->SetText("0");
        break;
      default:
        break;
    }
  };
  toolkit::TForm& form = window_->Form();
  // The form's earlier handler is kept and run before the additions.
  auto shown = form.OnShow;
  form.OnShow = [this, shown] {
    if (shown) shown();
    if (LockExchange) LockExchange(true);
    window_->Form().Left = 20;
    // The lower edge is held at 353: a height of 67 gives top 286.
    window_->Form().Top = 353 - window_->Form().Height;
    if (BottomVisible && BottomVisible()) window_->Form().SetActiveControl(count_);
  };
}

TFrmQuantity::~TFrmQuantity() = default;

bool TFrmQuantity::Visible() const { return window_->Form().Visible; }

// Forgets the question without sending an answer or hiding the form.
void TFrmQuantity::Clear() {
  id_ = 0;
  first_ = second_ = 0;
  kept_ = maximum_ = 0;
  caption_.clear();
  window_->Get<ui::TA2Label>("LbCountName").Caption.clear();
  count_->SetText("");
}

void TFrmQuantity::ShowQuantity(const net::SQuantityQuestion& m) {
  id_ = m.id;
  first_ = m.first;
  second_ = m.second;
  kept_ = m.kept;
  maximum_ = m.maximum;
  caption_ = m.caption;
  window_->Get<ui::TA2Label>("LbCountName").Caption = m.caption;
  // Starting from zero means that OK without typing is answered as a refusal.
  count_->SetText("0");
  window_->Form().Show();
}

void TFrmQuantity::CloseQuantity() {
  if (Visible()) window_->Form().Hide();
}

void TFrmQuantity::Max() { count_->SetText(std::to_string(maximum_)); }

// A refusal carries the same identifying values as an acceptance, so they must still be stored
// when this runs.
void TFrmQuantity::Answer(bool ok, uint32_t count) {
  net::CQuantityAnswer a;
  a.confirm = ok ? 1 : 0;
  a.first = first_;
  a.second = second_;
  a.id = id_;
  a.quantity = count;
  session_.SendData(net::WriteMessage(a));
  if (LockExchange) LockExchange(false);
  window_->Form().Hide();
  if (FocusChat) FocusChat();
}

void TFrmQuantity::Ok() {
  // Text that does not parse counts as 0. The range is checked in 64 bits before narrowing, so an
  // entry of 4294967297 cannot wrap round to 1 and pass. With a maximum of 50, "50" is accepted,
  // while "0" and "51" are answered as refusals with a chat notice.
  const auto n = shell::ParseDecimal(count_->Text());
  const int64_t count = n ? *n : 0;
  if (count <= 0 || count > static_cast<int64_t>(maximum_)) {
    Answer(false, 0);
    session_.AddChat(window_->Ui().Text("수량이 초과되었거나 없습니다"), 9, 29);
    return;
  }
  Answer(true, static_cast<uint32_t>(count));
}

void TFrmQuantity::Cancel() {
  // Answer comes first because Clear zeroes the values it sends.
  Answer(false, 0);
  Clear();
}

}  // namespace windows
