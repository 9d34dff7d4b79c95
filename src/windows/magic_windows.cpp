/*
 * Turns server messages into three windows: the character's values, one best magic and one special
 * magic. Static tables describe the controls by name, constructors attach handlers and painters,
 * and a Show method per message fills captions and members. The two magic windows keep their
 * changing numbers in members and draw them in Paint over label boxes that serve as positions.
 * Their raise buttons send a request with the stored key and change nothing locally, so new values
 * appear when the next window message comes in.
 */
#include "windows/magic_windows.h"

#include <algorithm>

#include "graphics/glyph_font.h"
#include "net/client_messages.h"
#include "net/layout.h"
#include "net/server_messages.h"
#include "shell/session.h"
#include "shell/text_helpers.h"
#include "ui/a2_controls.h"
#include "ui/a2_form.h"
#include "ui/pictures.h"

namespace windows {

using graphics::Pack;
using graphics::TA2Image;
using shell::Hundredths;
using ui::TControlDesc;
using ui::TKind;

namespace {

constexpr int kAttribWidth = 180;
constexpr int kBottomHeight = 117;

// ---- The character window's description ----

const char* const kDetailLabels[] = {"lblAttackSpeed", "lblAvoid",       "lblRecovery",    "lblAccuracy",
                                     "lblKeepRecovery", "lblDamageBody", "lblDamageHead",  "lblDamageArm",
                                     "lblDamageLeg",    "lblArmorBody",  "lblArmorHead",   "lblArmorArm",
                                     "lblArmorLeg"};

TControlDesc Value(const char* name, int left, int top, int width = 40, int height = 11) {
  return {.kind = TKind::kLabel, .name = name, .left = left, .top = top, .width = width, .height = height};
}

// The window code finds these labels by name, so a name changed here must also change in
// kDetailLabels or in ShowVitals. Those two together fill every label of the table.
const TControlDesc kCharAttrib[] = {
    Value("lblEnergy", 96, 33, 56, 12),
    Value("lblEnergyName", 175, 33, 56, 12),
    Value("lblAttackSpeed", 75, 59),
    Value("lblAvoid", 75, 76),
    Value("lblAccuracy", 75, 93),
    Value("lblRecovery", 190, 73),
    Value("lblKeepRecovery", 190, 90),
    Value("lblDamageBody", 75, 121),
    Value("lblDamageHead", 75, 138),
    Value("lblDamageArm", 75, 155),
    Value("lblDamageLeg", 75, 172),
    Value("lblArmorBody", 190, 121),
    Value("lblArmorHead", 190, 138),
    Value("lblArmorArm", 190, 155),
    Value("lblArmorLeg", 190, 172),
    Value("lblInPower", 75, 198),
    Value("lblOutPower", 75, 215),
    Value("lblMagic", 75, 232),
    Value("lblLife", 75, 249),
    Value("lblDefaultValue", 75, 266),
    Value("lblAttribTotal", 176, 210),
    Value("lblShoutLevel", 176, 236, 56, 12),
    {.kind = TKind::kButton, .name = "btnClose", .left = 185, .top = 264, .width = 40, .height = 20, .caption = "닫기"},
};

const ui::TWindowDesc kCharAttribWindow = {.name = "TfrmCharAttrib", .left = 10, .top = 10, .width = 248,
                                           .height = 298, .image_file = "CharAttrib.bmp", .controls = kCharAttrib};

// ---- The magic windows' descriptions ----

constexpr int kMagicLeft = (640 - kAttribWidth - 256) / 2;
// Integer division drops the half pixel: (480 - 117 - 256) / 2 = 53. The left edge comes to (640 -
// 180 - 256) / 2 = 102.
constexpr int kMagicTop = (480 - kBottomHeight - 256) / 2;

// The part labels, point boxes, cost boxes and raise buttons run in step: index 0 to 4 means the
// same part in all four, in the costs of the message and in the part number sent by a raise.
const char* const kPartLabels[] = {"lblBodyDam", "lblHeadDam", "lblArmDam", "lblLegDam", "lblEnergyDam"};
const char* const kPointBoxes[] = {"lblPoint0", "lblPoint1", "lblPoint2", "lblPoint3", "lblPoint4"};
const char* const kCostBoxes[] = {"lblPointLevel0", "lblPointLevel1", "lblPointLevel2", "lblPointLevel3",
                                  "lblPointLevel4"};
const char* const kRaiseButtons[] = {"btnPointUp0", "btnPointUp1", "btnPointUp2", "btnPointUp3", "btnPointUp4"};
const char* const kContents[] = {"lblContent0", "lblContent1", "lblContent2", "lblContent3"};

// The point and cost boxes get no caption in this code. They give Paint the place for its numbers,
// so moving a box here moves its number.
std::vector<TControlDesc> BestRows() {
  std::vector<TControlDesc> r;
  r.push_back({.kind = TKind::kILabel, .name = "lblMagicImage", .left = 22, .top = 18, .width = 32, .height = 32});
  r.push_back({.kind = TKind::kLabel, .name = "lblMagicName", .left = 68, .top = 26, .width = 172, .height = 15});
  r.push_back({.kind = TKind::kLabel, .name = "lblMagicGrade", .left = 80, .top = 62, .width = 89, .height = 15,
               .centred = true});
  for (int i = 0; i < TfrmBestMagic::kParts; ++i) {
    // Part 0 stands at 80 and part 4 at 80 + 16 * 4 = 144. With a height of 15 the last row ends
    // just above the first content line at 165.
    const int y = 80 + 16 * i;
    r.push_back({.kind = TKind::kLabel, .name = kPartLabels[i], .left = 62, .top = y, .width = 70, .height = 15});
    r.push_back({.kind = TKind::kLabel, .name = kPointBoxes[i], .left = 136, .top = y, .width = 28, .height = 15});
    r.push_back({.kind = TKind::kLabel, .name = kCostBoxes[i], .left = 168, .top = y + 1, .width = 16, .height = 13});
    r.push_back({.kind = TKind::kButton, .name = kRaiseButtons[i], .left = 188, .top = y + 1, .width = 12,
                 .height = 12, .tag = i});
  }
  const int ys[] = {165, 179, 194, 209};
  for (int i = 0; i < 4; ++i)
    r.push_back({.kind = TKind::kLabel, .name = kContents[i], .left = 24, .top = ys[i], .width = 209, .height = 15,
                 .centred = true});
  r.push_back({.kind = TKind::kButton, .name = "btnClose", .left = 211, .top = 231, .width = 27, .height = 12,
               .caption = "닫기"});
  return r;
}

// There are no rows for the ten description lines, because Paint writes them straight onto the
// image at fixed places.
std::vector<TControlDesc> SpecialRows() {
  return {
      {.kind = TKind::kILabel, .name = "lblMagicImage", .left = 22, .top = 18, .width = 32, .height = 32},
      {.kind = TKind::kLabel, .name = "lblMagicName", .left = 68, .top = 26, .width = 88, .height = 15},
      {.kind = TKind::kButton, .name = "btnPointUp", .left = 192, .top = 25, .width = 12, .height = 12},
      {.kind = TKind::kLabel, .name = "lblNeedPoint", .left = 160, .top = 25, .width = 28, .height = 13},
      {.kind = TKind::kButton, .name = "btnClose", .left = 211, .top = 231, .width = 27, .height = 12,
       .caption = "닫기"},
  };
}

const ui::TWindowDesc& BestWindow() {
  // The rows are built once, on the first call, and must stand before the description that is made
  // from them. Both are static, so the returned reference stays valid after the call.
  static const std::vector<TControlDesc> rows = BestRows();
  static const ui::TWindowDesc d = {.name = "TfrmBestMagic", .left = kMagicLeft, .top = kMagicTop, .width = 256,
                                    .height = 256, .image_file = "magicwnd.bmp", .controls = rows};
  return d;
}

const ui::TWindowDesc& SpecialWindow() {
  static const std::vector<TControlDesc> rows = SpecialRows();
  static const ui::TWindowDesc d = {.name = "TfrmSpecialMagic", .left = kMagicLeft, .top = kMagicTop, .width = 256,
                                    .height = 256, .image_file = "magicwnd.bmp", .controls = rows};
  return d;
}

// The raise button: a small gold plus, sunk when pressed.
TA2Image PlusFace(bool pressed) {
  TA2Image img(12, 12);
  namespace pic = ui::pictures;
  pic::Fill(img, 0, 0, 12, 12, pressed ? pic::kDarkGold : pic::kGold);
  pic::Fill(img, 1, 1, 10, 10, pressed ? pic::kSunken : pic::kWoodLight);
  const uint16_t ink = pressed ? pic::kDarkGold : pic::kGold;
  // A pressed plus moves one pixel right and down. The bars run from 3 to 8 when raised and from 4
  // to 9 when pressed, inside the one pixel frame both times.
  pic::Fill(img, 3 + (pressed ? 1 : 0), 5 + (pressed ? 1 : 0), 6, 2, ink);
  pic::Fill(img, 5 + (pressed ? 1 : 0), 3 + (pressed ? 1 : 0), 2, 6, ink);
  return img;
}

void PlusButton(ui::TA2Button& b) {
  b.SetUpImage(PlusFace(false));
  b.SetDownImage(PlusFace(true));
}

// Text centred in a control's box, as the magic windows draw their numbers.
void Centred(graphics::TA2FontClass& font, TA2Image& image, const toolkit::TControl& box, const std::string& text) {
  // The origin is taken in form coordinates because the image painted on is the whole form's. The
  // text counts as 12 high, so in a box of 28 by 15 a text 18 wide starts 5 right and 1 down. A
  // text wider than its box sticks out on both sides.
  const auto [left, top] = box.OriginInForm();
  font.DrawText(image, left + (box.Width - font.TextWidth(text)) / 2, top + (box.Height - 12) / 2, text,
                ui::TA2Form::kWhite);
}

// "a,b,c" into `count` lines; missing ones empty, the rest after the last kept.
template <size_t N>
void SplitLines(const std::string& text, std::array<std::string, N>& lines) {
  // A copy is split because each SplitAtText call takes the next piece off the string it is given,
  // and the message's own text is const.
  std::string rest = text;
  for (size_t i = 0; i < N; ++i) lines[i] = shell::SplitAtText(rest, ",");
}

}  // namespace

// ---- The character window ----

TfrmCharAttrib::TfrmCharAttrib(shell::TSession& session, const ui::TUiContext& ctx)
    : session_(session), window_(std::make_unique<ui::TWindow>(kCharAttribWindow, ctx)) {
  ui::TA2Button& close = window_->Get<ui::TA2Button>("btnClose");
  ui::UseDrawnFaces(close);
  // Closing hides the form and keeps its captions. The keyboard focus then goes to the chat if a
  // handler is set.
  close.OnClick = [this] {
    window_->Form().Hide();
    if (FocusChat) FocusChat();
  };
}

TfrmCharAttrib::~TfrmCharAttrib() = default;

bool TfrmCharAttrib::Visible() const { return window_->Form().Visible; }

const std::string& TfrmCharAttrib::Value(const std::string& label) const {
  return window_->Get<ui::TA2Label>(label).Caption;
}

// Takes the last row whose threshold the energy reaches, so the table must stay in rising order.
// An energy of 9000 passes 4000 and 8000 but not 12000 and gets the second title. Below 4000 and
// above 300000 there is no title; 300000 itself still has the last one.
std::string TfrmCharAttrib::EnergyTitle(uint32_t e) const {
  struct Rank {
    uint32_t from;
    const char* title;
  };
  static const Rank kRanks[] = {{4000, "초입경"},    {8000, "조화경"},    {12000, "현묘경"},  {18000, "생사경"},
                                {26000, "해탈경"},   {36000, "무위경"},   {48000, "신화경"},  {62000, "무념무상"},
                                {78000, "천인합일"}, {96000, "지존무상"}, {116000, "일념통천"}, {138000, "공전절후"},
                                {162000, "태산북두"}};
  if (e < 4000 || e > 300000) return {};
  const char* title = kRanks[0].title;
  for (const Rank& r : kRanks)
    if (e >= r.from) title = r.title;
  return window_->Ui().Text(title);
}

// Levels 1 to 3 are below 33000, up to 36999 and below 41000. From there the distance to 41000
// decides: a total of 47000 gives 6000 and so level 5. Level 6 ends at 41000 + 58999 = 99999, and
// from 100000 on the result is empty.
std::string TfrmCharAttrib::ShoutLevel(int64_t t) const {
  int n = 0;
  if (t < 33000) {
    n = 1;
  } else if (t <= 36999) {
    n = 2;
  } else if (t < 41000) {
    n = 3;
  } else {
    const int64_t f = t - 41000;
    n = f < 4000 ? 4 : f < 8000 ? 5 : f <= 58999 ? 6 : 0;
  }
  return n == 0 ? std::string() : std::to_string(n) + window_->Ui().Text("단계");
}

void TfrmCharAttrib::ShowVitals(const net::SVitals& v) {
  auto set = [this](const char* label, std::string text) { window_->Get<ui::TA2Label>(label).Caption = std::move(text); };
  // The values are widened to 64 bits before they are added up. Life is the age plus 2100 and the
  // default value is half the age plus 600, with the half rounded down: an age of 1001 gives 3101
  // and 1100.
  const int64_t a = v.age, p = v.inner_power_max, o = v.outer_power_max, m = v.magic_max;
  set("lblInPower", Hundredths(p));
  set("lblOutPower", Hundredths(o));
  set("lblMagic", Hundredths(m));
  set("lblLife", Hundredths(a + 2100));
  set("lblDefaultValue", Hundredths(a / 2 + 600));
  // The sum repeats the two derived formulas above, so a change to either must be made in both
  // places. With an age of 1000 and three powers of 1000 it is 1100 + 3000 + 3100 = 7200. The
  // shout level is chosen from this raw number, not from the formatted text.
  const int64_t total = (a / 2 + 600) + p + o + m + a + 2100;
  set("lblAttribTotal", Hundredths(total));
  set("lblEnergy", Hundredths(v.energy_max));
  set("lblShoutLevel", ShoutLevel(total));
  set("lblEnergyName", EnergyTitle(v.energy_max));
}

void TfrmCharAttrib::ShowCharValues(const net::SCharacterDetails& m) {
  // The order must match kDetailLabels entry by entry, since the loop pairs them by index alone.
  // Recovery comes before accuracy in both lists, unlike in the window's layout.
  const uint16_t values[] = {m.attack_speed, m.avoidance,   m.recovery,    m.accuracy,   m.keep_recovery,
                             m.body_damage,  m.head_damage, m.arm_damage,  m.leg_damage, m.body_armour,
                             m.head_armour,  m.arm_armour,  m.leg_armour};
  for (size_t i = 0; i < std::size(values); ++i)
    window_->Get<ui::TA2Label>(kDetailLabels[i]).Caption = std::to_string(values[i]);
}

// ---- What the magic windows share ----

TMagicWindowBase::TMagicWindowBase(shell::TSession& session, const ui::TUiContext& ctx, const ui::TWindowDesc& desc)
    : session_(session), window_(std::make_unique<ui::TWindow>(desc, ctx)) {
  ui::TA2Button& close = window_->Get<ui::TA2Button>("btnClose");
  ui::UseDrawnFaces(close);
  close.OnClick = [this] { window_->Form().Hide(); };
  window_->Get<ui::TA2Label>("lblMagicName").Shadow = true;
  // 480 - 117 = 363 is the lower limit for the form while it is dragged.
  ui::MoveByBackground(window_->Form(), 480 - kBottomHeight);
}

TMagicWindowBase::~TMagicWindowBase() = default;

int TMagicWindowBase::Points() const { return session_.MagicPoints; }

bool TMagicWindowBase::Visible() const { return window_->Form().Visible; }
const std::string& TMagicWindowBase::MagicName() const { return window_->Get<ui::TA2Label>("lblMagicName").Caption; }
ui::TA2ILabel& TMagicWindowBase::MagicImage() { return window_->Get<ui::TA2ILabel>("lblMagicImage"); }

// Both magic windows call this first when their message arrives. The key kept here is the one a
// later raise sends, so it always belongs to the magic whose name is on show.
void TMagicWindowBase::ShowMagic(uint8_t key, const std::string& name, uint16_t icon) {
  window_->Get<ui::TA2Label>("lblMagicName").Caption = name;
  key_ = key;
  ui::TA2ILabel& image = MagicImage();
  // MagicIcon is asked only for a nonzero icon and only if it is set. Without a picture the image
  // is set to null and given back colour 0, so the last magic's icon does not remain.
  const TA2Image* picture = icon != 0 && MagicIcon ? MagicIcon(icon) : nullptr;
  image.SetA2Image(picture);
  if (!picture) image.SetBackColor(0);
}

// Only the request goes out. Points and costs stay as they are here, because the server decides on
// the raise.
void TMagicWindowBase::SendPointUp(uint8_t part) {
  net::CPointUp m;
  m.key = key_;
  m.button = part;
  session_.SendData(net::WriteMessage(m));
}

// ---- Best magic ----

TfrmBestMagic::TfrmBestMagic(shell::TSession& session, const ui::TUiContext& ctx)
    : TMagicWindowBase(session, ctx, BestWindow()) {
  // The buttons start hidden, since until a message arrives there is no magic to raise. Each
  // handler captures its own copy of i, which becomes the part number in the request.
  for (int i = 0; i < kParts; ++i) {
    ui::TA2Button& b = RaiseButton(i);
    PlusButton(b);
    b.Visible = false;
    b.OnClick = [this, i] { Raise(i); };
  }
  window_->Get<ui::TA2Label>("lblMagicGrade").Shadow = true;
  window_->Painter().OnAdxPaint = [this](TA2Image& image) { Paint(image); };
}

ui::TA2Button& TfrmBestMagic::RaiseButton(int part) { return window_->Get<ui::TA2Button>(kRaiseButtons[part]); }
const std::string& TfrmBestMagic::PartName(int part) const {
  return window_->Get<ui::TA2Label>(kPartLabels[part]).Caption;
}
const std::string& TfrmBestMagic::Grade() const { return window_->Get<ui::TA2Label>("lblMagicGrade").Caption; }
const std::string& TfrmBestMagic::Content(int line) const {
  return window_->Get<ui::TA2Label>(kContents[line]).Caption;
}

void TfrmBestMagic::ShowBestMagic(const net::SBestMagicWindow& m) {
  static const char* const kAttack[] = {"몸통공격력", "머리공격력", " 팔공격력 ", "다리공격력", "원기공격력"};
  static const char* const kDefence[] = {"몸통방어력", "머리방어력", " 팔방어력 ", "다리방어력", "원기방어력"};
  // Code 89 selects the defence names and any other code the attack names. The middle names carry
  // spaces on both sides as part of the text.
  for (int i = 0; i < kParts; ++i)
    window_->Get<ui::TA2Label>(kPartLabels[i]).Caption = window_->Ui().Text(m.code == 89 ? kDefence[i] : kAttack[i]);
  ShowMagic(m.key, m.name, m.image);
  window_->Get<ui::TA2Label>("lblMagicGrade").Caption = window_->Ui().Text("수련레벨 : ") + Hundredths(m.training);
  const int points = Points();
  for (int i = 0; i < kParts; ++i) {
    points_[static_cast<size_t>(i)] = m.costs[static_cast<size_t>(i)];
    // The next point costs the value divided by 10, plus 1, so "value / 10 < points" means that
    // the points cover it. A value of 37 costs 4: the button shows with 4 points and is hidden
    // with 3. This test must agree with the cost drawn in Paint.
    RaiseButton(i).Visible = points_[static_cast<size_t>(i)] / 10 < points;
  }
  std::array<std::string, 4> lines;
  SplitLines(m.values, lines);
  for (int i = 0; i < 4; ++i) window_->Get<ui::TA2Label>(kContents[i]).Caption = lines[static_cast<size_t>(i)];
  window_->Form().Show();
  if (HideItemHelp) HideItemHelp();
}

void TfrmBestMagic::Paint(TA2Image& image) {
  for (int i = 0; i < kParts; ++i) {
    const int v = points_[static_cast<size_t>(i)];
    Centred(window_->Ui().Font(), image, window_->Get<ui::TA2Label>(kPointBoxes[i]), std::to_string(v));
    // The cost goes up by one with every ten points reached: 0 to 9 cost 1, 10 to 19 cost 2.
    Centred(window_->Ui().Font(), image, window_->Get<ui::TA2Label>(kCostBoxes[i]), std::to_string(v / 10 + 1));
  }
}

// ---- Special magic ----

TfrmSpecialMagic::TfrmSpecialMagic(shell::TSession& session, const ui::TUiContext& ctx)
    : TMagicWindowBase(session, ctx, SpecialWindow()) {
  // The button and the cost box stay hidden until a message brings a cost above 0. This magic has
  // a single value to raise, so the part sent is 0.
  PlusButton(RaiseButton());
  RaiseButton().Visible = false;
  NeedPoint().Visible = false;
  RaiseButton().OnClick = [this] { SendPointUp(0); };
  // The shared background has the best magic's value boxes where this window writes its
  // description: one field covers them.
  window_->Painter().OnAdxPaintStart = [](TA2Image& image) {
    // The field reaches from 58 to 58 + 156 = 214, enough for the ten lines of Paint, the last of
    // which starts at 197.
    ui::pictures::Sunken(image, 18, 58, 220, 156, ui::pictures::kWood);
  };
  window_->Painter().OnAdxPaint = [this](TA2Image& image) { Paint(image); };
}

ui::TA2Button& TfrmSpecialMagic::RaiseButton() { return window_->Get<ui::TA2Button>("btnPointUp"); }
ui::TA2Label& TfrmSpecialMagic::NeedPoint() { return window_->Get<ui::TA2Label>("lblNeedPoint"); }

void TfrmSpecialMagic::ShowSpecialMagic(const net::SSpecialMagicWindow& m) {
  ShowMagic(m.key, m.name, m.image);
  cost_ = m.points_needed;
  // cost_ must be set before this test. A cost of 5 with 4 points shows the number without the
  // button; a cost of 0 hides both.
  RaiseButton().Visible = cost_ > 0 && Points() >= cost_;
  NeedPoint().Visible = cost_ > 0;
  SplitLines(m.values, lines_);
  window_->Form().Show();
  // Both magic windows open at the same place, so the best magic gives way once this one is shown.
  if (HideBestMagic) HideBestMagic();
  if (HideItemHelp) HideItemHelp();
}

void TfrmSpecialMagic::Paint(TA2Image& image) {
  // A cost of 0 means there is nothing to raise, so no number is drawn. The hidden or shown label
  // serves only as the box to centre in.
  if (cost_ > 0) Centred(window_->Ui().Font(), image, NeedPoint(), std::to_string(cost_));
  for (int i = 0; i < kLines; ++i)
    window_->Ui().Font().DrawText(image, 24, 62 + 15 * i, lines_[static_cast<size_t>(i)], ui::TA2Form::kWhite);
}

}  // namespace windows
