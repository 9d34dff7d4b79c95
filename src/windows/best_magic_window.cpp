/*
 * Fills and paints a window that shows one magic with five values, the cost of the next point for
 * each, and a button to raise it. BestRows lays out the controls once, and the methods find them
 * again by name through the arrays below. ShowBestMagic stores the values of a message in points_
 * and sets the captions, while Paint draws the figures from points_ at each repaint. A click goes
 * through Raise to the server and leaves points_ alone, so the figures change only with the next
 * message.
 */
#include "windows/best_magic_window.h"

#include "net/server_messages.h"
#include "shell/text_helpers.h"
#include "ui/a2_controls.h"
#include "ui/a2_form.h"

namespace windows {

using graphics::TA2Image;
using shell::Hundredths;
using ui::TControlDesc;
using ui::TKind;

namespace {

// These four arrays run in parallel: index i names the label, value, cost and button of the same
// part. Each needs kParts entries, because the loops index them without a check. The names serve
// both to create the controls and to look them up.
const char* const kPartLabels[] = {"lblBodyDam", "lblHeadDam", "lblArmDam", "lblLegDam",
                                   "lblEnergyDam"};
const char* const kPointBoxes[] = {"lblPoint0", "lblPoint1", "lblPoint2", "lblPoint3", "lblPoint4"};
const char* const kCostBoxes[] = {"lblPointLevel0", "lblPointLevel1", "lblPointLevel2",
                                  "lblPointLevel3", "lblPointLevel4"};
const char* const kRaiseButtons[] = {"btnPointUp0", "btnPointUp1", "btnPointUp2", "btnPointUp3",
                                     "btnPointUp4"};
const char* const kContents[] = {"lblContent0", "lblContent1", "lblContent2", "lblContent3"};

std::vector<TControlDesc> BestRows() {
  std::vector<TControlDesc> r;
  r.push_back({.kind = TKind::kILabel,
               .name = "lblMagicImage",
               .left = 22,
               .top = 18,
               .width = 32,
               .height = 32});
  r.push_back({.kind = TKind::kLabel,
               .name = "lblMagicName",
               .left = 68,
               .top = 26,
               .width = 172,
               .height = 15});
  r.push_back({.kind = TKind::kLabel,
               .name = "lblMagicGrade",
               .left = 80,
               .top = 62,
               .width = 89,
               .height = 15,
               .centred = true});
  for (int i = 0; i < TfrmBestMagic::kParts; ++i) {
    // Rows are 16 pixels apart, so the five parts stand at y 80, 96, 112, 128 and 144.
    const int y = 80 + 16 * i;
    r.push_back({.kind = TKind::kLabel,
                 .name = kPartLabels[i],
                 .left = 62,
                 .top = y,
                 .width = 70,
                 .height = 15});
    r.push_back({.kind = TKind::kLabel,
                 .name = kPointBoxes[i],
                 .left = 136,
                 .top = y,
                 .width = 28,
                 .height = 15});
    r.push_back({.kind = TKind::kLabel,
                 .name = kCostBoxes[i],
                 .left = 168,
                 .top = y + 1,
                 .width = 16,
                 .height = 13});
    r.push_back({.kind = TKind::kButton,
                 .name = kRaiseButtons[i],
                 .left = 188,
                 .top = y + 1,
                 .width = 12,
                 .height = 12,
                 .tag = i});
  }
  // The gaps are 14, 15 and 15 pixels, so the positions are listed and not computed like the rows
  // above.
  const int ys[] = {165, 179, 194, 209};
  for (int i = 0; i < 4; ++i)
    r.push_back({.kind = TKind::kLabel,
                 .name = kContents[i],
                 .left = 24,
                 .top = ys[i],
                 .width = 209,
                 .height = 15,
                 .centred = true});
  r.push_back({.kind = TKind::kButton,
               .name = "btnClose",
               .left = 211,
               .top = 231,
               .width = 27,
               .height = 12,
               .caption = "닫기"});
  return r;
}

const ui::TWindowDesc& BestWindow() {
  // Static, like the description below, because BestWindow returns a reference that has to stay
  // valid after the call. It must come first, since the description is initialised from it.
  static const std::vector<TControlDesc> rows = BestRows();
  static const ui::TWindowDesc d = {.name = "TfrmBestMagic",
                                    .left = TMagicWindowBase::kLeft,
                                    .top = TMagicWindowBase::kTop,
                                    .width = 256,
                                    .height = 256,
                                    .image_file = "magicwnd.bmp",
                                    .controls = rows};
  return d;
}

}  // namespace

TfrmBestMagic::TfrmBestMagic(shell::TSession& session, const ui::TUiContext& ctx)
    : TMagicWindowBase(session, ctx, BestWindow()) {
  for (int i = 0; i < kParts; ++i) {
    ui::TA2Button& b = RaiseButton(i);
    PlusButton(b);
    b.Visible = false;
    // The part number is captured by value: the handler runs long after the loop variable is gone.
    b.OnClick = [this, i] { Raise(i); };
  }
  window_->Get<ui::TA2Label>("lblMagicGrade").Shadow = true;
  window_->Painter().OnAdxPaint = [this](TA2Image& image) { Paint(image); };
}

// The part must lie in 0 to kParts - 1; it indexes the name array directly.
ui::TA2Button& TfrmBestMagic::RaiseButton(int part) {
  return window_->Get<ui::TA2Button>(kRaiseButtons[part]);
}
const std::string& TfrmBestMagic::PartName(int part) const {
  return window_->Get<ui::TA2Label>(kPartLabels[part]).Caption;
}
const std::string& TfrmBestMagic::Grade() const {
  return window_->Get<ui::TA2Label>("lblMagicGrade").Caption;
}
const std::string& TfrmBestMagic::Content(int line) const {
  return window_->Get<ui::TA2Label>(kContents[line]).Caption;
}

// Handles both messages with one layout: code 89 selects the defence captions and any other code
// the attack captions. The captions are rewritten on each call because the same window serves both
// in turn.
void TfrmBestMagic::ShowBestMagic(const net::SBestMagicWindow& m) {
  static const char* const kAttack[] = {"몸통공격력", "머리공격력", " 팔공격력 ", "다리공격력",
                                        "원기공격력"};
  static const char* const kDefence[] = {"몸통방어력", "머리방어력", " 팔방어력 ", "다리방어력",
                                         "원기방어력"};
  for (int i = 0; i < kParts; ++i)
    window_->Get<ui::TA2Label>(kPartLabels[i]).Caption =
        window_->Ui().Text(m.code == 89 ? kDefence[i] : kAttack[i]);
  ShowMagic(m.key, m.name, m.image);
  window_->Get<ui::TA2Label>("lblMagicGrade").Caption =
      window_->Ui().Text("수련레벨 : ") + Hundredths(m.training);
  const int points = Points();
  for (int i = 0; i < kParts; ++i) {
    points_[static_cast<size_t>(i)] = m.costs[static_cast<size_t>(i)];
    // A point costs a tenth of the value, rounded down, plus one, so the button needs more than
    // value / 10 points. A value of 37 costs 4: with 3 points the button stays hidden, with 4 it
    // shows. Paint prints the same cost, so the two formulas must change together.
    RaiseButton(i).Visible = points_[static_cast<size_t>(i)] / 10 < points;
  }
  // The strings start empty, so a line that gets no text clears its label and does not keep the
  // previous magic's text.
  std::array<std::string, 4> lines;
  SplitLines(m.values, lines);
  for (int i = 0; i < 4; ++i)
    window_->Get<ui::TA2Label>(kContents[i]).Caption = lines[static_cast<size_t>(i)];
  window_->Form().Show();
  if (HideItemHelp) HideItemHelp();
}

void TfrmBestMagic::Paint(TA2Image& image) {
  for (int i = 0; i < kParts; ++i) {
    const int v = points_[static_cast<size_t>(i)];
    Centred(window_->Get<ui::TA2Label>(kPointBoxes[i]), image, std::to_string(v));
    // Integer division makes the cost step at each ten: values 0 to 9 show 1, and 10 shows 2.
    Centred(window_->Get<ui::TA2Label>(kCostBoxes[i]), image, std::to_string(v / 10 + 1));
  }
}

}  // namespace windows
