/*
 * Shows the chat so far in a scrolling list, fed by the chat manager this window owns. A line
 * added to the manager comes back through OnLineAdded as a new list row, and a dropped one removes
 * the first row through OnOldestDropped, so that row numbers match positions in chat_->Lines().
 * Painting and clicks rest on that match: the list gives a row number, and the colours or the
 * speaker come from the chat line at that position. Rows are kept up to date while the window is
 * hidden, and ShowHistory then jumps to the newest ones.
 */
#include "windows/history_window.h"

#include <algorithm>

#include "graphics/glyph_font.h"
#include "graphics/image_lib.h"
#include "shell/session.h"
#include "ui/a2_controls.h"
#include "ui/a2_listbox.h"

namespace windows {

using ui::TControlDesc;
using ui::TKind;

namespace {

// The list's 320 pixels at 16 a row make the 20 rows of kRows, which the scrolling below takes as
// its page, so the three must change together. The frame's heights, 20 + 320 + 23, add up to the
// window's 363.
const TControlDesc kControls[] = {
    {.kind = TKind::kILabel, .name = "lblTop", .left = 0, .top = 0, .width = 460, .height = 20},
    {.kind = TKind::kILabel,
     .name = "lblBottom",
     .left = 0,
     .top = 340,
     .width = 460,
     .height = 23},
    {.kind = TKind::kILabel, .name = "lblLeft", .left = 0, .top = 20, .width = 16, .height = 320},
    {.kind = TKind::kILabel,
     .name = "lblRight",
     .left = 444,
     .top = 20,
     .width = 16,
     .height = 320},
    {.kind = TKind::kListBox,
     .name = "listHistory",
     .left = 16,
     .top = 20,
     .width = 436,
     .height = 320,
     .item_height = 16},
};

const ui::TWindowDesc kWindow = {
    .name = "TfrmHistory",
    .left = 0,
    .top = 0,
    .width = 460,
    .height = 363,
    .color = 0,
    .controls = kControls,
};

}  // namespace

const ui::TWindowDesc& TfrmHistory::Description() { return kWindow; }

// The manager is given the addresses of the session's four switches, not their present values, so
// the session has to outlive this window.
TfrmHistory::TfrmHistory(shell::TSession& session, const ui::TUiContext& ctx,
                         const graphics::TA2ImageLib* view)
    : window_(std::make_unique<ui::TWindow>(kWindow, ctx)),
      chat_(std::make_unique<TChatManager>(TChatSwitches{&session.ShowShout, &session.ShowGuild,
                                                         &session.ShowNotice, &session.ShowNormal},
                                           &ctx.Font())) {
  list_ = &window_->Get<ui::TA2ListBox>("listHistory");
  ui::TA2ListBox& l = *list_;
  l.FontColor = 32767;
  l.FontSelColor = 255;
  l.ItemMerginX = 0;
  l.ItemMerginY = 0;
  l.ScrollBarView = true;
  l.UpdateRowCount();
  if (view) {
    window_->Get<ui::TA2ILabel>("lblTop").SetA2Image(view->Images(13));
    window_->Get<ui::TA2ILabel>("lblLeft").SetA2Image(view->Images(14));
    window_->Get<ui::TA2ILabel>("lblRight").SetA2Image(view->Images(15));
    window_->Get<ui::TA2ILabel>("lblBottom").SetA2Image(view->Images(16));
    l.SetTrackImage(view->Images(17));
    l.SetThumbImages(view->Images(4), view->Images(5));
    l.SetUpButtonImages(view->Images(6), view->Images(7));
    l.SetDownButtonImages(view->Images(8), view->Images(9));
  }
  // Each row on its line's background, in its line's colour; the row under the pointer bold.
  l.OnAdxDrawItem = [this](graphics::TA2Image& row, int index, const std::string& text,
                           const toolkit::TRect& r, bool) {
    const auto& lines = chat_->Lines();
    // A row number with no chat line behind it gets a plain background and no text.
    if (index < 0 || static_cast<size_t>(index) >= lines.size()) {
      row.Clear(1);
      return;
    }
    const TChatLine& line = lines[static_cast<size_t>(index)];
    row.Clear(line.Background());
    window_->Ui().Font().DrawText(row, r.Left + 2, r.Top + 2, text, line.Colour());
    if (index == list_->HoverIndex)
      window_->Ui().Font().DrawText(row, r.Left + 3, r.Top + 2, text, line.Colour());
  };
  l.OnMouseDown = [this](platform::MouseButton, int, int) {
    const auto& lines = chat_->Lines();
    const int i = list_->ItemIndex;
    if (i < 0 || static_cast<size_t>(i) >= lines.size()) return;
    const std::string name = SpeakerOf(lines[static_cast<size_t>(i)]);
    if (!name.empty() && OnStartWhisper) OnStartWhisper(name);
  };

  chat_->OnLineAdded = [this](const TChatLine& line) {
    // The row is added before the test, which therefore counts it: with 50 lines and TopIndex 30,
    // the count becomes 51, 51 - 30 is 21 and TopIndex moves to 31. At TopIndex 25 the difference
    // is 26 and the view stays.
    list_->AddItem(line.text);
    // A view that showed the newest line keeps showing it.
    if (Visible() && list_->ItemCount() - list_->TopIndex == kRows + 1)
      list_->TopIndex = std::max(list_->ItemCount() - kRows, 0);
  };
  chat_->OnOldestDropped = [this] {
    if (list_->ItemCount() > 0) list_->DeleteItem(0);
  };
}

TfrmHistory::~TfrmHistory() {
  // The manager goes with the window; nothing may call back into it.
  chat_->OnLineAdded = nullptr;
  chat_->OnOldestDropped = nullptr;
}

bool TfrmHistory::Visible() const { return window_->Form().Visible; }

void TfrmHistory::ShowHistory() {
  // With fewer than 20 lines the difference is negative, and max holds the view at row 0.
  list_->TopIndex = std::max(list_->ItemCount() - kRows, 0);
  window_->Form().Show();
}

void TfrmHistory::HideHistory() { window_->Form().Hide(); }

// Moves by one line whatever the size of notches. With 25 lines TopIndex stays within 0 to 5; the
// early return for 20 lines or fewer keeps that upper bound from falling below 0.
void TfrmHistory::ScrollBy(int notches) {
  if (!Visible() || list_->ItemCount() <= kRows || notches == 0) return;
  if (notches > 0)
    list_->TopIndex = std::max(list_->TopIndex - 1, 0);
  else
    list_->TopIndex = std::min(list_->TopIndex + 1, list_->ItemCount() - kRows);
}

}  // namespace windows
